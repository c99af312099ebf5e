#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "foundation/widgets/MyIme.h"

namespace {

QList<os::KeyboardLayout> layouts(int n) {
  QList<os::KeyboardLayout> list{{QStringLiteral("latin"), QString(), false}};
  for (int i = 1; i < n; ++i)
    list.append({QStringLiteral("im%1").arg(i), QStringLiteral("中文(简体) - 输入法%1").arg(i), true});
  return list;
}

}  // namespace

class TstMyIme : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void listsAtMostTen() {
    ListKeyboardLayoutsFrom(layouts(12));
    QCOMPARE(KeyboardLayoutHandles.size(), 10);
    QCOMPARE(KeyboardLayoutNames.size(), 10);
    QCOMPARE(KeyboardLayoutNames.first(), QStringLiteral("英语(美国)"));
    QCOMPARE(KeyboardLayoutHandles.last(), QStringLiteral("im9"));
    ActivateKeyboardLayoutAt(11);
    QCOMPARE(ActiveKeyboardLayout(), 9);
  }

  void namesCutTo28Bytes() {
    QList<os::KeyboardLayout> l{
        {QStringLiteral("x"), QStringLiteral("中文(简体) - 微软拼音输入法长长长长"), true}};
    ListKeyboardLayoutsFrom(l);
    // 中文 4 + "(" 1 + 简体 4 + ") - " 4 + 微软拼音输入法长 16 = 29: the last character does not fit.
    QCOMPARE(KeyboardLayoutNames.first(), QStringLiteral("中文(简体) - 微软拼音输入法"));
  }

  void activation_data() {
    QTest::addColumn<int>("installed");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("active");  // expected afterwards, starting from 0
    QTest::newRow("second") << 2 << 1 << 1;
    QTest::newRow("past the list") << 2 << 5 << 0;
    QTest::newRow("negative") << 2 << -1 << 0;
    QTest::newRow("above nine, nine missing") << 3 << 12 << 0;
  }
  void activation() {
    QFETCH(int, installed);
    QFETCH(int, index);
    QFETCH(int, active);
    ListKeyboardLayoutsFrom(layouts(installed));
    QCOMPARE(ActiveKeyboardLayout(), -1);
    ActivateFirstKeyboardLayout();
    QCOMPARE(ActiveKeyboardLayout(), 0);
    ActivateKeyboardLayoutAt(index);
    QCOMPARE(ActiveKeyboardLayout(), active);
    SaveKeyboardLayout(0);
    QCOMPARE(SavedKeyboardLayout, KeyboardLayoutHandles.at(active));
  }

  void focusedControlGetsTheHints() {
    ListKeyboardLayoutsFrom(layouts(2));
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* code = new QLineEdit(&w);
    auto* name = new QLineEdit(&w);
    lay->addWidget(code);
    lay->addWidget(name);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    code->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), code);
    ActivateFirstKeyboardLayout();
    QVERIFY(code->inputMethodHints() & Qt::ImhPreferLatin);
    name->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), name);
    ActivateKeyboardLayoutAt(1);
    QVERIFY(!(name->inputMethodHints() & Qt::ImhPreferLatin));
    QVERIFY(code->inputMethodHints() & Qt::ImhPreferLatin);  // only the focused control changes
  }

  void controlImeMode() {
    QLineEdit e;
    SetImeMode(&e, false);
    QVERIFY(!e.testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(e.inputMethodHints() & Qt::ImhPreferLatin);
    SetImeMode(&e, true);
    QVERIFY(e.testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!(e.inputMethodHints() & Qt::ImhPreferLatin));
  }
};

QTEST_MAIN(TstMyIme)
#include "tst_myime.moc"
