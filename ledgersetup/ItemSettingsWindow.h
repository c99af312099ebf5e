#pragma once
// What the two item-settings windows share (fixed assets: TfrmJcFz2S_set_gdzc;
// amortisation and accrual: TfrmJcFz2S_set_dtyt): the set they work on,
// chosen in their combo or preset by their caller, and leaving with rows
// changed.

#include <QString>
#include <functional>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/AmountDelegate.h"

class QComboBox;
class StringGrid;

// The in-place editors of the windows' typed columns. A delegate for the
// money columns (figures) shows their figures with thousands separators, one
// for the other columns their text as stored; prepare sets up each editor
// for its column (its validator, the window's key filter).
class ItemCellDelegate : public AmountDelegate {
 public:
  using Prepare = std::function<void(QWidget* editor, int column)>;
  ItemCellDelegate(StringGrid* grid, bool figures, Prepare prepare);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  bool m_figures;
  Prepare m_prepare;
};

struct ChosenSet {
  QString dbname, name, beginYear, beginMonth, jzYear, jzMonth;
  // "[2026.1～2026.3]": the start month to the bookkeeping month.
  QString periodText() const;
};

// The row of the sets' dataset named name; false when there is none, or
// after the database error when it cannot be read.
bool ReadChosenSet(DbQuery& sets, const QString& name, ChosenSet& set);

// A set the caller named is chosen at once (select runs) and cannot be
// changed; nothing happens for a name the combo does not list.
void PresetChosenSet(QComboBox* sets, const QString& name, const std::function<void()>& select);

// Leaving with rows marked changed asks "你修改了内容，要保存吗？"; true when
// the user answers 是 and stays to save.
bool StayToSave(StringGrid* grid, int markColumn, int firstRow);
