#pragma once
// The installation folder SetUp is given: trimmed, made a clean absolute
// path ending in "/" (letter case kept), and refused where an installation
// cannot live. Widget-free.

#include <QString>

namespace setup {

enum class SetupMode { None = -1, Install = 0, Upgrade = 1 };

// The default folder, below the user's home: "<home>/澄川财务/".
QString DefaultInstallFolder();

// "请重新输入，或选择一个文件夹。" or "请重新选择一个文件夹。".
QString RetryHint(SetupMode mode);

struct FolderCheck {
  QString folder;   // the folder as rewritten so far (shown back in the edit)
  QString refusal;  // the message when refused, empty when it passes
};

// Steps 3 to 11 of the start: the text trimmed, an empty or relative text
// refused, "~/" read as the home folder, the path cleaned and ended with
// "/", a last component "sysdata" removed; in install mode a filesystem
// root, the home folder itself and the desktop folder refused; in both a
// folder inside another installation and a folder name that the program
// refuses at start; in upgrade mode a folder on a removable drive.
FolderCheck CheckInstallFolder(const QString& text, SetupMode mode);

// The first folder above folder (not folder itself) that holds an
// installation (sysdata/cwSys.mdb or cwSys.mdb); empty when none.
QString EnclosingInstallation(const QString& folder);

// The characters the program refuses in its folder's name at start.
QString FolderNameChars();

}  // namespace setup
