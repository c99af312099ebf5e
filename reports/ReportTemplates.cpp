#include "reports/ReportTemplates.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/ReportWorkbook.h"

using sheets::BorderLine;
using sheets::CellRange;
using sheets::HAlign;
using sheets::LineStyle;
using sheets::StyleChange;
using sheets::VAlign;
using sheets::Worksheet;

namespace {

// What the terms of a line fetch in a column.
struct ColumnKind {
  const char* name;
  int balance;  // fetch code of B (0: no balances here)
  int debit;    // fetch codes of the movements (0: no movements here)
  int credit;
  const char* period;  // the period words of the flow functions
  int opening;         // fetch code of O
  int booksOpening;    // fetch code of OM: the opening of the first month the
                       // books hold in the column's period
};

const ColumnKind kColumnKinds[] = {
    {"期末余额", 6, 0, 0, "", 0, 0},
    {"年初余额", 1, 0, 0, "", 0, 0},
    {"本月金额", 0, 2, 3, "本年本月", 13, 13},
    {"本年累计金额", 0, 4, 5, "本年一月至本月", 1, 18},
    {"本季金额", 0, 32, 33, "本年本季度", 31, 36},
    {"上年金额", 0, 16, 17, "上年全年", 7, 19},
    {"上年同期累计金额", 0, 10, 11, "上年一月至本月", 7, 19},
};

const ColumnKind* FindColumn(const QString& name) {
  for (const ColumnKind& k : kColumnKinds)
    if (name == QString::fromUtf8(k.name)) return &k;
  return nullptr;
}

// A sheet's column as written: "header", "header:kind" or
// "header:kind:part".
QString KindOf(const QString& column) {
  const QStringList f = column.split(QLatin1Char(':'));
  return f.value(f.size() > 1 ? 1 : 0).trimmed();
}
QString HeaderOf(const QString& column) { return column.section(QLatin1Char(':'), 0, 0).trimmed(); }
// The part of a line's figure the column shows (1 the first); 0 for all.
int PartOf(const QString& column) { return column.section(QLatin1Char(':'), 2, 2).trimmed().toInt(); }

// The figure of a line in a column: a figure split by ";" gives one part to
// each column of that part; a figure without ";" serves every column.
QString FigureIn(const QString& figure, const QString& column) {
  const QStringList parts = figure.split(QLatin1Char(';'));
  if (parts.size() == 1) return figure.trimmed();
  const int part = PartOf(column);
  return part > 0 ? parts.value(part - 1).trimmed() : QString();
}

bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

struct Signed {
  int sign;
  QString call;
};

void Add(QList<Signed>& out, int sign, const QString& call) { out.append({sign, call}); }

bool IsCode(const QString& code) {
  static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]+$"));
  return re.match(code).hasMatch();
}

