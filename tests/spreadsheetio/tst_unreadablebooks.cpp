// A workbook that cannot be read, opened from the windows that take one (the
// invoice wizard, the voucher import, the item block): the message names the
// file, says why in Chinese and what the user does next, and nothing follows
// it: no success, no file taken, nothing written. The files are made here
// from a few bytes: a password-protected .xls, one from before Excel 97, a
// damaged .xls and .xlsx, a password-protected .xlsx (its package encrypted
// inside a compound file), and a file that is no workbook at all.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "spreadsheetio/MyImportXLS.h"
#include "spreadsheetio/MyPzSr_FrmXLS.h"
#include "spreadsheetio/MyToXls2.h"
#include "spreadsheetio/MyXlsToGrd2Fz.h"
#include "tests/platform/sheets/BiffFixture.h"
#include "tests/spreadsheetio/ImportFixture.h"
#include "tests/support/FindControl.h"

using namespace importtest;

namespace {

const QString kPassword =
    u("请在电子表格程序（如 Excel、WPS 表格）中用密码打开这个文件，取消密码后保存，再重新选择它。");
const QString kOldVersion =
    u("请在电子表格程序中打开这个文件，另存为 .xlsx 格式的工作簿，再选择另存的文件。");
const QString kDamaged =
    u("请在电子表格程序中打开并修复这个文件（修复后另存为 .xlsx 格式），再选择修复后的文件；"
      "无法修复时，请换用一份完好的副本。");
const QString kNotWorkbook =
    u("请确认选择的是 Excel 工作簿：若它是其他格式的表格（如网页、文本），请在电子表格程序"
      "中打开它，另存为 .xlsx 格式的工作簿，再选择另存的文件；若是损坏的工作簿，请换用一"
      "份完好的副本。");

// A small .xls as the spreadsheet programs write it.
QByteArray GoodXls() {
  return biff::xlsFile({{u("凭证"), {{0, 0, u("年")}, {0, 1, u("月")}, {1, 0, 2026.0}, {1, 1, 1.0}}}});
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void typeInto(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  e->selectAll();
  QTest::keyClicks(e, text);
}

enum Window { Wizard, VoucherImport, ItemBlock };

}  // namespace

class TstUnreadableBooks : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;

