#include "platform/sheets/Workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"
#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/WorkbookData.h"
#include "platform/sheets/XmlScan.h"
#include "platform/sheets/XmlUtil.h"

namespace sheets {

using namespace sheets::xml;

namespace {

// Limits for files from elsewhere: a package that unpacks to more is refused.
constexpr qint64 kMaxPartBytes = qint64(256) << 20;   // one part, unpacked
constexpr qint64 kMaxPackageBytes = qint64(2) << 30;  // all parts, unpacked

constexpr const char* kTypeWorksheet =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kTypeStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr const char* kRelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kRelStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";

const std::initializer_list<std::string_view> kWorkbookOrder = {"fileVersion",    "fileSharing",
                                                                "workbookPr",     "workbookProtection",
                                                                "bookViews",      "sheets",
                                                                "functionGroups", "externalReferences",
                                                                "definedNames",   "calcPr",
                                                                "oleSize",        "customWorkbookViews",
                                                                "pivotCaches",    "smartTagPr",
                                                                "smartTagTypes",  "webPublishing",
                                                                "fileRecoveryPr", "webPublishObjects",
                                                                "extLst"};

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A relationship target resolved against the folder of its source part.
std::string resolveTarget(const std::string& sourceFolder, std::string target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::vector<std::string> parts;
  std::string path = sourceFolder + target;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string seg = path.substr(start, slash - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

std::string folderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relsPathOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// A part written at save time, made when the archive asks for it.
struct LazyPart {
  std::function<std::string()> make;
  std::string data;
  size_t pos = 0;
  bool made = false;
  size_t size = 0;  // known once made
  bool sized = false;
  zip_error_t error;
};

zip_int64_t lazyCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* p = static_cast<LazyPart*>(userdata);
  auto ensure = [p] {
    if (!p->made) {
      p->data = p->make();
      p->made = true;
      p->size = p->data.size();
      p->sized = true;
    }
  };
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      ensure();
      p->pos = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const size_t n = std::min<size_t>(len, p->data.size() - p->pos);
      std::memcpy(data, p->data.data() + p->pos, n);
      p->pos += n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
      p->data.clear();
      p->data.shrink_to_fit();
      p->made = false;
      return 0;
    case ZIP_SOURCE_STAT: {
      if (len < sizeof(zip_stat_t)) return -1;
      // The archive asks again after writing; the part is not made twice.
      if (!p->sized) ensure();
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = p->size;
      st->mtime = time(nullptr);
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&p->error, data, len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&p->error);
      delete p;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&p->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_source_t* lazySource(zip_t* za, std::function<std::string()> make) {
  auto* p = new LazyPart;
  p->make = std::move(make);
  zip_error_init(&p->error);
  zip_source_t* src = zip_source_function(za, lazyCallback, p);
  if (!src) {
    zip_error_fini(&p->error);
    delete p;
  }
  return src;
}

// The package is written straight into the save's own temporary file (an
// open handle): the zip writer would otherwise fill a file of its own
// beside it, unlocked, and leave that behind when the process is killed.
struct PackageFile {
  int fd = -1;
  zip_error_t error;
  bool written = false;  // the first write passed
  bool sought = false;   // the first seek back passed
};

zip_int64_t packageCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* f = static_cast<PackageFile*>(state);
  auto failed = [f](int code) {
    zip_error_set(&f->error, code, errno);
    return zip_int64_t(-1);
  };
  switch (cmd) {
    case ZIP_SOURCE_STAT:
      // A new archive: nothing is read from this file.
      zip_error_set(&f->error, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
      if (::ftruncate(f->fd, 0) != 0 || ::lseek(f->fd, 0, SEEK_SET) != 0) return failed(ZIP_ER_WRITE);
      return 0;
    case ZIP_SOURCE_WRITE: {
      if (!f->written) {
        f->written = true;
        os::crashPoint("workbook.write");
      }
      const char* p = static_cast<const char*>(data);
      zip_uint64_t left = len;
      while (left > 0) {
        const ssize_t n = ::write(f->fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failed(ZIP_ER_WRITE);
        p += n;
        left -= zip_uint64_t(n);
      }
      return zip_int64_t(len);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
      auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &f->error);
      if (!args) return -1;
      if (!f->sought) {
        f->sought = true;
        os::crashPoint("workbook.part");
      }
      if (::lseek(f->fd, off_t(args->offset), args->whence) < 0) return failed(ZIP_ER_SEEK);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
      const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
      return at < 0 ? failed(ZIP_ER_TELL) : zip_int64_t(at);
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
      return ::ftruncate(f->fd, 0) == 0 ? 0 : failed(ZIP_ER_WRITE);
    case ZIP_SOURCE_REMOVE:
      // Asked for a package without parts: that is no workbook to put in
      // the target's place.
      zip_error_set(&f->error, ZIP_ER_INVAL, 0);
      return -1;
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&f->error, data, len);
    case ZIP_SOURCE_SUPPORTS:
      // Read and seek are announced because an archive is opened only on a
      // source that offers them; they are never asked for.
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
          ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
          ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
      zip_error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

QString quoteSheetName(const QString& name) {
  QString n = name;
  n.replace(u'\'', QStringLiteral("''"));
  return u'\'' + n + u'\'';
}

}  // namespace

// ---------------------------------------------------------------- shared strings

bool SharedStrings::load(const QByteArray& xml, QString* error) {
  // One pass; the items' characters go into one block.
  XmlScanner sc(xml.constData(), xml.constData() + xml.size());
  std::string text;
  bool rootSeen = false;
  for (;;) {
    const auto t = sc.next();
    if (t == XmlScanner::Token::Eof) break;
    if (t == XmlScanner::Token::Error) {
      if (error) *error = QString::fromStdString(sc.error());
      return false;
    }
    if (t != XmlScanner::Token::Start) continue;
    if (sc.depth() == 1) {
      if (sc.localName() != "sst") return false;
      rootSeen = true;
      continue;
    }
    if (sc.localName() != "si") {
      if (!sc.skipElement()) return false;
      continue;
    }
    const char* begin = sc.tokenBegin();
    bool plain = false;
    if (!readItemText(sc, text, &plain)) {
      if (error) *error = QString::fromStdString(sc.error());
      return false;
    }
    bool damaged = false;
    const QString item = decodeEscapes(utf8Text(text, &damaged));
    if (m_chars.size() + size_t(item.size()) > 0xFFFFFFF0u) return false;
    if (damaged) m_damaged.push_back(size());
    m_chars.insert(m_chars.end(), item.utf16(), item.utf16() + item.size());
    // Items that are more than one plain text keep their markup.
    if (!plain) m_raw.emplace_hint(m_raw.end(), size(), std::string(begin, sc.tokenEnd()));
    m_starts.push_back(std::uint32_t(m_chars.size()));
  }
  m_chars.shrink_to_fit();
  m_starts.shrink_to_fit();
  return rootSeen;
}

QStringView SharedStrings::view(int index) const {
  if (index < 0 || index >= size()) return {};
  const size_t b = m_starts[size_t(index)], e = m_starts[size_t(index) + 1];
  return QStringView(m_chars.data() + b, qsizetype(e - b));
}

QString SharedStrings::text(int index) const { return view(index).toString(); }

int SharedStrings::findInTable(QStringView text, size_t hash, size_t* slot) const {
  const size_t mask = m_table.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const int k = m_table[i];
    if (k < 0) {
      if (slot) *slot = i;
      return -1;
    }
    if (view(k) == text) return k;
  }
}

void SharedStrings::grow() {
  const int n = size();
  size_t cap = 16;
  while (cap < size_t(n) * 2 + 2) cap *= 2;
  m_table.assign(cap, -1);
  // Plain items only: rich ones keep their own index. The first of equal items wins.
  for (int i = 0; i < n; ++i) {
    if (m_raw.count(i)) continue;
    size_t slot = 0;
    if (findInTable(view(i), qHash(view(i)), &slot) < 0) m_table[slot] = i;
  }
}

int SharedStrings::add(const QString& text) {
  if (m_table.size() < size_t(size()) * 2 + 2) grow();
  const QStringView v(text);
  size_t slot = 0;
  const int found = findInTable(v, qHash(v), &slot);
  if (found >= 0) return found;
  m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
  m_starts.push_back(std::uint32_t(m_chars.size()));
  m_table[slot] = size() - 1;
  modified = true;
  return size() - 1;
}

std::string SharedStrings::save() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst xmlns=\"";
  out += kNsMain;
  out += "\" uniqueCount=\"" + std::to_string(size()) + "\">";
  for (int i = 0; i < size(); ++i) {
    if (auto r = m_raw.find(i); r != m_raw.end()) {
      out += r->second;
      continue;
    }
    const std::string t = encodeEscapes(text(i)).toStdString();
    const bool keepSpace =
        !t.empty() && (t.front() == ' ' || t.back() == ' ' || t.front() == '\n' || t.back() == '\n' ||
                       t.find("  ") != std::string::npos || t.find('\t') != std::string::npos);
    out += keepSpace ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    appendEscaped(out, t, false);
    out += "</t></si>";
  }
  out += "</sst>";
  return out;
}

// ---------------------------------------------------------------- sheet entries

SheetModel* SheetEntry::load() {
  if (kind != SheetKind::Worksheet || broken) return nullptr;
  wb->touch(this);
  if (state == SheetState::Loaded) return model.get();
  QByteArray xml;
  QString why;
  if (state == SheetState::Spilled) {
    xml = qUncompress(spilled);
    if (xml.isEmpty()) why = QStringLiteral("out of memory");
  } else {
    bool ok = false;
    xml = wb->readPart(part, &ok, &why);
  }
  auto m = std::make_unique<SheetModel>();
  m->mdw = wb->styles.maxDigitWidth();
  if (why.isEmpty()) parseSheetXml(xml, *m, wb->strings, &why);
  if (!why.isEmpty()) {
    // Never an empty stand-in that would swallow writes: the workbook
    // refuses to open, or to save once a sheet could not be read back.
    broken = true;
    model.reset();
    wb->error = QStringLiteral("%1: the sheet \"%2\" cannot be read: %3")
                    .arg(wb->path.isEmpty() ? QStringLiteral("workbook") : wb->path, name, why);
    return nullptr;
  }
  xmlSelected = sheetSelected(*m) ? 1 : 0;
  wb->loadedCells += m->cellCount;
  m->tally = &wb->loadedCells;
  model = std::move(m);
  spilled.clear();
  state = SheetState::Loaded;
  wb->spillIfNeeded(this);
  return model.get();
}

// ---------------------------------------------------------------- workbook data

WorkbookData::WorkbookData(Workbook* owner) : q(owner) {}

WorkbookData::~WorkbookData() {
  if (archive) zip_discard(archive);
}

void WorkbookData::touch(SheetEntry* e) { e->lastUse = ++useClock; }

void WorkbookData::spillIfNeeded(const SheetEntry* keep) {
  if (noSpill || !evaluating.empty()) return;
  // The running count is checked first, so opening a workbook of many small
  // sheets does not count every sheet at every sheet.
  if (loadedCells <= spillCells) return;
  size_t total = 0;
  for (const auto& e : sheets)
    if (e->state == SheetState::Loaded && e->model) total += e->model->cellCount;
  loadedCells = total;
  if (total <= spillCells) return;
  std::vector<SheetEntry*> candidates;
  for (const auto& e : sheets)
    if (e->state == SheetState::Loaded && e->model && e.get() != keep && !e->model->holdsFailed)
      candidates.push_back(e.get());
  std::sort(candidates.begin(), candidates.end(), [](auto* a, auto* b) { return a->lastUse < b->lastUse; });
  for (SheetEntry* e : candidates) {
    if (total <= spillCells / 2) break;
    total -= e->model->cellCount;
    if (e->dirty) {
      // Cached formula values go out as they stand now.
      noSpill = true;
      for (auto& [r, row] : e->model->rows)
        for (Cell& c : row.cells)
          if (c.hasFormula()) e->api->value(r, c.col);
      noSpill = false;
      const bool selected = e == sheets[size_t(std::clamp(active, 0, int(sheets.size()) - 1))].get();
      const std::string xml = writeSheetXml(*e->model, strings, selected);
      e->spilled = qCompress(reinterpret_cast<const uchar*>(xml.data()), qsizetype(xml.size()), 1);
      e->xmlSelected = selected ? 1 : 0;
      e->state = SheetState::Spilled;
    } else {
      e->state = SheetState::Archived;
    }
    e->model.reset();
  }
  loadedCells = total;
}

void WorkbookData::changed(SheetEntry* e, bool contents) {
  e->dirty = true;
  modified = true;
  if (contents) inputsChanged = true;
  ++calcGen;
  if (calcGen == 0) calcGen = 1;
}

void WorkbookData::noteWritten(const SheetEntry* e, const CellRange& range) {
  if (writtenUnknown || !range.isValid()) return;
  // A report fill writes thousands of cells; past this, following them
  // costs more than the results they would keep.
  constexpr size_t kMaxWritten = 200000;
  if (++writtenCount > kMaxWritten) {
    writtenUnknown = true;
    written.clear();
    return;
  }
  Written& w = written[e];
  if (range.isSingleCell())
    w.cells.emplace(range.top, range.left);
  else
    w.ranges.push_back(range);
}

void WorkbookData::forgetWritten() {
  written.clear();
  writtenCount = 0;
  writtenUnknown = false;
  readsMemo.clear();
  rangeMemo.clear();
}

namespace {

bool anyWritten(const WorkbookData::Written& w, const CellRange& range) {
  for (const CellRange& r : w.ranges)
    if (r.intersects(range)) return true;
  for (auto it = w.cells.lower_bound({range.top, range.left});
       it != w.cells.end() && it->first <= range.bottom; ++it)
    if (it->second >= range.left && it->second <= range.right) return true;
  return false;
}

}  // namespace

bool WorkbookData::readsWritten(SheetEntry* e, int row, int column, int depth) {
  if (writtenUnknown || depth > 64) return true;
  if (readsGen != calcGen) {
    readsMemo.clear();
    rangeMemo.clear();
    readsGen = calcGen;
  }
  const auto key = std::make_tuple(static_cast<const SheetEntry*>(e), row, column);
  if (auto it = readsMemo.find(key); it != readsMemo.end()) return it->second;
  SheetModel* m = e->load();
  if (!m) return false;
  const auto rit = m->rows.find(row);
  const Cell* c = rit != m->rows.end() ? rit->second.find(column) : nullptr;
  if (!c || !c->hasFormula()) return false;
  std::vector<std::pair<QString, CellRange>> refs;
  if (!formula(m->formulaOf(row, *c))->references(refs)) return readsMemo[key] = true;
  // While it is followed, a circle back to it counts as reading a written
  // cell: a circular formula's stored result is no safe figure.
  readsMemo[key] = true;
  for (const auto& [sheet, range] : refs) {
    SheetEntry* target = sheet.isEmpty() ? e : entryOf(sheet, e);
    if (!target) return readsMemo[key] = true;
    if (auto w = written.find(target); w != written.end() && anyWritten(w->second, range))
      return readsMemo[key] = true;
    const auto rangeKey = std::make_tuple(static_cast<const SheetEntry*>(target), range.top, range.left,
                                          range.bottom, range.right);
    if (auto it = rangeMemo.find(rangeKey); it != rangeMemo.end()) {
      if (it->second) return readsMemo[key] = true;
      continue;
    }
    rangeMemo[rangeKey] = true;
    SheetModel* tm = target->load();
    if (!tm) {
      if (target->broken) return true;
      rangeMemo[rangeKey] = false;
      continue;
    }
    std::vector<std::pair<int, int>> inRange;
    for (const CellRange& a : tm->arrays)
      if (a.intersects(range)) inRange.emplace_back(a.top, a.left);
    for (auto r = tm->rows.lower_bound(range.top); r != tm->rows.end() && r->first <= range.bottom; ++r)
      for (const Cell& x : r->second.cells)
        if (x.col >= range.left && x.col <= range.right && x.hasFormula())
          inRange.emplace_back(r->first, x.col);
    for (const auto& [fr, fc] : inRange)
      if (readsWritten(target, fr, fc, depth + 1)) return true;
    rangeMemo[rangeKey] = false;
  }
  return readsMemo[key] = false;
}

SheetEntry* WorkbookData::entryOf(const QString& name, const SheetEntry*) {
  if (!namesKnown) {
    byName.clear();
    // the first of equal names in sheet order
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
      byName.insert((*it)->name.toCaseFolded(), it->get());
    namesKnown = true;
  }
  return byName.value(name.toCaseFolded(), nullptr);
}

std::shared_ptr<const Formula> WorkbookData::formula(const QString& text) {
  auto it = formulas.constFind(text);
  if (it != formulas.constEnd()) return it.value();
  if (formulas.size() > 20000) formulas.clear();
  auto f = Formula::parse(text);
  formulas.insert(text, f);
  return f;
}

void WorkbookData::calculateAll(bool onlyChanged) {
  const bool was = noSpill;
  noSpill = true;
  for (const auto& e : sheets) {
    if ((onlyChanged && !e->dirty) || e->state != SheetState::Loaded || !e->model) continue;
    std::vector<std::pair<int, int>> cells;
    for (const auto& [r, row] : e->model->rows)
      for (const Cell& c : row.cells)
        if (c.hasFormula() && c.detail->calcGen != calcGen) cells.emplace_back(r, c.col);
    for (const auto& [r, c] : cells) e->api->value(r, c);
  }
  noSpill = was;
}

void WorkbookData::checkFormulaResults() {
  // Cell contents changed: sheets kept as the file had them may hold results
  // that are out of date now. Each is read and calculated; one whose results
  // changed, or that holds results the engine cannot calculate, is written anew.
  for (const auto& e : sheets) {
    if (e->kind != SheetKind::Worksheet || e->dirty) continue;
    const bool wasArchived = e->state == SheetState::Archived;
    SheetModel* m = e->load();
    if (!m) continue;
    bool any = false;
    for (const auto& [r, row] : m->rows) {
      for (const Cell& c : row.cells) any |= c.hasFormula();
      if (any) break;
    }
    if (any) {
      calculateAll(false);
      for (const auto& [r, row] : m->rows)
        for (const Cell& c : row.cells)
          if (c.hasFormula() && (c.flags & (Cell::Stale | Cell::ResultChanged))) e->dirty = true;
    }
    if (!e->dirty && wasArchived) {
      // as the file has it: not kept in memory for the save
      loadedCells -= std::min(loadedCells, m->cellCount);
      e->model.reset();
      e->state = SheetState::Archived;
    }
  }
}

QString WorkbookData::uniqueSheetName() {
  for (int n = int(sheets.size()) + 1;; ++n) {
    const QString name = QStringLiteral("Sheet%1").arg(n);
    if (!entryOf(name, nullptr)) return name;
  }
}

QByteArray WorkbookData::readPart(const std::string& name, bool* ok, QString* why) const {
  if (ok) *ok = false;
  auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return QByteArray();
  };
  if (auto it = replaced.find(name); it != replaced.end()) {
    if (ok) *ok = true;
    return QByteArray(it->second.data(), qsizetype(it->second.size()));
  }
  if (!archive) return fail(QStringLiteral("no package"));
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      !(st.valid & ZIP_STAT_INDEX))
    return fail(QStringLiteral("the part %1 is missing").arg(QString::fromStdString(name)));
  if (qint64(st.size) > kMaxPartBytes)
    return fail(QStringLiteral("the part %1 is too large").arg(QString::fromStdString(name)));
  zip_file_t* f = zip_fopen_index(archive, st.index, 0);
  if (!f) return fail(QStringLiteral("the part %1 is damaged").arg(QString::fromStdString(name)));
  QByteArray out;
  out.resize(qsizetype(st.size));
  zip_int64_t got = 0;
  while (got < zip_int64_t(st.size)) {
    const zip_int64_t n = zip_fread(f, out.data() + got, st.size - zip_uint64_t(got));
    if (n <= 0) break;
    got += n;
  }
  // A short or corrupt stream (wrong checksum) shows at the end.
  char extra = 0;
  const bool clean = got == zip_int64_t(st.size) && zip_fread(f, &extra, 1) == 0;
  zip_fclose(f);
  if (!clean) return fail(QStringLiteral("the part %1 is damaged").arg(QString::fromStdString(name)));
  if (ok) *ok = true;
  return out;
}

bool WorkbookData::hasPart(const std::string& name) const {
  if (replaced.count(name)) return true;
  if (removed.count(name)) return false;
  for (const std::string& e : entryOrder)
    if (e == name) return true;
  return false;
}

// ---------------------------------------------------------------- new workbook

void WorkbookData::createNew(int sheetCount) {
  const std::string types =
      std::string("<Types xmlns=\"") + kNsTypes +
      "\"><Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
      kTypeStrings +
      "\"/>"
      "</Types>";
  contentTypes.load_buffer(types.data(), types.size());
  const std::string rootRels =
      std::string("<Relationships xmlns=\"") + kNsPkgRel +
      "\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  replaced["_rels/.rels"] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + rootRels;
  const std::string rels =
      std::string("<Relationships xmlns=\"") + kNsPkgRel +
      "\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId2\" Type=\"" +
      kRelStrings + "\" Target=\"sharedStrings.xml\"/></Relationships>";
  workbookRels.load_buffer(rels.data(), rels.size());
  const std::string wbXml = std::string("<workbook xmlns=\"") + kNsMain + "\" xmlns:r=\"" + kNsRel +
                            "\"><workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/>"
                            "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/></workbook>";
  workbookXml.load_buffer(wbXml.data(), wbXml.size());
  workbookPart = "xl/workbook.xml";
  stylesPart = "xl/styles.xml";
  stringsPart = "xl/sharedStrings.xml";
  styles.createDefault(QStringLiteral("宋体"), 11);
  strings.modified = true;
  entryOrder = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};
  workbookDirty = relsDirty = typesDirty = true;
  for (int i = 0; i < sheetCount; ++i) insertSheet(i, {});
  active = 0;
  activeChanged = true;
  modified = false;
}

