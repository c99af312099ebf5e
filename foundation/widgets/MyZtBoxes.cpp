#include "foundation/widgets/MyZtBoxes.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

#include "foundation/MyDataDirs.h"
#include "foundation/MyZtUtils.h"
#include "platform/db/JetError.h"

namespace {

QStringList listItems(const QListWidget* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items.append(box->item(i)->text());
  return items;
}

// Refilling is not a choice of the user: the window's selection handler
// must not run on a half-filled list.
bool fillList(DbQuery& SetsDataSet, QListWidget* box, bool IncludePaused, bool checkable) {
  const QSignalBlocker blocker(box);
  box->clear();
  QStringList names;
  const bool found = OpenAccountSets(SetsDataSet, IncludePaused, names);
  for (const QString& name : names) {
    if (checkable)
      AddCheckListItem(box, name);
    else
      box->addItem(name);
  }
  box->setCurrentRow(-1);
  return found;
}

}  // namespace

bool FillAccountSetCombo(DbQuery& SetsDataSet, QComboBox* Combo, bool IncludePaused) {
  const QSignalBlocker blocker(Combo);
  Combo->clear();
  QStringList names;
  const bool found = OpenAccountSets(SetsDataSet, IncludePaused, names);
  Combo->addItems(names);
  Combo->setCurrentIndex(-1);
  return found;
}

bool FillAccountSetList(DbQuery& SetsDataSet, QListWidget* ListBox, bool IncludePaused) {
  return fillList(SetsDataSet, ListBox, IncludePaused, false);
}

bool FillAccountSetCheckList(DbQuery& SetsDataSet, QListWidget* CheckListBox, bool IncludePaused) {
  return fillList(SetsDataSet, CheckListBox, IncludePaused, true);
}

int DefaultAccountSetIndexCombo(DbQuery& SetsDataSet, QComboBox* Combo) {
  QStringList items;
  for (int i = 0; i < Combo->count(); ++i) items.append(Combo->itemText(i));
  return DefaultAccountSetIndex(SetsDataSet, items);
}

int DefaultAccountSetIndexList(DbQuery& SetsDataSet, QListWidget* ListBox) {
  return DefaultAccountSetIndex(SetsDataSet, listItems(ListBox));
}

int DefaultAccountSetIndexCheckList(DbQuery& SetsDataSet, QListWidget* CheckListBox) {
  return DefaultAccountSetIndex(SetsDataSet, listItems(CheckListBox));
}

QListWidgetItem* AddCheckListItem(QListWidget* CheckListBox, const QString& Text) {
  auto* item = new QListWidgetItem(Text, CheckListBox);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  return item;
}

bool FillAccountSetCheckListWithMonths(DbQuery& SetsDataSet, QListWidget* CheckListBox,
                                       QListWidget* StartMonths, QListWidget* BookMonths) {
  const bool hasSets = FillAccountSetCheckList(SetsDataSet, CheckListBox, false);
  StartMonths->clear();
  BookMonths->clear();
  if (hasSets) {
    try {
      for (SetsDataSet->first(); !SetsDataSet->eof(); SetsDataSet->next()) {
        const auto f = [&SetsDataSet](const char* n) {
          return SetsDataSet->fieldByName(QString::fromLatin1(n)).asString();
        };
        StartMonths->addItem(f("beginYear") + QLatin1Char('.') + f("beginMonth"));
        BookMonths->addItem(f("jzYear") + QLatin1Char('.') + f("jzMonth"));
      }
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), SystemDbFile);
    }
  }
  const int rowHeight = CheckListBox->count() > 0 ? CheckListBox->sizeHintForRow(0) : 0;
  for (QListWidget* l : {StartMonths, BookMonths})
    for (int i = 0; rowHeight > 0 && i < l->count(); ++i) l->item(i)->setSizeHint(QSize(0, rowHeight));
  return hasSets;
}

void TickDefaultAccountSet(DbQuery& SetsDataSet, QListWidget* CheckListBox, bool DemoRunning) {
  const int row = !DemoRunning && CheckListBox->count() == 1
                      ? 0
                      : DefaultAccountSetIndexCheckList(SetsDataSet, CheckListBox);
  if (row < 0) return;
  CheckListBox->setCurrentRow(row);
  CheckListBox->item(row)->setCheckState(Qt::Checked);
}
