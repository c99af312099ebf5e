// The three kinds of account-set box: filled the same way, quietly, with
// nothing selected, and the default set found among their items.

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "foundation/widgets/MyZtBoxes.h"
#include "tests/support/AccountSetsFixture.h"
#include "tests/support/ScriptedResponder.h"

Q_DECLARE_METATYPE(QList<AccountSetRow>)

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

enum class Kind { Combo, List, CheckList };
const QList<Kind> kKinds{Kind::Combo, Kind::List, Kind::CheckList};

const char* kindName(Kind k) { return k == Kind::Combo ? "combo" : k == Kind::List ? "list" : "check list"; }

// One box of each kind, holding an entry from an earlier fill.
struct Boxes {
  QComboBox combo;
  QListWidget list;
  QListWidget checkList;
  Boxes() {
    combo.addItem(s("old"));
    list.addItem(s("old"));
    checkList.addItem(s("old"));
    list.setCurrentRow(0);
    checkList.setCurrentRow(0);
  }

  bool fill(Kind k, DbQuery& sets, bool includePaused) {
    switch (k) {
      case Kind::Combo:
        return FillAccountSetCombo(sets, &combo, includePaused);
      case Kind::List:
        return FillAccountSetList(sets, &list, includePaused);
      case Kind::CheckList:
        return FillAccountSetCheckList(sets, &checkList, includePaused);
    }
    return false;
  }
  int defaultIndex(Kind k, DbQuery& sets) {
    switch (k) {
      case Kind::Combo:
        return DefaultAccountSetIndexCombo(sets, &combo);
      case Kind::List:
        return DefaultAccountSetIndexList(sets, &list);
      case Kind::CheckList:
        return DefaultAccountSetIndexCheckList(sets, &checkList);
    }
    return -2;
  }
  QStringList items(Kind k) const {
    QStringList out;
    if (k == Kind::Combo) {
      for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
    } else {
      const QListWidget& box = k == Kind::List ? list : checkList;
      for (int i = 0; i < box.count(); ++i) out << box.item(i)->text();
    }
    return out;
  }
  int selected(Kind k) const {
    return k == Kind::Combo  ? combo.currentIndex()
           : k == Kind::List ? list.currentRow()
                             : checkList.currentRow();
  }
};

}  // namespace

class TstZtBoxes : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void filled_data() {
    QTest::addColumn<QList<AccountSetRow>>("rows");
    QTest::addColumn<bool>("includePaused");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    const QList<AccountSetRow> mixed{set("A"), set("H", true), set("P", false, true), set("HP", true, true)};
    QTest::newRow("paused included") << mixed << true << QStringList{"A", "P"} << QString();
    QTest::newRow("paused left out") << mixed << false << QStringList{"A"} << QString();
    const QList<AccountSetRow> hidden{set("H", true)};
    QTest::newRow("only hidden, paused included") << hidden << true << QStringList() << s(kNoSets);
    QTest::newRow("only hidden, paused left out") << hidden << false << QStringList() << s(kNoChangeableSets);
    const QList<AccountSetRow> paused{set("P", false, true)};
    QTest::newRow("only paused, paused included") << paused << true << QStringList{"P"} << QString();
    QTest::newRow("only paused, paused left out") << paused << false << QStringList() << s(kNoChangeableSets);
  }
  void filled() {
    QFETCH(QList<AccountSetRow>, rows);
    QFETCH(bool, includePaused);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    AccountSetsFixture fixture;
    QVERIFY(fixture.isValid());
    fixture.add(rows);
    for (const Kind k : kKinds) {
      Boxes boxes;
      QSignalSpy comboChanged(&boxes.combo, &QComboBox::currentIndexChanged);
      QSignalSpy listChanged(&boxes.list, &QListWidget::currentRowChanged);
      QSignalSpy checkListChanged(&boxes.checkList, &QListWidget::currentRowChanged);
      ScriptedResponder responder;
      DbQuery sets;
      QVERIFY2(boxes.fill(k, sets, includePaused) == !names.isEmpty(), kindName(k));
      QVERIFY2(boxes.items(k) == names, kindName(k));
      QVERIFY2(responder.shown() == (message.isEmpty() ? QStringList() : QStringList{message}), kindName(k));
      // Nothing chosen yet, and no selection handler ran.
      QVERIFY2(boxes.selected(k) == -1, kindName(k));
      QVERIFY2(comboChanged.isEmpty() && listChanged.isEmpty() && checkListChanged.isEmpty(), kindName(k));
      QVERIFY2(sets && sets->recordCount() == names.size(), kindName(k));
    }
  }

  // A check list's entries carry unticked boxes; a list box's carry none.
  void checkBoxes() {
    AccountSetsFixture fixture;
    fixture.add({set("A"), set("B")});
    ScriptedResponder responder;
    Boxes boxes;
    DbQuery sets;
    QVERIFY(boxes.fill(Kind::CheckList, sets, false));
    QVERIFY(boxes.fill(Kind::List, sets, false));
    QCOMPARE(boxes.checkList.count(), 2);
    QCOMPARE(boxes.list.count(), 2);
    for (int i = 0; i < 2; ++i) {
      QVERIFY(boxes.checkList.item(i)->flags().testFlag(Qt::ItemIsUserCheckable));
      QCOMPARE(boxes.checkList.item(i)->data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
      QVERIFY(!boxes.list.item(i)->data(Qt::CheckStateRole).isValid());
    }
  }

  // Fill, then the default index, then select it (or item 0), then read the
  // row of the selected item.
  void defaultPreselection_data() {
    QTest::addColumn<QList<AccountSetRow>>("rows");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("second of two is the default")
        << QList<AccountSetRow>{set("A", false, false, "_"), set("B", false, false, "default")} << 1
        << s("B");
    QTest::newRow("no default: item 0")
        << QList<AccountSetRow>{set("A", false, false, "_"), set("B", false, false, "_")} << -1 << s("A");
    QTest::newRow("default paused and left out")
        << QList<AccountSetRow>{set("A"), set("B", false, true, "default"), set("C")} << -1 << s("A");
    QTest::newRow("default hidden") << QList<AccountSetRow>{set("A", true), set("B", true, false, "default"),
                                                            set("C")}
                                    << -1 << s("C");
  }
  void defaultPreselection() {
    QFETCH(QList<AccountSetRow>, rows);
    QFETCH(int, expected);
    QFETCH(QString, chosen);
    AccountSetsFixture fixture;
    fixture.add(rows);
    for (const Kind k : kKinds) {
      Boxes boxes;
      ScriptedResponder responder;
      DbQuery sets;
      QVERIFY(boxes.fill(k, sets, false));
      const int index = boxes.defaultIndex(k, sets);
      QVERIFY2(index == expected, kindName(k));
      QVERIFY2(!sets->filtered(), kindName(k));
      const int item = index < 0 ? 0 : index;
      sets->setRecNo(item + 1);
      QVERIFY2(boxes.items(k).at(item) == chosen, kindName(k));
      QVERIFY2(sets->fieldByName(s("mc")).asString() == chosen, kindName(k));
    }
  }
};

QTEST_MAIN(TstZtBoxes)
#include "tst_ztboxes.moc"
