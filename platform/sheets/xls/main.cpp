// ledgerly-xlsreader FILE
// Reads an .xls file and writes its cells to standard output in the pipe
// format of XlsPipe.h. The program runs it as a short-lived process under
// memory and time limits, so that no file can take the program down.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <vector>

#include "platform/sheets/xls/BiffReader.h"
#include "platform/sheets/xls/XlsPipe.h"

namespace {

constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;

bool g_writeFailed = false;
void writeOut(const char* p, std::size_t n) {
  if (!g_writeFailed && std::fwrite(p, 1, n, stdout) != n) g_writeFailed = true;
}

int failWith(sheets::xls::Failure why) {
  sheets::xls::encodeFailure(why, writeOut);
  std::fflush(stdout);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sheets::xls;
  if (argc != 2) {
    std::fputs("usage: ledgerly-xlsreader FILE\n", stderr);
    return 64;
  }
  // Nothing the program had open is any business of the reader.
  close_range(3, ~0u, 0);
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  try {
    std::vector<std::uint8_t> data;
    {
      std::FILE* f = std::fopen(argv[1], "rb");
      if (!f) return failWith(Failure::Unreadable);
      struct stat st;
      if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > kMaxFileBytes) {
        std::fclose(f);
        return failWith(Failure::Unreadable);
      }
      data.resize(std::size_t(st.st_size));
      const std::size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f);
      std::fclose(f);
      if (got != data.size()) return failWith(Failure::Unreadable);
    }
    Book book;
    const Failure why = readWorkbook(data.data(), data.size(), book);
    std::vector<std::uint8_t>().swap(data);
    if (why != Failure::None) return failWith(why);
    encodeBook(book, writeOut);
  } catch (const std::bad_alloc&) {
    return failWith(Failure::OutOfMemory);
  }
  if (std::fflush(stdout) != 0 || g_writeFailed) return 1;
  return 0;
}
