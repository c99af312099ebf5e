// The accounts screen's 其他快捷 menu reaches the item imports: a workbook
// of auxiliary items and one of fixed assets chosen in the screen's own file
// dialog come in and show in the item grid; the format entry writes the
// asset template into the report folder and shows it.

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyJcKjFz.h"
#include "platform/sheets/widgets/WorkbookViewer.h"
#include "spreadsheetio/ImportWindows.h"
#include "tests/spreadsheetio/ImportFixture.h"

using namespace importtest;

namespace {

void pick(TfrmJcKjFz& w, const char* action) {
  QTest::mouseClick(w.btnOther, Qt::LeftButton);
  QAction* a = w.PopupMenuOther->findChild<QAction*>(QLatin1String(action));
  QVERIFY2(a, action);
  QTRY_VERIFY(w.PopupMenuOther->isVisible());
  QTest::mouseClick(w.PopupMenuOther, Qt::LeftButton, {}, w.PopupMenuOther->actionGeometry(a).center());
}

}  // namespace

class TstImportJcKjFz : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    QVERIFY(m_fx->restore());
    InstallImportWindows();
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"),
                           QStringLiteral("1")));
  }
  void cleanupTestCase() { m_fx.reset(); }

  void itemsAndAssets() {
    const QString items = m_fx->file(QStringLiteral("辅助.xlsx")),
                  assets = m_fx->file(QStringLiteral("资产.xlsx"));
    QVERIFY(WriteSheet(items, {{u("类别"), u("名称")}, {u("单位"), u("甲公司")}, {u("单位"), u("乙公司")}}));
    QVERIFY(WriteSheet(assets,
                       {{u("类别"), u("名称"), u("月折旧额")}, {u("固定资产"), u("机床一型"), u("5000")}}));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    r.clear();
    r.answerPath(items);
    pick(w, "mnuOther4");
    QTRY_COMPARE(r.last(), u("导入完毕！可以点击界面上的各个类别查看数据。"));
    // The grid turns to the units and lists both.
    QStringList listed;
    for (int row = 1; row < w.StrGrd_fz->rowCount(); ++row)
      for (int col = 0; col < w.StrGrd_fz->columnCount(); ++col)
        if (w.StrGrd_fz->cell(col, row).trimmed().endsWith(u("公司")))
          listed << w.StrGrd_fz->cell(col, row).trimmed();
    QCOMPARE(listed, (QStringList{u("甲公司"), u("乙公司")}));
    r.answerPath(assets);
    pick(w, "mnuOther6");
    QTRY_COMPARE(Rows(m_fx->db, QStringLiteral("select mc, f_per_per from fzkmGL where bh = 13")),
                 QStringList{u("机床一型|5000")});

    pick(w, "mnuOther7");
    QTRY_VERIFY(QFile::exists(ReportDir + u("导入格式（固定资产）.xlsx")));
    sheets::WorkbookViewer* viewer = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<sheets::WorkbookViewer*>(t); v && v->isVisible()) viewer = v;
          return viewer != nullptr;
        },
        5000));
    viewer->close();
    QVERIFY(r.unexpected().isEmpty());
  }
};

QTEST_MAIN(TstImportJcKjFz)
#include "tst_import_jckjfz.moc"