  // The file of the kind, made afresh; its reason as the message says it.
  QString make(const QString& kind, QString* reason) {
    if (kind == u("password")) {
      QByteArray b = GoodXls();
      // The code-page record becomes FILEPASS: the globals say the file is encrypted.
      const qsizetype cp = b.indexOf(QByteArray("\x42\x00\x02\x00", 4), 1024);
      if (cp < 0) return {};
      b[cp] = 0x2F;
      const QString path = m_fx->file(u("有密码.xls"));
      *reason = u(".xls 文件设有密码，无法读取：") + path;
      return WriteBytes(path, b) ? path : QString();
    }
    if (kind == u("old version")) {
      QByteArray b = GoodXls();
      // The workbook's BOF names BIFF5, as Excel 5 and 95 wrote it.
      qToLittleEndian(quint32(0x00050500), b.data() + 512 + 512 + 4);
      const QString path = m_fx->file(u("旧版本.xls"));
      *reason = u(".xls 文件是 Excel 97 以前的版本，无法读取：") + path;
      return WriteBytes(path, b) ? path : QString();
    }
    if (kind == u("encrypted xlsx")) {
      // Spreadsheet programs save a protected .xlsx as a compound file of the
      // streams EncryptionInfo and EncryptedPackage: no Workbook stream.
      QByteArray b = GoodXls();
      const QByteArray name = biff::utf16(u("Workbook")) + QByteArray(2, '\0');
      const qsizetype at = b.indexOf(name);
      if (at < 0) return {};
      auto rename = [&b](qsizetype entry, const QString& to) {
        const QByteArray n = biff::utf16(to) + QByteArray(2, '\0');
        b.replace(entry, 64, QByteArray(n + QByteArray(64 - n.size(), '\0')));
        qToLittleEndian(quint16(n.size()), b.data() + entry + 0x40);
        b[entry + 0x42] = 2;  // a stream
      };
      rename(at, u("EncryptionInfo"));
      rename(at + 128, u("EncryptedPackage"));
      const QString path = m_fx->file(u("有密码.xlsx"));
      *reason = u("工作簿设有密码，无法读取：") + path;
      return WriteBytes(path, b) ? path : QString();
    }
    if (kind == u("damaged xls")) {
      const QByteArray b = GoodXls();
      const QString path = m_fx->file(u("半个.xls"));
      *reason = u(".xls 文件已损坏：") + path;
      return WriteBytes(path, b.left(b.size() / 2)) ? path : QString();
    }
    if (kind == u("damaged xlsx")) {
      // A copy broken off half-way: the package's directory at its end is gone.
      const QString whole = m_fx->file(u("完整.xlsx"));
      if (!WriteSheet(whole, {{u("年"), u("月")}, {u("2026"), u("1")}})) return {};
      QFile f(whole);
      if (!f.open(QIODevice::ReadOnly)) return {};
      const QByteArray b = f.readAll();
      const QString path = m_fx->file(u("半个.xlsx"));
      *reason = u("无法打开文件：不是工作簿文件（不是压缩包）");
      return WriteBytes(path, b.left(b.size() / 2)) ? path : QString();
    }
    // A list saved as text under a workbook's name.
    const QString path = m_fx->file(u("名单.xls"));
    *reason = u("不是工作簿文件：") + path;
    return WriteBytes(path, u("姓名,金额\n张三,100\n").toUtf8()) ? path : QString();
  }

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
  }
  void init() { QVERIFY(m_fx->restore()); }
  void cleanupTestCase() { m_fx.reset(); }

  void unreadable_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("advice");
    const QList<QPair<QString, QString>> kinds{
        {u("password"), kPassword},    {u("old version"), kOldVersion},  {u("damaged xls"), kDamaged},
        {u("damaged xlsx"), kDamaged}, {u("encrypted xlsx"), kPassword}, {u("no workbook"), kNotWorkbook}};
    const QList<QPair<int, const char*>> windows{
        {Wizard, "wizard"}, {VoucherImport, "voucher import"}, {ItemBlock, "item block"}};
    for (const auto& [w, name] : windows)
      for (const auto& [kind, advice] : kinds)
        QTest::newRow(qPrintable(QString::fromLatin1(name) + u(", ") + kind)) << w << kind << advice;
  }
  void unreadable() {
    QFETCH(int, window);
    QFETCH(QString, kind);
    QFETCH(QString, advice);
    QString reason;
    const QString path = make(kind, &reason);
    QVERIFY(!path.isEmpty());
    const int items = Count(m_fx->db, u("fzkmGL"));
    ScriptedResponder r;
    r.answerPath(path);
    // The messages shown, the file choice (no text) left out.
    auto shown = [&r] {
      QStringList texts = r.shown();
      texts.removeAll(QString());
      return texts;
    };
    if (window == Wizard) {
      TfrmImportXLS w;
      w.setProperty("ImportXlsDbName", m_fx->db);
      w.setProperty("ImportXlsStartYear", 2026);
      w.setProperty("ImportXlsStartMonth", 1);
      w.setProperty("ImportXlsBookYear", 2026);
      w.setProperty("ImportXlsBookMonth", 1);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      auto* tabs = child<QTabWidget>(&w, "PageControl1");
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
      QTest::mouseClick(child<QWidget>(&w, "rdoGrp_LB_0"), Qt::LeftButton);
      QTest::mouseClick(child<QPushButton>(&w, "btnXLS"), Qt::LeftButton);
      QCOMPARE(shown(), QStringList{u("无法读取电子表：") + path + u("\n\n") + reason + u("\n\n") + advice});
      // The file is not taken: the next page still asks for a workbook.
      QVERIFY(child<QLabel>(&w, "lblXLS")->text().isEmpty());
      r.clear();
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
      QCOMPARE(r.shown(), QStringList{u("请先在[第一步]选择一个外部电子表！")});
    } else if (window == VoucherImport) {
      VoucherImportDbName = m_fx->db;
      VoucherImportCodeRule = QStringLiteral("433333");
      VoucherImportBeginYear = VoucherImportBookYear = 2026;
      VoucherImportBeginMonth = VoucherImportBookMonth = 1;
      VoucherImportDone = false;
      TfrmPzSr_FrmXLS d;
      d.show();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      QTest::mouseClick(d.btnExcel, Qt::LeftButton);
      QCOMPARE(d.lblXlsFile->text(), path);
      r.clear();
      typeInto(d.edtY, QStringLiteral("2026"));
      typeInto(d.edtM1, QStringLiteral("1"));
      typeInto(d.edtM2, QStringLiteral("12"));
      QTest::mouseClick(d.btnYES, Qt::LeftButton);
      QCOMPARE(shown(),
               QStringList{u("无法读取该 Excel 文件：") + path + u("\n\n") + reason + u("\n\n") + advice});
      QVERIFY(d.btnYES->isEnabled());
      QVERIFY(!VoucherImportDone);
      QCOMPARE(Count(m_fx->db, u("pzGL")), 0);
    } else {
      XlsToFzDbName = m_fx->db;
      TfrmXlsToGrd2Fz w;
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
      QCOMPARE(shown(),
               QStringList{u("无法读取这个Excel文件：") + path + u("\n\n") + reason + u("\n\n") + advice});
      // No file is named as chosen, and 填入 asks for one.
      QVERIFY(child<QLabel>(&w, "lblXLS")->text().isEmpty());
      r.clear();
      QTest::mouseClick(child<QPushButton>(&w, "btnYES"), Qt::LeftButton);
      QCOMPARE(r.shown(), QStringList{u("请先选择一个外部的 Excel文件！")});
    }
    QCOMPARE(Count(m_fx->db, u("fzkmGL")), items);
    QVERIFY(r.unexpected().isEmpty());
  }
};

QTEST_MAIN(TstUnreadableBooks)
#include "tst_unreadablebooks.moc"
