#pragma once
// Where the program and its data live: set once at start-up, read everywhere.
// Every folder ends with the separator "/". Paths keep their letter case;
// code that compares them does so without regard to case.

#include <QString>
#include <QStringList>

extern QString ExeDir;
extern QString DataRoot;
extern QString SysDataDir;
extern QString ReportDir;
extern QString QuickReportDir;
extern QString OtherDir;
extern QString VoucherTitle;

// The three system databases in SysDataDir: the account sets and operators,
// the accounting systems with their charts, and the empty account-set
// database that every new set copies.
inline constexpr QLatin1String SystemDbFile("cwSys.mdb");
inline constexpr QLatin1String TemplatesDbFile("cwFrm.mdb");
inline constexpr QLatin1String WorkTemplateDbFile("cwWrk.mdb");

// File name of the main program inside the program folder.
QString ProgramFileName();

// ExeDir := the program folder.
void InitExeDir();
// DataRoot := cw.ini [DATA] DataRootDir when it names an existing folder (a
// relative one counts from the program folder), else the program folder;
// VoucherTitle := [PzSr] Title. A DataRootDir naming a missing folder is
// reported and the program folder used.
void LoadDataRoot();
// The data root an installation in programFolder uses, as LoadDataRoot finds
// it, without a message: its cw.ini's DataRootDir when that names an
// existing folder, else programFolder. Ends with "/".
QString DataRootOfInstallation(const QString& programFolder);
// SysDataDir, ReportDir, QuickReportDir and OtherDir: the folder below
// DataRoot when it exists, else DataRoot.
void InitDataSubDirs();
// The names of those four folders, in that order.
QStringList DataSubFolderNames();

// False, after telling the user, when path's own folder name (the data root's)
// or a folder the program makes below it holds one of the odd characters that
// folder names may not hold. The folders above path are not tested.
bool CheckFolderName(const QString& path);
// Name of the first folder below root that holds a second installation
// (<name>/sysdata/cwSys.mdb); empty when none. root ends with "/".
QString FindDataFolder(const QString& root);
// The first odd character of the fixed set that text contains; empty when none.
QString FindOddChar(const QString& text);
// text with every character that file names may not hold (here or on
// Windows) replaced by "_".
QString SafeFileName(const QString& text);

// The fixed character sets, in their order.
QString OddChars();         // 31 characters, the asterisk twice
QString FolderNameChars();  // 29 characters
QString FileNameChars();    // 24 characters
