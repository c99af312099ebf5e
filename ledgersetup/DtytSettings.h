#pragma once
// The amortisation and accrual item settings (items of class 9): the grid
// rows as the settings window lays them out, their normalisation, the checks
// before a save and the save of the f_ fields, all in one transaction.

#include <QList>
#include <QString>
#include <QStringList>

// Grid columns; rows hold DtytColumnCount texts indexed by these.
enum DtytColumn {
  DtytNo = 0,
  DtytValueShown = 1,  // value account: code and name
  DtytName = 2,
  DtytCategory = 3,
  DtytNote = 4,
  DtytYear = 5,
  DtytMonth = 6,
  DtytMonthly = 7,
  DtytTotal = 8,
  DtytDebitShown = 9,
  DtytDebitItemShown = 10,
  DtytCreditShown = 11,
  DtytCreditItemShown = 12,
  DtytValueCode = 13,
  DtytValueSx = 14,
  DtytId = 15,
  DtytItemSx = 16,
  DtytDebitCode = 17,
  DtytDebitSx = 18,
  DtytDebitItem = 19,
  DtytDebitItemSx = 20,
  DtytCreditCode = 21,
  DtytCreditSx = 22,
  DtytCreditItem = 23,
  DtytCreditItemSx = 24,
  DtytMark = 25,
  DtytColumnCount = 26
};

using DtytRow = QStringList;

inline const QString& DtytAmortisation() {
  static const QString s = QStringLiteral("摊销类");
  return s;
}
inline const QString& DtytAccrual() {
  static const QString s = QStringLiteral("预提类");
  return s;
}

// The rows of the set's class-9 items in the order of f_no, then mc. False
// (the error shown) when the queries cannot be read.
[[nodiscard]] bool LoadDtytRows(const QString& dbName, QList<DtytRow>* rows);

// Empty figures, attributes and ids become "0"; account codes "0" become empty.
void NormaliseDtytRows(QList<DtytRow>& rows);

// The refusal for the (normalised) rows, or empty when they may be saved.
// Row numbers in the texts count from 1.
QString DtytCheckMessage(const QList<DtytRow>& rows);

// Whether the grid may be saved: a set is loaded, there are item rows, the
// rows pass the checks (shown). Normalises the rows first.
bool CheckDtytSettings(bool setLoaded, QList<DtytRow>& rows);

// Writes the f_ fields, f_lb and bz of every marked row in one transaction
// and clears the marks; a row whose item is gone is skipped. Returns the
// message to show after the save; empty when nothing was written (the error
// has been shown).
QString SaveDtytRows(const QString& dbName, QList<DtytRow>& rows);

// Changing these settings needs the rights to add and to modify auxiliary
// items; shows the refusal otherwise.
bool MayChangeDtytSettings();