// The calls of one term in a column.
bool TermCalls(const QString& kind, const QString& body, int sign, const ColumnKind& col,
               const QStringList& profits, QList<Signed>& out, QString* error) {
  const QString flow = QString::fromUtf8(col.period) + QStringLiteral("科目流动");
  auto cw = [](const QString& code, int fetch) { return QStringLiteral("cw(%1,%2)").arg(code).arg(fetch); };
  if (kind == QLatin1String("B")) {
    if (!col.balance) return Fail(error, QStringLiteral("a balance in a column of movements"));
    QString code = body;
    int fetch = col.balance;
    if (code.endsWith(QLatin1Char('>'))) {
      fetch += 100;
      code.chop(1);
    } else if (code.endsWith(QLatin1Char('<'))) {
      fetch += 300;
      code.chop(1);
    }
    if (!IsCode(code)) return Fail(error, QStringLiteral("no account code: ") + body);
    Add(out, sign, cw(code, fetch));
    return true;
  }
  if (kind == QLatin1String("I") || kind == QLatin1String("E")) {
    // The net credits of the account with its carry-forward to the profit
    // accounts left out: income as it stands, expenses negated.
    if (!col.debit) return Fail(error, QStringLiteral("a movement in a column of balances"));
    if (!IsCode(body)) return Fail(error, QStringLiteral("no account code: ") + body);
    if (profits.isEmpty()) return Fail(error, QStringLiteral("the statement names no profit account"));
    for (const QString& p : profits)
      if (!IsCode(p)) return Fail(error, QStringLiteral("no account code: ") + p);
    const int s = kind == QLatin1String("I") ? sign : -sign;
    Add(out, s,
        QString::fromUtf8(col.period) +
            QStringLiteral("损益净额(%1,%2)").arg(profits.join(QStringLiteral("或")), body));
    return true;
  }
  if (kind == QLatin1String("F")) {
    if (!col.debit) return Fail(error, QStringLiteral("a movement in a column of balances"));
    const QStringList pair = body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')'))
                                 ? body.mid(1, body.size() - 2).split(QLatin1Char(','))
                                 : QStringList();
    if (pair.size() != 2 || !IsCode(pair[0].trimmed()) || !IsCode(pair[1].trimmed()))
      return Fail(error, QStringLiteral("no pair of accounts: ") + body);
    Add(out, sign, flow + QStringLiteral("(%1,%2)").arg(pair[0].trimmed(), pair[1].trimmed()));
    return true;
  }
  if (kind == QLatin1String("O") || kind == QLatin1String("OM")) {
    if (!col.opening) return Fail(error, QStringLiteral("an opening balance in a column of balances"));
    if (!IsCode(body)) return Fail(error, QStringLiteral("no account code: ") + body);
    Add(out, sign, cw(body, kind == QLatin1String("O") ? col.opening : col.booksOpening));
    return true;
  }
  if (kind == QLatin1String("CI") || kind == QLatin1String("CO")) {
    if (!col.debit) return Fail(error, QStringLiteral("a cash flow in a column of balances"));
    if (!body.startsWith(QLatin1Char('(')) || !body.endsWith(QLatin1Char(')')))
      return Fail(error, QStringLiteral("no account list: ") + body);
    const QStringList codes = body.mid(1, body.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& c : codes)
      if (!IsCode(c.trimmed())) return Fail(error, QStringLiteral("no account code: ") + c);
    QStringList trimmed;
    for (const QString& c : codes) trimmed << c.trimmed();
    const QString name =
        QString::fromUtf8(col.period) +
        (kind == QLatin1String("CI") ? QStringLiteral("现金流入") : QStringLiteral("现金流出"));
    Add(out, sign, name + QLatin1Char('(') + trimmed.join(QLatin1Char(',')) + QLatin1Char(')'));
    return true;
  }
  return Fail(error, QStringLiteral("unknown term: ") + kind + body);
}

// Splits "a + b - c" into signed pieces at the signs outside brackets.
QList<QPair<int, QString>> SplitTerms(const QString& text) {
  QList<QPair<int, QString>> out;
  int sign = 1, depth = 0;
  QString cur;
  auto flush = [&] {
    if (!cur.trimmed().isEmpty()) out.append({sign, cur.trimmed()});
    cur.clear();
  };
  for (QChar c : text) {
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')')) --depth;
    if (depth == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
      flush();
      sign = c == QLatin1Char('-') ? -1 : 1;
      continue;
    }
    cur += c;
  }
  flush();
  return out;
}

// The lines of the statement with a number, numerically.
double NumberValue(const QString& n) { return n.trimmed().toDouble(); }

StyleChange Bordered() {
  StyleChange c;
  const BorderLine thin{LineStyle::Thin, {}};
  c.left = c.right = c.top = c.bottom = thin;
  return c;
}

