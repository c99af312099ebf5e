#pragma once
// A set without a report definition: whether the accounting system it was
// made from ships a report template at all. A set of a system without one
// never had a definition, so the data check and the period end give it a
// hint instead of an error.

#include <QString>
#include <QStringList>

// The accounting system a set's ztGL.eMail notes ("ZD=51    小企业…"), 0
// when it notes none.
int SetSystemNumber(const QString& eMail);

// False when the system's template (zdGL0.bbXls of cwFrm.mdb) is not in the
// system-data folder; true when unknown (no system, no row, unreadable).
bool SystemShipsReportTemplate(int zdbh);

// The hint for a set whose system ships no template.
QStringList NoReportTemplateHint();
