#include "platform/sheets/xls/BiffReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace sheets::xls {

namespace {

std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
double f64(const std::uint8_t* p) {
  std::uint64_t bits = u32(p) | (std::uint64_t(u32(p + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

struct Fail {
  Failure why;
};
[[noreturn]] void fail(Failure why) { throw Fail{why}; }

// ------------------------------------------------------------ compound file

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::uint32_t kMiniSector = 64;

class Compound {
 public:
  Compound(const std::uint8_t* d, std::size_t n) : m_d(d), m_n(n) {
    static const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (n < 512 || std::memcmp(d, sig, 8) != 0) fail(Failure::NotWorkbook);
    const std::uint16_t major = u16(d + 0x1A), shift = u16(d + 0x1E), miniShift = u16(d + 0x20);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)) || miniShift != 6)
      fail(Failure::Damaged);
    m_major = major;
    m_sectorSize = 1u << shift;
    if (n <= m_sectorSize) fail(Failure::Damaged);
    m_sectorCount = (n - m_sectorSize + m_sectorSize - 1) / m_sectorSize;

    // The allocation table, from the sector list in the header and its extension chain.
    const std::uint32_t fatSectors = u32(d + 0x2C);
    if (fatSectors == 0 || fatSectors > m_sectorCount) fail(Failure::Damaged);
    std::vector<std::uint32_t> fatList;
    fatList.reserve(fatSectors);
    for (std::uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i)
      fatList.push_back(u32(d + 0x4C + 4 * i));
    std::uint32_t difat = u32(d + 0x44);
    std::vector<bool> seen(m_sectorCount, false);
    const std::uint32_t perSector = m_sectorSize / 4;
    while (fatList.size() < fatSectors) {
      if (difat >= m_sectorCount || seen[difat]) fail(Failure::Damaged);
      seen[difat] = true;
      std::vector<std::uint8_t> s = sector(difat);
      for (std::uint32_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(&s[4 * i]));
      difat = u32(&s[4 * (perSector - 1)]);
    }
    m_fat.reserve(std::size_t(fatSectors) * perSector);
    for (std::uint32_t fs : fatList) {
      if (fs >= m_sectorCount) fail(Failure::Damaged);
      std::vector<std::uint8_t> s = sector(fs);
      for (std::uint32_t i = 0; i < perSector; ++i) m_fat.push_back(u32(&s[4 * i]));
    }

    // The directory: one 128-byte entry after the other.
    const std::vector<std::uint32_t> dirChain = chain(m_fat, u32(d + 0x30), m_sectorCount, SIZE_MAX);
    for (std::uint32_t s : dirChain) {
      const std::vector<std::uint8_t> sec = sector(s);
      for (std::uint32_t at = 0; at + 128 <= m_sectorSize; at += 128)
        m_dir.emplace_back(sec.begin() + at, sec.begin() + at + 128);
    }
    if (m_dir.empty() || m_dir[0][0x42] != 5) fail(Failure::Damaged);
    m_miniFatStart = u32(d + 0x3C);
  }

  // The index of the stream entry of that name (ASCII, any letter case); -1 when none.
  int find(const char* name) const {
    const std::size_t len = std::strlen(name);
    for (std::size_t i = 0; i < m_dir.size(); ++i) {
      const std::vector<std::uint8_t>& e = m_dir[i];
      if (e[0x42] != 2) continue;
      const std::uint16_t bytes = u16(&e[0x40]);
      if (bytes != 2 * (len + 1)) continue;
      bool same = true;
      for (std::size_t k = 0; k < len && same; ++k) {
        const std::uint16_t c = u16(&e[2 * k]);
        same = c < 128 && std::tolower(c) == std::tolower(static_cast<unsigned char>(name[k]));
      }
      if (same) return int(i);
    }
    return -1;
  }

  std::vector<std::uint8_t> stream(int entry) const {
    const std::vector<std::uint8_t>& e = m_dir[std::size_t(entry)];
    const std::uint64_t size = streamSize(e);
    if (size > m_n) fail(Failure::Damaged);
    const std::uint32_t start = u32(&e[0x74]);
    if (size >= kMiniCutoff) return regular(start, std::size_t(size));

    // A small stream lives in 64-byte pieces inside the root entry's stream.
    const std::vector<std::uint8_t>& root = m_dir[0];
    const std::uint64_t rootSize = streamSize(root);
    if (rootSize > m_n) fail(Failure::Damaged);
    const std::vector<std::uint8_t> mini = regular(u32(&root[0x74]), std::size_t(rootSize));
    std::vector<std::uint32_t> miniFat;
    for (std::uint32_t s : chain(m_fat, m_miniFatStart, m_sectorCount, SIZE_MAX)) {
      const std::vector<std::uint8_t> sec = sector(s);
      for (std::uint32_t i = 0; i < m_sectorSize; i += 4) miniFat.push_back(u32(&sec[i]));
    }
    const std::size_t pieces = (std::size_t(size) + kMiniSector - 1) / kMiniSector;
    const std::uint32_t miniCount =
        std::uint32_t(std::min<std::size_t>(mini.size() / kMiniSector, miniFat.size()));
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(size));
    for (std::uint32_t s : chain(miniFat, start, miniCount, pieces)) {
      const std::size_t at = std::size_t(s) * kMiniSector;
      out.insert(out.end(), mini.begin() + std::ptrdiff_t(at),
                 mini.begin() + std::ptrdiff_t(at + kMiniSector));
    }
    if (out.size() < size) fail(Failure::Damaged);
    out.resize(std::size_t(size));
    return out;
  }

 private:
  std::uint64_t streamSize(const std::vector<std::uint8_t>& e) const {
    // Version 3 files may carry anything in the high half.
    return m_major == 3 ? u32(&e[0x78]) : (std::uint64_t(u32(&e[0x7C])) << 32 | u32(&e[0x78]));
  }

  // A sector's bytes; the last sector of a file may be cut short.
  std::vector<std::uint8_t> sector(std::uint32_t s) const {
    const std::size_t at = (std::size_t(s) + 1) * m_sectorSize;
    if (s >= m_sectorCount || at >= m_n) fail(Failure::Damaged);
    std::vector<std::uint8_t> out(m_sectorSize, 0);
    std::memcpy(out.data(), m_d + at, std::min<std::size_t>(m_sectorSize, m_n - at));
    return out;
  }

  // The sectors of a chain, at most limit of them; a chain that loops or
  // leaves the table is damage.
  static std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                          std::uint32_t count, std::size_t limit) {
    std::vector<std::uint32_t> out;
    std::vector<bool> seen(count, false);
    std::uint32_t cur = start;
    while (cur != kEndOfChain && out.size() < limit) {
      if (cur == kFreeSect && out.empty()) break;  // an empty stream
      if (cur >= count || cur >= table.size() || seen[cur]) fail(Failure::Damaged);
      seen[cur] = true;
      out.push_back(cur);
      cur = table[cur];
    }
    return out;
  }