bool BuildStatementSheet(const TemplateStatement& st, const TemplateSheetRef& ref, Worksheet& ws,
                         QString* error) {
  const bool twoSides = st.sides.size() == 2;
  const int amounts = int(ref.columns.size());
  // A form without line numbers keeps them as keys of its totals only.
  const int numberColumns = st.numbersShown ? 1 : 0;
  const int perSide = 1 + numberColumns + amounts;
  const int lastColumn = perSide * (twoSides ? 2 : 1);
  const int headerRow = 4, firstLineRow = 5;

  // Where each line goes.
  LineRows rows;
  int next[2] = {firstLineRow, firstLineRow};
  QList<int> rowOfLine;
  for (const TemplateLine& l : st.lines) {
    const int side = twoSides ? l.side : 0;
    const int r = next[side]++;
    rowOfLine << r;
    if (!l.number.isEmpty()) {
      if (rows.rowOf.contains(l.number))
        return Fail(error, st.id + QStringLiteral(": line %1 twice").arg(l.number));
      rows.rowOf[l.number] = r;
      rows.sideOf[l.number] = side;
    }
  }
  const int lastRow = std::max(next[0], next[1]) - 1;

  // Title, form code, unit and period, headers.
  ws.setValue(1, 1, sheets::Value::text(st.title));
  ws.merge(CellRange(1, 1, 1, lastColumn));
  StyleChange title;
  title.fontSize = 16;
  title.bold = true;
  title.horizontal = HAlign::Center;
  title.vertical = VAlign::Center;
  ws.applyStyle(CellRange(1, 1, 1, lastColumn), title);
  ws.setRowHeight(1, 30);
  if (!st.code.isEmpty()) {
    ws.setValue(2, lastColumn, sheets::Value::text(st.code));
    ws.setHorizontalAlignment(CellRange(2, lastColumn), HAlign::Right);
  }
  ws.setValue(3, 1, sheets::Value::text(QStringLiteral("?单位2()")));
  const int periodFrom = twoSides ? 3 : 2, periodTo = twoSides ? lastColumn - 2 : lastColumn - 1;
  if (!ref.period.isEmpty()) {
    ws.setValue(3, periodFrom, sheets::Value::text(ref.period));
    if (periodTo > periodFrom) ws.merge(CellRange(3, periodFrom, 3, periodTo));
    ws.setHorizontalAlignment(CellRange(3, periodFrom, 3, periodTo), HAlign::Center);
  }
  ws.setValue(3, lastColumn, sheets::Value::text(QStringLiteral("单位：元")));
  ws.setHorizontalAlignment(CellRange(3, lastColumn), HAlign::Right);
  for (int side = 0; side < (twoSides ? 2 : 1); ++side) {
    const int c0 = side * perSide + 1;
    ws.setValue(headerRow, c0, sheets::Value::text(st.sides.value(side, QStringLiteral("项目"))));
    if (numberColumns) ws.setValue(headerRow, c0 + 1, sheets::Value::text(QStringLiteral("行次")));
    for (int i = 0; i < amounts; ++i)
      ws.setValue(headerRow, c0 + 1 + numberColumns + i, sheets::Value::text(HeaderOf(ref.columns[i])));
  }
  StyleChange head = Bordered();
  head.bold = true;
  head.horizontal = HAlign::Center;
  head.vertical = VAlign::Center;
  ws.applyStyle(CellRange(headerRow, 1, headerRow, lastColumn), head);
  ws.setRowHeight(headerRow, 22);

  // The lines and their figures.
  QList<QStringList> letters;  // [side][amount]
  for (int side = 0; side < 2; ++side) {
    QStringList l;
    for (int i = 0; i < amounts; ++i) l << sheets::columnName(side * perSide + 2 + numberColumns + i);
    letters << l;
  }
  for (qsizetype i = 0; i < st.lines.size(); ++i) {
    const TemplateLine& l = st.lines[i];
    const int side = twoSides ? l.side : 0;
    const int r = rowOfLine[i];
    const int c0 = side * perSide + 1;
    if (!l.label.isEmpty()) ws.setValue(r, c0, sheets::Value::text(l.label));
    if (numberColumns && !l.number.isEmpty()) ws.setText(r, c0 + 1, l.number);
    if (l.figure.isEmpty()) continue;
    for (int a = 0; a < amounts; ++a) {
      QString formula, why;
      if (!TemplateFigureFormula(st, l, ref.columns[a], rows, &formula, &why))
        return Fail(error, st.id + QLatin1Char(' ') + l.label + QStringLiteral(": ") + why);
      if (formula.isEmpty()) continue;
      if (formula.startsWith(QLatin1Char('='))) {
        // Each line added up in the same amount column of its own side.
        for (int s = 0; s < 2; ++s) formula.replace(QStringLiteral("{%1}").arg(s), letters[s][a]);
        ws.setFormula(r, c0 + 1 + numberColumns + a, formula);
      } else {
        ws.setValue(r, c0 + 1 + numberColumns + a, sheets::Value::text(formula));
      }
    }
  }

  // The checks' markers, in a hidden column right of the table, each on the
  // row of the line it reads.
  if (!st.checks.isEmpty()) {
    QMap<int, QList<StatementMarkerEntry>> markers;
    for (const TemplateCheck& check : st.checks) {
      for (const auto& [sign, number] : check.lines) {
        if (!rows.rowOf.contains(number))
          return Fail(error, st.id + QStringLiteral(": check %1 names no line %2").arg(check.role, number));
        const int side = rows.sideOf.value(number);
        StatementMarkerEntry e;
        e.role = check.role;
        e.sign = sign;
        e.labelColumn = side * perSide + 1;
        for (int a = 0; a < amounts; ++a)
          if (!check.part || PartOf(ref.columns[a]) == check.part)
            e.amounts.append({sheets::columnNumber(letters[side][a]), KindOf(ref.columns[a])});
        if (e.amounts.isEmpty())
          return Fail(error, st.id + QStringLiteral(": check %1 has no column").arg(check.role));
        if (check.role == QLatin1String("result"))
          for (const QString& p : st.profit.split(QLatin1Char(','), Qt::SkipEmptyParts))
            e.profit << p.trimmed();
        if (check.role == QLatin1String("result") && e.profit.isEmpty())
          return Fail(error, st.id + QStringLiteral(": a result check needs the profit accounts"));
        markers[rows.rowOf.value(number)].append(e);
      }
    }
    const int markerColumn = lastColumn + 1;
    for (auto it = markers.cbegin(); it != markers.cend(); ++it)
      ws.setValue(it.key(), markerColumn, sheets::Value::text(StatementMarkerText(it.value())));
    ws.setColumnHidden(markerColumn, markerColumn, true);
  }

  // Formats of the table.
  // Many amount columns on one side (a form split by parts) get narrower
  // columns so the sheet still fits a landscape page.
  const bool many = !twoSides && amounts > 3;
  const int labelWidth = many ? 34 : numberColumns ? (twoSides ? 30 : 44) : (twoSides ? 40 : 50);
  const int amountWidth = twoSides || many ? 15 : 18;
  ws.applyStyle(CellRange(firstLineRow, 1, lastRow, lastColumn), Bordered());
  for (int side = 0; side < (twoSides ? 2 : 1); ++side) {
    const int c0 = side * perSide + 1;
    const int a0 = c0 + 1 + numberColumns;
    if (numberColumns) {
      ws.setHorizontalAlignment(CellRange(firstLineRow, c0 + 1, lastRow, c0 + 1), HAlign::Center);
      ws.setColumnWidth(c0 + 1, 6);
    }
    ws.setNumberFormat(CellRange(firstLineRow, a0, lastRow, a0 + amounts - 1), QStringLiteral("#,##0.00"));
    ws.setColumnWidth(c0, labelWidth);
    ws.setColumnWidth(a0, a0 + amounts - 1, amountWidth);
  }
  ws.setRowHeight(firstLineRow, lastRow, 18);
  // A header wider than its amount column wraps in a taller header row.
  for (const QString& column : ref.columns) {
    int units = 0;
    for (QChar ch : HeaderOf(column)) units += ch.unicode() >= 0x2E80 ? 2 : 1;
    if (units <= amountWidth - 2) continue;
    ws.setWrapText(CellRange(headerRow, 1, headerRow, lastColumn), true);
    ws.setRowHeight(headerRow, 30);
    break;
  }
  // A label wider than its column wraps onto a second line of a taller row,
  // so no filled amount beside it cuts it off.
  for (qsizetype i = 0; i < st.lines.size(); ++i) {
    int units = 0;
    for (QChar ch : st.lines[i].label) units += ch.unicode() >= 0x2E80 ? 2 : 1;
    if (units <= labelWidth - 2) continue;
    const int c0 = (twoSides ? st.lines[i].side : 0) * perSide + 1;
    ws.setWrapText(CellRange(rowOfLine[i], c0), true);
    ws.setRowHeight(rowOfLine[i], 30);
  }
  ws.setFontName(CellRange(1, 1, lastRow, lastColumn), QStringLiteral("宋体"));
  ws.setPaperSize(sheets::PaperA4);
  ws.setOrientation(twoSides || amounts > 3 ? sheets::Orientation::Landscape : sheets::Orientation::Portrait);
  ws.setMargins({0.5, 0.5, 0.6, 0.6, 0.3, 0.3});
  ws.setCenterHorizontally(true);
  // One page wide, as many tall as the lines need.
  ws.setFitToPages(1, 0);
  ws.setPrintTitleRows(1, headerRow);
  return true;
}

