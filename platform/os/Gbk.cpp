#include "platform/os/Gbk.h"

#include <iconv.h>

#include <array>
#include <memory>

namespace gbk {
namespace {

// code point (BMP) -> GBK code; 0 = not in GBK.
struct Table {
  std::array<quint16, 0x10000> toGbk{};
  std::array<quint16, 0x10000> fromGbk{};  // GBK code -> code point; 0 = none

  Table() {
    for (int c = 0; c < 0x80; ++c) {
      toGbk[c] = quint16(c);
      fromGbk[c] = quint16(c);
    }
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    if (cd == iconv_t(-1)) return;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {char(lead), char(trail)};
        char out[8];
        char* ip = in;
        char* op = out;
        size_t il = 2, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || ol != sizeof out - 2) continue;
        const quint16 u = quint16(uchar(out[0]) | (uchar(out[1]) << 8));
        const quint16 g = quint16(lead << 8 | trail);
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        if (toGbk[u] == 0) toGbk[u] = g;
        fromGbk[g] = u;
      }
    }
    iconv_close(cd);
  }
};

const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

quint16 code(QChar ch) { return table().toGbk[ch.unicode()]; }

int charBytes(QChar ch) { return code(ch) >= 0x100 ? 2 : 1; }

int byteLength(QStringView text) {
  int n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    n += charBytes(text[i]);
    // A surrogate pair is one '?' in GBK, as encode() writes it.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return n;
}

int charsWithinBytes(QStringView text, int maxBytes) {
  int bytes = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const int b = charBytes(text[i]);
    if (bytes + b > maxBytes) break;
    bytes += b;
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    i += pair ? 2 : 1;
  }
  return int(i);
}

QByteArray encode(QStringView text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    const quint16 g = code(ch);
    if (g >= 0x100) {
      out.append(char(g >> 8));
      out.append(char(g & 0xFF));
    } else if (g != 0 || ch.unicode() == 0) {
      out.append(char(g));
    } else {
      // A surrogate pair is one character and one '?'.
      if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      out.append('?');
    }
  }
  return out;
}

QString decode(QByteArrayView bytes) {
  const Table& t = table();
  QString out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const uchar b = uchar(bytes[i]);
    if (b < 0x80) {
      out.append(QChar(b));
    } else if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
      const quint16 g = quint16(b << 8 | uchar(bytes[i + 1]));
      const quint16 u = t.fromGbk[g];
      out.append(u ? QChar(u) : QChar(0xFFFD));
      ++i;
    } else {
      out.append(QChar(0xFFFD));
    }
  }
  return out;
}

int compare(QStringView a, QStringView b, bool foldCase) {
  const Table& t = table();
  // Byte order of the GBK forms equals the order of the (1 or 2 byte) key
  // sequence; a double-byte key always begins with a byte >= 0x81.
  auto next = [&](QStringView s, qsizetype& i, int& pendingTrail) -> int {
    if (pendingTrail >= 0) {
      const int v = pendingTrail;
      pendingTrail = -1;
      ++i;
      return v;
    }
    const ushort u = s[i].unicode();
    quint16 g = t.toGbk[u];
    if (g == 0 && u != 0) g = '?';
    if (g < 0x100) {
      ++i;
      if (foldCase && g >= 'A' && g <= 'Z') g = quint16(g + 32);
      return g;
    }
    pendingTrail = g & 0xFF;
    return g >> 8;
  };
  qsizetype i = 0, j = 0;
  int pa = -1, pb = -1;
  while ((i < a.size() || pa >= 0) && (j < b.size() || pb >= 0)) {
    const int x = next(a, i, pa);
    const int y = next(b, j, pb);
    if (x != y) return x < y ? -1 : 1;
  }
  const bool aLeft = i < a.size() || pa >= 0;
  const bool bLeft = j < b.size() || pb >= 0;
  if (aLeft != bLeft) return aLeft ? 1 : -1;
  // Equal bytes: only unmappable characters (all '?') may still differ.
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype k = 0; k < n; ++k) {
    const ushort x = a[k].unicode(), y = b[k].unicode();
    if (x == y) continue;
    const bool ux = t.toGbk[x] == 0, uy = t.toGbk[y] == 0;
    if (ux || uy) {
      if (x != y) return x < y ? -1 : 1;
    }
  }
  return 0;
}

}  // namespace gbk
