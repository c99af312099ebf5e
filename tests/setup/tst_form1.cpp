#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "setup/Unit1.h"
#include "tests/setup/RecordingPrompts.h"

using setup::TForm1;

namespace {

template <typename T = QWidget>
T* control(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  if (!c) qFatal("no control %s", name);
  return c;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// A radio item is clicked on its round mark.
void choose(QWidget* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2)); }

// Types into the folder edit as a user does: click, select all, type.
void typeFolder(TForm1& w, const QString& text) {
  auto* edit = control<QLineEdit>(w, "Edit1");
  click(edit);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  // ASCII as key presses, Chinese as the input method commits it.
  QString run;
  bool ascii = true;
  auto flush = [&] {
    if (run.isEmpty()) return;
    if (ascii) {
      QTest::keyClicks(edit, run);
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(run);
      QApplication::sendEvent(edit, &commit);
    }
    run.clear();
  };
  for (const QChar c : text) {
    if ((c.unicode() < 0x80) != ascii) {
      flush();
      ascii = c.unicode() < 0x80;
    }
    run += c;
  }
  flush();
}

}  // namespace

class TstForm1 : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;
  QString m_home;

  std::unique_ptr<TForm1> open(const QList<os::ProcessInfo>& running = {}) {
    auto w = std::make_unique<TForm1>(BuiltPayload());
    w->now = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 30)); };
    w->processes = [running] { return running; };
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) qFatal("window not shown");
    return w;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_home = m_tmp.path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(m_home));
    qputenv("HOME", m_home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
  }

  void startState() {
    auto w = open();
    QCOMPARE(w->windowTitle(), QStringLiteral("澄川财务安装、升级 v3.96.4.2026"));
    QCOMPARE(w->size(), QSize(537, 462));
    QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
    for (const char* shown : {"Image1", "lblTitle", "Memo1", "lblMemo", "rdoGrp1", "sTxtExit"})
      QVERIFY2(control(*w, shown)->isVisible(), shown);
    for (const char* hidden : {"lblSetUpOrUpgrade", "sTxtSelectDir", "sTxtMemo", "Edit1", "sTxtStart"})
      QVERIFY2(!control(*w, hidden)->isVisible(), hidden);
    QVERIFY(control<QPlainTextEdit>(*w, "Memo1")
                ->toPlainText()
                .startsWith(QStringLiteral("说明：\n1、这是一款")));
    // The help is a file of the installation, not a web site.
    QCOMPARE(control<QLabel>(*w, "lblMemo")->text(),
             QStringLiteral("关于软件的使用，请看安装后文件夹中的使用说明 help/index.html"));
    QVERIFY(!control<QPlainTextEdit>(*w, "Memo1")->toPlainText().contains(QStringLiteral("网站")));
    QCOMPARE(control<QLineEdit>(*w, "Edit1")->text(), m_home + QStringLiteral("/澄川财务/"));
    QCOMPARE(w->mode(), setup::SetupMode::None);
    QCOMPARE(QApplication::focusWidget(), control(*w, "Memo1"));
  }

  // Install chosen by a click, the folder typed, 开始: the question, then the
  // lay-down and the end of the program.
  void installByClicksAndKeys() {
    auto w = open();
    RecordingPrompts p;
    choose(control(*w, "rdoGrp1_0"));
    QVERIFY(!control(*w, "rdoGrp1")->isVisible());
    QCOMPARE(w->mode(), setup::SetupMode::Install);
    QCOMPARE(control<QLabel>(*w, "lblSetUpOrUpgrade")->text(), QStringLiteral("『 安装 』"));
    QVERIFY(control(*w, "Edit1")->isEnabled());
    // The memo keeps its text until 不明白？点击这里.
    QVERIFY(control<QPlainTextEdit>(*w, "Memo1")->toPlainText().startsWith(QStringLiteral("说明：")));
    click(control(*w, "sTxtMemo"));
    QVERIFY(
        control<QPlainTextEdit>(*w, "Memo1")->toPlainText().startsWith(QStringLiteral("安装方法的说明：")));

    const QString folder = m_tmp.path() + QStringLiteral("/账本");
    typeFolder(*w, QStringLiteral("  ") + folder);
    QSignalSpy finished(w.get(), &TForm1::finished);
    p.answers.enqueue(true);
    click(control(*w, "sTxtStart"));
    QVERIFY(p.unexpected.isEmpty());
    QCOMPARE(p.shown.first(), QStringLiteral("要在你所选的文件夹里安装一个全新的澄川财务软件吗？"));
    QVERIFY(p.last().startsWith(QStringLiteral("恭喜您！安装成功！")));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(QFileInfo(folder + QStringLiteral("/sysdata/cwSys.mdb")).isFile());
    QVERIFY(QFileInfo(m_home + QStringLiteral("/Desktop/澄川财务_20261214_1030.desktop")).isFile());
  }

  // Upgrade: the edit is closed, the folder comes from the picker; the
  // tray warnings, the last one winning; a refusal keeps the window.
  void upgradeThroughThePicker() {
    os::ProcessInfo a;
    a.names = {QStringLiteral("360Tray.exe")};
    os::ProcessInfo b;
    b.names = {QStringLiteral("QQPCTray.exe")};
    auto w = open({a, b});
    RecordingPrompts p;
    choose(control(*w, "rdoGrp1_1"));
    QCOMPARE(w->mode(), setup::SetupMode::Upgrade);
    QCOMPARE(control<QLabel>(*w, "lblSetUpOrUpgrade")->text(), QStringLiteral("『 升级 』"));
    QVERIFY(!control(*w, "Edit1")->isEnabled());
    QCOMPARE(control<QLabel>(*w, "lblMemo")->text(),
             QStringLiteral("升级前请先退出[电脑管家]，以免造成干扰无法升级！（先退出本软件）"));
    const QString empty = m_tmp.path() + QStringLiteral("/空的");
    QVERIFY(QDir().mkpath(empty));
    p.folders.enqueue(empty);
    click(control(*w, "sTxtSelectDir"));
    QCOMPARE(control<QLineEdit>(*w, "Edit1")->text(), empty);
    QSignalSpy finished(w.get(), &TForm1::finished);
    click(control(*w, "sTxtStart"));
    QVERIFY(p.last().startsWith(QStringLiteral("你所选的文件夹：【") + empty +
                                QStringLiteral("/】\n里面并没有一个澄川财务软件，无法升级！")));
    QCOMPARE(finished.count(), 0);
    QVERIFY(w->isVisible());
    QCOMPARE(control<QLineEdit>(*w, "Edit1")->text(), empty + QLatin1Char('/'));
    // A cancelled picker leaves the folder.
    click(control(*w, "sTxtSelectDir"));
    QCOMPARE(control<QLineEdit>(*w, "Edit1")->text(), empty + QLatin1Char('/'));
  }

  void pressedLook() {
    auto w = open();
    auto* exit = control<QLabel>(*w, "sTxtExit");
    QTest::mousePress(exit, Qt::LeftButton, {}, exit->rect().center());
    QCOMPARE(exit->frameShadow(), QFrame::Sunken);
    QTest::mouseRelease(exit, Qt::LeftButton, {}, exit->rect().center());
    QCOMPARE(exit->frameShadow(), QFrame::Raised);
    QVERIFY(!w->isVisible());  // 退出 closes the window
  }

  // SetUp's own screen-fitting check (it does not link the program's): the
  // window fits a 1024 × 768 screen, every control lies inside it, and no
  // label or button clips its text in either mode.
  void fitsTheScreen_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("no mode") << -1;
    QTest::newRow("install") << 0;
    QTest::newRow("upgrade") << 1;
  }
  void fitsTheScreen() {
    QFETCH(int, mode);
    auto w = open();
    if (mode >= 0) choose(control(*w, mode == 0 ? "rdoGrp1_0" : "rdoGrp1_1"));
    QVERIFY(w->frameGeometry().width() <= 1024 && w->frameGeometry().height() <= 768);
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!c->isVisible()) continue;
      QVERIFY2(w->rect().contains(c->geometry()), qPrintable(c->objectName()));
      if (auto* l = qobject_cast<QLabel*>(c)) {
        const int need = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->frameWidth();
        QVERIFY2(need <= l->width(),
                 qPrintable(l->objectName() + QStringLiteral(" needs ") + QString::number(need)));
      }
    }
    // With LEDGERLY_SHOTS naming a folder the window is saved there, as the
    // program's screen-fitting check saves its windows.
    const QString shots = qEnvironmentVariable("LEDGERLY_SHOTS");
    if (!shots.isEmpty())
      QVERIFY(
          w->grab().save(QDir(shots).filePath(QStringLiteral("setup-%1.png").arg(QTest::currentDataTag()))));
  }
};

QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