bool BuildFreeSheet(const TemplateFreeSheet& fs, Worksheet& ws, QString* error) {
  for (const auto& [address, content] : fs.cells) {
    const CellRange at = CellRange::fromString(address);
    if (!at.isSingleCell()) return Fail(error, fs.id + QStringLiteral(": no cell ") + address);
    if (content.startsWith(QLatin1Char('=')))
      ws.setFormula(at.top, at.left, content);
    else if (content.startsWith(QLatin1Char('?')))
      ws.setValue(at.top, at.left, sheets::Value::text(content));
    else
      ws.setText(at.top, at.left, content);
  }
  for (auto it = fs.widths.begin(); it != fs.widths.end(); ++it) ws.setColumnWidth(it.key(), it.value());
  ws.setPaperSize(sheets::PaperA4);
  ws.setCenterHorizontally(true);
  return true;
}

}  // namespace

QStringList TemplateColumnNames() {
  QStringList out;
  for (const ColumnKind& k : kColumnKinds) out << QString::fromUtf8(k.name);
  return out;
}

bool TemplateFigureFormula(const TemplateStatement& st, const TemplateLine& line, const QString& column,
                           const LineRows& rows, QString* formula, QString* error) {
  const QString figure = FigureIn(line.figure, column);
  if (figure.isEmpty()) {
    formula->clear();
    return true;
  }
  if (figure.startsWith(QLatin1Char('#'))) {
    // A total: the rows of the lines named, each marked with its side.
    QString out = QStringLiteral("=");
    bool first = true;
    for (const auto& [sign, piece] : SplitTerms(figure.mid(1))) {
      QStringList numbers;
      const qsizetype tilde = piece.indexOf(QLatin1Char('~'));
      if (tilde < 0) {
        numbers << piece.trimmed();
      } else {
        const double from = NumberValue(piece.left(tilde)), to = NumberValue(piece.mid(tilde + 1));
        for (const auto& [n, r] : rows.rowOf.asKeyValueRange())
          if (NumberValue(n) >= from && NumberValue(n) <= to) numbers << n;
        std::sort(numbers.begin(), numbers.end(),
                  [](const QString& a, const QString& b) { return NumberValue(a) < NumberValue(b); });
        if (numbers.isEmpty()) return Fail(error, QStringLiteral("no line in ") + piece);
      }
      for (const QString& n : numbers) {
        if (!rows.rowOf.contains(n)) return Fail(error, QStringLiteral("no line ") + n);
        if (!first || sign < 0) out += sign < 0 ? QLatin1Char('-') : QLatin1Char('+');
        first = false;
        out += QStringLiteral("{%1}%2").arg(rows.sideOf.value(n)).arg(rows.rowOf.value(n));
      }
    }
    *formula = out;
    return true;
  }
  const ColumnKind* col = FindColumn(KindOf(column));
  if (!col) return Fail(error, QStringLiteral("unknown column ") + column);
  QStringList profits;
  for (const QString& p : st.profit.split(QLatin1Char(','), Qt::SkipEmptyParts)) profits << p.trimmed();
  QList<Signed> calls;
  static const QRegularExpression term(QStringLiteral("^(CI|CO|OM|B|I|E|O|F)(.+)$"));
  for (const auto& [sign, piece] : SplitTerms(figure)) {
    const auto m = term.match(piece);
    if (!m.hasMatch()) return Fail(error, QStringLiteral("unknown term: ") + piece);
    if (!TermCalls(m.captured(1), m.captured(2).trimmed(), sign, *col, profits, calls, error)) return false;
  }
  QString out = QStringLiteral("?");
  for (qsizetype i = 0; i < calls.size(); ++i) {
    if (i > 0 || calls[i].sign < 0) out += calls[i].sign < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += calls[i].call;
  }
  if (out.size() - 1 > kMaxCellFormulaLength)
    return Fail(error, QStringLiteral("the formula is longer than a cell takes: ") + out);
  *formula = out;
  return true;
}

