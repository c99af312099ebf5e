#pragma once
// The text of a printed PDF file as pdftotext (poppler-utils, installed by
// scripts/deps.sh) reads it back, for the tests that print.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// Text as compared with a PDF's: without white space and in compatibility
// form (a font may map a character to its radical's code point, 一 to ⼀;
// the simplified radical of 页 has no compatibility form and is mapped here).
inline QString FlatText(const QString& text) {
  return text.normalized(QString::NormalizationForm_KC)
      .replace(QChar(0x2EDA), QChar(0x9875))
      .remove(QRegularExpression(QStringLiteral("\\s")));
}

// The file's pages as pdftotext lays them out, flattened unless asked not
// to; one page "pdftotext failed" when it could not be read.
inline QStringList PdfPages(const QString& file, bool flatten = true) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                        QStringLiteral("UTF-8"), file, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("pdftotext failed")};
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  if (flatten)
    for (QString& page : pages) page = FlatText(page);
  return pages;
}

// The number of pages; -1 when the file could not be read.
inline int PdfPageCount(const QString& file) {
  const QStringList pages = PdfPages(file, false);
  return pages == QStringList{QStringLiteral("pdftotext failed")} ? -1 : int(pages.size());
}
