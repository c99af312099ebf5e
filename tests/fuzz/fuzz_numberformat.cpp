// Number format codes from outside, applied to every kind of value. The
// first eight bytes are the number (any bit pattern: inf, nan, subnormals),
// the rest the code.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/sheets/NumberFormat.h"

using namespace sheets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 4096) return 0;
  double v = 0;
  std::memcpy(&v, data, sizeof v);
  const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));
  QColor color;
  (void)formatValue(Value::number(v), code, false, &color);
  (void)formatValue(Value::number(v), code, true);
  (void)formatValue(Value::number(-v), code);
  (void)formatValue(Value::text(code.left(16)), code);
  (void)formatValue(Value::boolean(v != 0), code);
  (void)isDateTimeFormat(code);
  (void)hasDatePart(code);
  (void)numberText(v);
  (void)roundDecimal(v, int(data[0] % 40) - 20);
  (void)serialToDateTime(v);
  return 0;
}
