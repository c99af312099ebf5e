#include "foundation/AppTitle.h"

#include "foundation/MessageFacade.h"

namespace {
QString g_title;
}  // namespace

QString DefaultApplicationTitle() { return QStringLiteral("澄川财务系统 V3.96.4"); }

QString ApplicationTitle() { return g_title; }

void SetApplicationTitle(const QString& title) {
  g_title = title;
  SetMessageTitle(title);
  // Not the application's display name: the window system would append that
  // to every caption, which already begins with the title.
}