  std::vector<std::uint8_t> regular(std::uint32_t start, std::size_t size) const {
    const std::size_t need = (size + m_sectorSize - 1) / m_sectorSize;
    std::vector<std::uint8_t> out;
    out.reserve(size);
    for (std::uint32_t s : chain(m_fat, start, m_sectorCount, need)) {
      const std::vector<std::uint8_t> sec = sector(s);
      out.insert(out.end(), sec.begin(), sec.end());
    }
    if (out.size() < size) fail(Failure::Damaged);
    out.resize(size);
    return out;
  }

  const std::uint8_t* m_d;
  std::size_t m_n;
  std::uint16_t m_major = 3;
  std::uint32_t m_sectorSize = 512;
  std::uint32_t m_sectorCount = 0;
  std::uint32_t m_miniFatStart = kEndOfChain;
  std::vector<std::uint32_t> m_fat;
  std::vector<std::vector<std::uint8_t>> m_dir;
};

// ------------------------------------------------------------ BIFF records

enum : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

struct Record {
  std::uint16_t type = 0;
  const std::uint8_t* body = nullptr;
  std::size_t len = 0;
};

class Records {
 public:
  Records(const std::vector<std::uint8_t>& s, std::size_t pos) : m_s(s), m_pos(pos) {}
  // False at the end of the stream (a record cut short by the end is damage).
  bool next(Record& r) {
    if (m_pos + 4 > m_s.size()) return false;
    r.type = u16(&m_s[m_pos]);
    r.len = u16(&m_s[m_pos + 2]);
    if (m_pos + 4 + r.len > m_s.size()) fail(Failure::Damaged);
    r.body = m_s.data() + m_pos + 4;
    m_pos += 4 + r.len;
    return true;
  }
  std::uint16_t peekType() const { return m_pos + 4 <= m_s.size() ? u16(&m_s[m_pos]) : 0; }
  std::size_t pos() const { return m_pos; }

