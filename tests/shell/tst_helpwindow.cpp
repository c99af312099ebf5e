#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "foundation/AppTitle.h"
#include "shell/MyHelp.h"
#include "shell/MyHelpTexts.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList memoLines(const TfrmHelp& form) { return form.Memo1->toPlainText().split(u'\n'); }

// Shows the window for a topic the way the callers do and returns its lines.
QStringList showTopic(TfrmHelp& form, int topic) {
  HelpTopic = topic;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return {};
  return memoLines(form);
}

}  // namespace

class TstHelpWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { HelpTopic = 0; }

  void created() {
    TfrmHelp form;
    QCOMPARE(form.objectName(), s("frmHelp"));
    QCOMPARE(form.size(), QSize(826, 629));
    // Fitted to the screen at creation; the showing empties the caption again.
    QCOMPARE(form.windowTitle(), ApplicationTitle());
    QVERIFY(form.Memo1->isReadOnly());
    QCOMPARE(form.Memo1->objectName(), s("Memo1"));
    QCOMPARE(form.findChild<QPlainTextEdit*>(s("Memo1")), form.Memo1);
    QCOMPARE(form.Memo1->palette().color(QPalette::Text), QColor(Qt::black));
  }

  // Each topic opens with an empty line, then its own first line.
  void topics_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("0") << 0 << s("以下是关于【部分复制】账套的说明");
    QTest::newRow("2") << 2 << s("启用固定资产功能的步骤，分三种情况：");
    QTest::newRow("5") << 5 << s("关于【凭证输入】的说明");
    QTest::newRow("8") << 8 << s("关于借贷余一览表预览及导出方法的说明");
    QTest::newRow("9") << 9 << s("关于明细账操作、打印等方法的说明");
    QTest::newRow("47") << 47 << s("关于２类科目交叉查询表的说明");
    QTest::newRow("52") << 52 << s("关于导出的四种模式的区别的说明");
    QTest::newRow("201") << 201 << s("●会计科目的属性的设置例子：");
    QTest::newRow("203") << 203 << s("关于用公式定义凭证的说明");
    QTest::newRow("312") << 312 << s("关于如何进行凭证打印设置的说明");
    QTest::newRow("313") << 313 << s("关于如何进行账簿打印设置的说明");
    QTest::newRow("411") << 411 << s("★★★★★★★★ 报表问题主要有以下几种情况　★★★★★★★★");
    QTest::newRow("505") << 505 << s("关于汇总统计的说明");
    QTest::newRow("511") << 511 << s("●对于某一笔财务凭证，按照以下规则产生预算分录：");
    QTest::newRow("523") << 523 << s("关于批量提取科目及其数据的说明");
    QTest::newRow("525") << 525 << s("关于科目分配的说明");
    QTest::newRow("2032") << 2032 << s("关于计提税费的说明");
  }
  void topics() {
    QFETCH(int, topic);
    QFETCH(QString, firstLine);
    ScriptedResponder responder;
    TfrmHelp form;
    const QStringList lines = showTopic(form, topic);
    QVERIFY(lines.size() > 5);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), firstLine);
    QCOMPARE(lines.mid(1), HelpTopicLines(topic));
    // The texts point at no outside address.
    for (const char* address : {"http", "www.", ".com", ".cn", "@"})
      QVERIFY2(!form.Memo1->toPlainText().contains(s(address), Qt::CaseInsensitive), address);
    QVERIFY(responder.shown().isEmpty());
  }

  void emptyPanes_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<int>("emptyLines");
    QTest::newRow("stock table topic") << 55 << 4;
    QTest::newRow("no such topic") << 1 << 1;
    QTest::newRow("negative") << -1 << 1;
    QTest::newRow("large") << 99999 << 1;
  }
  void emptyPanes() {
    QFETCH(int, topic);
    QFETCH(int, emptyLines);
    TfrmHelp form;
    QCOMPARE(showTopic(form, topic), QStringList(emptyLines, QString()));
  }

  void everyTopicListed() {
    QCOMPARE(HelpTopicNumbers(),
             (QList<int>{0,   2,   5,   8,    9,    47,   52,   55,   201,  203,  312,  313,  411, 505,
                         511, 523, 525, 2032, 4121, 4122, 4123, 4124, 4125, 4126, 4127, 4128, 4129}));
  }

  // A showing empties the caption and the pane before it adds its topic.
  void showingReplacesText() {
    TfrmHelp form;
    form.setWindowTitle(s("旧标题"));
    QCOMPARE(showTopic(form, 8).at(1), s("关于借贷余一览表预览及导出方法的说明"));
    QCOMPARE(form.windowTitle(), QString());
    form.hide();
    QCOMPARE(showTopic(form, 12345), QStringList{QString()});
  }

  void memoFillsClientArea() {
    TfrmHelp form;
    showTopic(form, 5);
    QCOMPARE(form.Memo1->geometry(), form.rect());
    form.resize(500, 300);
    QTRY_COMPARE(form.Memo1->geometry(), form.rect());
  }

  void escapeCloses() {
    TfrmHelp form;
    showTopic(form, 0);
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
  }

  // The callers' sequence: create into frmHelp, set the topic, show modally,
  // free and clear the variable.
  void showHelpModal() {
    QStringList seen;
    bool wasModal = false;
    QTimer::singleShot(0, this, [&] {
      QVERIFY(frmHelp != nullptr);
      wasModal = frmHelp->isModal();
      seen = memoLines(*frmHelp);
      QTest::keyClick(frmHelp->Memo1, Qt::Key_Escape);
    });
    ShowHelp(523);
    QVERIFY(wasModal);
    QCOMPARE(HelpTopic, 523);
    QCOMPARE(seen.value(1), s("关于批量提取科目及其数据的说明"));
    QCOMPARE(frmHelp, nullptr);
  }
};

QTEST_MAIN(TstHelpWindow)
#include "tst_helpwindow.moc"
