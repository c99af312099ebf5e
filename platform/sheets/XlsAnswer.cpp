// Checking and decoding the answer of the .xls reader helper; kept apart so
// that the fuzz target can take it alone.

#include <cstring>

#include "platform/sheets/XlsReader.h"
#include "platform/sheets/xls/XlsPipe.h"

namespace sheets {

namespace {

// Upper bound on 'S' records. One more sheet fails the whole answer with its own reason instead of
// the malformed one.
constexpr int kMaxXlsSheets = 4096;

// Little-endian reads from raw bytes. The callers first check the record length, so 2 or 4 bytes
// always remain.
std::uint16_t le16(const uchar* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const uchar* p) { return le16(p) | (std::uint32_t(le16(p + 2)) << 16); }
// Builds a string of units UTF-16 code units, two bytes each with the low byte first.
QString utf16(const uchar* p, qsizetype units) {
  QString s(units, Qt::Uninitialized);
  for (qsizetype i = 0; i < units; ++i) s[i] = QChar(le16(p + 2 * i));
  return s;
}

// Turns the failure code of an 'E' record into the phrase that follows "the .xls file". A code not
// listed gets the generic phrase. EncryptedPackage returns xlsEncryptedWorkbookReason() so that
// readXlsFile can recognise it by comparing texts.
QString failureText(xls::Failure why) {
  switch (why) {
    case xls::Failure::NotWorkbook:
      return QStringLiteral("holds no workbook");
    case xls::Failure::Damaged:
      return QStringLiteral("is damaged");
    case xls::Failure::OldVersion:
      return QStringLiteral("is of an Excel version before 97, which is not read");
    case xls::Failure::Encrypted:
      return QStringLiteral("is protected by a password");
    case xls::Failure::OutOfMemory:
      return QStringLiteral("needs more memory to read than allowed");
    case xls::Failure::EncryptedPackage:
      return xlsEncryptedWorkbookReason();
    default:
      return QStringLiteral("cannot be read");
  }
}

}  // namespace

// The answer is the magic bytes, then records, each a one-byte tag, a four-byte little-endian
// length and a body, ending with a 'Z' record. The book is reset at the start and on every
// failure, so the caller never gets part of a book.
bool decodeXlsOutput(const QByteArray& out, XlsBook& book, QString* reason) {
  book = XlsBook();
  auto bad = [&](const QString& why) {
    book = XlsBook();
    if (reason) *reason = why;
    return false;
  };
  const auto* data = reinterpret_cast<const uchar*>(out.constData());
  if (out.size() < qsizetype(sizeof xls::kPipeMagic) ||
      std::memcmp(data, xls::kPipeMagic, sizeof xls::kPipeMagic) != 0)
    return bad(QStringLiteral("cannot be read (the reader gave no answer)"));
  const QString malformed = QStringLiteral("cannot be read (the reader's answer is malformed)");
  qsizetype at = sizeof xls::kPipeMagic;
  bool ended = false;
  while (at < out.size()) {
    // Anything after 'Z' is refused, and so is a header cut short: a tag and its length need 5
    // bytes, so 3 bytes left fails.
    if (ended || out.size() - at < 5) return bad(malformed);
    const char tag = char(data[at]);
    const std::uint32_t len = le32(data + at + 1);
    at += 5;
    // The length is compared with the bytes left instead of adding it to at, so a huge length
    // cannot wrap the sum.
    if (len > xls::kMaxRecordBody || qsizetype(len) > out.size() - at) return bad(malformed);
    const uchar* b = data + at;
    at += qsizetype(len);
    switch (tag) {
      case 'D':
        if (len != 1 || b[0] > 1) return bad(malformed);
        book.date1904 = b[0] == 1;
        break;
      case 'F':
        if (len < 2 || len % 2) return bad(malformed);
        book.formats.insert(le16(b), utf16(b + 2, (len - 2) / 2));
        break;
      case 'T':
        // All shared strings come before the first sheet, because each text cell's index is
        // checked against the strings held at that point.
        if (len % 2 || !book.sheets.empty()) return bad(malformed);
        book.strings.push_back(utf16(b, len / 2));
        break;
      case 'S':
        // A sheet name has at most 255 UTF-16 units.
        if (len % 2 || len > 2 * 255) return bad(malformed);
        if (book.sheets.size() >= size_t(kMaxXlsSheets)) return bad(QStringLiteral("holds too many sheets"));
        book.sheets.push_back({utf16(b, len / 2), {}});
        break;
      case 'C': {
        // Cells belong to the sheet named last. Each cell is kCellBytes long: row, column, kind, a
        // byte that must be zero, format, and an 8-byte payload at offset 8.
        if (book.sheets.empty() || len % xls::kCellBytes) return bad(malformed);
        std::vector<XlsCell>& cells = book.sheets.back().cells;
        for (std::uint32_t k = 0; k < len; k += xls::kCellBytes) {
          const uchar* p = b + k;
          XlsCell c;
          c.row = le16(p);
          c.col = le16(p + 2);
          c.kind = p[4];
          c.format = le16(p + 6);
          c.payload = le32(p + 8) | (std::uint64_t(le32(p + 12)) << 32);
          // The column runs 0 to 255 and the payload must suit the kind: a text indexes a string
          // already read, a boolean is one of two bit patterns, and an error code fits in a byte.
          const bool ok = c.col <= 255 && p[5] == 0 &&
                          ((c.kind == std::uint8_t(xls::CellKind::Number)) ||
                           (c.kind == std::uint8_t(xls::CellKind::Text) && c.payload < book.strings.size()) ||
                           (c.kind == std::uint8_t(xls::CellKind::Boolean) &&
                            (c.payload == 0 || c.payload == 0x3FF0000000000000ull)) ||
                           (c.kind == std::uint8_t(xls::CellKind::Error) && c.payload <= 0xFF));
          if (!ok) return bad(malformed);
          cells.push_back(c);
        }
        break;
      }
      case 'E':
        if (len != 1 || b[0] == 0) return bad(malformed);
        // A well-formed 'E' record ends decoding with the helper's reason. Code 0 is refused as
        // malformed.
        return bad(failureText(xls::Failure(b[0])));
      case 'Z':
        if (len != 0) return bad(malformed);
        ended = true;
        break;
      default:
        return bad(malformed);
    }
  }
  // An answer without 'Z' counts as cut short, even if every record read was valid.
  if (!ended) return bad(malformed);
  return true;
}

}  // namespace sheets
