#pragma once
// Whether a database file is what the program takes it for, before it is
// taken in: an account set received from another installation, the files a
// backup folder holds when the program starts from it. A file cut short by
// an unfinished backup or copy (0 bytes, or a database without tables) or
// a database of some other program is refused with a reason a user reads.

#include <QString>
#include <QStringList>

// The tables every account-set database has had, in every data version.
const QStringList& AccountSetCoreTables();

// Empty when the file is a database of this program holding every one of
// tables; else why not ("文件是空的（0 字节）…", "缺少数据表：…"), without
// the file's name. The file is not marked in use; a journal left beside it
// is settled first, as any opening does.
QString DatabaseFileFault(const QString& path, const QStringList& tables);
// The same for an account set's database; a database of the program holding
// none of a set's tables is "不是本软件的账套数据".
QString AccountSetFileFault(const QString& path);