 private:
  const std::vector<std::uint8_t>& m_s;
  std::size_t m_pos;
};

// A record's body and the bodies of the CONTINUE records after it, read as
// one: a string's characters that run into the next piece start there with
// a fresh flag byte.
class Pieces {
 public:
  explicit Pieces(const Record& first) { m_pieces.push_back({first.body, first.len}); }
  void add(const Record& r) { m_pieces.push_back({r.body, r.len}); }
  bool atEnd() {
    settle();
    return m_i >= m_pieces.size();
  }
  std::uint8_t byte() {
    settle();
    if (m_i >= m_pieces.size()) fail(Failure::Damaged);
    return m_pieces[m_i].first[m_off++];
  }
  std::uint16_t word() {
    const std::uint8_t lo = byte();
    return std::uint16_t(lo | (byte() << 8));
  }
  std::uint32_t dword() {
    const std::uint16_t lo = word();
    return lo | (std::uint32_t(word()) << 16);
  }
  void skip(std::size_t k) {
    while (k > 0) {
      settle();
      if (m_i >= m_pieces.size()) fail(Failure::Damaged);
      const std::size_t n = std::min(k, m_pieces[m_i].second - m_off);
      m_off += n;
      k -= n;
    }
  }
  // An unicode string: 16-bit character count, flags, optional run and
  // extension counts, characters, runs, extension.
  std::u16string string(bool richAllowed) {
    const std::uint16_t cch = word();
    const std::uint8_t flags = byte();
    std::uint32_t runs = 0, ext = 0;
    if (richAllowed && (flags & 0x08)) runs = word();
    if (richAllowed && (flags & 0x04)) ext = dword();
    std::u16string out = chars(cch, flags & 0x01);
    skip(std::size_t(runs) * 4);
    skip(ext);
    return out;
  }
  std::u16string chars(std::size_t count, bool wide) {
    std::u16string out;
    while (out.size() < count) {
      if (m_i >= m_pieces.size()) fail(Failure::Damaged);
      if (m_off >= m_pieces[m_i].second) {
        // The characters go on in the next piece, after its own flag byte.
        ++m_i;
        m_off = 0;
        if (m_i >= m_pieces.size() || m_pieces[m_i].second == 0) fail(Failure::Damaged);
        wide = m_pieces[m_i].first[m_off++] & 0x01;
        continue;
      }
      const std::size_t avail = m_pieces[m_i].second - m_off, size = wide ? 2 : 1;
      const std::size_t n = std::min(count - out.size(), avail / size);
      if (n == 0) fail(Failure::Damaged);  // half a character
      const std::uint8_t* p = m_pieces[m_i].first + m_off;
      for (std::size_t k = 0; k < n; ++k) out.push_back(wide ? char16_t(u16(p + 2 * k)) : char16_t(p[k]));
      m_off += n * size;
    }
    return out;
  }

 private:
  void settle() {
    while (m_i < m_pieces.size() && m_off >= m_pieces[m_i].second) {
      ++m_i;
      m_off = 0;
    }
  }

  std::vector<std::pair<const std::uint8_t*, std::size_t>> m_pieces;
  std::size_t m_i = 0, m_off = 0;
};

