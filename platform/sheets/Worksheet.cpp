/*
 * Reads and edits one sheet of a workbook through the SheetModel that `m_entry->load()` returns.
 * When that model is null, readers return empty results and writers do nothing or return false.
 * Content edits first make the cell with `writable`, then clear it with `resetContents`. They then
 * record the written range with `noteWritten` and report the change with `changed(entry, true)`,
 * while format and size edits call `changed(entry)` only. `value` calculates formulas with a work
 * list kept in WorkbookData: the `evaluating`, `deferred`, `calcGen` and `taint` fields.
 * SheetContext sends a formula's own cell reads back through the sheet entries, and any result
 * that is not known comes back as "#N/A" with `taint` set.
 */
#include "platform/sheets/Worksheet.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/WorkbookData.h"

namespace sheets {

namespace {

// Rows and columns are 1-based, and both ends of each range are inclusive.
bool inSheet(int row, int col) { return row >= 1 && row <= kMaxRows && col >= 1 && col <= kMaxColumns; }

// A typed text that becomes a number; see Worksheet::setText.
bool typedNumber(const QString& typed, double& out) {
  // Matches an optional sign and then an integer part, either grouped by commas in threes or
  // written plainly. An optional fraction may follow, or the whole number may be a fraction alone
  // such as ".5". An optional exponent comes last. Capture 1 is the unsigned mantissa and capture
  // 4 is the exponent.
  static const QRegularExpression re(QStringLiteral(
      "^[+-]?((?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.([0-9]*))?|\\.([0-9]+))([eE][+-]?[0-9]+)?$"));
  // Surrounding blanks are ignored, so " 12 " becomes 12, while a text of blanks only stays text.
  const QString t = typed.trimmed();
  if (t.isEmpty()) return false;
  const auto m = re.match(t);
  if (!m.hasMatch()) return false;
  // Example: "1,234.50" gives the mantissa "1,234.50", then "1234.50", so intPart is "1234" and
  // fracPart is "50".
  QString mantissa = m.captured(1);
  const bool hasPoint = mantissa.contains(u'.');
  const bool hasExp = !m.capturedView(4).isEmpty();
  mantissa.remove(u',');
  const qsizetype point = mantissa.indexOf(u'.');
  const QString intPart = point < 0 ? mantissa : mantissa.left(point);
  QString fracPart = point < 0 ? QString() : mantissa.mid(point + 1);
  // Codes such as "001" stay text.
  if (!hasPoint && !hasExp && intPart.size() > 1 && intPart.startsWith(u'0')) return false;
  // More than 15 significant digits would be lost in a number.
  while (fracPart.endsWith(u'0')) fracPart.chop(1);
  // Only the trailing zeros of the fraction are dropped; those of the integer part count. Example:
  // "1234.50" gives the digits "12345", which is 5 significant digits, while "10000000000000000"
  // keeps all 17 digits and stays text.
  QString digits = intPart + fracPart;
  qsizetype lead = 0;
  while (lead < digits.size() && digits[lead] == u'0') ++lead;
  if (digits.size() - lead > 15) return false;
  // The conversion works on the trimmed text with its commas and a leading '+' removed, and any
  // exponent left in place.
  QString plain = t;
  plain.remove(u',');
  if (plain.startsWith(u'+')) plain.remove(0, 1);
  bool ok = false;
  const double v = plain.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  // Maps -0 to +0, so "-0" is stored as 0.
  out = v == 0 ? 0.0 : v;
  return true;
}

// The value of a result that is not known.
const Value& notCalculated() {
  // One shared error value, returned by reference wherever a result is not known.
  static const Value v = Value::error(QStringLiteral("#N/A"));
  return v;
}

// Looks up the row in the ordered row map and then the column within that row. A null model or a
// missing row gives nullptr.
const Cell* findCell(const SheetModel* m, int row, int col) {
  if (!m) return nullptr;
  auto it = m->rows.find(row);
  return it == m->rows.end() ? nullptr : it->second.find(col);
}

// Whether an array formula's result is known: the file has one and no cell
// changed since.
bool arrayKnown(const SheetModel& m, const CellRange& a, const WorkbookData& wb) {
  // The array's result is held on its top-left cell.
  const Cell* master = findCell(&m, a.top, a.left);
  return master && master->hasValue() && !wb.inputsChanged && !(master->flags & Cell::Stale);
}

// What a formula reads of a cell marked failed (Worksheet::setFailedText).
const Value& failedValue() {
  static const Value v = Value::error(QStringLiteral("#VALUE!"));
  return v;
}

bool failedCell(const Cell* c) { return c && (c->flags & Cell::Failed); }

// The formula context for a formula on the sheet `m_self`. An empty sheet name means that sheet,
// and any other name is resolved through the workbook. Each cell read goes through the entry's
// `api->value`, so a formula that reads another formula causes that one to be calculated, or to be
// deferred by Worksheet::value.
class SheetContext final : public FormulaContext {
 public:
  SheetContext(WorkbookData* wb, SheetEntry* self) : m_wb(wb), m_self(self) {}
  Value cellValue(const QString& sheet, int row, int column) override {
    SheetEntry* e = sheet.isEmpty() ? m_self : m_wb->entryOf(sheet, m_self);
    // A sheet name that does not resolve makes a single read give "#REF!".
    if (!e) return Value::error(QStringLiteral("#REF!"));
    // A cell marked failed is read as "#VALUE!" whatever text it holds.
    if (failedCell(findCell(e->load(), row, column))) return failedValue();
    return e->api->value(row, column);
  }
  bool forEachValue(const QString& sheet, const CellRange& range,
                    const std::function<void(const Value&)>& visit) override {
    SheetEntry* e = sheet.isEmpty() ? m_self : m_wb->entryOf(sheet, m_self);
    if (!e) return false;
    SheetModel* m = e->load();
    // A sheet with no model counts as an empty range: the call succeeds and visits nothing.
    if (!m) return true;
    // An array's cells show its result, held by the sheet or not.
    for (const CellRange& a : m->arrays)
      if (a.intersects(range) && !arrayKnown(*m, a, *m_wb)) {
        m_wb->taint = true;
        visit(notCalculated());
      }
    // Collect positions first: evaluating a formula may add cells elsewhere.
    std::vector<std::pair<int, int>> cells;
    // The rows are visited in order, starting at the first row at or below `range.top`. The cells
    // of a row are sorted by column, so the loop can stop at the first column past `range.right`.
    for (auto it = m->rows.lower_bound(range.top); it != m->rows.end() && it->first <= range.bottom; ++it) {
      for (const Cell& c : it->second.cells) {
        if (c.col < range.left) continue;
        if (c.col > range.right) break;
        if (c.hasFormula() || c.hasValue()) cells.emplace_back(it->first, c.col);
      }
    }
    for (const auto& [r, c] : cells) {
      // The model is looked up again on each pass, because an earlier read may have loaded other
      // sheets and moved this one.
      if (failedCell(findCell(e->load(), r, c))) {
        visit(failedValue());
        continue;
      }
      const Value v = e->api->value(r, c);
      // Empty cells are not passed to `visit`, so a blank formula result is skipped as well.
      if (!v.isEmpty()) visit(v);
    }
    return true;
  }

