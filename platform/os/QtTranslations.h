#pragma once
// Qt's own texts in Chinese (standard buttons 确定, 取消, 是, 否, the texts
// of the file and input dialogs), as on a Chinese desktop, whatever the
// user's locale: the program's own texts are Chinese throughout.

class QCoreApplication;

namespace qttranslations {

// Installs Qt's Chinese translations (qtbase_zh_CN) from the folder Qt keeps
// its translations in, once per application; false when they are not
// installed.
bool install(QCoreApplication& app);

}  // namespace qttranslations
