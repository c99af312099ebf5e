// The account-set filter popup, driven through its controls: it shrinks the
// calling window's own lists while the user types and closes on the keys
// and double clicks that return to the window.

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "shell/MyZt_search.h"
#include "tests/support/AccountSetsFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QStringList kNames{s("甲公司"), s("Beta商店"), s("乙公司"), s("alphaBET"), s("丙厂")};
const QStringList kStarts{s("2024.1"), s("2024.2"), s("2024.3"), s("2024.4"), s("2024.5")};
const QStringList kBooks{s("2024.6"), s("2024.7"), s("2024.8"), s("2024.9"), s("2024.10")};

QStringList texts(const QListWidget* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->item(i)->text();
  return out;
}

QStringList texts(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

QStringList pick(const QStringList& from, const QList<int>& rows) {
  QStringList out;
  for (const int r : rows) out << from.at(r);
  return out;
}

// Latin letters come from the keyboard, Chinese characters from the input method.
void TypeInto(QWidget* edit, const QString& text) {
  for (const QChar ch : text) {
    if (ch.unicode() < 128) {
      QTest::keyClick(edit, ch.toLatin1());
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(ch));
      QCoreApplication::sendEvent(edit, &commit);
    }
  }
}

// A window of the period-end kind: a check list of sets with its two
// parallel lists of months.
struct CheckListCaller {
  QDialog form;
  QListWidget* chkLstZT = new QListWidget(&form);
  QListWidget* lstYM0 = new QListWidget(&form);
  QListWidget* lstYM1 = new QListWidget(&form);
  CheckListCaller() {
    chkLstZT->setObjectName(s("chkLstZT"));
    lstYM0->setObjectName(s("lstYM0"));
    lstYM1->setObjectName(s("lstYM1"));
    for (int i = 0; i < kNames.size(); ++i) AddCheckListItem(chkLstZT, kNames.at(i));
    lstYM0->addItems(kStarts);
    lstYM1->addItems(kBooks);
  }
};

// A window of the voucher-entry kind: one combo box.
struct ComboCaller {
  QDialog form;
  QComboBox* cmbZT = new QComboBox(&form);
  ComboCaller() {
    cmbZT->setObjectName(s("cmbZT"));
    cmbZT->addItems(kNames);
    cmbZT->setCurrentIndex(2);
  }
};

// The popup shown without waiting, as its caller's modal show would.
struct Popup {
  TfrmZt_search form;
  explicit Popup(QWidget* caller) {
    ZtSearchCaller = caller;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qWarning("popup not exposed");
  }
  ~Popup() { ZtSearchCaller = nullptr; }
  void type(const QString& text) {
    form.edtZT_filter->clear();
    TypeInto(form.edtZT_filter, text);
  }
};

}  // namespace

class TstZtSearch : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void designed() {
    CheckListCaller caller;
    Popup popup(&caller.form);
    TfrmZt_search& f = popup.form;
    QCOMPARE(f.objectName(), s("frmZt_search"));
    QVERIFY(f.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(f.findChild<QLineEdit*>(s("edtZT_filter")), f.edtZT_filter);
    QCOMPARE(f.findChild<QPlainTextEdit*>(s("Memo1")), f.Memo1);
    QCOMPARE(f.findChild<QGroupBox*>(s("GroupBox1")), f.GroupBox1);
    QCOMPARE(f.findChild<QComboBox*>(s("cmbZT_bak")), f.cmbZT_bak);
    QCOMPARE(f.findChild<QListWidget*>(s("lstYM0_bak")), f.lstYM0_bak);
    QCOMPARE(f.findChild<QListWidget*>(s("lstYM1_bak")), f.lstYM1_bak);
    for (QWidget* backup : {static_cast<QWidget*>(f.cmbZT_bak), static_cast<QWidget*>(f.lstYM0_bak),
                            static_cast<QWidget*>(f.lstYM1_bak)})
      QVERIFY(!backup->isVisible());
    QCOMPARE(f.Memo1->toPlainText(),
             s("1) 录入账套名称的一部分\n2) 回车,双击,ESC,↑↓即返回\n3) 清空即显示全部账套"));
    QVERIFY(f.Memo1->isReadOnly());
    QCOMPARE(f.Memo1->palette().color(QPalette::Text), QColor(128, 128, 0));
    QCOMPARE(f.Memo1->palette().color(QPalette::Base), f.GroupBox1->palette().color(QPalette::Window));
    // Three lines high; the group box ends 5 pixels below the memo, the window
    // 5 pixels below the group box.
    QCOMPARE(f.Memo1->height() % 3, 0);
    QVERIFY(f.Memo1->height() >= 3 * f.Memo1->fontMetrics().lineSpacing());
    QCOMPARE(f.GroupBox1->height(), f.Memo1->geometry().bottom() + 1 + 5);
    QCOMPARE(f.height(), f.GroupBox1->geometry().bottom() + 1 + 5);
    QTRY_VERIFY(f.edtZT_filter->hasFocus());
  }