 private:
  WorkbookData* m_wb;
  SheetEntry* m_self;
};

}  // namespace

Worksheet::Worksheet(SheetEntry* entry) : m_entry(entry) {}

QString Worksheet::name() const { return m_entry->name; }

Workbook* Worksheet::workbook() const { return m_entry->wb->q; }

// Linear search for this entry among the workbook's sheets; returns -1 if the entry is not there.
int Worksheet::index() const {
  const auto& v = m_entry->wb->sheets;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == m_entry) return int(i);
  return -1;
}

bool Worksheet::isWorksheet() const { return m_entry->kind == SheetKind::Worksheet; }

// ---------------------------------------------------------------- contents

namespace {

// The cell at col of row r (row number row) of the model, made when missing
// with the row's or the column's format.
Cell& writableIn(SheetModel& m, Row& r, int col) {
  // A new cell takes the row's format first, then the column's, and otherwise format 0.
  int initial = 0;
  if (r.style >= 0) {
    initial = r.style;
  } else if (const ColumnInfo* ci = m.cols.find(col); ci && ci->style >= 0) {
    initial = ci->style;
  }
  // `obtain` either finds the cell or inserts it. The size comparison tells which happened, so the
  // counts grow only for new cells.
  const size_t before = r.cells.size();
  Cell& c = r.obtain(col, initial);
  if (r.cells.size() != before) {
    ++m.cellCount;
    if (m.tally) ++*m.tally;
  }
  return c;
}

// `m.rows[row]` creates the row when it is missing.
Cell& writable(SheetModel& m, int row, int col) { return writableIn(m, m.rows[row], col); }

// Forgets what the file said about a cell whose contents change; an array
// formula over several cells leaves with its range.
void resetContents(SheetModel& m, int row, Cell& c) {
  // The cell leaves its shared-formula group, and the group is recorded as broken.
  if (c.sharedGroup() >= 0) m.brokenShared.insert(c.sharedGroup());
  // Only the array anchored at this cell is dropped, and the whole of its range goes with it.
  if (c.flags & Cell::ArrayFormula)
    std::erase_if(m.arrays, [&](const CellRange& a) { return a.top == row && a.left == c.col; });
  // The format (`c.style`) is kept; the formula detail, all flags and the value are cleared.
  c.detail.reset();
  c.flags = 0;
  c.type = Value::Type::Empty;
  c.number = 0;
}

// Whether the cell lies in the range of an array formula over several cells.
bool inArray(const SheetModel& m, int row, int col) {
  for (const CellRange& a : m.arrays)
    if (a.contains(row, col)) return true;
  return false;
}

// Whether emptying the range would empty part of an array's range only.
bool splitsArray(const SheetModel& m, const CellRange& range) {
  // Example: for an array spanning rows 2–4, clearing rows 3–5 touches it without covering both
  // corners, so the call is refused. Clearing rows 1–5 covers it whole, so it is allowed.
  for (const CellRange& a : m.arrays)
    if (a.intersects(range) && !(range.contains(a.top, a.left) && range.contains(a.bottom, a.right)))
      return true;
  return false;
}

}  // namespace

bool Worksheet::setText(int row, int column, const QString& typed) {
  // An empty typed text empties the cell's contents but keeps its format.
  if (typed.isEmpty()) return clearContents(CellRange(row, column));
  if (typed.startsWith(u'\'')) {
    // `setValue` clears any quote prefix, so the prefix is set here only after the value has been
    // written. Example: "'001" stores the text "001" with the quote prefix.
    if (!setValue(row, column, Value::text(typed.mid(1)))) return false;
    SheetModel* m = m_entry->load();
    StyleChange q;
    q.quotePrefix = true;
    // The cell already exists because `setValue` just wrote it.
    Cell& c = writable(*m, row, column);
    c.style = m_entry->wb->styles.derive(c.style, q);
    return true;
  }
  double v = 0;
  // "1,234" becomes 1234, while "001" and texts with more than 15 significant digits stay text.
  if (typedNumber(typed, v)) return setValue(row, column, Value::number(v));
  return setValue(row, column, Value::text(typed));
}

bool Worksheet::setNumber(int row, int column, double value) {
  // NaN or infinity is stored as the error "#NUM!" instead.
  return setValue(row, column,
                  std::isfinite(value) ? Value::number(value) : Value::error(QStringLiteral("#NUM!")));
}

bool Worksheet::setValue(int row, int column, const Value& value) {
  SheetModel* m = m_entry->load();
  if (!m || !inSheet(row, column)) return false;
  // An empty value clears the cell, as it does in `setText`.
  if (value.isEmpty()) return clearContents(CellRange(row, column));
  // A value in part of an array would be lost when the array is calculated.
  if (inArray(*m, row, column)) return false;
  Cell& c = writable(*m, row, column);
  // The flag is set before `resetContents` clears the formula, so replacing a formula is still
  // recorded.
  if (c.hasFormula()) m_entry->wb->formulasChanged = true;
  resetContents(*m, row, c);
  // A text goes straight into the shared strings: no text of its own per cell.
  if (value.isText())
    c.setSharedText(m_entry->wb->strings.add(value.textValue()));
  else
    c.setValue(value);
  // A value written directly must not keep the quote prefix left by an earlier `'` entry.
  if (m_entry->wb->styles.style(c.style).quotePrefix) {
    StyleChange q;
    q.quotePrefix = false;
    c.style = m_entry->wb->styles.derive(c.style, q);
  }
  // The written range is what `readsWritten` later checks to mark results the engine does not
  // calculate as possibly out of date.
  m_entry->wb->noteWritten(m_entry, CellRange(row, column));
  m_entry->wb->changed(m_entry, true);
  return true;
}

