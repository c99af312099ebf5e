// The export formats of cw.ini [ExpALL]: what a run reads for missing keys,
// keys in another letter case, values that are no number or lie outside the
// dialog's ranges (the voucher layout divides by two of them); and the dialog
// TfrmExpFormat2: the first save writes all 61 keys, restore-defaults, the
// key filter and range check of a field, the merge note, and a save that
// fails says so instead of "保存完毕！".

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/MyIniFile.h"
#include "platform/os/FileFaults.h"
#include "spreadsheetio/ExportSettings.h"
#include "spreadsheetio/MyExpFormat2.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

const QString kSection = QStringLiteral("ExpALL");

QString readBack(const ExportSettings& s, const QString& key) {
  if (key == QLatin1String("BlockRows_PZ")) return QString::number(s.BlockRows_PZ);
  const ExportKey* k = FindExportKey(key);
  return k ? ExportValueText(s, *k) : QStringLiteral("no key");
}

}  // namespace

class TstExpSettings : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
  }
  void cleanup() {
    os::filefaults::clear();
    m_install.reset();
  }

  void keyTable() {
    QCOMPARE(ExportKeys().size(), 61);
    QCOMPARE(ExportKeys().first().name, QStringLiteral("Paper_PZ"));
    QCOMPARE(ExportKeys().last().name, QStringLiteral("Merge_PZ"));
  }

  void missingKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("paper") << "Paper_ZZ"
                           << "A4";
    QTest::newRow("quantity ledgers portrait in a run") << "PageOrient_MX_SL"
                                                        << "0";
    QTest::newRow("vouchers centred") << "PageCenterH_PZ"
                                      << "1";
    QTest::newRow("budget number") << "Pzh2"
                                   << "1";
    QTest::newRow("font") << "FontName_RJZ"
                          << "宋体";
    QTest::newRow("font size") << "FontSize_PZ"
                               << "9";
    QTest::newRow("voucher row") << "RowHeight_PZ"
                                 << "24";
    QTest::newRow("book row") << "RowHeight_MX_SL"
                              << "22.5";
    QTest::newRow("journal entry text") << "ColWidth_ZY_rjz"
                                        << "22.5";
    QTest::newRow("voucher quantity") << "ColWidth_SL_PZ"
                                      << "10.25";
    QTest::newRow("top spacer") << "TopHeightPerSht_PZ"
                                << "50";
    QTest::newRow("lines") << "LnsPerSht_PZ"
                           << "5";
    QTest::newRow("block rows") << "BlockRows_PZ"
                                << "13";
    QTest::newRow("blocks per page") << "ShtsPerPg_PZ"
                                     << "2";
    QTest::newRow("merge") << "Merge_PZ"
                           << "0";
  }
  void missingKeys() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(readBack(LoadExportSettings(IniFileName()), key), value);
  }

  void storedValues_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("letter case of the reader") << "PaPER_ZZ"
                                               << "B5"
                                               << "Paper_ZZ"
                                               << "B5";
    QTest::newRow("letter case of the writer") << "ColWidth_ZY_RJZ"
                                               << "30"
                                               << "ColWidth_ZY_rjz"
                                               << "30";
    QTest::newRow("lines give block rows") << "LnsPerSht_PZ"
                                           << "12"
                                           << "BlockRows_PZ"
                                           << "20";
    QTest::newRow("one line per block refused") << "LnsPerSht_PZ"
                                                << "1"
                                                << "BlockRows_PZ"
                                                << "13";
    QTest::newRow("no blocks per page refused") << "ShtsPerPg_PZ"
                                                << "0"
                                                << "ShtsPerPg_PZ"
                                                << "2";
    QTest::newRow("negative blocks refused") << "ShtsPerPg_PZ"
                                             << "-3"
                                             << "ShtsPerPg_PZ"
                                             << "2";
    QTest::newRow("no number") << "FontSize_PZ"
                               << "abc"
                               << "FontSize_PZ"
                               << "9";
    QTest::newRow("no whole number") << "DotSL_PZ"
                                     << "3.5"
                                     << "DotSL_PZ"
                                     << "2";
    QTest::newRow("row too high") << "RowHeight_ZZ"
                                  << "60"
                                  << "RowHeight_ZZ"
                                  << "22.5";
    QTest::newRow("row in range") << "RowHeight_ZZ"
                                  << "30.25"
                                  << "RowHeight_ZZ"
                                  << "30.25";
    QTest::newRow("on only for 1") << "Pzh2"
                                   << "yes"
                                   << "Pzh2"
                                   << "0";
    QTest::newRow("off") << "CodeCol_PZ"
                         << "0"
                         << "CodeCol_PZ"
                         << "0";
  }
  void storedValues() {
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(IniWriteString(IniFileName(), kSection, stored, text));
    QCOMPARE(readBack(LoadExportSettings(IniFileName()), key), value);
  }

  void paperCodes() {
    QCOMPARE(ExportPaperCode(QStringLiteral("B5")), 13);
    QCOMPARE(ExportPaperCode(QStringLiteral("A3")), 8);
    QCOMPARE(ExportPaperCode(QStringLiteral("[不设置]")), 0);
    QCOMPARE(ExportPaperCode(QStringLiteral("凭证纸")), 0);
  }

  void firstSaveWritesEveryKey() {
    ScriptedResponder r;
    TfrmExpFormat2 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A fresh cw.ini: the quantity ledgers landscape and the budget number ticked.
    QVERIFY(static_cast<QCheckBox*>(w.control(QStringLiteral("PageOrient_MX_SL")))->isChecked());
    QVERIFY(static_cast<QCheckBox*>(w.control(QStringLiteral("Pzh2")))->isChecked());
    QTest::mouseClick(w.btnSavePara, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{QStringLiteral("保存完毕！")});
    for (const ExportKey& k : ExportKeys())
      QVERIFY2(IniValueExists(IniFileName(), kSection, k.name), qPrintable(k.name));
    QCOMPARE(IniReadString(IniFileName(), kSection, QStringLiteral("Paper_PZ"), {}), QStringLiteral("A4"));
    QCOMPARE(IniReadString(IniFileName(), kSection, QStringLiteral("PageOrient_MX_SL"), {}),
             QStringLiteral("1"));
    QCOMPARE(IniReadString(IniFileName(), kSection, QStringLiteral("Merge_PZ"), {}), QStringLiteral("0"));
    QCOMPARE(IniReadString(IniFileName(), kSection, QStringLiteral("ColWidth_ZY_rjz"), {}),
             QStringLiteral("22.5"));
    // A run reads what was saved.
    QVERIFY(LoadExportSettings(IniFileName()).PageOrient_MX_SL);
  }

  void dialogReadsStoredKeysAnyCase() {
    ScriptedResponder r;
    QVERIFY(IniWriteString(IniFileName(), kSection, QStringLiteral("PaPER_ZZ"), QStringLiteral("B5")));
    TfrmExpFormat2 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.Settings().Paper_ZZ, QStringLiteral("B5"));
  }

  void restoreDefaultsUnticksBudgetNumber() {
    ScriptedResponder r;
    TfrmExpFormat2 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* pzh2 = static_cast<QCheckBox*>(w.control(QStringLiteral("Pzh2")));
    QVERIFY(pzh2->isChecked());
    QTest::mouseClick(w.btnDefault, Qt::LeftButton);
    QVERIFY(!pzh2->isChecked());
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral("已经恢复到默认设置了。\n\n若需要生效，需再点击[保存设置]！")});
    // Nothing is written until saved.
    QVERIFY(!IniValueExists(IniFileName(), kSection, QStringLiteral("Pzh2")));
  }

  void fieldFilterAndRange() {
    ScriptedResponder r;
    TfrmExpFormat2 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* size = static_cast<QLineEdit*>(w.control(QStringLiteral("FontSize_PZ")));
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("1.0"));
    QCOMPARE(size->text(), QStringLiteral("10"));  // the point is dropped
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("6"));
    QTest::keyClick(size, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(r.shown(), QStringList{QStringLiteral("[字体大小]越界，应在：[7]与[12]之间！")});
    QCOMPARE(QApplication::focusWidget(), size);
    // A decimal field takes a point and two decimals.
    auto* row = static_cast<QLineEdit*>(w.control(QStringLiteral("RowHeight_ZZ")));
    row->setFocus();
    row->selectAll();
    QTest::keyClicks(row, QStringLiteral("12.345"));
    QCOMPARE(row->text(), QStringLiteral("12.34"));
  }

  void mergeNote() {
    ScriptedResponder r;
    TfrmExpFormat2 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* merge = static_cast<QCheckBox*>(w.control(QStringLiteral("Merge_PZ")));
    auto* fz = static_cast<QCheckBox*>(w.control(QStringLiteral("FzCol_PZ")));
    QVERIFY(fz->isChecked() && !merge->isChecked());
    QVERIFY(!w.lblMergeMemo->isVisible());
    QTest::mouseClick(merge, Qt::LeftButton, {}, QPoint(6, merge->height() / 2));
    QVERIFY(w.lblMergeMemo->isVisible());
    QTest::mouseClick(fz, Qt::LeftButton, {}, QPoint(6, fz->height() / 2));
    QVERIFY(!w.lblMergeMemo->isVisible());
  }

  void failedSaveSaysSo() {
    ScriptedResponder r;
    TfrmExpFormat2 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    os::filefaults::denyReading(IniFileName());
    QTest::mouseClick(w.btnYES, Qt::LeftButton);
    os::filefaults::clear();
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(!r.shown().contains(QStringLiteral("保存完毕！")));
    QVERIFY(w.isVisible());  // 确定 keeps the dialog open after a failed save
    QVERIFY(!IniValueExists(IniFileName(), kSection, QStringLiteral("Paper_PZ")));
  }
};

QTEST_MAIN(TstExpSettings)
#include "tst_expsettings.moc"
