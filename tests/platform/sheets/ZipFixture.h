#pragma once
// Writes and reads zip packages for the workbook tests.

#include <zip.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using ZipParts = QList<QPair<QString, QByteArray>>;

// stored: a part written without compression, so a test can damage its bytes.
inline bool writeZip(const QString& path, const ZipParts& parts, const QString& stored = {}) {
  int err = 0;
  zip_t* za = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  for (const auto& [name, data] : parts) {
    void* copy = malloc(size_t(data.size()) + 1);
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
    const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(src);
      zip_discard(za);
      return false;
    }
    if (name == stored) zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
  }
  return zip_close(za) == 0;
}

// The parts in package order, unpacked.
inline ZipParts readZip(const QString& path) {
  ZipParts out;
  int err = 0;
  zip_t* za = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
  if (!za) return out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(za, zip_uint64_t(i), 0, &st);
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    out.append({QString::fromUtf8(st.name), data});
  }
  zip_discard(za);
  return out;
}

inline QByteArray partOf(const ZipParts& parts, const QString& name) {
  for (const auto& p : parts)
    if (p.first == name) return p.second;
  return {};
}

inline bool hasPart(const ZipParts& parts, const QString& name) {
  for (const auto& p : parts)
    if (p.first == name) return true;
  return false;
}
