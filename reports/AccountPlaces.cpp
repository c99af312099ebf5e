#include "reports/AccountPlaces.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/sheets/CellRange.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/ReportWorkbook.h"

namespace {

// A character as the formula language reads it: full-width digits, letters
// and brackets in their half-width forms.
QChar Half(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0xFF01 && u <= 0xFF5E) return QChar(char16_t(u - 0xFEE0));
  return c;
}

bool IsAsciiAlnum(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool IsOpen(QChar c) { return c == u'(' || c == u'[' || c == u'{'; }
bool IsClose(QChar c) { return c == u')' || c == u']' || c == u'}'; }
// What may stand in a function's name.
bool IsNameChar(QChar c) { return IsAsciiAlnum(c) || c == u'_' || c.unicode() >= 0x2E80; }

bool AllDigits(QStringView s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

struct Token {
  qsizetype start = 0;
  qsizetype length = 0;
  QString code;  // half-width
};

// Which arguments of a function name accounts (1-based): the listed ones,
// every one from `from` on, and the name=value ones with these names.
struct CodeArguments {
  QList<int> at;
  int from = 0;
  QStringList keys;
};

CodeArguments ArgumentsOf(const QString& name) {
  static const QSet<QString> first = {
      QStringLiteral("CW"),         QStringLiteral("LEDGERLY"),   QStringLiteral("计算"),
      QStringLiteral("财务"),       QStringLiteral("KM"),         QStringLiteral("KJKM"),
      QStringLiteral("科目"),       QStringLiteral("会计科目"),   QStringLiteral("JF1"),
      QStringLiteral("JF2"),        QStringLiteral("DF1"),        QStringLiteral("DF2"),
      QStringLiteral("YE1"),        QStringLiteral("YE2"),        QStringLiteral("指定月借方"),
      QStringLiteral("移动月借方"), QStringLiteral("指定月贷方"), QStringLiteral("移动月贷方"),
      QStringLiteral("指定月余额"), QStringLiteral("移动月余额"), QStringLiteral("辅助金额"),
      QStringLiteral("辅助数量"),   QStringLiteral("辅助单价")};
  const QString n = name.toUpper();
  if (first.contains(n)) return {{1}, 0, {}};
  if (n.contains(QStringLiteral("序列"))) {
    // 会计科目…序列 and 辅助…序列2 take name=value parameters; 辅助…序列 the
    // account (amounts), the fetch code, the rows and the codes.
    if (!n.startsWith(QStringLiteral("辅助")) || n.endsWith(u'2'))
      return {{},
              0,
              {QStringLiteral("过滤科目"), QStringLiteral("科目代码"), QStringLiteral("取数科目"),
               QStringLiteral("取数科目代码")}};
    const bool amounts = n.contains(QStringLiteral("金额")) || n.contains(QStringLiteral("数量")) ||
                         n.contains(QStringLiteral("单价"));
    return amounts ? CodeArguments{{1}, 4, {}} : CodeArguments{{}, 3, {}};
  }
  if (n.contains(QStringLiteral("流入")) || n.contains(QStringLiteral("流出")) ||
      n.startsWith(QStringLiteral("CASHIN")) || n.startsWith(QStringLiteral("CASHOUT")))
    return {{}, 1, {}};
  if (n.contains(QStringLiteral("科目流动")) || n.startsWith(QStringLiteral("FLOW_")) ||
      n.contains(QStringLiteral("损益净额")) || n.startsWith(QStringLiteral("PL_")))
    return {{1, 2}, 0, {}};
  return {};
}

// The codes of a text: in a formula the digit runs among the arguments of a
// call that name accounts, in a list every digit run.
QList<Token> CodeTokens(const QString& text, bool formula) {
  QString half(text.size(), QChar());
  for (qsizetype i = 0; i < text.size(); ++i) half[i] = Half(text.at(i));
  QList<Token> out;
  struct Frame {
    bool call = false;
    CodeArguments args;
    int arg = 1;
    qsizetype argStart = 0;
  };
  QList<Frame> frames;  // per open bracket
  auto innermostCall = [&frames]() -> const Frame* {
    for (auto f = frames.crbegin(); f != frames.crend(); ++f)
      if (f->call) return &*f;
    return nullptr;
  };
  auto namesAccount = [&](qsizetype at) {
    if (!formula) return true;
    const Frame* f = innermostCall();
    if (!f) return false;
    const QStringView arg = QStringView(half).mid(f->argStart, at - f->argStart);
    const qsizetype eq = arg.indexOf(u'=');
    if (eq >= 0) return f->args.keys.contains(arg.left(eq).trimmed().toString());
    return f->args.at.contains(f->arg) || (f->args.from > 0 && f->arg >= f->args.from);
  };
  for (qsizetype i = 0; i < half.size();) {
    const QChar c = half.at(i);
    if (IsOpen(c)) {
      qsizetype j = i;
      while (j > 0 && IsNameChar(half.at(j - 1))) --j;
      Frame f;
      f.call = j < i && !AllDigits(QStringView(half).mid(j, i - j));
      if (f.call) f.args = ArgumentsOf(half.mid(j, i - j));
      f.argStart = i + 1;
      frames.append(f);
      ++i;
      continue;
    }
    if (IsClose(c)) {
      if (!frames.isEmpty()) frames.removeLast();
      ++i;
      continue;
    }
    if (c == u',' && !frames.isEmpty() && frames.last().call) {
      ++frames.last().arg;
      frames.last().argStart = i + 1;
      ++i;
      continue;
    }
    if (!IsAsciiAlnum(c)) {
      ++i;
      continue;
    }
    qsizetype k = i;
    while (k < half.size() && IsAsciiAlnum(half.at(k))) ++k;
    const QStringView run = QStringView(half).mid(i, k - i);
    // A run that opens a call is its name.
    const bool name = k < half.size() && IsOpen(half.at(k));
    if (!name && AllDigits(run) && namesAccount(i)) out.append({i, k - i, run.toString()});
    i = k;
  }
  return out;
}

QString Rename(const QString& text, const QString& oldCode, const QString& newCode, bool formula) {
  const QString from = oldCode.trimmed();
  if (from.isEmpty() || from == newCode) return text;
  QString out = text;
  const QList<Token> tokens = CodeTokens(text, formula);
  for (auto t = tokens.crbegin(); t != tokens.crend(); ++t)
    if (t->code == from) out.replace(t->start, t->length, newCode.trimmed());
  return out;
}

enum class Shape { Code, List, Formula };

struct ColumnSpec {
  const char* column;
  Shape shape;
};

// A table of codes: its columns and how a row is named.
struct TableSpec {
  const char* table;
  CodePlaceKind kind;
  QList<ColumnSpec> columns;
  std::function<QString(jetdb::Dataset&)> name;
};

jetdb::ConnectionPtr Borrowed(jetdb::Connection& db) {
  return jetdb::ConnectionPtr(&db, [](jetdb::Connection*) {});
}

std::unique_ptr<jetdb::Dataset> Open(jetdb::Connection& db, const QString& sql) {
  auto q = std::make_unique<jetdb::Dataset>();
  q->setConnection(Borrowed(db));
  q->setSql(sql);
  q->open();
  return q;
}

QString Text(jetdb::Dataset& q, const char* field) {
  return q.fieldByName(QLatin1String(field)).asString().trimmed();
}

// bh → the name column of a head table; empty when the table is missing.
QHash<qint64, QString> Heads(jetdb::Connection& db, const char* table, const char* name) {
  QHash<qint64, QString> out;
  if (!db.hasTable(QLatin1String(table))) return out;
  auto q = Open(db, QStringLiteral("select bh,") + QLatin1String(name) + QStringLiteral(" from ") +
                        QLatin1String(table));
  for (q->first(); !q->eof(); q->next())
    out.insert(q->fieldByName(QStringLiteral("bh")).asInteger(), Text(*q, name));
  return out;
}

QString ImportCategory(jetdb::Dataset& q) {
  return QStringLiteral("发票和对账单导入（类别 ") + Text(q, "LB") + QStringLiteral("）");
}

QList<TableSpec> Tables(jetdb::Connection& db) {
  const auto autoHeads = std::make_shared<QHash<qint64, QString>>(Heads(db, "pzAutoMcGL2", "zy0"));
  const auto templates = std::make_shared<QHash<qint64, QString>>(Heads(db, "pzmodelMcGL", "mc"));
  const auto rules = std::make_shared<QHash<qint64, QString>>(Heads(db, "pz2pzMcGL", "zy0"));
  auto autoName = [autoHeads](jetdb::Dataset& q) -> QString {
    return QStringLiteral("期末自动凭证【") +
           autoHeads->value(q.fieldByName(QStringLiteral("bh")).asInteger()) + QStringLiteral("】");
  };
  return {
      {"pzAutoMcGL2",
       CodePlaceKind::AutoVoucherAccount,
       {{"km_sp", Shape::Code}, {"km_sr", Shape::Code}, {"km_cb", Shape::Code}, {"toKjdm", Shape::Code}},
       [](jetdb::Dataset& q) -> QString {
         return QStringLiteral("期末自动凭证【") + Text(q, "zy0") + QStringLiteral("】");
       }},
      {"pzAutoDyGL2",
       CodePlaceKind::AutoVoucherAccount,
       {{"zdy_Kjdm", Shape::Code}, {"fromKjdm", Shape::Code}},
       autoName},
      {"pzAutoDyGL2",
       CodePlaceKind::AutoVoucherFormula,
       {{"zdy_jfje", Shape::Formula},
        {"zdy_dfje", Shape::Formula},
        {"zdy_jfsl", Shape::Formula},
        {"zdy_dfsl", Shape::Formula}},
       autoName},
      {"pzAutoMcGL2_1",
       CodePlaceKind::AutoVoucherAccount,
       {{"jf_Kjdm", Shape::Code}, {"df_Kjdm", Shape::Code}},
       autoName},
      {"pzAutoMcGL2_1",
       CodePlaceKind::AutoVoucherList,
       {{"condi_kjdmStr", Shape::List}, {"num_kjdmStr", Shape::List}},
       autoName},
      {"pzmodelDyGL",
       CodePlaceKind::VoucherTemplate,
       {{"kjdm", Shape::Code}},
       [templates](jetdb::Dataset& q) -> QString {
         const qint64 bh = q.fieldByName(QStringLiteral("bh")).asInteger();
         return (bh > 125 ? QStringLiteral("取数方案【") : QStringLiteral("凭证模板【")) +
                templates->value(bh) + QStringLiteral("】");
       }},
      {"pzCheckGL",
       CodePlaceKind::CheckRule,
       {{"kjdm", Shape::Code}},
       [](jetdb::Dataset& q) -> QString {
         return QStringLiteral("自定义检查第 ") + Text(q, "xh") + QStringLiteral(" 条");
       }},
      {"pz2pzDyGL",
       CodePlaceKind::BudgetRule,
       {{"kjdm", Shape::Code}, {"kjdm2", Shape::Code}, {"je2Calc", Shape::List}},
       [rules](jetdb::Dataset& q) -> QString {
         return QStringLiteral("预算分录规则【") +
                rules->value(q.fieldByName(QStringLiteral("bh")).asInteger()) + QStringLiteral("】");
       }},
      {"pz2pzKmGL",
       CodePlaceKind::BudgetGroup,
       {{"kjdm1", Shape::Code},
        {"kjdm2", Shape::Code},
        {"kjdm3", Shape::Code},
        {"kjdm4", Shape::Code},
        {"kjdm5", Shape::Code},
        {"kjdm6", Shape::Code},
        {"kjdm7", Shape::Code},
        {"kjdm8", Shape::Code}},
       [](jetdb::Dataset& q) -> QString {
         return QStringLiteral("预算同类科目组（") + Text(q, "kjdm1") + QStringLiteral("…）");
       }},
      {"fzkmGL",
       CodePlaceKind::AssetItem,
       {{"f_kjdm", Shape::Code}, {"f_no", Shape::Code}, {"f_tmp", Shape::Code}},
       [](jetdb::Dataset& q) -> QString {
         const qint64 bh = q.fieldByName(QStringLiteral("bh")).asInteger();
         return (bh == 9 ? QStringLiteral("摊销或预提【") : QStringLiteral("固定资产【")) + Text(q, "mc") +
                QStringLiteral("】");
       }},
      {"import_mainGL",
       CodePlaceKind::ImportWizard,
       {{"kjdm_yh", Shape::Code}},
       [](jetdb::Dataset& q) -> QString { return ImportCategory(q) + QStringLiteral("的银行或现金科目"); }},
      {"import_FL_GL",
       CodePlaceKind::ImportWizard,
       {{"kjdm", Shape::Code}},
       [](jetdb::Dataset& q) -> QString {
         return ImportCategory(q) + QStringLiteral("的分录科目 ") + Text(q, "kmlb");
       }},
      {"import_row2kmGL",
       CodePlaceKind::ImportWizard,
       {{"to_kjdm", Shape::Code}, {"to_kjdm2", Shape::Code}, {"to_kjdm3", Shape::Code}},
       [](jetdb::Dataset& q) -> QString {
         return ImportCategory(q) + QStringLiteral("的暂存行【") + Text(q, "dfmc") + QStringLiteral("】");
       }},
  };
}

// Only fixed-asset and amortisation items keep codes in these columns (f_no
// of an asset is its number).
QString AssetFilter() { return QStringLiteral(" where (bh=9) or (bh=13) or (bh=14)"); }
bool ColumnHoldsCode(const TableSpec& t, const char* column, jetdb::Dataset& q) {
  if (t.kind != CodePlaceKind::AssetItem || qstrcmp(column, "f_kjdm") == 0) return true;
  return q.fieldByName(QStringLiteral("bh")).asInteger() == 9;
}

// The listed columns that the set's table has.
QList<ColumnSpec> Present(jetdb::Connection& db, const TableSpec& t) {
  if (!db.hasTable(QLatin1String(t.table))) return {};
  QSet<QString> fields;
  for (const QString& f : db.fieldNames(QLatin1String(t.table))) fields.insert(f.toLower());
  QList<ColumnSpec> out;
  for (const ColumnSpec& c : t.columns)
    if (fields.contains(QString::fromLatin1(c.column).toLower())) out << c;
  return out;
}

QStringList CodesOf(const QString& value, Shape shape) {
  if (shape == Shape::Code) {
    const QString v = value.trimmed();
    // The wizard writes "0" for an entry-model slot without account.
    return v.isEmpty() || v == QLatin1String("0") ? QStringList() : QStringList{v};
  }
  QStringList out;
  for (const Token& t : CodeTokens(value, shape == Shape::Formula))
    if (!out.contains(t.code)) out << t.code;
  return out;
}

QString Carried(const QString& value, Shape shape, const QString& oldCode, const QString& newCode) {
  if (shape == Shape::Code) return value.trimmed() == oldCode.trimmed() ? newCode.trimmed() : value;
  return Rename(value, oldCode, newCode, shape == Shape::Formula);
}

}  // namespace

QStringList AccountCodesInFormula(const QString& formula) { return CodesOf(formula, Shape::Formula); }

QString RenameAccountInFormula(const QString& formula, const QString& oldCode, const QString& newCode) {
  return Rename(formula, oldCode, newCode, true);
}

QString RenameAccountInList(const QString& list, const QString& oldCode, const QString& newCode) {
  return Rename(list, oldCode, newCode, false);
}

QList<CodePlace> AccountPlacesInTables(jetdb::Connection& db) {
  QList<CodePlace> out;
  for (const TableSpec& t : Tables(db)) {
    const QList<ColumnSpec> columns = Present(db, t);
    if (columns.isEmpty()) continue;
    const QString where = t.kind == CodePlaceKind::AssetItem ? AssetFilter() : QString();
    auto q = Open(db, QStringLiteral("select * from ") + QLatin1String(t.table) + where +
                          QStringLiteral(" order by id"));
    for (q->first(); !q->eof(); q->next()) {
      QString name;
      for (const ColumnSpec& c : columns) {
        if (!ColumnHoldsCode(t, c.column, *q)) continue;
        const QStringList codes = CodesOf(q->fieldByName(QLatin1String(c.column)).asString(), c.shape);
        if (codes.isEmpty()) continue;
        if (name.isEmpty()) name = t.name(*q);
        for (const QString& code : codes) out.append({t.kind, name, code});
      }
    }
  }
  return out;
}

bool AccountPlacesInDefinition(const QString& file, QList<CodePlace>* out, QString* error) {
  if (file.isEmpty() || !QFile::exists(file)) return true;
  sheets::Workbook book;
  if (!book.open(file)) {
    if (error) *error = book.errorString();
    return false;
  }
  for (int i = 0; i < book.sheetCount(); ++i) {
    const sheets::Worksheet* s = book.sheet(i);
    if (!s->isWorksheet()) continue;
    s->forEachHeldCell(s->usedRange(), [&](int r, int c) {
      const sheets::Value v = s->value(r, c);
      QString formula;
      if (!v.isText() || !ReportCellFormula(v.textValue(), &formula)) return;
      const QString where =
          QStringLiteral("报表定义【") + s->name() + QStringLiteral("】") + sheets::cellName(r, c);
      for (const QString& code : AccountCodesInFormula(formula))
        out->append({CodePlaceKind::ReportDefinition, where, code});
    });
  }
  return true;
}

QStringList PlacesNaming(const QList<CodePlace>& places, const QString& code) {
  QStringList out;
  const QString c = code.trimmed();
  for (const CodePlace& p : places)
    if (p.code == c && !out.contains(p.where)) out << p.where;
  return out;
}

bool FollowedByChart(CodePlaceKind kind) {
  switch (kind) {
    case CodePlaceKind::AutoVoucherAccount:
    case CodePlaceKind::AutoVoucherList:
    case CodePlaceKind::AssetItem:
    case CodePlaceKind::BudgetRule:
    case CodePlaceKind::BudgetGroup:
      return true;
    default:
      return false;
  }
}

void CarryAccountInTables(jetdb::Connection& db, const QString& oldCode, const QString& newCode,
                          const ChartFollowerCarry& follower) {
  const QString from = oldCode.trimmed(), to = newCode.trimmed();
  if (from.isEmpty() || to.isEmpty() || from == to) return;
  if (follower) follower(db, from, to);
  for (const TableSpec& t : Tables(db)) {
    if (FollowedByChart(t.kind)) continue;
    const QList<ColumnSpec> columns = Present(db, t);
    if (columns.isEmpty()) continue;
    struct Change {
      qint64 id;
      QString column, value;
    };
    QList<Change> changes;
    {
      auto q = Open(db, QStringLiteral("select * from ") + QLatin1String(t.table));
      for (q->first(); !q->eof(); q->next())
        for (const ColumnSpec& c : columns) {
          const QString value = q->fieldByName(QLatin1String(c.column)).asString();
          const QString carried = Carried(value, c.shape, from, to);
          if (carried != value)
            changes.append(
                {q->fieldByName(QStringLiteral("id")).asInteger(), QLatin1String(c.column), carried});
        }
    }
    for (const Change& c : std::as_const(changes))
      db.execute(QStringLiteral("PARAMETERS pV Text, pId Long; UPDATE ") + QLatin1String(t.table) +
                     QStringLiteral(" SET [") + c.column + QStringLiteral("] = pV WHERE id = pId"),
                 {c.value, QString::number(c.id)});
  }
}

struct DefinitionCarry::Book {
  sheets::Workbook workbook;
};

DefinitionCarry::DefinitionCarry() = default;
DefinitionCarry::~DefinitionCarry() = default;

bool DefinitionCarry::prepare(const QString& file, const QString& oldCode, const QString& newCode,
                              QString* error) {
  m_book.reset();
  m_file = file;
  m_cells = 0;
  if (file.isEmpty() || !QFile::exists(file)) return true;
  auto book = std::make_unique<Book>();
  if (!book->workbook.open(file)) {
    if (error) *error = book->workbook.errorString();
    return false;
  }
  for (int i = 0; i < book->workbook.sheetCount(); ++i) {
    sheets::Worksheet* s = book->workbook.sheet(i);
    if (!s->isWorksheet()) continue;
    QList<std::pair<int, int>> cells;
    s->forEachHeldCell(s->usedRange(), [&](int r, int c) {
      const sheets::Value v = s->value(r, c);
      if (v.isText() && ReportCellFormula(v.textValue(), nullptr)) cells.append({r, c});
    });
    for (const auto& [r, c] : std::as_const(cells)) {
      const QString text = s->value(r, c).textValue();
      const QString carried = RenameAccountInFormula(text, oldCode, newCode);
      if (carried == text) continue;
      if (!s->setValue(r, c, sheets::Value::text(carried))) {
        if (error) *error = QStringLiteral("单元格 ") + sheets::cellName(r, c) + QStringLiteral(" 无法改写");
        return false;
      }
      ++m_cells;
    }
  }
  if (m_cells > 0) m_book = std::move(book);
  return true;
}

bool DefinitionCarry::save(QString* error) {
  if (!m_book) return true;
  if (sheets::Workbook::isOpenElsewhere(m_file)) {
    if (error) *error = QStringLiteral("该文件正被其他程序打开");
    return false;
  }
  if (!m_book->workbook.saveAs(m_file)) {
    if (error) *error = m_book->workbook.errorString();
    return false;
  }
  m_book.reset();
  return true;
}

bool DefinitionCarry::stage(jetdb::Connection& db, QString* error) {
  if (!m_book) return true;
  m_commit = std::make_unique<DefinitionCommit>();
  return m_commit->stage(db, m_book->workbook, m_file, error);
}

bool DefinitionCarry::finish(QString* error) {
  if (!m_commit) return true;
  const bool done = m_commit->finish(error);
  m_commit.reset();
  m_book.reset();
  return done;
}