// A record's body alone as one piece.
std::u16string bodyString(const Record& r, std::size_t at, bool shortCount) {
  if (at > r.len) fail(Failure::Damaged);
  Record rest{r.type, r.body + at, r.len - at};
  Pieces p(rest);
  if (!shortCount) return p.string(false);
  const std::uint8_t cch = p.byte();
  const std::uint8_t flags = p.byte();
  return p.chars(cch, flags & 0x01);
}

double rkNumber(std::uint32_t rk) {
  double v;
  if (rk & 0x02) {
    v = double(std::int32_t(rk) >> 2);
  } else {
    const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 0x01) ? v / 100 : v;
}

struct Reader {
  const std::vector<std::uint8_t>& stream;
  Book& book;
  std::vector<std::uint16_t> xfFormats;

  std::uint16_t formatOf(std::uint16_t xf) const { return xf < xfFormats.size() ? xfFormats[xf] : 0; }

  // The first record at pos must be a BOF of BIFF8 of the kind.
  void expectBof(Records& recs, std::uint16_t kind) {
    Record r;
    if (!recs.next(r) || r.type != kBof || r.len < 4) {
      // Before BIFF8 the BOF record had other numbers.
      if (r.type == 0x0209 || r.type == 0x0409 || (r.type == kBof && r.len >= 2 && u16(r.body) < 0x0600))
        fail(Failure::OldVersion);
      fail(Failure::Damaged);
    }
    if (u16(r.body) != 0x0600) fail(Failure::OldVersion);
    if (u16(r.body + 2) != kind) fail(Failure::Damaged);
  }

  // Returns where the globals end.
  std::size_t globals(std::vector<std::uint32_t>& positions) {
    Records recs(stream, 0);
    expectBof(recs, 0x0005);
    Record r;
    while (recs.next(r) && r.type != kEof) {
      switch (r.type) {
        case kFilePass:
          fail(Failure::Encrypted);
        case kDateMode:
          if (r.len >= 2) book.date1904 = u16(r.body) == 1;
          break;
        case kFormat:
          if (r.len >= 2) book.formats.push_back({u16(r.body), bodyString(r, 2, false)});
          break;
        case kXf:
          if (r.len >= 4 && xfFormats.size() < 0x10000) xfFormats.push_back(u16(r.body + 2));
          break;
        case kBoundSheet:
          if (r.len < 8) fail(Failure::Damaged);
          if (r.body[5] == 0) {  // a worksheet, not a chart or macro sheet
            positions.push_back(u32(r.body));
            book.sheets.push_back({bodyString(r, 6, true), {}});
          }
          break;
        case kSst: {
          Pieces p(r);
          while (recs.peekType() == kContinue && recs.next(r)) p.add(r);
          p.skip(8);  // total and unique counts; the strings themselves are counted
          while (!p.atEnd()) book.strings.push_back(p.string(true));
          break;
        }
        default:
          break;
      }
    }
    return recs.pos();
  }

  void put(Sheet& sheet, const std::uint8_t* body, CellKind kind, double number, std::uint32_t index) {
    const std::uint16_t col = u16(body + 2);
    if (col > 255) return;  // beyond the format's columns
    Cell c;
    c.row = u16(body);
    c.col = col;
    c.kind = kind;
    c.format = formatOf(u16(body + 4));
    c.number = number;
    c.index = index;
    sheet.cells.push_back(c);
  }

  std::uint32_t addString(std::u16string s) {
    book.strings.push_back(std::move(s));
    return std::uint32_t(book.strings.size() - 1);
  }

