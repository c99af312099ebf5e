// Writes a workbook of 100 sheets, 5,000 rows by 12 columns each, with the
// formats of a ledger export, saves it, reads it back and reports cells per
// second both ways. Then the read peak: the heap that opening and reading a
// sheet of 1,000,000 ordinary cells needs at most, against the sheet's
// unpacked XML (goal: at most 3 times).
// Usage: bench_workbook [folder] [sheets] [rows] [peak cells]

#include <malloc.h>
#include <sys/resource.h>
#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

#include "platform/sheets/Workbook.h"

using namespace sheets;

// Every allocation of the process passes here, so the heap's high mark is
// known exactly.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<long long> g_inUse{0}, g_peak{0};

void noteAlloc(void* p) {
  if (!p) return;
  const long long now = g_inUse += (long long)malloc_usable_size(p);
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

void noteFree(void* p) {
  if (p) g_inUse -= (long long)malloc_usable_size(p);
}

// Bytes of the package's worksheet parts, unpacked.
long long sheetXmlBytes(const QString& path) {
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!za) return 0;
  long long total = 0;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 &&
        QByteArray(st.name).startsWith("xl/worksheets/sheet"))
      total += (long long)st.size;
  }
  zip_discard(za);
  return total;
}

// Opens the file, reads every cell; the heap's high mark above what was in
// use before.
long long readPeak(const QString& path, double& checksum) {
  const long long base = g_inUse.load();
  g_peak = base;
  {
    Workbook wb;
    if (!wb.open(path)) {
      std::fprintf(stderr, "open failed: %s\n", qPrintable(wb.errorString()));
      return -1;
    }
    Worksheet* ws = wb.sheet(0);
    const CellRange used = ws->usedRange();
    for (int r = used.top; r <= used.bottom; ++r)
      for (int c = used.left; c <= used.right; ++c) checksum += ws->value(r, c).toNumber();
  }
  return g_peak.load() - base;
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  noteAlloc(p);
  return p;
}
void* calloc(size_t n, size_t k) {
  void* p = __libc_calloc(n, k);
  noteAlloc(p);
  return p;
}
void* realloc(void* old, size_t n) {
  noteFree(old);
  void* p = __libc_realloc(old, n);
  if (p)
    noteAlloc(p);
  else if (old && n)
    noteAlloc(old);  // failed: the old block stays
  return p;
}
void free(void* p) {
  noteFree(p);
  __libc_free(p);
}
void* memalign(size_t a, size_t n) {
  void* p = __libc_memalign(a, n);
  noteAlloc(p);
  return p;
}
void* aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) {
  *out = memalign(a, n);
  return *out ? 0 : 12;
}
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir tmp;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
  const int sheetCount = argc > 2 ? std::atoi(argv[2]) : 100;
  const int rows = argc > 3 ? std::atoi(argv[3]) : 5000;
  const int cols = 12;
  const QString path = folder + QStringLiteral("/bench.xlsx");
  const double cells = double(sheetCount) * rows * cols;

  QElapsedTimer t;
  t.start();
  {
    Workbook wb(1);
    for (int s = 0; s < sheetCount; ++s) {
      Worksheet* ws = s == 0 ? wb.sheet(0) : wb.insertSheet(wb.sheetCount());
      ws->setText(1, 6, QStringLiteral("明细分类账"));
      for (int r = 2; r <= rows; ++r) {
        ws->setText(r, 1, QStringLiteral("2024"));
        ws->setText(r, 2, QString::number(r % 12 + 1));
        ws->setText(r, 3, QString::number(r % 28 + 1));
        ws->setText(r, 4, QString::number(r));
        ws->setText(r, 5, QStringLiteral("1"));
        ws->setText(r, 6, QStringLiteral("收到第%1笔货款").arg(r));
        for (int c = 7; c <= cols; ++c) ws->setText(r, c, QString::number(r * 12.5 + c, 'f', 2));
      }
      const CellRange table(2, 1, rows, cols);
      ws->setBorder(table, BorderAll, {LineStyle::Thin, {}});
      ws->setFontSize(table, 9);
      ws->setNumberFormat(CellRange(2, 7, rows, cols), QStringLiteral("#,##0.00"));
      ws->setHorizontalAlignment(CellRange(2, 1, rows, 5), HAlign::Center);
      ws->setColumnWidth(6, 22.5);
      ws->setRowHeight(2, rows, 18);
      ws->setPrintTitleRows(1, 1);
    }
    if (!wb.saveAs(path)) {
      std::fprintf(stderr, "save failed: %s\n", qPrintable(wb.errorString()));
      return 1;
    }
  }
  const double writeSecs = t.elapsed() / 1000.0;

  t.restart();
  double total = 0;
  {
    Workbook wb;
    if (!wb.open(path)) {
      std::fprintf(stderr, "open failed: %s\n", qPrintable(wb.errorString()));
      return 1;
    }
    for (int s = 0; s < wb.sheetCount(); ++s) {
      Worksheet* ws = wb.sheet(s);
      const CellRange used = ws->usedRange();
      for (int r = used.top; r <= used.bottom; ++r)
        for (int c = used.left; c <= used.right; ++c) total += ws->value(r, c).toNumber();
    }
  }
  const double readSecs = t.elapsed() / 1000.0;
  std::printf("%d sheets x %d rows x %d columns = %.0f cells, file %.1f MB\n", sheetCount, rows, cols, cells,
              QFileInfo(path).size() / 1048576.0);
  std::printf("write and save: %.2f s, %.0f cells/s\n", writeSecs, cells / writeSecs);
  std::printf("open and read:  %.2f s, %.0f cells/s (checksum %.0f)\n", readSecs, cells / readSecs, total);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory:    %.0f MB\n", usage.ru_maxrss / 1024.0);

  // The read peak: one sheet of ordinary cells, numbers and repeated texts.
  const int peakCells = argc > 4 ? std::atoi(argv[4]) : 1000000;
  const int peakRows = std::max(1, peakCells / 10);
  const QString peakPath = folder + QStringLiteral("/peak.xlsx");
  {
    Workbook wb(1);
    Worksheet* ws = wb.sheet(0);
    for (int r = 1; r <= peakRows; ++r) {
      ws->setNumber(r, 1, r);
      ws->setText(r, 2, QStringLiteral("2024-%1").arg(r % 12 + 1));
      ws->setText(r, 3, QStringLiteral("收到货款"));
      ws->setNumber(r, 4, r * 12.5);
      ws->setNumber(r, 5, r % 97);
      ws->setText(r, 6, QStringLiteral("客户%1").arg(r % 500));
      ws->setNumber(r, 7, r * 0.01);
      ws->setNumber(r, 8, 1000 + r);
      ws->setText(r, 9, QStringLiteral("银行存款"));
      ws->setNumber(r, 10, -r);
    }
    if (!wb.saveAs(peakPath)) {
      std::fprintf(stderr, "save failed: %s\n", qPrintable(wb.errorString()));
      return 1;
    }
  }
  double peakSum = 0;
  t.restart();
  const long long peak = readPeak(peakPath, peakSum);
  const double peakSecs = t.elapsed() / 1000.0;
  const long long xml = sheetXmlBytes(peakPath);
  if (peak < 0 || xml <= 0) return 1;
  std::printf("read peak:      %d cells, sheet XML %.1f MB, file %.1f MB, read in %.2f s (checksum %.0f)\n",
              peakRows * 10, xml / 1048576.0, QFileInfo(peakPath).size() / 1048576.0, peakSecs, peakSum);
  std::printf("                heap peak %.1f MB = %.2f x the sheet XML (goal: at most 3)\n",
              peak / 1048576.0, double(peak) / double(xml));
  return 0;
}
