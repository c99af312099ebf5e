// The account-set information window: saving a set's data and the default
// mark, its name checks, and the display order by dragging and by the two
// order buttons.

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "accountsets/MyZtModi.h"
#include "tests/accountsets/MaintFixture.h"
#include "tests/support/InstallFixture.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Chinese comes from the input method.
void typeChinese(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(e, &commit);
}

void clickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QStringList listed(QListWidget* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

QStringList column(const char* field) {
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile, QStringLiteral("select * from ztGL order by id"), false, {}, {}, {}, {},
                 true))
    return {};
  QStringList values;
  for (q->first(); !q->eof(); q->next()) values << q->fieldByName(QLatin1String(field)).asString();
  CloseQuery(q, true);
  return values;
}

}  // namespace

class TstZtModi : public QObject {
  Q_OBJECT

  std::unique_ptr<MaintFixture> m_fx;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<MaintFixture>(QStringList{s("甲公司账套"), s("乙公司账套"), s("丙公司账套")});
    QVERIFY(m_fx->isValid());
  }
  void init() {
    QVERIFY(m_fx->restore());
    CreationOrderAscending = true;
  }
  void cleanupTestCase() { m_fx.reset(); }

  void savesTheFieldsAndTheDefault() {
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET fax='default' WHERE id=1")));
    ScriptedResponder r;
    TfrmZtModi w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.pnlZT->text(), s("选择账套( 共 3 个)"));
    // The default set in the first place is not chosen at opening.
    QVERIFY(w.Edits.at(0)->text().isEmpty());
    QCOMPARE(w.lstZT->item(0)->background().color(), QColor(144, 238, 144));
    clickRow(w.lstZT, 1);
    QCOMPARE(w.Edits.at(0)->text(), s("乙公司账套"));
    QVERIFY(!w.chkSetDefault->isChecked());
    w.Edits.at(4)->setFocus();
    QVERIFY(w.Panel6->text().startsWith(s("[ 审核人 ]")));
    typeChinese(w.Edits.at(0), s("乙分公司"));
    typeChinese(w.Edits.at(4), s("王五"));
    w.Edits.at(7)->setFocus();
    QTest::keyClicks(w.Edits.at(7), QStringLiteral("100010"));
    QTest::mouseClick(w.chkSetDefault, Qt::LeftButton, {}, QPoint(6, w.chkSetDefault->height() / 2));
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.last(), s("保存完毕！"));
    QCOMPARE(column("mc").value(1), s("乙分公司"));
    QCOMPARE(column("dwsh").value(1), s("王五"));
    QCOMPARE(column("post").value(1), QStringLiteral("100010"));
    QCOMPARE(column("py").value(1), QStringLiteral("yfgs"));
    QCOMPARE(column("fax"), (QStringList{"_", "default", "_"}));
    QCOMPARE(w.lstZT->currentItem()->text(), s("乙分公司"));

    // Unticking the default set leaves none.
    QVERIFY(w.chkSetDefault->isChecked());
    QTest::mouseClick(w.chkSetDefault, Qt::LeftButton, {}, QPoint(6, w.chkSetDefault->height() / 2));
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(column("fax"), (QStringList{"_", "_", "_"}));
  }

  void nameChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("message");
    QTest::newRow("name of 3 bytes") << s("甲a") << s("澄川市第一商贸") << s("账套名称");
    QTest::newRow("unit of 7 bytes") << s("甲公司账套") << s("澄川市a") << s("单位名称");
    QTest::newRow("another set's name")
        << s("甲公司账套") << s("澄川市第一商贸") << s("已经存在同名账套！请更换账套名称。");
    QTest::newRow("odd character") << s("乙公司(二)") << s("澄川市第一商贸")
                                   << s("账套名称包含非法字符：　(");
    QTest::newRow("differs in letter case only") << s("Abcd") << s("澄川市第一商贸") << s("保存失败！");
  }
  void nameChecks() {
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, message);
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET mc='abcd' WHERE id=3")));
    ScriptedResponder r;
    TfrmZtModi w;
    w.show();
    clickRow(w.lstZT, 1);
    typeChinese(w.Edits.at(0), name);
    typeChinese(w.Edits.at(1), unit);
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QVERIFY2(r.last().contains(message), qPrintable(r.last()));
    QCOMPARE(column("mc").value(1), s("乙公司账套"));
  }

  // A drop swaps two entries; 保存 then saves only the order.
  void dragThenSave() {
    ScriptedResponder r;
    TfrmZtModi w;
    w.show();
    clickRow(w.lstZT, 0);
    typeChinese(w.Edits.at(1), s("新的单位名称啊"));
    w.lstZTDragDrop(2);
    QCOMPARE(listed(w.lstZT), (QStringList{s("丙公司账套"), s("乙公司账套"), s("甲公司账套")}));
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.last(), s("排序完毕"));
    QCOMPARE(column("xh"), (QStringList{"00000002", "00000001", "00000000"}));
    QCOMPARE(column("dwmc").value(0), s("澄川市第一商贸有限公司"));
    QCOMPARE(w.lstZT->currentRow(), -1);
    TfrmZtModi again;
    QCOMPARE(listed(again.lstZT), (QStringList{s("丙公司账套"), s("乙公司账套"), s("甲公司账套")}));
  }

  // Both buttons flip the creation direction.
  void orderButtons() {
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET pause=True WHERE id=2")));
    ScriptedResponder r;
    TfrmZtModi w;
    w.show();
    QCOMPARE(w.lstZT->count(), 2);
    QTest::mouseClick(w.btnOrder1, Qt::LeftButton);
    QCOMPARE(r.last(), s("排序完毕！"));
    QCOMPARE(column("xh"), (QStringList{"00000001", "00000002", "00000003"}));
    // Paused sets join the list after the first sort.
    QCOMPARE(w.lstZT->count(), 3);
    QTest::mouseClick(w.btnOrder1, Qt::LeftButton);
    QCOMPARE(column("xh"), (QStringList{"00999998", "00999997", "00999996"}));
    QCOMPARE(listed(w.lstZT).first(), s("丙公司账套"));
    QTest::mouseClick(w.btnOrder2, Qt::LeftButton);
    QCOMPARE(column("xh"), (QStringList{"jgszt000", "ygszt000", "bgszt000"}));
    QCOMPARE(listed(w.lstZT), (QStringList{s("丙公司账套"), s("甲公司账套"), s("乙公司账套")}));
    // The third press: the flag was flipped twice since the ascending sort.
    QTest::mouseClick(w.btnOrder1, Qt::LeftButton);
    QCOMPARE(column("xh"), (QStringList{"00999998", "00999997", "00999996"}));
  }

  void nothingChosen() {
    ScriptedResponder r;
    TfrmZtModi w;
    w.show();
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.last(), s("请选择一个账套"));
  }
};

QTEST_MAIN(TstZtModi)
#include "tst_ztmodi.moc"
