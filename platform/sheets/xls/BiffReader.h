#pragma once
// Reads the cells of a binary .xls workbook (BIFF8 inside a compound file):
// worksheet names, numbers, texts, logical values, error values and the
// cached results of formulas, each with its cell's number format. Plain C++
// without Qt: it runs in the reader helper process and under the fuzzer.
// Every length, offset and sector chain of the file is checked, and what it
// allocates is bounded by the size of the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sheets::xls {

enum class CellKind : std::uint8_t { Number = 1, Text = 2, Boolean = 3, Error = 4 };

struct Cell {
  std::uint16_t row = 0;  // from 0
  std::uint16_t col = 0;
  CellKind kind = CellKind::Number;
  std::uint16_t format = 0;  // number format id of the cell's format
  double number = 0;         // Number; 1 or 0 for Boolean
  std::uint32_t index = 0;   // Text: into Book::strings; Error: the file's error code
};

struct Sheet {
  std::u16string name;
  std::vector<Cell> cells;  // in file order
};

struct Format {
  std::uint16_t id = 0;
  std::u16string code;
};

struct Book {
  bool date1904 = false;
  std::vector<Format> formats;  // the file's own number formats
  std::vector<std::u16string> strings;
  std::vector<Sheet> sheets;  // worksheets only, in workbook order
};

enum class Failure : std::uint8_t {
  None = 0,
  NotWorkbook = 1,  // no compound file, or no workbook stream in it
  Damaged = 2,
  OldVersion = 3,  // a BIFF version before BIFF8
  Encrypted = 4,
  OutOfMemory = 5,
  Unreadable = 6,  // the file cannot be opened or is too large
  // A password-protected .xlsx: spreadsheet programs wrap the encrypted
  // package in a compound file (streams EncryptionInfo and EncryptedPackage).
  EncryptedPackage = 7,
};

// Reads a whole .xls file held in memory.
Failure readWorkbook(const std::uint8_t* data, std::size_t size, Book& book);

// The file's error code (0x07 …) as the error text ("#DIV/0!"); "#N/A" for an unknown code.
inline const char* errorText(std::uint32_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    default:
      return "#N/A";
  }
}

}  // namespace sheets::xls