// ---------------------------------------------------------------- .xlsx

bool WorkbookData::openXlsx(const QString& file) {
  int err = 0;
  archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
  if (!archive) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    error = QStringLiteral("cannot open the package: ") + QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
  }
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  qint64 total = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !st.name) continue;
    entryOrder.emplace_back(st.name);
    total += qint64(st.size);
  }
  if (total > kMaxPackageBytes) {
    error = QStringLiteral("the package is too large");
    return false;
  }
  bool ok = false;
  QByteArray data = readPart("[Content_Types].xml", &ok);
  if (!ok || !contentTypes.load_buffer(data.constData(), size_t(data.size()))) {
    error = QStringLiteral("no content types: not a workbook");
    return false;
  }
  pugi::xml_document rootRels;
  data = readPart("_rels/.rels", &ok);
  if (!ok || !rootRels.load_buffer(data.constData(), size_t(data.size()))) {
    error = QStringLiteral("no package relationships: not a workbook");
    return false;
  }
  workbookPart.clear();
  for (pugi::xml_node r = rootRels.document_element().first_child(); r; r = r.next_sibling())
    if (endsWith(attr(r, "Type").value(), "/officeDocument"))
      workbookPart = resolveTarget("", attr(r, "Target").value());
  data = readPart(workbookPart, &ok);
  if (workbookPart.empty() || !ok ||
      !workbookXml.load_buffer(data.constData(), size_t(data.size()),
                               pugi::parse_default | pugi::parse_ws_pcdata_single) ||
      localName(workbookXml.document_element()) != "workbook") {
    error = QStringLiteral("no workbook part: not a spreadsheet");
    return false;
  }
  const std::string wbFolder = folderOf(workbookPart);
  data = readPart(relsPathOf(workbookPart), &ok);
  if (!ok || !workbookRels.load_buffer(data.constData(), size_t(data.size()))) {
    error = QStringLiteral("the workbook has no relationships");
    return false;
  }
  std::map<std::string, std::pair<std::string, std::string>> rels;  // id → (type, part)
  for (pugi::xml_node r = workbookRels.document_element().first_child(); r; r = r.next_sibling()) {
    if (localName(r) != "Relationship") continue;
    if (std::string_view(attr(r, "TargetMode").value()) == "External") continue;
    const std::string type = attr(r, "Type").value();
    const std::string part = resolveTarget(wbFolder, attr(r, "Target").value());
    rels[attr(r, "Id").value()] = {type, part};
    if (endsWith(type, "/styles")) stylesPart = part;
    if (endsWith(type, "/sharedStrings")) stringsPart = part;
  }
  if (!stylesPart.empty()) {
    data = readPart(stylesPart, &ok);
    if (!ok || !styles.load(data)) {
      error = QStringLiteral("the style part cannot be read");
      return false;
    }
  } else {
    styles.createDefault(QStringLiteral("宋体"), 11);
    styles.setModified(false);
  }
  if (!stringsPart.empty()) {
    data = readPart(stringsPart, &ok);
    QString why;
    if (!ok || !strings.load(data, &why)) {
      error = QStringLiteral("%1: the shared strings cannot be read %2").arg(file, why);
      return false;
    }
  }
  const pugi::xml_node wb = workbookXml.document_element();
  date1904 = attr(child(wb, "workbookPr"), "date1904").as_bool();
  std::set<std::string> partsSeen;
  for (pugi::xml_node s = child(child(wb, "sheets"), "sheet"); s; s = s.next_sibling()) {
    if (localName(s) != "sheet") continue;
    auto e = std::make_unique<SheetEntry>();
    e->wb = this;
    e->name = qstr(attr(s, "name").value());
    e->relId = attr(s, "id").value();
    auto it = rels.find(e->relId);
    if (it != rels.end() && endsWith(it->second.first, "/worksheet") &&
        !partsSeen.insert(it->second.second).second) {
      error = QStringLiteral("%1: the sheet \"%2\" shares its part with another sheet").arg(file, e->name);
      return false;
    }
    if (it != rels.end()) {
      e->part = it->second.second;
      e->kind = endsWith(it->second.first, "/worksheet") ? SheetKind::Worksheet : SheetKind::Other;
    } else {
      error = QStringLiteral("%1: the sheet \"%2\" has no part").arg(file, e->name);
      return false;
    }
    e->state = SheetState::Archived;
    e->api.reset(new Worksheet(e.get()));
    sheets.push_back(std::move(e));
  }
  if (sheets.empty()) {
    error = QStringLiteral("the workbook has no sheets");
    return false;
  }
  indexLocalNames();
  // Every sheet is read once now, so a damaged one shows before anything is
  // written into it; sheets beyond the memory limit are packed away again.
  path = file;
  for (const auto& e : sheets) {
    if (e->kind == SheetKind::Worksheet && !e->load()) return false;
  }
  active = std::clamp(attr(child(child(wb, "bookViews"), "workbookView"), "activeTab").as_int(0), 0,
                      int(sheets.size()) - 1);
  format = FileFormat::Xlsx;
  return true;
}

