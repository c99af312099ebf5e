// The full export window on the books' set: ticked items become workbooks
// named by set, year and item, a second run into the same folder stops at the
// first old file before writing anything, covers alone need no set and never
// replace a cover, report copies replace a file only after a Yes, the modes
// hide and untick their boxes, and the folder checks.

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/os/FileFaults.h"
#include "spreadsheetio/MyQtExp2.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"

namespace {

void click(QAbstractButton* b) {
  if (auto* box = qobject_cast<QCheckBox*>(b))
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  else
    QTest::mouseClick(b, Qt::LeftButton);
  QCoreApplication::processEvents();
}

// Name and digest of every file of the folder.
QStringList contents(const QString& folder) {
  QStringList out;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
    QFile file(f.filePath());
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("unreadable ") + f.fileName()};
    out << f.fileName() + QLatin1Char(' ') +
               QString::fromLatin1(
                   QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
  }
  return out;
}

void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

}  // namespace

class TstQtExp2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_out;

  QString folder() const { return m_out->path() + QLatin1Char('/'); }
  void chooseFolder(TfrmQtExp2& w, const QString& path) {
    m_set->responder().answerPath(path);
    click(w.btnDir);
  }
  // 封面 alone into the output folder, no set ticked: the messages shown.
  QStringList exportCoversOnly(TfrmQtExp2& w) {
    w.show();
    chooseFolder(w, m_out->path());
    click(w.btnALLNot);
    click(w.chkFM);
    m_set->responder().clear();
    click(w.btnStart);
    return m_set->responder().shown();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({QStringLiteral("ledgerbooks.sql")}));
    QVERIFY(AddLedgerBooksSet());
    ReportDir = m_set->install().dir() + QStringLiteral("/报表/");
    m_out = std::make_unique<QTemporaryDir>();
    QVERIFY(m_out->isValid());
  }
  void cleanup() {
    m_out.reset();
    ReportDir.clear();
    dropSet();
  }

  void exportsThenStopsBeforeWritingAgain() {
    TfrmQtExp2 w;
    QVERIFY(w.HasAccountSets());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The only set is ticked and gives its bookkeeping year.
    QCOMPARE(w.chkLst->count(), 1);
    QCOMPARE(w.chkLst->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w.edtY->text(), QStringLiteral("2025"));
    QCOMPARE(w.lstYM1->item(0)->text(), QStringLiteral("2025.7"));
    chooseFolder(w, m_out->path());
    QCOMPARE(w.lblDir->text(), folder());
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{w.chkPZ, w.chkZZ, w.chkMX1, w.chkMx2, w.chkRjz})
      click(b);
    auto& r = m_set->responder();
    r.clear();
    click(w.btnStart);
    QCOMPARE(r.shown(), QStringList{QStringLiteral("导出完毕！")});
    QVERIFY(w.Panel3->text().startsWith(QStringLiteral("---------- 本次导出共耗时：")));
    QVERIFY(!w.prgBar1->isVisible());
    const QStringList names{"测试账套_2025_凭证.xlsx", "测试账套_2025_总账.xlsx", "测试账套_2025_日记账.xlsx",
                            "测试账套_2025_明细账（三栏）.xlsx", "测试账套_2025_明细账（数量外币）.xlsx"};
    QStringList expected = names;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), expected);

    // The second run names the first old file and writes nothing.
    const QStringList before = contents(folder());
    r.clear();
    click(w.btnStart);
    QCOMPARE(r.shown(), QStringList{QStringLiteral("存在一个旧的同名文件：\n\n") + folder() + names[0] +
                                    QStringLiteral("\n\n请先把该旧文件移开或删除，然后再导出！")});
    QCOMPARE(contents(folder()), before);
    // Only a later item's file there: still nothing is written.
    QVERIFY(QFile::remove(folder() + names[0]));
    r.clear();
    click(w.btnStart);
    QVERIFY(r.last().startsWith(QStringLiteral("存在一个旧的同名文件：\n\n") + folder() + names[1]));
    QVERIFY(!QFileInfo::exists(folder() + names[0]));
  }

  void itemsAndSetsAreAskedFor() {
    TfrmQtExp2 w;
    w.show();
    auto& r = m_set->responder();
    r.clear();
    click(w.btnStart);
    QCOMPARE(r.last(), QStringLiteral("请选择导出所在的文件夹"));
    // The system-data folder is refused and the label keeps its text.
    chooseFolder(w, SysDataDir);
    QCOMPARE(r.last(), QStringLiteral("请不要将数据导出到系统文件夹！"));
    QVERIFY(w.lblDir->text().isEmpty());
    chooseFolder(w, m_out->path());
    r.clear();
    click(w.btnStart);
    QCOMPARE(r.last(), QStringLiteral("请选择要导出的项目"));
    click(w.btnALLNot);
    click(w.chkPZ);
    click(w.btnStart);
    QCOMPARE(r.last(), QStringLiteral("请选择账套"));
    QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
  }

  void coversAloneNeedNoSetAndStayUntouched() {
    for (const auto& [from, to] : ExportCovers()) writeFile(SysDataDir + from, from.toUtf8());
    writeFile(folder() + QStringLiteral("_凭证_封面.xlsx"), "kept");
    TfrmQtExp2 w;
    QCOMPARE(exportCoversOnly(w), QStringList{QStringLiteral("封面导出完毕！")});
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 5);
    QFile kept(folder() + QStringLiteral("_凭证_封面.xlsx"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    QFile copied(folder() + QStringLiteral("_账簿_启用页.xlsx"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("cover_zb2.xlsx"));
  }

  // A cover whose template is missing is named, alone or at the end of a
  // run, never "封面导出完毕！" over covers that are not there.
  void missingCoversAreNamed() {
    for (const auto& [from, to] : ExportCovers()) writeFile(SysDataDir + from, from.toUtf8());
    QVERIFY(QFile::remove(SysDataDir + QStringLiteral("cover_bb1.xlsx")));
    QVERIFY(QFile::remove(SysDataDir + QStringLiteral("cover_zb2.xlsx")));
    const QString missing =
        QStringLiteral("_报表_封面.xlsx：找不到封面模板 ") + SysDataDir + QStringLiteral("cover_bb1.xlsx\n") +
        QStringLiteral("_账簿_启用页.xlsx：找不到封面模板 ") + SysDataDir + QStringLiteral("cover_zb2.xlsx");
    TfrmQtExp2 w;
    QCOMPARE(exportCoversOnly(w), QStringList{QStringLiteral("以下封面没有导出：\n\n") + missing});
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 3);

    // With a set's vouchers: the run's closing message names them too.
    auto& r = m_set->responder();
    click(w.btnALLYes);
    click(w.chkPZ);
    r.clear();
    click(w.btnStart);
    QVERIFY(QFileInfo::exists(folder() + QStringLiteral("测试账套_2025_凭证.xlsx")));
    QVERIFY2(r.last().contains(QStringLiteral("测试账套：封面（") + QString(missing).replace(u'\n', u'；')),
             qPrintable(r.last()));
  }

  // A folder that takes no new file: the closing message says why in Chinese,
  // with the folder.
  void systemErrorsAreSaidInChinese() {
    TfrmQtExp2 w;
    w.show();
    chooseFolder(w, m_out->path());
    click(w.chkPZ);
    os::filefaults::denyNewFilesIn(m_out->path());
    auto& r = m_set->responder();
    r.clear();
    click(w.btnStart);
    os::filefaults::clear();
    QVERIFY2(
        r.last().contains(QStringLiteral("测试账套：凭证（文件写入失败：无法在此文件夹中建立临时文件：") +
                          m_out->path() + QStringLiteral("：没有写入权限）")),
        qPrintable(r.last()));
    QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
  }

  // Two sets whose names become one file name once the characters a file
  // name cannot hold are replaced are refused before anything is written,
  // naming both.
  void setsOfOneFileNameAreRefused() {
    QVERIFY(AddLedgerBooksSet(QStringLiteral("华东/分公司:2026*")));
    QVERIFY(AddLedgerBooksSet(QStringLiteral("华东:分公司/2026*")));
    TfrmQtExp2 w;
    w.show();
    chooseFolder(w, m_out->path());
    click(w.btnALLYes);
    click(w.chkPZ);
    auto& r = m_set->responder();
    r.clear();
    click(w.btnStart);
    QCOMPARE(
        r.shown(),
        QStringList{QStringLiteral("账套“华东/分公司:2026*”和账套“华东:分公司/2026*”导出的文件名相同：\n\n") +
                    folder() + QStringLiteral("华东_分公司_2026__") + w.edtY->text() +
                    QStringLiteral("_凭证.xlsx\n\n文件名中不能有的字符都换成了“_”。"
                                   "请先修改其中一个账套的名称，然后再导出！")});
    QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
  }

  void reportCopiesAskBeforeReplacing() {
    QDir().mkpath(ReportDir);
    writeFile(ReportDir + QStringLiteral("报表_帐套1_202505.xlsx"), "May");
    writeFile(ReportDir + QStringLiteral("报表_帐套1_202412.xlsx"), "last year");
    writeFile(ReportDir + QStringLiteral("报表_帐套12_202505.xlsx"), "another set");
    TfrmQtExp2 w;
    w.show();
    chooseFolder(w, m_out->path());
    click(w.chkBB);
    auto& r = m_set->responder();
    r.clear();
    click(w.btnStart);
    QCOMPARE(r.shown(), QStringList{QStringLiteral("导出完毕！")});
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("报表_帐套1_202505.xlsx")});

    // A copy there already: No leaves it and writes nothing.
    writeFile(folder() + QStringLiteral("报表_帐套1_202505.xlsx"), "edited");
    r.clear();
    r.answerNo();
    click(w.btnStart);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.shown().first().contains(QStringLiteral("报表_帐套1_202505.xlsx")));
    QFile edited(folder() + QStringLiteral("报表_帐套1_202505.xlsx"));
    QVERIFY(edited.open(QIODevice::ReadOnly));
    QCOMPARE(edited.readAll(), QByteArray("edited"));
    edited.close();
    // Yes replaces it.
    r.clear();
    r.answerYes();
    click(w.btnStart);
    QCOMPARE(r.last(), QStringLiteral("导出完毕！"));
    QVERIFY(edited.open(QIODevice::ReadOnly));
    QCOMPARE(edited.readAll(), QByteArray("May"));
  }

  void modesHideAndUntickTheirBoxes() {
    TfrmQtExp2 w;
    w.show();
    QCOMPARE(w.rdoGrpMode->itemIndex(), 3);
    QVERIFY(!w.chkMx2->isHidden() && w.chkMx3->isHidden());
    click(w.rdoGrpMode->button(1));
    QCOMPARE(w.chkMx3->text(), QStringLiteral("辅助账（数外）--->辅助科目、数量外币"));
    click(w.chkMx2);
    click(w.chkMx3);
    click(w.rdoGrpMode->button(2));
    QVERIFY(w.chkMx2->isHidden() && w.chkMx3->isHidden());
    QVERIFY(!w.chkMx2->isChecked() && !w.chkMx3->isChecked());
    QCOMPARE(w.chkMX1->text(), QStringLiteral("明细账----------->会计及辅助科目、三栏、数量外币"));
  }
};

QTEST_MAIN(TstQtExp2)
#include "tst_qtexp2.moc"
