// Qt's own texts read in Chinese once the translations are installed: the
// standard buttons of message boxes and dialogs say 确定, 取消, 是, 否.

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "platform/os/QtTranslations.h"

class TstQtTranslations : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(qttranslations::install(*qApp));
    // Installing again adds nothing.
    QVERIFY(qttranslations::install(*qApp));
    QCOMPARE(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
  }

  void standardButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是");
    QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("否");
  }
  void standardButtons() {
    QFETCH(int, button);
    QFETCH(QString, text);
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    const QString shown = box.button(QDialogButtonBox::StandardButton(button))->text();
    // The mnemonic some styles add, "(&Y)", is not part of the word.
    QCOMPARE(shown.left(text.size()), text);
  }
};

QTEST_MAIN(TstQtTranslations)
#include "tst_qttranslations.moc"