QStringList TemplateCheckRoles() {
  return {QStringLiteral("assets"), QStringLiteral("equities"), QStringLiteral("money"),
          QStringLiteral("closingcash"), QStringLiteral("result")};
}

QString StatementMarkerText(const QList<StatementMarkerEntry>& entries) {
  QStringList out;
  for (const StatementMarkerEntry& e : entries) {
    QStringList amounts;
    for (const auto& [column, kind] : e.amounts)
      amounts << sheets::columnName(column) + QLatin1Char(':') + kind;
    QString entry = e.role + QLatin1Char(' ') + (e.sign < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                    QLatin1Char(' ') + sheets::columnName(e.labelColumn) + QLatin1Char(' ') +
                    amounts.join(QLatin1Char(','));
    if (!e.profit.isEmpty()) entry += QLatin1Char(' ') + e.profit.join(QLatin1Char(','));
    out << entry;
  }
  return QString::fromUtf8(kStatementMarkerPrefix) + out.join(QLatin1Char(';'));
}

bool ReadStatementMarker(const QString& text, QList<StatementMarkerEntry>* entries) {
  const QString prefix = QString::fromUtf8(kStatementMarkerPrefix);
  if (!text.startsWith(prefix)) return false;
  QList<StatementMarkerEntry> out;
  const QStringList roles = TemplateCheckRoles();
  for (const QString& part : text.mid(prefix.size()).split(QLatin1Char(';'))) {
    const QStringList f = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() < 4 || f.size() > 5 || !roles.contains(f[0])) return false;
    StatementMarkerEntry e;
    e.role = f[0];
    if (f[1] != QLatin1String("+") && f[1] != QLatin1String("-")) return false;
    e.sign = f[1] == QLatin1String("-") ? -1 : 1;
    e.labelColumn = sheets::columnNumber(f[2]);
    if (!e.labelColumn) return false;
    for (const QString& a : f[3].split(QLatin1Char(','))) {
      const int column = sheets::columnNumber(a.section(QLatin1Char(':'), 0, 0));
      const QString kind = a.section(QLatin1Char(':'), 1);
      if (!column || !FindColumn(kind)) return false;
      e.amounts.append({column, kind});
    }
    if (f.size() == 5) {
      for (const QString& p : f[4].split(QLatin1Char(',')))
        if (!IsCode(p)) return false;
      e.profit = f[4].split(QLatin1Char(','));
    }
    if ((e.role == QLatin1String("result")) != !e.profit.isEmpty()) return false;
    out << e;
  }
  if (out.isEmpty()) return false;
  *entries = out;
  return true;
}