  // Showing keeps every name and parallel text; typing shrinks the three
  // lists alike, item by item.
  void filtersParallelLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("part of names") << s("公司") << QList<int>{0, 2};
    QTest::newRow("Latin letters, any case") << s("BET") << QList<int>{1, 3};
    QTest::newRow("blanks around trimmed") << s(" 乙 ") << QList<int>{2};
    QTest::newRow("nothing matches") << s("丁") << QList<int>{};
  }
  void filtersParallelLists() {
    QFETCH(QString, text);
    QFETCH(QList<int>, rows);
    CheckListCaller caller;
    Popup popup(&caller.form);
    QCOMPARE(texts(popup.form.cmbZT_bak), kNames);
    QCOMPARE(texts(popup.form.lstYM0_bak), kStarts);
    QCOMPARE(texts(popup.form.lstYM1_bak), kBooks);
    popup.type(text);
    QCOMPARE(texts(caller.chkLstZT), pick(kNames, rows));
    QCOMPARE(texts(caller.lstYM0), pick(kStarts, rows));
    QCOMPARE(texts(caller.lstYM1), pick(kBooks, rows));
    for (int i = 0; i < caller.chkLstZT->count(); ++i)
      QCOMPARE(caller.chkLstZT->item(i)->data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    QCOMPARE(caller.chkLstZT->currentRow(), -1);
    QVERIFY(popup.form.isVisible());
  }

  // Clearing the text brings every name back and selects the first item of
  // every list.
  void clearingRestoresAll() {
    CheckListCaller caller;
    Popup popup(&caller.form);
    popup.type(s("丁"));
    QCOMPARE(caller.chkLstZT->count(), 0);
    popup.form.edtZT_filter->clear();
    QCOMPARE(texts(caller.chkLstZT), kNames);
    QCOMPARE(texts(caller.lstYM0), kStarts);
    QCOMPARE(texts(caller.lstYM1), kBooks);
    QCOMPARE(caller.chkLstZT->currentRow(), 0);
    QCOMPARE(caller.lstYM0->currentRow(), 0);
    QCOMPARE(caller.lstYM1->currentRow(), 0);
    popup.type(s("   "));
    QCOMPARE(texts(caller.chkLstZT), kNames);
  }

  // A combo box selects its first match; the window's selection handler
  // does not run while the user types.
  void filtersCombo() {
    ComboCaller caller;
    QSignalSpy changed(caller.cmbZT, &QComboBox::currentIndexChanged);
    Popup popup(&caller.form);
    popup.type(s("bet"));
    QCOMPARE(texts(caller.cmbZT), (QStringList{s("Beta商店"), s("alphaBET")}));
    QCOMPARE(caller.cmbZT->currentIndex(), 0);
    QCOMPARE(caller.cmbZT->currentText(), s("Beta商店"));
    QCOMPARE(caller.cmbZT->maxVisibleItems(), 10);
    popup.type(s("丁"));
    QCOMPARE(caller.cmbZT->count(), 0);
    popup.form.edtZT_filter->clear();
    QCOMPARE(texts(caller.cmbZT), kNames);
    QCOMPARE(caller.cmbZT->currentIndex(), 0);
    QVERIFY(changed.isEmpty());
  }

  // The first list of the window's controls counts; a list box without
  // parallel lists shrinks alone.
  void firstListOfTheWindow() {
    QDialog form;
    auto* lstZT = new QListWidget(&form);
    lstZT->setObjectName(s("lstZT"));
    lstZT->addItems(kNames);
    auto* cmbZT = new QComboBox(&form);
    cmbZT->setObjectName(s("cmbZT"));
    cmbZT->addItems(kNames);
    Popup popup(&form);
    popup.type(s("厂"));
    QCOMPARE(texts(lstZT), QStringList{s("丙厂")});
    QCOMPARE(texts(cmbZT), kNames);
    QVERIFY(!lstZT->item(0)->data(Qt::CheckStateRole).isValid());  // no check box
  }

  void closingKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << false;
    QTest::newRow("letter") << int(Qt::Key_A) << false;
  }
  void closingKeys() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    ComboCaller caller;
    Popup popup(&caller.form);
    QTest::keyClick(popup.form.edtZT_filter, Qt::Key(key));
    QCOMPARE(popup.form.isVisible(), !closes);
  }

  void doubleClickCloses_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("filter edit") << s("edit");
    QTest::newRow("memo") << s("memo");
  }
  void doubleClickCloses() {
    QFETCH(QString, where);
    ComboCaller caller;
    Popup popup(&caller.form);
    QWidget* target =
        where == s("edit") ? static_cast<QWidget*>(popup.form.edtZT_filter) : popup.form.Memo1->viewport();
    QTest::mouseDClick(target, Qt::LeftButton);
    QVERIFY(!popup.form.isVisible());
  }

  // The 搜 button's road: the list refilled with paused sets too, the popup
  // modal under the button, freed after; the window finds the chosen set by
  // its name although the list no longer matches the dataset's rows.
  void searchButtonRoad() {
    AccountSetsFixture fixture;
    QVERIFY(fixture.isValid());
    fixture.add({AccountSetRow{s("甲公司"), false, false, s("default"), {}},
                 AccountSetRow{s("乙公司"), false, false, {}, {}},
                 AccountSetRow{s("隐藏公司"), true, false, {}, {}},
                 AccountSetRow{s("暂停公司"), false, true, {}, {}}});
    ScriptedResponder responder;
    QDialog window;
    auto* cmbZT = new QComboBox(&window);
    cmbZT->setObjectName(s("cmbZT"));
    DbQuery sets;
    QVERIFY(FillAccountSetCombo(sets, cmbZT, false));
    QCOMPARE(texts(cmbZT), (QStringList{s("甲公司"), s("乙公司")}));

    QVERIFY(FillAccountSetCombo(sets, cmbZT, true));
    QCOMPARE(texts(cmbZT), (QStringList{s("甲公司"), s("乙公司"), s("暂停公司")}));
    QPoint shownAt;
    bool wasModal = false;
    QTimer::singleShot(0, this, [&] {
      QVERIFY(frmZt_search);
      QCOMPARE(ZtSearchCaller.data(), &window);
      wasModal = frmZt_search->isModal();
      shownAt = frmZt_search->pos();
      TypeInto(frmZt_search->edtZT_filter, s("暂停"));
      QTest::keyClick(frmZt_search->edtZT_filter, Qt::Key_Return);
    });
    ShowZtSearch(&window, QPoint(120, 200));
    QVERIFY(wasModal);
    QCOMPARE(shownAt, QPoint(120, 200));
    QCOMPARE(frmZt_search, nullptr);
    QVERIFY(!ZtSearchCaller);

    QCOMPARE(texts(cmbZT), QStringList{s("暂停公司")});
    QCOMPARE(cmbZT->currentIndex(), 0);
    QVERIFY(LocateAccountSet(sets, cmbZT->currentText()));
    QCOMPARE(sets->fieldByName(s("id")).asInteger(), 4);
    QVERIFY(sets->fieldByName(s("pause")).asBoolean());
    QVERIFY(responder.shown().isEmpty());
  }
};

QTEST_MAIN(TstZtSearch)
#include "tst_ztsearch.moc"
