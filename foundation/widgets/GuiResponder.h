#pragma once
#include "foundation/MessageFacade.h"

// Qt dialogs when a GUI application runs; otherwise the text goes to stderr
// and every question is answered No or Cancel. The program installs it as
// the default responder (SetDefaultMessageResponder) when it starts.
MessageResponder* GuiMessageResponder();

class QString;
// The width a window needs for its title bar to show the title whole: the
// title in a bold title-bar font and room for the bar's icon and buttons.
int TitleBarWidth(const QString& title);