bool Worksheet::setFailedText(int row, int column, const QString& text) {
  // Refuses an empty text and any position that `setValue` refuses.
  if (text.isEmpty() || !setValue(row, column, Value::text(text))) return false;
  SheetModel* m = m_entry->load();
  // The Failed mark lasts until the cell is written again, because `resetContents` clears every
  // flag.
  writable(*m, row, column).flags |= Cell::Failed;
  m->holdsFailed = true;
  return true;
}

bool Worksheet::isFailed(int row, int column) const {
  return failedCell(findCell(m_entry->load(), row, column));
}

bool Worksheet::setFormula(int row, int column, const QString& formula) {
  SheetModel* m = m_entry->load();
  if (!m || !inSheet(row, column)) return false;
  // The normalized text is stored without the leading '=' that `formula()` adds back.
  const QString text = normalizeFormula(formula);
  if (text.isEmpty()) return clearContents(CellRange(row, column));
  // As in `setValue`, refused inside an array's range.
  if (inArray(*m, row, column)) return false;
  Cell& c = writable(*m, row, column);
  resetContents(*m, row, c);
  // No result is stored here; `value` calculates it when the cell is first read.
  c.ensureDetail().formula = text;
  c.flags |= Cell::HasFormula;
  m_entry->wb->formulasChanged = true;
  m_entry->wb->noteWritten(m_entry, CellRange(row, column));
  m_entry->wb->changed(m_entry, true);
  return true;
}

bool Worksheet::clearContents(const CellRange& range) {
  SheetModel* m = m_entry->load();
  if (!m || !range.isValid()) return false;
  // Refused without changing anything when the range covers only part of an array.
  if (splitsArray(*m, range)) return false;
  bool any = false;
  for (auto it = m->rows.lower_bound(range.top); it != m->rows.end() && it->first <= range.bottom; ++it) {
    auto& cells = it->second.cells;
    // `erase` returns the next iterator, so `c` stays valid when a cell is removed.
    for (auto c = cells.begin(); c != cells.end();) {
      if (c->col < range.left || c->col > range.right) {
        ++c;
        continue;
      }
      if (c->hasFormula()) m_entry->wb->formulasChanged = true;
      if (c->hasFormula() || c->hasValue() || c->detail) any = true;
      resetContents(*m, it->first, *c);
      // Cells with a format other than 0 stay as blank formatted cells; only unformatted cells are
      // removed.
      if (c->style == 0) {
        c = cells.erase(c);
        --m->cellCount;
        // The shared tally is only decreased while it is above zero.
        if (m->tally && *m->tally) --*m->tally;
      } else {
        ++c;
      }
    }
  }
  // Nothing is recorded when the range held only blank formatted cells, although the call still
  // returns true.
  if (any) {
    m_entry->wb->noteWritten(m_entry, range);
    m_entry->wb->changed(m_entry, true);
  }
  return true;
}

bool Worksheet::isCalculated(int row, int column) const {
  // Told by the mark a result that is not known leaves, not by its value: a
  // formula's own result may well be "#N/A".
  WorkbookData* wb = m_entry->wb;
  // The outer taint is saved and restored, so a calculation already in progress keeps its own
  // mark.
  const bool outer = wb->taint;
  wb->taint = false;
  value(row, column);
  const bool unknown = wb->taint;
  wb->taint = outer;
  return !unknown;
}

