#pragma once
// A fresh installation folder, laid down in a temporary directory from the
// build's installation image, with the program folder pointed at it and
// today's date set. Removed when the fixture goes.

#include <QDate>
#include <QString>
#include <QTemporaryDir>

class InstallFixture {
 public:
  explicit InstallFixture(const QDate& today = QDate(2026, 12, 12));
  // The installation in the folder below of a fresh temporary directory
  // (below may name several levels).
  InstallFixture(const QDate& today, const QString& below);
  ~InstallFixture();
  InstallFixture(const InstallFixture&) = delete;
  InstallFixture& operator=(const InstallFixture&) = delete;

  bool isValid() const { return m_valid; }
  // The installation folder, without a trailing separator.
  QString dir() const { return m_path; }
  // Points DataRoot and SysDataDir at this installation's folders.
  void useAsDataRoot() const;
  QString path(const QString& relative) const;

 private:
  QTemporaryDir m_dir;
  QString m_path;
  bool m_valid = false;
};

// Copies a folder tree; false on the first failure.
bool CopyTree(const QString& from, const QString& to);
