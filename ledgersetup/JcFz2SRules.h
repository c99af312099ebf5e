#pragma once
// What the auxiliary-item editor checks and writes: its seven classes, the
// fields each class shows, the name rules and the row it stores in fzkmGL.

#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

// One entry of the editor's class group.
struct JcFz2SClass {
  int bh;             // the class an added item gets
  QString caption;    // 户头, 实物, ...
  QString condition;  // the fzkmGL condition of the duplicate check
};

// 户头, 实物, 项目, 部门, 单位, 固定资产, 摊销或预提, in the group's order.
const QList<JcFz2SClass>& JcFz2SClasses();

// The fields of an item besides its name, in the order the editor stacks them.
// Names are fzkmGL's columns.
const QStringList& JcFz2SFieldNames();
// The fields a class shows; -1 (no class) shows none.
QStringList JcFz2SFieldsOfClass(int classIndex);
// Whether a class offers the foreign-currency choice.
bool JcFz2SClassHasCurrency(int classIndex);

// The texts of one item as the editor holds them.
struct JcFz2SItem {
  QString mc;
  QString wbMC;
  bool foreign = false;
  // JcFz2SFieldNames() order; missing entries are empty.
  QStringList fields;
  QString field(const QString& name) const;
  void setField(const QString& name, const QString& text);
};

// Modes of the editor.
inline constexpr int JcFz2SAdd = 0;
inline constexpr int JcFz2SModify = 2;

// The checks before a save, in order; the first failure shows its message (or
// is the user's No) and gives false. Trims the texts and clears the currency
// name of a home-currency item. classIndex is -1 when no class is chosen.
bool CheckItemFields(const QString& dbName, int mode, int classIndex, qlonglong itemId,
                     const QString& oldName, JcFz2SItem& item);

// The duplicate check's statement for a name within a class.
QString JcFz2SDuplicateSql(const QString& name, int classIndex);

// Writes the item into the dataset's current row (in append or edit state);
// bh only when adding. py and wb from the name's first 40 characters.
void WriteItemFields(jetdb::Dataset& items, bool add, int bh, const JcFz2SItem& item);

// The message after a save; with addMore the hint on importing many items.
QString JcFz2SSavedMessage(bool addMore);
