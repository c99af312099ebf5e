// libFuzzer target: the compound-file and BIFF8 reader and the pipe encoder
// must take any input without a fault, and what they allocate stays bounded
// by the input's size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/sheets/xls/BiffReader.h"
#include "platform/sheets/xls/XlsPipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sheets::xls::Book book;
  if (sheets::xls::readWorkbook(data, size, book) != sheets::xls::Failure::None) return 0;
  std::size_t written = 0;
  sheets::xls::encodeBook(book, [&](const char*, std::size_t n) { written += n; });
  // Every cell and text of the output stems from bytes of the input.
  if (written > 64 * size + 4096) std::abort();
  return 0;
}
