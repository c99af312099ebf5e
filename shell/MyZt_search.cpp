#include "shell/MyZt_search.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <cmath>

#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"

TfrmZt_search* frmZt_search = nullptr;
QPointer<QWidget> ZtSearchCaller;

namespace {

constexpr int kWidth = 240;
constexpr int kMargin = 8;

QStringList itemsOf(const QListWidget* box) {
  QStringList items;
  if (!box) return items;
  for (int i = 0; i < box->count(); ++i) items.append(box->item(i)->text());
  return items;
}

QStringList itemsOf(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
  return items;
}

template <class T>
T* findNamed(QWidget* form, const QString& name) {
  if (!form) return nullptr;
  const QList<T*> found = form->findChildren<T*>(name);
  return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

TfrmZt_search::TfrmZt_search(QWidget* parent)
    : FormDialog(parent, Escape::Closes, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmZt_search"));

  GroupBox1 = named(new QGroupBox(this), "GroupBox1");
  edtZT_filter = named(new QLineEdit(GroupBox1), "edtZT_filter");
  Memo1 = named(new QPlainTextEdit(GroupBox1), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFocusPolicy(Qt::ClickFocus);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The hints read as part of the group box, in olive.
  QPalette memoColours = Memo1->palette();
  memoColours.setColor(QPalette::Base, GroupBox1->palette().color(QPalette::Window));
  memoColours.setColor(QPalette::Text, QColor(128, 128, 0));
  Memo1->setPalette(memoColours);

  cmbZT_bak = named(new QComboBox(this), "cmbZT_bak");
  lstYM0_bak = named(new QListWidget(this), "lstYM0_bak");
  lstYM1_bak = named(new QListWidget(this), "lstYM1_bak");
  for (QWidget* w : {static_cast<QWidget*>(cmbZT_bak), static_cast<QWidget*>(lstYM0_bak),
                     static_cast<QWidget*>(lstYM1_bak)})
    w->hide();

  // Designed for three lines; showing fits the memo to them exactly.
  const int groupWidth = kWidth - 10;
  const int editHeight = edtZT_filter->sizeHint().height();
  edtZT_filter->setGeometry(kMargin, kMargin, groupWidth - 2 * kMargin, editHeight);
  const int memoHeight =
      3 * Memo1->fontMetrics().lineSpacing() + 2 * int(std::ceil(Memo1->document()->documentMargin())) + 2;
  Memo1->setGeometry(kMargin, edtZT_filter->geometry().bottom() + 7, groupWidth - 2 * kMargin, memoHeight);
  GroupBox1->setGeometry(5, 5, groupWidth, Memo1->geometry().bottom() + 1 + 5);
  resize(kWidth, GroupBox1->geometry().bottom() + 1 + 5);

  for (QObject* o : {static_cast<QObject*>(edtZT_filter), static_cast<QObject*>(Memo1),
                     static_cast<QObject*>(Memo1->viewport())})
    o->installEventFilter(this);
  connect(edtZT_filter, &QLineEdit::textChanged, this, [this] { edtZT_filterChange(); });

  FitFormToScreen(this);
}

TfrmZt_search::~TfrmZt_search() {
  if (frmZt_search == this) frmZt_search = nullptr;
}

void TfrmZt_search::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmZt_search::FormShow() {
  // The caller's lists, in the order of its controls.
  m_combo = nullptr;
  m_list = nullptr;
  m_checkList = false;
  if (ZtSearchCaller) {
    static const QStringList kNames{QStringLiteral("cmbZT"), QStringLiteral("lstZT"),
                                    QStringLiteral("chkLst"), QStringLiteral("chkLstZT")};
    for (QWidget* w : ZtSearchCaller->findChildren<QWidget*>()) {
      const int kind = int(kNames.indexOf(w->objectName()));
      if (kind == 0 && qobject_cast<QComboBox*>(w)) {
        m_combo = qobject_cast<QComboBox*>(w);
        break;
      }
      if (kind > 0 && qobject_cast<QListWidget*>(w)) {
        m_list = qobject_cast<QListWidget*>(w);
        m_checkList = kind >= 2;
        break;
      }
    }
  }
  m_ym0 = findNamed<QListWidget>(ZtSearchCaller, QStringLiteral("lstYM0"));
  m_ym1 = findNamed<QListWidget>(ZtSearchCaller, QStringLiteral("lstYM1"));

  cmbZT_bak->clear();
  cmbZT_bak->addItems(m_combo ? itemsOf(m_combo) : itemsOf(m_list));
  lstYM0_bak->clear();
  lstYM0_bak->addItems(itemsOf(m_ym0));
  lstYM1_bak->clear();
  lstYM1_bak->addItems(itemsOf(m_ym1));

  edtZT_filter->setFocus();
  // Set names are typed in Chinese; once the window is active the layout
  // reaches the edit.
  QTimer::singleShot(0, this, [this] {
    edtZT_filter->setFocus();
    ActivateKeyboardLayoutAt(ImeChineseIndex);
    if (ImeForce) SetImeMode(edtZT_filter, true);
  });

  Memo1->setPlainText(
      QStringLiteral("1) 录入账套名称的一部分\n2) 回车,双击,ESC,↑↓即返回\n3) 清空即显示全部账套"));
  // Exactly three lines high; the group box and the window end 5 pixels below.
  const int lineHeight = (Memo1->height() + 2) / 3;
  Memo1->resize(Memo1->width(), 3 * lineHeight);
  GroupBox1->resize(GroupBox1->width(), Memo1->geometry().bottom() + 1 + 5);
  resize(width(), GroupBox1->geometry().bottom() + 1 + 5);
}

void TfrmZt_search::edtZT_filterChange() {
  // The caller's handlers must not run for each keystroke; it re-runs its
  // own selection once the popup has closed.
  const QSignalBlocker quietCombo(m_combo.data());
  const QSignalBlocker quietList(m_list.data());
  const QSignalBlocker quietYm0(m_ym0.data());
  const QSignalBlocker quietYm1(m_ym1.data());
  if (m_combo) m_combo->clear();
  if (m_list) m_list->clear();
  if (m_ym0) m_ym0->clear();
  if (m_ym1) m_ym1->clear();

  const QStringList names = itemsOf(cmbZT_bak);
  const QString t = edtZT_filter->text().trimmed();
  for (const int i : FilterAccountSetNames(names, t)) {
    if (m_combo) m_combo->addItem(names.at(i));
    if (m_list) {
      if (m_checkList)
        AddCheckListItem(m_list, names.at(i));
      else
        m_list->addItem(names.at(i));
    }
    if (m_ym0 && i < lstYM0_bak->count()) m_ym0->addItem(lstYM0_bak->item(i)->text());
    if (m_ym1 && i < lstYM1_bak->count()) m_ym1->addItem(lstYM1_bak->item(i)->text());
  }

  if (!t.isEmpty()) {
    // The combo's list is not dropped down here: its popup would take the
    // keyboard from the filter edit.
    if (m_combo) {
      m_combo->setMaxVisibleItems(10);
      m_combo->setCurrentIndex(0);
    }
    return;
  }
  if (m_combo) m_combo->setCurrentIndex(0);
  for (QListWidget* box : {m_list.data(), m_ym0.data(), m_ym1.data()})
    if (box && box->count() > 0) box->setCurrentRow(0);
}

bool TfrmZt_search::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (isEnterKey(key) || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape) {
      accept();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    // A double click returns as the Down key does.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(edtZT_filter, &down);
    return true;
  }
  return FormDialog::eventFilter(watched, event);
}

void ShowZtSearch(QWidget* Caller, const QPoint& TopLeft) {
  delete frmZt_search;
  frmZt_search = new TfrmZt_search;
  ZtSearchCaller = Caller;
  frmZt_search->move(TopLeft);
  frmZt_search->exec();
  delete frmZt_search;
  ZtSearchCaller = nullptr;
}
