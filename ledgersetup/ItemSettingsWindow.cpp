#include "ledgersetup/ItemSettingsWindow.h"

#include <QComboBox>

#include "foundation/MessageFacade.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

ItemCellDelegate::ItemCellDelegate(StringGrid* grid, bool figures, Prepare prepare)
    : AmountDelegate(grid), m_figures(figures), m_prepare(std::move(prepare)) {}

QWidget* ItemCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  QWidget* w = AmountDelegate::createEditor(parent, option, index);
  if (w && m_prepare) m_prepare(w, index.column());
  return w;
}

void ItemCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  if (m_figures)
    AmountDelegate::initStyleOption(option, index);
  else
    QStyledItemDelegate::initStyleOption(option, index);
}

QString ChosenSet::periodText() const {
  return QStringLiteral("[") + beginYear + QLatin1Char('.') + beginMonth + QStringLiteral("～") + jzYear +
         QLatin1Char('.') + jzMonth + QLatin1Char(']');
}

bool ReadChosenSet(DbQuery& sets, const QString& name, ChosenSet& set) {
  if (!sets || !LocateAccountSet(sets, name)) return false;
  try {
    const auto number = [&sets](const char* field) {
      return QString::number(sets->fieldByName(QLatin1String(field)).asInteger());
    };
    set.dbname = sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    set.name = sets->fieldByName(QStringLiteral("mc")).asString();
    set.beginYear = number("beginYear");
    set.beginMonth = number("beginMonth");
    set.jzYear = number("jzYear");
    set.jzMonth = number("jzMonth");
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    return false;
  }
  return true;
}

void PresetChosenSet(QComboBox* sets, const QString& name, const std::function<void()>& select) {
  const int preset = name.isEmpty() ? -1 : sets->findText(name);
  if (preset < 0) return;
  sets->setCurrentIndex(preset);
  select();
  sets->setEnabled(false);
}

bool StayToSave(StringGrid* grid, int markColumn, int firstRow) {
  grid->commitEditor();
  for (int r = firstRow; r < grid->rowCount(); ++r)
    if (grid->cell(markColumn, r) == QLatin1String("*"))
      return AskYesNo(QStringLiteral("你修改了内容，要保存吗？"));
  return false;
}