Value Worksheet::value(int row, int column) const {
  SheetModel* m = m_entry->load();
  const Cell* c = findCell(m, row, column);
  WorkbookData* wb = m_entry->wb;
  // An array's top-left cell holds the formula, so it skips this check and is calculated on its
  // own.
  if (m && !m->arrays.empty() && (!c || !c->hasFormula())) {
    // A cell of an array formula's range shows the array's result: not
    // known while the array's is not (none in the file, or cells changed).
    for (const CellRange& a : m->arrays)
      if (a.contains(row, column) && !arrayKnown(*m, a, *wb)) {
        wb->taint = true;
        return notCalculated();
      }
  }
  if (!c) return {};
  // Plain cells, and formulas already calculated in the current generation, return what is stored.
  if (!c->hasFormula() || c->detail->calcGen == wb->calcGen) {
    if (c->flags & Cell::Stale) {
      // A result that may be out of date is no figure, nor is what is
      // calculated from it.
      wb->taint = true;
      return notCalculated();
    }
    // Only the cell's formula is parsed here: "#N/A" when it parses, "#NAME?" when it does not.
    if ((c->flags & Cell::NotComputed) && !c->hasValue()) {
      wb->taint = true;
      return wb->formula(m->formulaOf(row, *c))->isValid() ? notCalculated()
                                                           : Value::error(QStringLiteral("#NAME?"));
    }
    return c->value(wb->strings);
  }
  // The method is const, but it stores its result in the cell.
  Cell* cell = const_cast<Cell*>(c);
  const QString text = m->formulaOf(row, *c);
  const auto f = wb->formula(text);
  if (!f->isValid() || !f->isSupported() || (c->flags & Cell::NotComputed)) {
    // The engine does not calculate it: the file's result stands and is
    // never replaced by one of the engine's. Once a cell it reads changed
    // (an array formula: once any cell changed) it may be out of date, and
    // is saved without it for readers to calculate.
    cell->flags |= Cell::NotComputed;
    // Stamping the generation sends later reads in this generation through the stored-result
    // branch above.
    cell->detail->calcGen = wb->calcGen;
    // The check is made at most once, while the result has not yet been marked Stale.
    if (wb->inputsChanged && !(cell->flags & Cell::Stale)) {
      const bool array = cell->flags & Cell::ArrayFormula;
      const bool reads = array || wb->readsWritten(m_entry, row, column);
      // Following what it reads may have loaded other sheets and moved this one.
      c = findCell(m_entry->load(), row, column);
      if (!c) return {};
      cell = const_cast<Cell*>(c);
      if (reads) cell->flags |= Cell::Stale;
    }
    if ((cell->flags & Cell::Stale) || !c->hasValue()) {
      // Neither the engine nor the file has the result.
      wb->taint = true;
      return f->isValid() ? notCalculated() : Value::error(QStringLiteral("#NAME?"));
    }
    return c->value(wb->strings);
  }
  const auto key = std::make_tuple(static_cast<const SheetEntry*>(m_entry), row, column);
  // A cell asked for while it is already being calculated reads as 0, which ends a circular chain.
  if (wb->evaluating.count(key)) return Value::number(0);  // a circular reference
  if (!wb->evaluating.empty()) {
    // Asked for by a formula being calculated: the work list below takes it
    // first and calculates the asking formula again, so a chain of any length
    // needs no deeper stack than one formula.
    wb->deferred.push_back(key);
    return Value::error(QStringLiteral("#VALUE!"));  // never kept
  }
  // The work list is a stack, and the requested cell stays at its bottom. Each evaluation either
  // finishes or pushes the cells it needs above itself, so the requested cell is the last one to
  // finish. `v` and `taint` after the loop therefore describe that cell.
  std::vector<std::tuple<const SheetEntry*, int, int>> work{key};
  wb->evaluating.insert(key);
  const bool outerTaint = wb->taint;
  Value v;
  while (!work.empty()) {
    const auto [entry, r, col] = work.back();
    SheetEntry* e = const_cast<SheetEntry*>(entry);
    SheetModel* em = e->load();
    const Cell* at = findCell(em, r, col);
    if (at && at->hasFormula() && at->detail->calcGen != wb->calcGen) {
      // These are cleared before each evaluation, so `deferred` and `taint` reflect only that
      // formula.
      wb->deferred.clear();
      wb->taint = false;
      SheetContext ctx(wb, e);
      v = wb->formula(em->formulaOf(r, *at))->evaluate(ctx);
      const bool tainted = wb->taint;
      // The formula needed cells that were not yet calculated. Those are pushed above it (each
      // once, thanks to `insert().second`), and its "#VALUE!" result is thrown away; it is
      // evaluated again once they are done.
      if (!wb->deferred.empty()) {
        for (const auto& d : wb->deferred)
          if (wb->evaluating.insert(d).second) work.push_back(d);
        wb->deferred.clear();
        continue;
      }
      // The model may have been reloaded meanwhile; look the cell up again.
      if (const Cell* again = findCell(e->load(), r, col); again && again->hasFormula()) {
        Cell* w = const_cast<Cell*>(again);
        // ResultChanged is set only when the new result differs from the stored one.
        if (!(w->value(wb->strings) == v)) w->flags |= Cell::ResultChanged;
        w->setValue(v);
        w->detail->calcGen = wb->calcGen;
        // Calculated from a result that may be out of date: so may this one be.
        if (tainted)
          w->flags |= Cell::Stale;
        else
          w->flags &= std::uint8_t(~Cell::Stale);
      }
      wb->taint = tainted;
    } else if (at) {
      wb->taint = (at->flags & Cell::Stale) != 0;
      v = wb->taint ? notCalculated() : at->value(wb->strings);
    }
    wb->evaluating.erase(work.back());
    work.pop_back();
  }
  // Calculated from a result that is not known: not known either.
  const bool unknown = wb->taint;
  // The outer taint is kept and this cell's taint is added to it, so an enclosing `isCalculated`
  // sees both.
  wb->taint = outerTaint || wb->taint;
  return unknown ? notCalculated() : v;
}

bool Worksheet::isTextDamaged(int row, int column) const {
  const Cell* c = findCell(m_entry->load(), row, column);
  if (!c || c->type != Value::Type::Text) return false;
  if (c->flags & Cell::DamagedText) return true;
  // A shared-string text is also damaged when its entry in the string table is damaged.
  const int sst = c->sst();
  return sst >= 0 && m_entry->wb->strings.isDamaged(sst);
}

