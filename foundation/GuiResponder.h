#pragma once
#include "foundation/MessageFacade.h"

// Qt dialogs when a GUI application runs; otherwise the text goes to stderr
// and every question is answered No or Cancel. The program installs it as
// the default responder (SetDefaultMessageResponder) when it starts.
MessageResponder* GuiMessageResponder();