  // Returns where the sheet's records end.
  std::size_t worksheet(Sheet& sheet, std::uint32_t pos) {
    if (pos >= stream.size()) fail(Failure::Damaged);
    Records recs(stream, pos);
    expectBof(recs, 0x0010);
    int depth = 1;  // charts inside a sheet come as BOF … EOF blocks of their own
    Record r;
    const std::uint8_t* pendingFormula = nullptr;  // a formula whose text result follows
    while (depth > 0 && recs.next(r)) {
      if (r.type == kBof) {
        ++depth;
        continue;
      }
      if (r.type == kEof) {
        --depth;
        continue;
      }
      if (depth != 1) continue;
      switch (r.type) {
        case kNumber:
          if (r.len >= 14) put(sheet, r.body, CellKind::Number, f64(r.body + 6), 0);
          break;
        case kRk:
          if (r.len >= 10) put(sheet, r.body, CellKind::Number, rkNumber(u32(r.body + 6)), 0);
          break;
        case kMulRk: {
          if (r.len < 6) break;
          const std::size_t n = (r.len - 6) / 6;
          const std::uint16_t row = u16(r.body), first = u16(r.body + 2);
          for (std::size_t k = 0; k < n && first + k <= 255; ++k) {
            std::uint8_t cell[6];
            const std::uint8_t* p = r.body + 4 + 6 * k;
            cell[0] = std::uint8_t(row), cell[1] = std::uint8_t(row >> 8);
            cell[2] = std::uint8_t(first + k), cell[3] = std::uint8_t((first + k) >> 8);
            cell[4] = p[0], cell[5] = p[1];
            put(sheet, cell, CellKind::Number, rkNumber(u32(p + 2)), 0);
          }
          break;
        }
        case kLabelSst:
          if (r.len >= 10 && u32(r.body + 6) < book.strings.size())
            put(sheet, r.body, CellKind::Text, 0, u32(r.body + 6));
          break;
        case kLabel:
        case kRString:
          if (r.len >= 9) put(sheet, r.body, CellKind::Text, 0, addString(bodyString(r, 6, false)));
          break;
        case kBoolErr:
          if (r.len >= 8) {
            if (r.body[7])
              put(sheet, r.body, CellKind::Error, 0, r.body[6]);
            else
              put(sheet, r.body, CellKind::Boolean, r.body[6] ? 1 : 0, 0);
          }
          break;
        case kFormula:
          pendingFormula = nullptr;
          if (r.len < 20) break;
          if (u16(r.body + 12) != 0xFFFF) {
            put(sheet, r.body, CellKind::Number, f64(r.body + 6), 0);
          } else {
            switch (r.body[6]) {
              case 0:
                pendingFormula = r.body;  // the text comes in the STRING record
                break;
              case 1:
                put(sheet, r.body, CellKind::Boolean, r.body[8] ? 1 : 0, 0);
                break;
              case 2:
                put(sheet, r.body, CellKind::Error, 0, r.body[8]);
                break;
              default:  // an empty text
                break;
            }
          }
          break;
        case kString:
          if (pendingFormula) {
            Pieces p(r);
            while (recs.peekType() == kContinue && recs.next(r)) p.add(r);
            std::u16string text = p.string(false);
            if (!text.empty()) put(sheet, pendingFormula, CellKind::Text, 0, addString(std::move(text)));
            pendingFormula = nullptr;
          }
          break;
        default:
          break;
      }
    }
    return recs.pos();
  }
};

}  // namespace

Failure readWorkbook(const std::uint8_t* data, std::size_t size, Book& book) {
  book = Book();
  try {
    Compound file(data, size);
    if (file.find("EncryptionInfo") >= 0 && file.find("EncryptedPackage") >= 0)
      return Failure::EncryptedPackage;
    int entry = file.find("Workbook");
    if (entry < 0) {
      if (file.find("Book") >= 0) return Failure::OldVersion;
      return Failure::NotWorkbook;
    }
    const std::vector<std::uint8_t> stream = file.stream(entry);
    Reader reader{stream, book, {}};
    std::vector<std::uint32_t> positions;
    std::size_t end = reader.globals(positions);
    // Each sheet's records are read once: sheets that overlap each other or
    // the globals are damage, not a way to multiply the work.
    std::vector<std::size_t> order(positions.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    for (std::size_t i : order) {
      if (positions[i] < end) fail(Failure::Damaged);
      end = reader.worksheet(book.sheets[i], positions[i]);
    }
    return Failure::None;
  } catch (const Fail& f) {
    book = Book();
    return f.why;
  } catch (const std::bad_alloc&) {
    book = Book();
    return Failure::OutOfMemory;
  } catch (const std::length_error&) {
    book = Book();
    return Failure::OutOfMemory;
  }
}

}  // namespace sheets::xls