QString Worksheet::valueText(int row, int column, bool* readable) const {
  // `readable` is false only for error values; those give an empty text.
  if (readable) *readable = true;
  const Value v = value(row, column);
  switch (v.type()) {
    case Value::Type::Empty:
      return {};
    case Value::Type::Text:
      return v.textValue();
    case Value::Type::Boolean:
      return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Type::Error:
      if (readable) *readable = false;
      return {};
    case Value::Type::Number:
      break;
  }
  // The cell's format by reference: a long sheet reads it for every number.
  const StyleTable& st = m_entry->wb->styles;
  int xf = 0;
  if (const SheetModel* m = m_entry->load()) {
    auto rit = m->rows.find(row);
    const Cell* c = rit != m->rows.end() ? rit->second.find(column) : nullptr;
    if (c) {
      xf = c->style;
    } else if (rit != m->rows.end() && rit->second.style >= 0) {
      xf = rit->second.style;
    } else if (const ColumnInfo* ci = m->cols.find(column); ci && ci->style >= 0) {
      xf = ci->style;
    }
  }
  const QString& code = st.style(xf).numberFormat;
  // Date and time formats show the value as an ISO-style date and time whatever the code's own
  // layout is. A serial that does not convert falls through to `numberText`.
  if (!code.isEmpty() && code != QLatin1String("General") && isDateTimeFormat(code)) {
    const QDateTime dt = serialToDateTime(v.toNumber(), m_entry->wb->date1904);
    if (dt.isValid()) {
      // A format with no date part shows only the time. A value at midnight shows only the date.
      if (!hasDatePart(code)) return dt.time().toString(QStringLiteral("hh:mm:ss"));
      if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
      return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
  }
  return numberText(v.toNumber());
}

QString Worksheet::displayText(int row, int column) const {
  const Value v = value(row, column);
  if (v.isEmpty()) return {};
  // Unlike `valueText`, the text follows the cell's number format code.
  return formatValue(v, cellStyle(row, column).numberFormat, m_entry->wb->date1904);
}

QString Worksheet::formula(int row, int column) const {
  const Cell* c = findCell(m_entry->load(), row, column);
  // The stored formula has no '='; one is put in front here.
  return c && c->hasFormula() ? u'=' + m_entry->model->formulaOf(row, *c) : QString();
}

bool Worksheet::hasFormula(int row, int column) const {
  const Cell* c = findCell(m_entry->load(), row, column);
  return c && c->hasFormula();
}

CellRange Worksheet::usedRange() const {
  const SheetModel* m = m_entry->load();
  int top = 0, bottom = 0, left = 0, right = 0;
  if (m) {
    // Rows are visited in ascending order, so the first row with contents sets `top` and each
    // later one moves `bottom`. Column numbers start at 1, so 0 means "not set yet".
    for (const auto& [r, row] : m->rows) {
      for (const Cell& c : row.cells) {
        if (!c.hasValue() && !c.hasFormula()) continue;
        if (!top) top = r;
        bottom = r;
        left = left ? std::min(left, int(c.col)) : int(c.col);
        right = std::max(right, int(c.col));
      }
    }
  }
  // A sheet with no contents reports the single cell A1.
  if (!top) return CellRange(1, 1);
  return CellRange(top, left, bottom, right);
}

bool Worksheet::hasValues() const {
  const SheetModel* m = m_entry->load();
  if (!m) return false;
  for (const auto& [r, row] : m->rows)
    for (const Cell& c : row.cells)
      if (c.hasValue() || c.hasFormula()) return true;
  return false;
}

CellRange Worksheet::printRange() const {
  const SheetModel* m = m_entry->load();
  if (!m) return {};
  const StyleTable& st = m_entry->wb->styles;
  int top = 0, bottom = 0, left = 0, right = 0;
  auto take = [&](int r, int c) {
    if (!top) top = r;
    top = std::min(top, r);
    bottom = std::max(bottom, r);
    left = left ? std::min(left, c) : c;
    right = std::max(right, c);
  };
  // Covers every stored cell, formatted blanks included, and later limits how far merged areas
  // widen the result.
  CellRange held;  // every cell the sheet holds, blank ones too
  for (const auto& [r, row] : m->rows) {
    for (const Cell& c : row.cells) {
      if (!held.isValid()) held = CellRange(r, int(c.col));
      held.bottom = r;
      held.left = std::min(held.left, int(c.col));
      held.right = std::max(held.right, int(c.col));
      // A blank cell counts as printed only when its format has a fill or at least one border.
      bool shows = c.hasValue() || c.hasFormula();
      if (!shows && c.style > 0) {
        const CellStyle& s = st.style(c.style);
        shows = s.fill.isValid() || s.left.style != LineStyle::None || s.right.style != LineStyle::None ||
                s.top.style != LineStyle::None || s.bottom.style != LineStyle::None;
      }
      if (shows) take(r, c.col);
    }
  }
  if (!top) return {};
  CellRange out(top, left, bottom, right);
  // Merged areas widen it, but only over cells the sheet holds: a file may
  // merge the whole sheet, and the print must stay as big as the content.
  for (const CellRange& mr : m->merges) {
    if (!mr.intersects(out)) continue;
    // Example: a merge over the whole sheet, on a sheet whose cells span rows 1–20, widens the
    // result down to row 20 at most.
    out.top = std::min(out.top, std::max(mr.top, held.top));
    out.left = std::min(out.left, std::max(mr.left, held.left));
    out.bottom = std::max(out.bottom, std::min(mr.bottom, held.bottom));
    out.right = std::max(out.right, std::min(mr.right, held.right));
  }
  return out;
}

void Worksheet::forEachHeldCell(const CellRange& range,
                                const std::function<void(int row, int column)>& visit) const {
  const SheetModel* m = m_entry->load();
  if (!m || !range.isValid()) return;
  // Positions first: a visit may read values, and calculating them may load
  // other sheets and so put this one aside.
  std::vector<std::pair<int, int>> held;
  for (auto it = m->rows.lower_bound(range.top); it != m->rows.end() && it->first <= range.bottom; ++it) {
    const std::vector<Cell>& cells = it->second.cells;
    // The cells of a row are sorted by column, so a binary search finds the first one at or after
    // `range.left`.
    auto c = std::lower_bound(cells.begin(), cells.end(), range.left,
                              [](const Cell& cell, int col) { return int(cell.col) < col; });
    // Every stored cell in the range is included, blank formatted ones too.
    for (; c != cells.end() && int(c->col) <= range.right; ++c) held.emplace_back(it->first, int(c->col));
  }
  for (const auto& [r, c] : held) visit(r, c);
}

QList<Worksheet::LineFormat> Worksheet::rowFormats(const CellRange& range) const {
  const SheetModel* m = m_entry->load();
  QList<LineFormat> out;
  if (!m || !range.isValid()) return out;
  const StyleTable& st = m_entry->wb->styles;
  for (auto it = m->rows.lower_bound(range.top); it != m->rows.end() && it->first <= range.bottom; ++it)
    if (it->second.style >= 0) out.append({it->first, it->first, st.style(it->second.style)});
  return out;
}

QList<Worksheet::LineFormat> Worksheet::columnFormats(const CellRange& range) const {
  const SheetModel* m = m_entry->load();
  QList<LineFormat> out;
  if (!m || !range.isValid()) return out;
  const StyleTable& st = m_entry->wb->styles;
  // The column runs come in ascending order. Each run is clipped to the range, and the loop stops
  // at the first run starting past `range.right`.
  for (const auto& [first, run] : m->cols.runs()) {
    if (first > range.right) break;
    if (run.last < range.left || run.info.style < 0) continue;
    out.append({std::max(first, range.left), std::min(run.last, range.right), st.style(run.info.style)});
  }
  return out;
}

// ---------------------------------------------------------------- formats

CellStyle Worksheet::cellStyle(int row, int column) const {
  const SheetModel* m = m_entry->load();
  const StyleTable& st = m_entry->wb->styles;
  if (!m) return st.style(0);
  auto rit = m->rows.find(row);
  if (rit != m->rows.end()) {
    // A stored cell uses its own format, even format 0, ahead of any row or column format.
    if (const Cell* c = rit->second.find(column)) return st.style(c->style);
    if (rit->second.style >= 0) return st.style(rit->second.style);
  }
  if (const ColumnInfo* ci = m->cols.find(column); ci && ci->style >= 0) return st.style(ci->style);
  return st.style(0);
}

void Worksheet::applyStyle(const CellRange& range, const StyleChange& change) {
  SheetModel* m = m_entry->load();
  if (!m || !range.isValid() || change.isEmpty()) return;
  StyleTable& st = m_entry->wb->styles;
  // Each old format is derived once per call; cells that share an old format also share the new
  // one.
  QHash<int, int> memo;
  // Neighbouring cells mostly share their format: the last one is kept at hand.
  int lastXf = -1, lastDerived = 0;
  auto derived = [&](int xf) {
    // A row or column without a format (-1) is treated as format 0.
    if (xf < 0) xf = 0;
    if (xf == lastXf) return lastDerived;
    auto it = memo.constFind(xf);
    const int r = it != memo.constEnd() ? it.value() : st.derive(xf, change);
    if (it == memo.constEnd()) memo.insert(xf, r);
    lastXf = xf;
    lastDerived = r;
    return r;
  };
  // For whole columns, the column formats and the matching stored cells change. A row's own format
  // also changes when the range covers the whole sheet.
  if (range.wholeColumns()) {
    m->cols.update(range.left, range.right, [&](ColumnInfo& ci) { ci.style = derived(ci.style); });
    for (auto& [r, row] : m->rows) {
      if (row.style >= 0 && range.wholeRows()) row.style = derived(row.style);
      for (Cell& c : row.cells)
        if (c.col >= range.left && c.col <= range.right) c.style = derived(c.style);
    }
  } else if (range.wholeRows()) {
    for (int r = range.top; r <= range.bottom; ++r) {
      // Creates a row entry for every row in the range, so each one gets its own format.
      Row& row = m->rows[r];
      row.style = derived(row.style);
      for (Cell& c : row.cells) c.style = derived(c.style);
    }
  } else {
    for (int r = range.top; r <= range.bottom; ++r) {
      Row& row = m->rows[r];
      for (int c = range.left; c <= range.right; ++c) {
        // Creates a cell at each position in the range, so empty cells there become formatted
        // blanks.
        Cell& cell = writableIn(*m, row, c);
        cell.style = derived(cell.style);
      }
    }
  }
  // Called without the second argument that content edits pass.
  m_entry->wb->changed(m_entry);
}

void Worksheet::setFontName(const CellRange& range, const QString& name) {
  StyleChange c;
  c.fontName = name;
  applyStyle(range, c);
}
void Worksheet::setFontSize(const CellRange& range, double points) {
  StyleChange c;
  c.fontSize = points;
  applyStyle(range, c);
}
void Worksheet::setBold(const CellRange& range, bool bold) {
  StyleChange c;
  c.bold = bold;
  applyStyle(range, c);
}
void Worksheet::setFontColor(const CellRange& range, const QColor& color) {
  StyleChange c;
  c.fontColor = color;
  applyStyle(range, c);
}
void Worksheet::setHorizontalAlignment(const CellRange& range, HAlign align) {
  StyleChange c;
  c.horizontal = align;
  applyStyle(range, c);
}
void Worksheet::setVerticalAlignment(const CellRange& range, VAlign align) {
  StyleChange c;
  c.vertical = align;
  applyStyle(range, c);
}
void Worksheet::setWrapText(const CellRange& range, bool wrap) {
  StyleChange c;
  c.wrapText = wrap;
  applyStyle(range, c);
}
void Worksheet::setNumberFormat(const CellRange& range, const QString& code) {
  StyleChange c;
  c.numberFormat = code;
  applyStyle(range, c);
}

void Worksheet::setBorder(const CellRange& range, unsigned sides, const BorderLine& line) {
  if (!range.isValid()) return;
  // For whole rows or columns, only the four absolute sides apply, to every cell. The edge and
  // inside flags are not read here.
  if (range.wholeRows() || range.wholeColumns()) {
    StyleChange c;
    if (sides & BorderLeft) c.left = line;
    if (sides & BorderRight) c.right = line;
    if (sides & BorderTop) c.top = line;
    if (sides & BorderBottom) c.bottom = line;
    applyStyle(range, c);
    return;
  }
  // Cells that need the same edges share one change. The formats are
  // derived pattern by pattern, each in the order its cells come, so that
  // new formats are numbered as one pass per pattern numbers them.
  SheetModel* m = m_entry->load();
  if (!m) return;
  // Bits: 1 is left, 2 right, 4 top, 8 bottom. Example: a 2×2 range with BorderEdgeTop and
  // BorderInsideVertical gives the top-left cell 4|2 = 6, the top-right cell 4|1 = 5, the
  // bottom-left 2 and the bottom-right 1.
  auto patternAt = [&](int r, int col) {
    const bool top = (sides & BorderTop) || (r == range.top && (sides & BorderEdgeTop)) ||
                     (r > range.top && (sides & BorderInsideHorizontal));
    const bool bottom = (sides & BorderBottom) || (r == range.bottom && (sides & BorderEdgeBottom)) ||
                        (r < range.bottom && (sides & BorderInsideHorizontal));
    const bool left = (sides & BorderLeft) || (col == range.left && (sides & BorderEdgeLeft)) ||
                      (col > range.left && (sides & BorderInsideVertical));
    const bool right = (sides & BorderRight) || (col == range.right && (sides & BorderEdgeRight)) ||
                       (col < range.right && (sides & BorderInsideVertical));
    return (left ? 1 : 0) | (right ? 2 : 0) | (top ? 4 : 0) | (bottom ? 8 : 0);
  };
  // Packs the pattern into the high 32 bits and the format index into the low 32 bits.
  auto key = [](int pattern, int style) { return (qint64(pattern) << 32) | quint32(style); };
  QHash<qint64, int> memo;         // (pattern, format) → derived format
  std::vector<int> firstSeen[16];  // formats of each pattern, in the order met
  qint64 lastKey = -1;             // neighbouring cells mostly share pattern and format
  for (int r = range.top; r <= range.bottom; ++r) {
    Row* row = nullptr;
    for (int col = range.left; col <= range.right; ++col) {
      const int p = patternAt(r, col);
      if (p == 0) continue;
      if (!row) row = &m->rows[r];
      // The first pass creates every cell that needs an edge, so the last pass finds them all
      // stored.
      const int style = writableIn(*m, *row, col).style;
      if (key(p, style) == lastKey) continue;
      lastKey = key(p, style);
      if (!memo.contains(lastKey)) {
        // A placeholder that marks the pair as seen; the real format is derived in the next loop.
        memo.insert(lastKey, -1);
        firstSeen[p].push_back(style);
      }
    }
  }
  if (memo.isEmpty()) return;
  StyleTable& st = m_entry->wb->styles;
  // Patterns are derived in order 1 to 15, and within a pattern in the order their formats were
  // first met.
  for (int p = 1; p < 16; ++p) {
    StyleChange c;
    if (p & 1) c.left = line;
    if (p & 2) c.right = line;
    if (p & 4) c.top = line;
    if (p & 8) c.bottom = line;
    for (int style : firstSeen[p]) memo[key(p, style)] = st.derive(style, c);
  }
  lastKey = -1;
  int lastStyle = 0;
  for (int r = range.top; r <= range.bottom; ++r) {
    auto it = m->rows.find(r);
    if (it == m->rows.end()) continue;
    for (Cell& cell : it->second.cells) {
      if (cell.col < range.left || cell.col > range.right) continue;
      const int p = patternAt(r, cell.col);
      if (p == 0) continue;
      if (key(p, cell.style) != lastKey) {
        lastKey = key(p, cell.style);
        // Every key met here was recorded in the first pass, because cell formats do not change
        // between the passes.
        lastStyle = memo.value(lastKey);
      }
      cell.style = lastStyle;
    }
  }
  m_entry->wb->changed(m_entry);
}

// ---------------------------------------------------------------- merges

bool Worksheet::merge(const CellRange& range) {
  SheetModel* m = m_entry->load();
  // Refuses single cells, whole rows, whole columns and invalid ranges.
  if (!m || !range.isValid() || range.isSingleCell() || range.wholeRows() || range.wholeColumns())
    return false;
  // Merging empties cells: never those of an array formula.
  for (const CellRange& a : m->arrays)
    if (a.intersects(range)) return false;
  // Any merge that overlaps the new one is removed first.
  unmerge(range);
  for (auto it = m->rows.lower_bound(range.top); it != m->rows.end() && it->first <= range.bottom; ++it) {
    for (Cell& c : it->second.cells) {
      if (c.col < range.left || c.col > range.right) continue;
      // The top-left cell keeps its contents. Every other cell in the range loses its contents but
      // keeps its format.
      if (it->first == range.top && c.col == range.left) continue;
      if (c.hasFormula()) m_entry->wb->formulasChanged = true;
      resetContents(*m, it->first, c);
    }
  }
  m->merges.push_back(range);
  m_entry->wb->noteWritten(m_entry, range);
  m_entry->wb->changed(m_entry, true);
  return true;
}

void Worksheet::unmerge(const CellRange& range) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  const auto before = m->merges.size();
  // Removes every merge that overlaps the range, not only one that equals it.
  m->merges.erase(std::remove_if(m->merges.begin(), m->merges.end(),
                                 [&](const CellRange& r) { return r.intersects(range); }),
                  m->merges.end());
  // Only reports a change when at least one merge was removed.
  if (m->merges.size() != before) m_entry->wb->changed(m_entry);
}