bool ParseTemplateSource(const QString& text, TemplateSource& source, QString* error) {
  enum class In { Nothing, Statement, Workbook, Sheet } in = In::Nothing;
  QString current;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString raw = lines[i];
    const QString l = raw.trimmed();
    auto fail = [&](const QString& why) { return Fail(error, QStringLiteral("line %1: ").arg(i + 1) + why); };
    if (l.isEmpty() || l.startsWith(QLatin1Char('#'))) continue;
    if (l.startsWith(QLatin1Char('['))) {
      if (!l.endsWith(QLatin1Char(']'))) return fail(QStringLiteral("no closing bracket"));
      const QStringList head = l.mid(1, l.size() - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (head.size() != 2) return fail(QStringLiteral("a section needs a kind and a name"));
      current = head[1];
      if (head[0] == QLatin1String("statement")) {
        if (source.statements.contains(current)) return fail(QStringLiteral("statement twice: ") + current);
        source.statements[current].id = current;
        in = In::Statement;
      } else if (head[0] == QLatin1String("workbook")) {
        source.workbooks.append({current, 0, {}});
        in = In::Workbook;
      } else if (head[0] == QLatin1String("sheet")) {
        if (source.freeSheets.contains(current)) return fail(QStringLiteral("sheet twice: ") + current);
        source.freeSheets[current].id = current;
        in = In::Sheet;
      } else {
        return fail(QStringLiteral("unknown section ") + head[0]);
      }
      continue;
    }
    const qsizetype eq = l.indexOf(QLatin1Char('='));
    if (eq < 0) return fail(QStringLiteral("no \"=\""));
    const QString key = l.left(eq).trimmed();
    const QString value = l.mid(eq + 1).trimmed();
    // A field keeps its blanks in front (indented labels); the line is split
    // at "|" before trimming.
    const QString rawValue = raw.mid(raw.indexOf(QLatin1Char('=')) + 1);
    QStringList fields = rawValue.split(QLatin1Char('|'));
    for (QString& f : fields) {
      while (f.endsWith(QLatin1Char(' '))) f.chop(1);
      if (f.startsWith(QLatin1Char(' '))) f.remove(0, 1);
    }
    switch (in) {
      case In::Nothing:
        return fail(QStringLiteral("outside a section"));
      case In::Statement: {
        TemplateStatement& st = source.statements[current];
        if (key == QLatin1String("title")) {
          st.title = value;
        } else if (key == QLatin1String("code")) {
          st.code = value;
        } else if (key == QLatin1String("profit")) {
          st.profit = value;
        } else if (key == QLatin1String("numbers")) {
          if (value != QLatin1String("shown") && value != QLatin1String("hidden"))
            return fail(QStringLiteral("numbers shown or hidden"));
          st.numbersShown = value == QLatin1String("shown");
        } else if (key == QLatin1String("sides")) {
          st.sides.clear();
          for (const QString& s : value.split(QLatin1Char(','))) st.sides << s.trimmed();
          if (st.sides.size() > 2) return fail(QStringLiteral("at most two sides"));
        } else if (key == QLatin1String("check")) {
          TemplateCheck check;
          if (fields.size() < 2 || fields.size() > 3)
            return fail(QStringLiteral("check = role | lines | part"));
          check.role = fields[0].trimmed();
          if (!TemplateCheckRoles().contains(check.role))
            return fail(QStringLiteral("unknown check ") + check.role);
          for (const auto& [sign, piece] : SplitTerms(fields[1])) {
            if (piece.contains(QLatin1Char('~')))
              return fail(QStringLiteral("a check names its lines one by one"));
            check.lines.append({sign, piece});
          }
          if (check.lines.isEmpty()) return fail(QStringLiteral("a check names a line"));
          if (check.role != QLatin1String("result") && (check.lines.size() != 1 || check.lines[0].first < 0))
            return fail(QStringLiteral("check ") + check.role + QStringLiteral(" names one line"));
          if (fields.size() == 3) {
            bool ok = false;
            check.part = fields[2].trimmed().toInt(&ok);
            if (!ok || check.part < 1) return fail(QStringLiteral("a check's part is a number"));
          }
          st.checks << check;
        } else if (key == QLatin1String("line")) {
          TemplateLine line;
          if (st.sides.size() == 2) {
            if (fields.size() != 4)
              return fail(QStringLiteral("a line of two sides has side, label, number, figure"));
            const QString side = fields.takeFirst().trimmed();
            if (side != QLatin1String("L") && side != QLatin1String("R"))
              return fail(QStringLiteral("side L or R"));
            line.side = side == QLatin1String("R") ? 1 : 0;
          } else if (fields.size() != 3) {
            return fail(QStringLiteral("a line has label, number, figure"));
          }
          line.label = fields[0];
          line.number = fields[1].trimmed();
          line.figure = fields[2].trimmed();
          st.lines << line;
        } else {
          return fail(QStringLiteral("unknown key ") + key);
        }
        break;
      }
      case In::Workbook: {
        TemplateWorkbook& wb = source.workbooks.last();
        if (key == QLatin1String("system")) {
          wb.system = value.toInt();
        } else if (key == QLatin1String("sheet")) {
          if (fields.size() < 2 || fields.size() > 4)
            return fail(QStringLiteral("sheet = name | source | columns | period"));
          TemplateSheetRef ref;
          ref.name = fields[0].trimmed();
          ref.statement = fields[1].trimmed();
          if (fields.size() > 2)
            for (const QString& c : fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts))
              ref.columns << c.trimmed();
          if (fields.size() > 3) ref.period = fields[3].trimmed();
          wb.sheets << ref;
        } else {
          return fail(QStringLiteral("unknown key ") + key);
        }
        break;
      }
      case In::Sheet: {
        TemplateFreeSheet& fs = source.freeSheets[current];
        if (key == QLatin1String("cell")) {
          if (fields.size() != 2) return fail(QStringLiteral("cell = address | content"));
          fs.cells.append({fields[0].trimmed(), fields[1].trimmed()});
        } else if (key == QLatin1String("width")) {
          if (fields.size() != 2) return fail(QStringLiteral("width = column | characters"));
          const int c = sheets::columnNumber(fields[0].trimmed());
          if (!c) return fail(QStringLiteral("no column ") + fields[0]);
          fs.widths[c] = fields[1].trimmed().toDouble();
        } else {
          return fail(QStringLiteral("unknown key ") + key);
        }
        break;
      }
    }
  }
  return true;
}

