#pragma once
// The application title: every window caption and message box begins with it.

#include <QString>

// "澄川财务系统 V3.96.4"
QString DefaultApplicationTitle();
QString ApplicationTitle();
// Also the caption of message boxes. Captions are exactly what the windows
// set: the application's display name stays unset, so nothing is appended.
void SetApplicationTitle(const QString& title);