QList<CellRange> Worksheet::mergedRanges() const {
  const SheetModel* m = m_entry->load();
  QList<CellRange> out;
  if (m)
    for (const CellRange& r : m->merges) out.append(r);
  return out;
}

CellRange Worksheet::mergedRangeAt(int row, int column) const {
  const SheetModel* m = m_entry->load();
  if (m)
    for (const CellRange& r : m->merges)
      if (r.contains(row, column)) return r;
  // An empty CellRange means the cell is not merged.
  return {};
}

// ---------------------------------------------------------------- sizes

double Worksheet::columnWidth(int column) const {
  const SheetModel* m = m_entry->load();
  if (!m) return 0;
  const ColumnInfo* ci = m->cols.find(column);
  // A hidden column gives 0 whether or not it has a width. A column with no width gives the
  // standard width in characters.
  if (!ci || ci->width < 0) {
    if (ci && ci->hidden) return 0;
    return standardCharacters(*m);
  }
  if (ci->hidden) return 0;
  return charactersFromWidth(ci->width, m->mdw);
}

void Worksheet::setColumnWidth(int first, int last, double characters) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  first = std::max(first, 1);
  last = std::min(last, kMaxColumns);
  if (first > last) return;
  // Capped at 255 characters. Zero or less hides the columns and keeps their stored width.
  characters = std::min(characters, 255.0);
  const double width = widthFromCharacters(characters, m->mdw);
  m->cols.update(first, last, [&](ColumnInfo& ci) {
    if (characters <= 0) {
      ci.hidden = true;
    } else {
      ci.width = width;
      ci.customWidth = true;
      ci.hidden = false;
    }
  });
  m_entry->wb->changed(m_entry);
}