bool BuildTemplateWorkbook(const TemplateSource& source, const TemplateWorkbook& workbook,
                           sheets::Workbook& book, QString* error) {
  if (workbook.sheets.isEmpty()) return Fail(error, workbook.file + QStringLiteral(": no sheet"));
  for (qsizetype i = 0; i < workbook.sheets.size(); ++i) {
    const TemplateSheetRef& ref = workbook.sheets[i];
    if (i < book.sheetCount() ? !book.renameSheet(int(i), ref.name) : !book.insertSheet(int(i), ref.name))
      return Fail(error, workbook.file + QStringLiteral(": no sheet may be named ") + ref.name);
    Worksheet* ws = book.sheet(int(i));
    if (source.statements.contains(ref.statement)) {
      if (ref.columns.isEmpty())
        return Fail(error, workbook.file + QStringLiteral(": no columns for ") + ref.name);
      if (!BuildStatementSheet(source.statements[ref.statement], ref, *ws, error)) return false;
    } else if (source.freeSheets.contains(ref.statement)) {
      if (!BuildFreeSheet(source.freeSheets[ref.statement], *ws, error)) return false;
    } else {
      return Fail(error, workbook.file + QStringLiteral(": no statement or sheet ") + ref.statement);
    }
  }
  book.setActiveSheet(0);
  return true;
}
