#pragma once
// What the item and entry-text picker computes without its window: the
// filter for the typed text, the grid rows of its list, whether a showing
// keeps the last search, finding the chosen row, and deleting an entry text.

#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

// The list's columns by name; an empty name leaves the column out.
struct Select2Columns {
  QString code;
  QString pinyin;
  QString wubi;
  QString name;
  QString attr;
  QString cls;
};

// The dataset filter for the typed text over code, pinyin, Wubi and name:
// values that begin with the text or contain it, the text taken literally.
// Empty for blank text.
QString Select2FilterText(const Select2Columns& columns, const QString& typed);

// One grid row per row of the dataset's (filtered) view: code, pinyin, Wubi,
// name, attribute and class, empty where a column is not named.
QList<QStringList> Select2Rows(jetdb::Dataset& list, const Select2Columns& columns);

// What the picker remembers of its last confirmation.
struct Select2Memory {
  QString dbName;
  QString mode;
  QString cls;
  QString input;
  int topRow = 1;
  int row = 1;
};

// Whether the remembered text and rows still apply to a showing on dbName in
// mode whose list is of class cls: the same database and mode, and in mode
// "pzsr_fz" the same class.
bool Select2KeepsMemory(const Select2Memory& last, const QString& dbName, const QString& mode,
                        const QString& cls);

// Moves to the first row of the view whose field shows value; false (the
// position unchanged) when none does or the field is missing.
bool LocateText(jetdb::Dataset& list, const QString& field, const QString& value);

// Deletes the first row whose name field holds text from the list's table
// and switches the filter off. False when no row holds it; a database error
// throws jetdb::Error.
bool DeleteListText(jetdb::Dataset& list, const QString& nameField, const QString& text);
