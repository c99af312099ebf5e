#pragma once
// The data check's optional checks: one cw.ini [RunParams] key each, "0"
// meaning the check runs. The data check reads them once per run; the
// options window reads them on opening and writes them all on saving.

#include <QList>
#include <QString>

struct DataCheckOption {
  QString key;      // in [RunParams]
  QString box;      // the check box's name
  QString caption;  // the check box's text
  bool ticked;      // by default
};

// The 19 options in the options window's order (the stages' boxes, then the
// five item classes and the same-class box).
const QList<DataCheckOption>& DataCheckOptions();
// The stored value of an option's key, or its default ("0" ticked, "1" not)
// when the key is absent.
QString DataCheckParam(const QString& key);
// Ticked in the window: the value is "0".
bool DataCheckOptionTicked(const QString& key);
// Whether the run does the option's check: the business-logic check and the
// clean-up run unless the value is "1", every other check only for "0".
bool DataCheckOptionOn(const QString& key);
// Writes every key: "0" for a ticked option, "1" for the rest, in the
// options' order. False at the first key that cannot be written (the user
// is told).
[[nodiscard]] bool WriteDataCheckParams(const QList<bool>& ticked);
