#pragma once
// What the seed-table checks share: reading a seed file as a table of text
// fields, and whether its comment lines name the published source.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace seedcsv {

// A table read from a seed file: the header names and the records, each as many fields as the header.
struct Table {
  QStringList header;
  QList<QStringList> rows;
  QString error;
};

// RFC 4180 fields; lines starting with '#' before the header are comments.
inline Table parseCsv(const QString& text) {
  Table t;
  QList<QStringList> records;
  QStringList rec;
  QString field;
  bool quoted = false, inRecord = false, atLineStart = true, skipping = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (skipping) {
      if (c == u'\n') skipping = false, atLineStart = true;
      continue;
    }
    if (atLineStart && !quoted && c == u'#' && records.isEmpty()) {
      skipping = true;
      continue;
    }
    atLineStart = false;
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text.at(i + 1) == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == u'"' && field.isEmpty()) {
      quoted = inRecord = true;
    } else if (c == u',') {
      rec << field, field.clear(), inRecord = true;
    } else if (c == u'\r') {
      continue;
    } else if (c == u'\n') {
      if (inRecord || !field.isEmpty()) rec << field, records << rec;
      rec.clear(), field.clear(), inRecord = false, atLineStart = true;
    } else {
      field += c, inRecord = true;
    }
  }
  if (quoted) t.error = QStringLiteral("unterminated quote");
  if (inRecord || !field.isEmpty()) rec << field, records << rec;
  if (records.isEmpty()) {
    t.error = QStringLiteral("no header");
    return t;
  }
  t.header = records.takeFirst();
  for (int i = 0; i < records.size(); ++i) {
    if (records[i].size() != t.header.size() && t.error.isEmpty())
      t.error = QStringLiteral("record %1 has %2 fields").arg(i + 1).arg(records[i].size());
  }
  t.rows = records;
  return t;
}

inline Table readCsv(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    Table t;
    t.error = QStringLiteral("cannot open ") + path;
    return t;
  }
  return parseCsv(QString::fromUtf8(f.readAll()));
}

// Whether the comment lines above a seed file's header name the published source ("来源：…").
inline bool namesSource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (!line.startsWith(u'#')) return false;
    if (line.contains(QStringLiteral("来源："))) return true;
  }
  return false;
}

}  // namespace seedcsv