bool Worksheet::isColumnHidden(int column) const {
  const SheetModel* m = m_entry->load();
  if (!m) return false;
  const ColumnInfo* ci = m->cols.find(column);
  // A stored width of 0 also counts as hidden.
  return ci && (ci->hidden || ci->width == 0);
}

void Worksheet::setColumnHidden(int first, int last, bool hidden) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  first = std::max(first, 1);
  last = std::min(last, kMaxColumns);
  m->cols.update(
      first, last, [&](ColumnInfo& ci) { ci.hidden = hidden; }, !hidden);
  m_entry->wb->changed(m_entry);
}

double Worksheet::defaultRowHeight() const {
  const SheetModel* m = m_entry->load();
  if (m && m->defaultRowHeight > 0) return m->defaultRowHeight;
  // Example: a default font of 11 points gives 11 × 1.23 = 13.53, which rounds to the nearest
  // quarter point as 13.5.
  return std::round(m_entry->wb->styles.defaultFontSize() * 1.23 * 4) / 4;
}

double Worksheet::standardColumnWidth() const {
  const SheetModel* m = m_entry->load();
  return m ? standardCharacters(*m) : 0;
}

int Worksheet::columnPixelWidth(int column) const {
  const SheetModel* m = m_entry->load();
  if (!m) return 0;
  const ColumnInfo* ci = m->cols.find(column);
  if (ci && ci->hidden) return 0;
  const double w = (ci && ci->width >= 0) ? ci->width : widthFromCharacters(standardCharacters(*m), m->mdw);
  const int mdw = m->mdw;
  // Example: with mdw 7 and w 9.140625, trunc(128/7) = 18, and (2340 + 18) / 256 × 7 = 64.48,
  // which truncates to 64 pixels.
  return int(std::trunc(((256.0 * w + std::trunc(128.0 / mdw)) / 256.0) * mdw));
}

