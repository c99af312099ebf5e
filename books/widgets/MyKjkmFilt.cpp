/*
 * A dialog that lets the user tick accounts in a sorted check list and close it with one of two
 * buttons. SetEntries fills the list and TickedEntries reads the ticks back. Each button sets the
 * global KjkmFiltConfirmed flag before it closes the dialog. Because the flag is shared, the
 * caller should read it as soon as the dialog closes.
 */
#include "books/widgets/MyKjkmFilt.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"

// Only the two buttons write this flag. Closing the dialog any other way leaves whatever value the
// flag held before.
bool KjkmFiltConfirmed = false;

TfrmKjkmFilt::TfrmKjkmFilt(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmKjkmFilt"));
  setWindowTitle(QStringLiteral("科目过滤"));
  ChkLstKjkm = named(new QListWidget(this), "ChkLstKjkm");
  // With sorting on, rows appear in text order rather than in the order given to SetEntries, so
  // the ticks are read back by their text.
  ChkLstKjkm->setSortingEnabled(true);
  btnYes = namedButton(this, "btnYes", QStringLiteral("确认"));
  btnNo = namedButton(this, "btnNo", QStringLiteral("放弃&Z"));
  connect(btnYes, &QPushButton::clicked, this, [this] {
    KjkmFiltConfirmed = true;
    accept();
  });
  connect(btnNo, &QPushButton::clicked, this, [this] {
    KjkmFiltConfirmed = false;
    reject();
  });
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("请勾选需要显示的科目："), this));
  v->addWidget(ChkLstKjkm, 1);
  v->addWidget(new QLabel(QStringLiteral("-------------都不勾选并点击【确认】即为全部显示"), this));
  v->addLayout(centredButtonRow(btnYes, btnNo));
  resize(420, 520);
  FitFormToScreen(this);
}

void TfrmKjkmFilt::SetEntries(const QStringList& entries) {
  // Clearing first means that a second call replaces the entries instead of appending to them.
  ChkLstKjkm->clear();
  for (const QString& e : entries) AddCheckListItem(ChkLstKjkm, e);
}

QStringList TfrmKjkmFilt::TickedEntries() const {
  QStringList out;
  // Returns the ticked texts in sorted list order. An empty result means nothing was ticked.
  for (int r = 0; r < ChkLstKjkm->count(); ++r)
    if (ChkLstKjkm->item(r)->checkState() == Qt::Checked) out << ChkLstKjkm->item(r)->text();
  return out;
}
