#pragma once
// What the voucher tools that fill the entry grid share, without widgets:
// the entry window's accounts and items as lookups, grid lines built from a
// template line or from a stored voucher line, and where such lines go.
// Lines put into the grid by a tool are new lines: no line id, marked "*",
// so the save stores them and never writes over the lines they came from.

#include <QHash>
#include <QList>
#include <QString>

#include "vouchers/PzSrLines.h"

namespace jetdb {
class Dataset;
}

namespace pztools {

struct AccountInfo {
  QString mc, sx, lb, fx;
};
struct ItemInfo {
  QString mc, sx;
};
using AccountMap = QHash<QString, AccountInfo>;  // by code
using ItemMap = QHash<qlonglong, ItemInfo>;      // by id

// The first grid row a tool writes to: a grid of one line is replaced from
// line 1 on, otherwise the lines go after the last one.
int FirstFillRow(int lineRows);

// One line of a template (pzModelDyGL) or of a stored voucher (pzGL), as text.
struct StoredLine {
  QString zy, kjdm, kjsx, fzdm1, fzsx, fzdm2, qtxx1, qtxx2;
  QString jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE;
};

// The current row of a dataset as a stored line. A template keeps only the
// entry text, account, item, memo and figures (the other fields stay empty);
// a voucher line also its attributes, counterpart item and second memo.
enum class LineFields { Template, Voucher };
StoredLine ReadStoredLine(jetdb::Dataset& d, LineFields fields);

// A template line as the preview and the entry grid show it.
pzsr::Line TemplateGridLine(const StoredLine& t, const AccountMap& accounts, const ItemMap& items,
                            bool withText, bool withAmounts);

// A stored voucher line copied, or reversed (amounts and quantities negated,
// entry text naming the reversed voucher), as a new line of the entry grid.
pzsr::Line CopiedGridLine(const StoredLine& s, const AccountMap& accounts, const ItemMap& items, bool reverse,
                          const QString& year, const QString& month, const QString& pzh);

// "冲销<year>年<month>月<number>号凭证".
QString ReversalText(const QString& year, const QString& month, const QString& pzh);
// The value times -1 as a plain text; zero stays "0".
QString NegatedText(const QString& text);

}  // namespace pztools