// ---------------------------------------------------------------- saving

void WorkbookData::patchSheetSelection() {
  if (!activeChanged) return;
  // Only sheets whose stored selection mark is wrong (or not known) are read.
  for (size_t i = 0; i < sheets.size(); ++i) {
    SheetEntry* e = sheets[i].get();
    if (e->kind != SheetKind::Worksheet) continue;
    const int want = int(i) == active ? 1 : 0;
    switch (e->state) {
      case SheetState::Loaded:
        if (!e->dirty && sheetSelected(*e->model) != bool(want)) e->dirty = true;
        break;
      case SheetState::Spilled:
        if (e->xmlSelected != want) e->load();
        break;
      case SheetState::Archived:
        if (e->xmlSelected == want) break;
        if (SheetModel* m = e->load()) {
          if (sheetSelected(*m) != bool(want)) {
            e->dirty = true;
          } else {
            e->model.reset();  // as it was: no need to keep it
            e->state = SheetState::Archived;
          }
        }
        break;
    }
  }
}

bool WorkbookData::saveTo(const QString& targetIn) {
  const QString target = Workbook::writableFileName(targetIn);
  const QFileInfo info(target);
  if (!info.dir().exists()) {
    error = QStringLiteral("the folder does not exist: ") + info.absolutePath();
    return false;
  }
  if (!recalculateForSave()) return false;
  bool anyDirty = false;
  for (const auto& e : sheets) anyDirty |= e->dirty;
  assignSharedStrings();
  prepareWorkbookParts(anyDirty);
  std::map<std::string, SheetEntry*> sheetParts;
  const std::vector<std::string> order = partsToWrite(sheetParts);
  // A temporary file beside the target, renamed over it at the end; what
  // killed saves left in the folder goes first.
  atomicfile::Temporary temp(target);
  if (!temp.isOpen()) {
    // The system's reason closes the temporary's own error text.
    const QString why = temp.error().contains(QStringLiteral(": "))
                            ? temp.error().section(QStringLiteral(": "), -1)
                            : QString();
    error = QStringLiteral("cannot create a temporary file in ") + info.absolutePath() +
            (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    noSpill = false;
    return false;
  }
  if (!writePackage(temp.handle(), order, sheetParts)) {
    noSpill = false;
    return false;
  }
  os::crashPoint("workbook.replace");
  if (!temp.commit()) {
    error = QStringLiteral("cannot replace ") + target;
    noSpill = false;
    return false;
  }
  adoptSavedFile(target, order);
  return true;
}

// Every formula's result is up to date before anything is written; a sheet
// that could not be read stops the save.
bool WorkbookData::recalculateForSave() {
  patchSheetSelection();
  noSpill = true;
  calculateAll(true);
  if (inputsChanged) {
    checkFormulaResults();
    // Cells of array ranges out of date taint what reads them: once more.
    bool marked = false;
    for (const auto& e : sheets)
      if (e->state == SheetState::Loaded && e->model) marked |= markStaleArrays(*e->model);
    if (marked) {
      ++calcGen;
      if (calcGen == 0) calcGen = 1;
      calculateAll(false);
      for (const auto& e : sheets) {
        if (e->dirty || e->state != SheetState::Loaded || !e->model) continue;
        for (const auto& [r, row] : e->model->rows)
          for (const Cell& c : row.cells)
            if (c.hasFormula() && (c.flags & (Cell::Stale | Cell::ResultChanged))) e->dirty = true;
      }
    }
  }
  for (const auto& e : sheets) {
    if (e->broken) {
      error = QStringLiteral("%1: the sheet \"%2\" could not be read; nothing was saved").arg(path, e->name);
      noSpill = false;
      return false;
    }
  }
  return true;
}

// Every text gets its shared-string index before the strings are written.
void WorkbookData::assignSharedStrings() {
  for (const auto& e : sheets) {
    if (!e->dirty || e->state != SheetState::Loaded || !e->model) continue;
    for (auto& [r, row] : e->model->rows)
      for (Cell& c : row.cells)
        if (c.sst() < 0 && c.type == Value::Type::Text && !c.hasFormula() &&
            !(c.xml() && !c.xml()->inlineXml.empty()))
          c.setSharedText(strings.add(c.value(strings).textValue()));
  }
}

// The workbook's own parts as the written sheets need them: the shared
// strings' part, no calculation chain once formulas changed, the active tab.
void WorkbookData::prepareWorkbookParts(bool anyDirty) {
  pugi::xml_node wb = workbookXml.document_element();
  pugi::xml_node types = contentTypes.document_element();
  pugi::xml_node relsRoot = workbookRels.document_element();
  const std::string wbFolder = folderOf(workbookPart);

  if (strings.modified && stringsPart.empty()) {
    stringsPart = wbFolder + "sharedStrings.xml";
    pugi::xml_node r = relsRoot.append_child("Relationship");
    int k = 1;
    auto taken = [&](const std::string& id) {
      for (pugi::xml_node x = relsRoot.first_child(); x; x = x.next_sibling())
        if (id == attr(x, "Id").value()) return true;
      return false;
    };
    while (taken("rId" + std::to_string(k))) ++k;
    r.append_attribute("Id") = ("rId" + std::to_string(k)).c_str();
    r.append_attribute("Type") = kRelStrings;
    r.append_attribute("Target") = "sharedStrings.xml";
    pugi::xml_node o = types.append_child("Override");
    o.append_attribute("PartName") = ("/" + stringsPart).c_str();
    o.append_attribute("ContentType") = kTypeStrings;
    relsDirty = typesDirty = true;
    relIdsKnown = false;
  }

  if (formulasChanged) {
    // The calculation chain lists formula cells; the program rebuilds it.
    for (pugi::xml_node r = relsRoot.first_child(); r;) {
      pugi::xml_node next = r.next_sibling();
      if (endsWith(attr(r, "Type").value(), "/calcChain")) {
        const std::string part = resolveTarget(wbFolder, attr(r, "Target").value());
        removed.insert(part);
        relsRoot.remove_child(r);
        relsDirty = true;
        relIdsKnown = false;
        for (pugi::xml_node o = types.first_child(); o;) {
          pugi::xml_node on = o.next_sibling();
          if (("/" + part) == attr(o, "PartName").value()) {
            types.remove_child(o);
            typesDirty = true;
          }
          o = on;
        }
      }
      r = next;
    }
  }

  if (anyDirty || activeChanged || workbookDirty) {
    if (anyDirty) {
      pugi::xml_node calc = ensureChildInOrder(wb, "calcPr", kWorkbookOrder);
      pugi::xml_attribute a = attr(calc, "fullCalcOnLoad");
      if (!a) a = calc.append_attribute("fullCalcOnLoad");
      a = 1;
    }
    pugi::xml_node views = ensureChildInOrder(wb, "bookViews", kWorkbookOrder);
    pugi::xml_node view = child(views, "workbookView");
    if (!view) view = views.append_child((prefixOf(wb) + "workbookView").c_str());
    pugi::xml_attribute at = attr(view, "activeTab");
    if (active == 0 && at)
      view.remove_attribute(at);
    else if (active != 0) {
      if (!at) at = view.append_attribute("activeTab");
      at = active;
    }
    if (pugi::xml_attribute fs = attr(view, "firstSheet"); fs && fs.as_int() >= int(sheets.size()))
      view.remove_attribute(fs);
    workbookDirty = true;
  }
  if (workbookDirty) writeLocalSheetIds();
}

// The parts to write, in the package's order, new parts last; the changed
// worksheets by part.
std::vector<std::string> WorkbookData::partsToWrite(std::map<std::string, SheetEntry*>& sheetParts) {
  std::vector<std::string> order;
  for (const std::string& p : entryOrder)
    if (!removed.count(p)) order.push_back(p);
  auto addIfMissing = [&](const std::string& p) {
    if (p.empty()) return;
    if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
  };
  for (const auto& e : sheets) {
    if (e->kind != SheetKind::Worksheet || !e->dirty) continue;
    sheetParts[e->part] = e.get();
    addIfMissing(e->part);
  }
  addIfMissing(stylesPart);
  if (strings.modified) addIfMissing(stringsPart);
  for (const auto& [p, data] : replaced) addIfMissing(p);
  return order;
}

// The package into temp: changed parts from the model, the others copied
// from the file as they are. False, with the reason in error and no file
// left, when it cannot be written.
bool WorkbookData::writePackage(int file, const std::vector<std::string>& order,
                                const std::map<std::string, SheetEntry*>& sheetParts) {
  PackageFile package;
  package.fd = file;
  zip_error_init(&package.error);
  struct Finish {
    zip_error_t* e;
    ~Finish() { zip_error_fini(e); }
  } finish{&package.error};
  zip_error_t openError;
  zip_error_init(&openError);
  zip_source_t* sink = zip_source_function_create(packageCallback, &package, &openError);
  zip_t* out = sink ? zip_open_from_source(sink, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
  if (!out) {
    if (sink) zip_source_free(sink);
    error = QStringLiteral("cannot write the workbook: ") + QString::fromUtf8(zip_error_strerror(&openError));
    zip_error_fini(&openError);
    return false;
  }
  zip_error_fini(&openError);
  auto fail = [&](const QString& why) {
    error = why;
    zip_discard(out);
    return false;
  };
  for (const std::string& p : order) {
    zip_source_t* src = nullptr;
    bool compressNew = true;
    if (p == "[Content_Types].xml" && typesDirty) {
      const std::string s = serialize(contentTypes);
      src = lazySource(out, [s] { return s; });
    } else if (p == relsPathOf(workbookPart) && relsDirty) {
      const std::string s = serialize(workbookRels);
      src = lazySource(out, [s] { return s; });
    } else if (p == workbookPart && workbookDirty) {
      const std::string s = serialize(workbookXml);
      src = lazySource(out, [s] { return s; });
    } else if (p == stylesPart && styles.isModified()) {
      src = lazySource(out, [this] { return styles.save(); });
    } else if (p == stringsPart && strings.modified) {
      src = lazySource(out, [this] { return strings.save(); });
    } else if (auto it = sheetParts.find(p); it != sheetParts.end()) {
      SheetEntry* e = it->second;
      if (e->state == SheetState::Spilled) {
        src = lazySource(out, [e] {
          const QByteArray raw = qUncompress(e->spilled);
          return std::string(raw.constData(), size_t(raw.size()));
        });
      } else if (e->state == SheetState::Loaded) {
        const bool selected = e == sheets[size_t(std::clamp(active, 0, int(sheets.size()) - 1))].get();
        src = lazySource(out, [this, e, selected] { return writeSheetXml(*e->model, strings, selected); });
      }
    } else if (auto r = replaced.find(p); r != replaced.end()) {
      const std::string s = r->second;
      src = lazySource(out, [s] { return s; });
    } else if (archive) {
      const zip_int64_t idx = zip_name_locate(archive, p.c_str(), 0);
      if (idx < 0) continue;
      src = zip_source_zip(out, archive, zip_uint64_t(idx), ZIP_FL_COMPRESSED, 0, -1);
      compressNew = false;
    }
    if (!src) {
      if (!archive) continue;
      return fail(QStringLiteral("cannot write part ") + QString::fromStdString(p));
    }
    const zip_int64_t idx = zip_file_add(out, p.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      zip_source_free(src);
      return fail(QStringLiteral("cannot add part ") + QString::fromStdString(p));
    }
    if (compressNew) zip_set_file_compression(out, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
  }
  if (zip_close(out) != 0) {
    const QString why = QString::fromUtf8(zip_strerror(out));
    return fail(QStringLiteral("writing the workbook failed: ") + why);
  }
  return true;
}

// The saved file is the package from now on.
void WorkbookData::adoptSavedFile(const QString& target, const std::vector<std::string>& order) {
  int zerr = 0;
  if (archive) zip_discard(archive);
  archive = zip_open(QFile::encodeName(target).constData(), ZIP_RDONLY, &zerr);
  entryOrder = order;
  partsKnown = false;
  replaced.clear();
  removed.clear();
  for (size_t i = 0; i < sheets.size(); ++i) {
    const auto& e = sheets[i];
    if (e->dirty) e->xmlSelected = int(i) == active ? 1 : 0;
    e->dirty = false;
    if (e->state == SheetState::Spilled) {
      e->spilled.clear();
      e->state = SheetState::Archived;
    }
  }
  styles.setModified(false);
  strings.modified = false;
  workbookDirty = relsDirty = typesDirty = false;
  formulasChanged = false;
  inputsChanged = false;
  forgetWritten();
  activeChanged = false;
  modified = false;
  path = QFileInfo(target).absoluteFilePath();
  format = FileFormat::Xlsx;
  noSpill = false;
}

// ---------------------------------------------------------------- print titles

namespace {

QStringList splitRefs(const QString& s) {
  QStringList out;
  QString cur;
  bool quote = false;
  for (QChar c : s) {
    if (c == u'\'') quote = !quote;
    if (c == u',' && !quote) {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.isEmpty()) out << cur;
  return out;
}

}  // namespace

bool WorkbookData::setPrintTitles(SheetEntry* e, int first, int last) {
  pugi::xml_node wb = workbookXml.document_element();
  pugi::xml_node n = e->printTitleNames.empty() ? pugi::xml_node() : e->printTitleNames.front();
  QStringList keep;  // column titles stay
  if (n) {
    for (const QString& part : splitRefs(qstr(n.child_value()))) {
      const QString ref = part.mid(part.lastIndexOf(u'!') + 1);
      const CellRange r = CellRange::fromString(ref);
      if (r.isValid() && r.wholeColumns()) keep << part;
    }
  }
  const QString sheetRef = quoteSheetName(e->name) + u'!';
  if (first > 0) keep << sheetRef + QStringLiteral("$%1:$%2").arg(first).arg(last);
  if (keep.isEmpty()) {
    if (n) {
      localNames.erase(n.internal_object());
      e->printTitleNames.erase(e->printTitleNames.begin());
      pugi::xml_node names = n.parent();
      names.remove_child(n);
      if (!child(names, "definedName")) wb.remove_child(names);
    }
  } else {
    if (!n) {
      pugi::xml_node names = ensureChildInOrder(wb, "definedNames", kWorkbookOrder);
      n = names.append_child((prefixOf(wb) + "definedName").c_str());
      n.append_attribute("name") = "_xlnm.Print_Titles";
      n.append_attribute("localSheetId") = e->api->index();
      localNames[n.internal_object()] = {e, 0};
      // Appended last: after any other of the sheet's in the part's order.
      e->printTitleNames.push_back(n);
    }
    while (n.first_child()) n.remove_child(n.first_child());
    n.append_child(pugi::node_pcdata).set_value(keep.join(u',').toStdString().c_str());
  }
  workbookDirty = true;
  modified = true;
  return true;
}

std::pair<int, int> WorkbookData::printTitles(const SheetEntry* e) const {
  if (e->printTitleNames.empty()) return {0, 0};
  const pugi::xml_node n = e->printTitleNames.front();
  for (const QString& part : splitRefs(qstr(n.child_value()))) {
    const CellRange r = CellRange::fromString(part.mid(part.lastIndexOf(u'!') + 1));
    if (r.isValid() && r.wholeRows() && !r.wholeColumns()) return {r.top, r.bottom};
  }
  return {0, 0};
}

void WorkbookData::indexLocalNames() {
  localNames.clear();
  for (const auto& e : sheets) e->printTitleNames.clear();
  const int count = int(sheets.size());
  for (pugi::xml_node n = child(child(workbookXml.document_element(), "definedNames"), "definedName"); n;
       n = n.next_sibling()) {
    const pugi::xml_attribute l = attr(n, "localSheetId");
    if (!l || l.as_int() < 0) continue;
    const int at = l.as_int();
    SheetEntry* owner = at < count ? sheets[size_t(at)].get() : nullptr;
    localNames[n.internal_object()] = {owner, owner ? 0 : at - count};
    if (owner && localName(n) == "definedName" &&
        std::string_view(attr(n, "name").value()) == "_xlnm.Print_Titles")
      owner->printTitleNames.push_back(n);
  }
}

void WorkbookData::writeLocalSheetIds() {
  if (localNames.empty()) return;
  std::map<const SheetEntry*, int> place;
  for (size_t i = 0; i < sheets.size(); ++i) place[sheets[i].get()] = int(i);
  for (const auto& [node, name] : localNames) {
    pugi::xml_attribute l = attr(pugi::xml_node(node), "localSheetId");
    const int want = name.owner ? place.at(name.owner) : int(sheets.size()) + name.beyond;
    // Rewritten only when it moved: a value as the file spelt it stays.
    if (l && l.as_int() != want) l = want;
  }
}

// ---------------------------------------------------------------- Workbook

Workbook::Workbook(int sheets) : d(std::make_unique<WorkbookData>(this)) {
  d->createNew(std::max(1, sheets));
}

Workbook::~Workbook() = default;

FileFormat Workbook::detectFormat(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return FileFormat::None;
  const QByteArray head = f.read(8);
  if (head.startsWith("PK\x03\x04")) return FileFormat::Xlsx;
  if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return FileFormat::Xls;
  return FileFormat::None;
}

bool Workbook::open(const QString& path) {
  auto nd = std::make_unique<WorkbookData>(this);
  nd->spillCells = d->spillCells;
  bool ok = false;
  switch (detectFormat(path)) {
    case FileFormat::Xlsx:
      ok = nd->openXlsx(path);
      break;
    case FileFormat::Xls:
      ok = nd->openXls(path);
      break;
    case FileFormat::None:
      nd->error = QFileInfo::exists(path) ? QStringLiteral("not a workbook: ") + path
                                          : QStringLiteral("no such file: ") + path;
      break;
  }
  if (!ok) {
    d->error = nd->error;
    return false;
  }
  nd->path = QFileInfo(path).absoluteFilePath();
  d = std::move(nd);
  return true;
}

QString Workbook::errorString() const { return d->error; }

FileFormat Workbook::sourceFormat() const { return d->format; }

QString Workbook::fileName() const { return d->path; }

bool Workbook::save() {
  if (d->path.isEmpty()) {
    d->error = QStringLiteral("the workbook has no file name yet");
    return false;
  }
  return d->saveTo(d->path);
}

bool Workbook::saveAs(const QString& path) {
  if (path.isEmpty()) {
    d->error = QStringLiteral("no file name");
    return false;
  }
  return d->saveTo(path);
}

QString Workbook::writableFileName(const QString& path) {
  if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) return path + u'x';
  return path;
}

bool Workbook::isOpenElsewhere(const QString& path) {
  const QFileInfo fi(path);
  const QDir dir = fi.dir();
  const QString name = fi.fileName();
  const QStringList locks = {QStringLiteral(".~lock.") + name + u'#', QStringLiteral("~$") + name,
                             QStringLiteral("~$") + name.mid(2)};
  for (const QString& lock : locks)
    if (QFileInfo::exists(dir.filePath(lock))) return true;
  return false;
}

bool Workbook::isModified() const { return d->modified; }

void Workbook::setSaved() { d->modified = false; }

int Workbook::sheetCount() const { return int(d->sheets.size()); }

Worksheet* Workbook::sheet(int index) const {
  if (index < 0 || index >= int(d->sheets.size())) return nullptr;
  return d->sheets[size_t(index)]->api.get();
}

Worksheet* Workbook::sheet(const QString& name) const {
  SheetEntry* e = d->entryOf(name, nullptr);
  return e ? e->api.get() : nullptr;
}

Worksheet* Workbook::activeSheet() const { return sheet(d->active); }

int Workbook::activeSheetIndex() const { return d->active; }

void Workbook::setActiveSheet(int index) {
  if (index < 0 || index >= int(d->sheets.size()) || index == d->active) return;
  d->active = index;
  d->activeChanged = true;
}

Worksheet* Workbook::insertSheet(int index, const QString& name) { return d->insertSheet(index, name); }

Worksheet* WorkbookData::insertSheet(int index, const QString& nameIn) {
  WorkbookData& w = *this;
  if (index < 0 || index > int(w.sheets.size())) index = int(w.sheets.size());
  QString name = nameIn.trimmed();
  if (name.isEmpty() || w.entryOf(name, nullptr)) name = w.uniqueSheetName();
  name = name.left(31);

  pugi::xml_node wb = w.workbookXml.document_element();
  pugi::xml_node relsRoot = w.workbookRels.document_element();
  pugi::xml_node types = w.contentTypes.document_element();
  const std::string wbFolder = folderOf(w.workbookPart);

  // part name, relationship id and sheet id not yet in use
  if (!w.partsKnown) {
    w.partsInUse = std::set<std::string>(w.entryOrder.begin(), w.entryOrder.end());
    for (const auto& e : w.sheets) w.partsInUse.insert(e->part);
    w.partsKnown = true;
  }
  auto sheetPart = [&wbFolder](int k) { return wbFolder + "worksheets/sheet" + std::to_string(k) + ".xml"; };
  int k = std::max(1, w.nextSheetPart);
  while (w.partsInUse.count(sheetPart(k))) ++k;
  w.nextSheetPart = k + 1;
  const std::string part = sheetPart(k);
  w.partsInUse.insert(part);
  if (!w.relIdsKnown) {
    w.relIdsInUse.clear();
    for (pugi::xml_node r = relsRoot.first_child(); r; r = r.next_sibling())
      w.relIdsInUse.insert(attr(r, "Id").value());
    w.relIdsKnown = true;
  }
  int ri = std::max(1, w.nextRelId);
  while (w.relIdsInUse.count("rId" + std::to_string(ri))) ++ri;
  w.nextRelId = ri + 1;
  const std::string relId = "rId" + std::to_string(ri);
  w.relIdsInUse.insert(relId);
  pugi::xml_node sheetsNode = ensureChildInOrder(wb, "sheets", kWorkbookOrder);
  if (w.maxSheetId < 0) {
    w.maxSheetId = 0;
    for (pugi::xml_node s = child(sheetsNode, "sheet"); s; s = s.next_sibling())
      w.maxSheetId = std::max(w.maxSheetId, attr(s, "sheetId").as_int());
  }
  const int sheetId = w.maxSheetId++;

  // the r: prefix the workbook uses for relationship ids
  std::string rPrefix;
  for (pugi::xml_attribute a = wb.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view an = a.name();
    if (an.substr(0, 6) == "xmlns:" && std::string_view(a.value()) == kNsRel)
      rPrefix = std::string(an.substr(6));
  }
  if (rPrefix.empty()) {
    rPrefix = "r";
    if (attr(wb, "xmlns:r")) rPrefix = "rel";
    wb.append_attribute(("xmlns:" + rPrefix).c_str()) = kNsRel;
  }

  pugi::xml_node before;
  {
    int i = 0;
    for (pugi::xml_node s = child(sheetsNode, "sheet"); s; s = s.next_sibling()) {
      if (localName(s) != "sheet") continue;
      if (i++ == index) {
        before = s;
        break;
      }
    }
  }
  const std::string sheetTag = prefixOf(wb) + "sheet";
  pugi::xml_node sn = before ? sheetsNode.insert_child_before(sheetTag.c_str(), before)
                             : sheetsNode.append_child(sheetTag.c_str());
  sn.append_attribute("name") = name.toStdString().c_str();
  sn.append_attribute("sheetId") = sheetId + 1;
  sn.append_attribute((rPrefix + ":id").c_str()) = relId.c_str();

  pugi::xml_node rel = relsRoot.append_child((prefixOf(relsRoot) + "Relationship").c_str());
  rel.append_attribute("Id") = relId.c_str();
  rel.append_attribute("Type") = kRelWorksheet;
  rel.append_attribute("Target") = part.substr(wbFolder.size()).c_str();
  pugi::xml_node ov = types.append_child((prefixOf(types) + "Override").c_str());
  ov.append_attribute("PartName") = ("/" + part).c_str();
  ov.append_attribute("ContentType") = kTypeWorksheet;

  auto e = std::make_unique<SheetEntry>();
  e->wb = &w;
  e->name = name;
  e->part = part;
  e->relId = relId;
  e->kind = SheetKind::Worksheet;
  e->state = SheetState::Loaded;
  e->dirty = true;
  const double rowHeight = std::round(w.styles.defaultFontSize() * 1.23 * 4) / 4;
  e->model = newSheetModel(rowHeight);
  e->model->mdw = w.styles.maxDigitWidth();
  e->model->tally = &w.loadedCells;
  e->api.reset(new Worksheet(e.get()));
  Worksheet* api = e->api.get();
  SheetEntry* raw = e.get();
  w.sheets.insert(w.sheets.begin() + index, std::move(e));
  // A name cut to 31 characters may equal another's: then the first in order is found anew.
  if (w.namesKnown && !w.byName.contains(name.toCaseFolded()))
    w.byName.insert(name.toCaseFolded(), raw);
  else
    w.namesKnown = false;
  w.active = index;
  w.activeChanged = true;
  w.workbookDirty = w.relsDirty = w.typesDirty = true;
  w.modified = true;
  w.touch(raw);
  w.spillIfNeeded(raw);
  return api;
}

bool Workbook::renameSheet(int index, const QString& name) {
  if (index < 0 || index >= int(d->sheets.size())) return false;
  static const QString kForbidden = QStringLiteral(":\\/?*[]");
  if (name.isEmpty() || name.size() > 31 || name.startsWith(u'\'') || name.endsWith(u'\'')) return false;
  for (QChar c : name)
    if (kForbidden.contains(c)) return false;
  SheetEntry* e = d->sheets[size_t(index)].get();
  if (SheetEntry* other = d->entryOf(name, nullptr); other && other != e) return false;
  pugi::xml_node wb = d->workbookXml.document_element();
  int i = 0;
  for (pugi::xml_node s = child(child(wb, "sheets"), "sheet"); s; s = s.next_sibling()) {
    if (localName(s) != "sheet") continue;
    if (i++ == index) {
      attr(s, "name").set_value(name.toStdString().c_str());
      break;
    }
  }
  // Defined names refer to the sheet as 'old'! or old!.
  const QString quotedOld = quoteSheetName(e->name) + u'!', plainOld = e->name + u'!';
  const QString quotedNew = quoteSheetName(name) + u'!';
  for (pugi::xml_node n = child(child(wb, "definedNames"), "definedName"); n; n = n.next_sibling()) {
    QString text = qstr(n.child_value());
    const QString before = text;
    text.replace(quotedOld, quotedNew);
    QString out;
    qsizetype at = 0;
    while (true) {
      const qsizetype k = text.indexOf(plainOld, at);
      if (k < 0) break;
      const bool starts = k == 0 || QStringLiteral(",(=+-*/ ").contains(text[k - 1]);
      out += text.mid(at, k - at) + (starts ? quotedNew : plainOld);
      at = k + plainOld.size();
    }
    out += text.mid(at);
    if (out != before) n.first_child().set_value(out.toStdString().c_str());
  }
  e->name = name;
  d->namesKnown = false;
  d->workbookDirty = true;
  d->modified = true;
  return true;
}

bool Workbook::date1904() const { return d->date1904; }

void Workbook::setCellMemoryLimit(int cells) { d->spillCells = size_t(std::max(cells, 1)); }

}  // namespace sheets
