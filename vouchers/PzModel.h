#pragma once
// Voucher templates of an account set without the window: numbering (1 to
// 125; higher numbers belong to the fetch schemes), the list texts, reading
// a template's lines, saving a voucher as a template and deleting one. Each
// write is one transaction.

#include <QList>
#include <QString>

#include "vouchers/PzTools.h"

namespace pzmodel {

constexpr int MaxTemplates = 125;

struct Template {
  int bh = 0;
  QString mc;
};

// The smallest of 1..125 that no template uses; 0 when all are taken.
int NextTemplateNumber(const QList<int>& used);

// The name followed by the number right-aligned in 100 characters.
QString ListItemText(const Template& t);
// The number read back from the item's last 5 characters; 0 when none.
int NumberOfListItem(const QString& item);
// The templates whose name holds the trimmed text (letter case ignored);
// all for an empty text.
QList<Template> FilterTemplates(const QList<Template>& all, const QString& text);

// The set's templates (numbers up to 125) by name; false after the message.
bool ReadTemplates(const QString& db, QList<Template>* out);
// The template's lines in stored order; false after the message.
bool ReadTemplateLines(const QString& db, int bh, QList<pztools::StoredLine>* out);

enum class SaveResult { Saved, EmptyName, Full, Failed };
// Stores the lines as a new template under the trimmed name with the next
// free number, checked inside the write. Shows nothing; on Failed the
// database error is in *error.
SaveResult SaveTemplate(const QString& db, const QString& name, const QList<pztools::StoredLine>& lines,
                        int* bh, QString* error);
// Deletes the template's lines and its list row; false after the message.
[[nodiscard]] bool DeleteTemplate(const QString& db, int bh);

}  // namespace pzmodel