double Worksheet::rowHeight(int row) const {
  const SheetModel* m = m_entry->load();
  if (!m) return 0;
  auto it = m->rows.find(row);
  // A row that is not stored has the default height.
  if (it == m->rows.end()) return defaultRowHeight();
  const Row& r = it->second;
  if (r.hidden) return 0;
  if (r.height > 0) return r.height;
  // Without a stored height the row fits its largest font.
  double h = defaultRowHeight();
  const StyleTable& st = m_entry->wb->styles;
  const double base = st.defaultFontSize();
  for (const Cell& c : r.cells) {
    if (!c.hasValue() && !c.hasFormula()) continue;
    const double size = st.style(c.style).font.size;
    // Example: a 14-point font gives 14 × 1.27 = 17.78, which rounds to 17.75. That height is used
    // when it is above the default.
    if (size > base) h = std::max(h, std::round(size * 1.27 * 4) / 4);
  }
  return h;
}

void Worksheet::setRowHeight(int first, int last, double points) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  first = std::max(first, 1);
  last = std::min(last, kMaxRows);
  if (first > last) return;
  // Capped at 409 points. Zero or less hides the rows and keeps their stored height.
  points = std::min(points, 409.0);
  for (int r = first; r <= last; ++r) {
    // Creates a row entry for each row in the range.
    Row& row = m->rows[r];
    if (points <= 0) {
      row.hidden = true;
    } else {
      row.height = std::round(points * 4) / 4;  // quarter points, as spreadsheets keep them
      row.customHeight = true;
      row.hidden = false;
    }
  }
  m_entry->wb->changed(m_entry);
}

bool Worksheet::isRowHidden(int row) const {
  const SheetModel* m = m_entry->load();
  if (!m) return false;
  auto it = m->rows.find(row);
  return it != m->rows.end() && it->second.hidden;
}

void Worksheet::setRowHidden(int first, int last, bool hidden) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  first = std::max(first, 1);
  last = std::min(last, kMaxRows);
  for (int r = first; r <= last; ++r) {
    // Unhiding skips rows that are not stored, so none are created for them.
    if (!hidden && !m->rows.count(r)) continue;
    m->rows[r].hidden = hidden;
  }
  m_entry->wb->changed(m_entry);
}

// ---------------------------------------------------------------- printing

PageSetup Worksheet::pageSetup() const {
  const SheetModel* m = m_entry->load();
  return m ? m->page : PageSetup();
}

bool Worksheet::setPaperSize(int code) {
  SheetModel* m = m_entry->load();
  // Only codes 1 to 118 are accepted.
  if (!m || code < 1 || code > 118) return false;
  m->page.paperSize = code;
  m_entry->wb->changed(m_entry);
  return true;
}

void Worksheet::setOrientation(Orientation orientation) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  m->page.orientation = orientation;
  m_entry->wb->changed(m_entry);
}

bool Worksheet::setZoom(int percent) {
  SheetModel* m = m_entry->load();
  // Only 10 to 400 percent is accepted.
  if (!m || percent < 10 || percent > 400) return false;
  m->page.zoom = percent;
  m_entry->wb->changed(m_entry);
  return true;
}

void Worksheet::setMargins(const PageMargins& inches) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  m->page.margins = inches;
  // Records that the sheet now has margins of its own.
  m->hasMargins = true;
  m_entry->wb->changed(m_entry);
}

bool Worksheet::setFitToPages(int wide, int tall) {
  SheetModel* m = m_entry->load();
  // Zero is accepted for either count; only negative counts are refused.
  if (!m || wide < 0 || tall < 0) return false;
  m->page.fitToPage = true;
  m->page.fitToWidth = wide;
  m->page.fitToHeight = tall;
  m_entry->wb->changed(m_entry);
  return true;
}

void Worksheet::setCenterHorizontally(bool on) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  m->page.centerHorizontally = on;
  m_entry->wb->changed(m_entry);
}

void Worksheet::setCenterVertically(bool on) {
  SheetModel* m = m_entry->load();
  if (!m) return;
  m->page.centerVertically = on;
  m_entry->wb->changed(m_entry);
}

bool Worksheet::setPrintTitleRows(int first, int last) {
  // Requires 1 ≤ first ≤ last ≤ kMaxRows.
  if (first < 1 || last < first || last > kMaxRows) return false;
  return m_entry->wb->setPrintTitles(m_entry, first, last);
}

// Rows 0 and 0 stand for no print title rows.
void Worksheet::clearPrintTitleRows() { m_entry->wb->setPrintTitles(m_entry, 0, 0); }

std::pair<int, int> Worksheet::printTitleRows() const { return m_entry->wb->printTitles(m_entry); }

void Worksheet::setPageBreak(int row, bool on) {
  SheetModel* m = m_entry->load();
  // A break is accepted only for rows 2 to kMaxRows.
  if (!m || row < 2 || row > kMaxRows) return;
  const bool had = m->rowBreaks.count(row) > 0;
  // No change is reported when the break is already in the requested state.
  if (on == had) return;
  if (on)
    m->rowBreaks.insert(row);
  else
    m->rowBreaks.erase(row);
  m_entry->wb->changed(m_entry);
}

QList<int> Worksheet::pageBreaks() const {
  const SheetModel* m = m_entry->load();
  QList<int> out;
  if (m)
    for (int r : m->rowBreaks) out.append(r);
  return out;
}

QList<int> Worksheet::columnBreaks() const {
  const SheetModel* m = m_entry->load();
  QList<int> out;
  if (m)
    for (int c : m->colBreaks) out.append(c);
  return out;
}

}  // namespace sheets
