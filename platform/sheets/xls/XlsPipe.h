#pragma once
// What the .xls reader helper writes to its parent over a pipe: a magic
// line, then records of a one-byte tag, a 32-bit little-endian body length
// and the body, ending with the end record. Texts are UTF-16LE.
//   'D' 1 byte: 1 for the 1904 date system
//   'F' format: 16-bit id, code
//   'T' text of the string table (cells refer to it by position)
//   'S' a worksheet: its name; the cell records after it are its cells
//   'C' cells: kCellBytes each: row 16, col 16, kind 8, 0, format 16,
//       payload 64 (the number's bits; string index or error code in the low half)
//   'E' failure: one byte, a Failure code
//   'Z' end, no body
// The parent checks every length, index and count again.

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/sheets/xls/BiffReader.h"

namespace sheets::xls {

constexpr char kPipeMagic[8] = {'L', 'X', 'L', 'S', '0', '1', '\n', '\0'};
constexpr std::size_t kCellBytes = 16;
constexpr std::size_t kCellsPerRecord = 4096;
constexpr std::uint32_t kMaxRecordBody = 1u << 20;

// Hands the encoded form of the book, piece by piece, to write(const char*, size_t).
template <class Write>
void encodeBook(const Book& book, Write&& write) {
  auto record = [&](char tag, const void* body, std::size_t len) {
    char head[5] = {tag, char(len & 0xFF), char((len >> 8) & 0xFF), char((len >> 16) & 0xFF),
                    char((len >> 24) & 0xFF)};
    write(head, 5);
    if (len) write(static_cast<const char*>(body), len);
  };
  auto text = [&](char tag, const std::u16string& s, const std::string& prefix = {}) {
    std::string b = prefix;
    b.reserve(prefix.size() + 2 * s.size());
    for (char16_t c : s) {
      b.push_back(char(c & 0xFF));
      b.push_back(char(c >> 8));
    }
    record(tag, b.data(), b.size());
  };
  write(kPipeMagic, sizeof kPipeMagic);
  const char d = book.date1904 ? 1 : 0;
  record('D', &d, 1);
  for (const Format& f : book.formats) text('F', f.code, std::string{char(f.id & 0xFF), char(f.id >> 8)});
  for (const std::u16string& s : book.strings) text('T', s);
  std::string cells;
  for (const Sheet& sheet : book.sheets) {
    text('S', sheet.name);
    for (std::size_t i = 0; i < sheet.cells.size(); i += kCellsPerRecord) {
      const std::size_t n = std::min(kCellsPerRecord, sheet.cells.size() - i);
      cells.assign(n * kCellBytes, '\0');
      for (std::size_t k = 0; k < n; ++k) {
        const Cell& c = sheet.cells[i + k];
        char* p = &cells[k * kCellBytes];
        std::uint64_t payload = c.index;
        if (c.kind == CellKind::Number || c.kind == CellKind::Boolean) std::memcpy(&payload, &c.number, 8);
        p[0] = char(c.row & 0xFF), p[1] = char(c.row >> 8);
        p[2] = char(c.col & 0xFF), p[3] = char(c.col >> 8);
        p[4] = char(c.kind);
        p[6] = char(c.format & 0xFF), p[7] = char(c.format >> 8);
        for (int b = 0; b < 8; ++b) p[8 + b] = char((payload >> (8 * b)) & 0xFF);
      }
      record('C', cells.data(), cells.size());
    }
  }
  record('Z', nullptr, 0);
}

template <class Write>
void encodeFailure(Failure why, Write&& write) {
  write(kPipeMagic, sizeof kPipeMagic);
  const char head[6] = {'E', 1, 0, 0, 0, char(why)};
  write(head, 6);
}

}  // namespace sheets::xls
