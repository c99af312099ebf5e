#pragma once
// What the auxiliary-item maintenance window computes and writes without its
// window: which fields a class has, the list and its filter, the input check
// and the one statement that adds or changes an item of fzkmGL.

#include <QString>

// Classes whose items carry a unit of measure (goods, fixed assets).
bool FzkmClassHasUnit(int cls);
// Classes whose items may hold a foreign currency (holders, projects,
// departments, units).
bool FzkmClassHasCurrency(int cls);

// The items of a class, by name.
QString FzkmItemsSql(int cls);
// The list filter for the filter box's text (lower-cased, trimmed, taken
// literally) over name, pinyin and Wubi; empty for blank text.
QString FzkmListFilter(const QString& typed);

// An item as the window's input panel holds it.
struct FzkmItem {
  int id = 0;  // the item being changed; 0 adds one
  int cls = 0;
  QString name;
  QString remark;
  QString unit;
  bool foreign = false;
  QString currency;
};

enum class FzkmProblem { None, NoName, NameTaken, NoCurrency, ReadFailed };

// The first fault of the input: a blank name, a name another item of the
// class already has (the item itself excepted), or 是 without a currency
// name. Reading the names that exist shows the database error itself and
// gives ReadFailed.
FzkmProblem CheckFzkmItem(const QString& dbName, const FzkmItem& item);
// The message of a fault (empty for None and ReadFailed).
QString FzkmProblemMessage(FzkmProblem problem, const FzkmItem& item);

// The statement that adds the item (id 0) or changes it: class, name, its
// pinyin and Wubi codes and remark; the unit only for classes with units,
// the currency flag and name only for classes with currencies.
QString FzkmSaveSql(const FzkmItem& item);
// Runs it on the database. False after the data layer showed the error.
[[nodiscard]] bool SaveFzkmItem(const QString& dbName, const FzkmItem& item);
