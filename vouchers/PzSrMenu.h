#pragma once
// The shortcut items of the voucher entry window without widgets: the 29
// captions and short names, the rights and entry states each item needs, the
// quick-button layout of [PzSr] custom and the value the quick-button
// settings store.

#include <QList>
#include <QString>
#include <QStringList>

namespace pzsr {

inline constexpr int kShortcutCount = 29;

// Item indexes with behaviour of their own.
enum ShortcutItem {
  ItemSettings = 0,
  ItemSaveEntryText = 2,
  ItemSaveTemplate = 4,
  ItemLoadTemplate = 5,
  ItemExportXls = 7,
  ItemImportXls = 8,
  ItemImportInvoices = 9,
  ItemCopyOther1 = 11,
  ItemCopyOther2 = 12,
  ItemCopyOther3 = 13,
  ItemModiPzh = 15,
  ItemSortPzh = 16,
  ItemDelSome = 17,
  ItemCopyAsNew = 18,
  ItemReverseAsNew = 19,
  ItemCopyReverse = 20,
  ItemExchange = 22,
  ItemDepreciation = 23,
  ItemAmortisation = 24,
  ItemXlsRange = 26,
  ItemFetchData = 27,
  ItemAllocate = 28,
};

// Which entry states an item accepts.
enum class ItemState {
  Any,      // every state
  Browse,   // refuses in the add and modify states
  Editing,  // refuses in browse state
  AddOnly,  // works in the add state only
};

struct ShortcutDef {
  QString caption;    // menu caption; "-" is a separator
  QString shortName;  // quick-button caption; "-" for a separator
  QList<int> rights;  // group-50 items, all must pass, in this order
  ItemState state = ItemState::Any;
};

// The 29 items in menu order.
const QList<ShortcutDef>& ShortcutItems();
QStringList ShortcutCaptions();
QStringList ShortcutShortNames();
// Index of a short name among the 29; -1 when none (separators never match).
int ShortcutIndexOfShortName(const QString& shortName);

// The entry states as the window counts them.
enum EntryStateCode { CodeBrowse = 0, CodeAdd = 1, CodeModify = 3 };

// The refusal of item for the entry state (after its rights passed); empty
// when the item may run.
QString ShortcutStateRefusal(int item, int entryState);

// The six quick-button captions of a [PzSr] custom value: empty where the
// button stays hidden. All six are empty when the value is 2 GBK bytes or
// less (the panel stays hidden then).
QStringList QuickButtonCaptions(const QString& custom);
// Whether the quick-button panel is shown for the value.
bool QuickPanelShown(const QString& custom);

// One line of the quick-button settings list: the short name padded with
// blanks to 20 characters (cut to 20), four blanks and the caption.
QString QuickListItem(int item);
// The short name of such a line.
QString QuickListShortName(const QString& line);
// Items offered by the settings list, in order (separators left out).
QList<int> QuickListItems();
// The [PzSr] custom value for ticked short names in list order: the first
// six, each followed by "/"; "0" when none. *overflow tells whether more
// than six were ticked.
QString QuickCustomValue(const QStringList& tickedShortNames, bool* overflow);
// The short names the settings window ticks for a stored value.
QStringList QuickTickedNames(const QString& custom);

// A line of the shown voucher as a line of a new voucher: a new line (no line
// id), marked "*", its marker (column 17) emptied. With reverse, non-zero
// amounts (2 decimals) and quantities (4 decimals) change sign, prices stay,
// and the entry text becomes reverseText.
void MakeCopiedLine(QStringList& line, bool reverse, const QString& reverseText);
// The entry text of a reversing line: "冲销" y "年" m "月" n "号凭证".
QString ReverseEntryText(const QString& year, const QString& month, const QString& number);

}  // namespace pzsr
