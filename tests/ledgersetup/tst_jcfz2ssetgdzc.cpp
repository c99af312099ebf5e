// The fixed-asset settings window driven as a user does: the asset rows,
// choosing the expense account and its item with F5, typing settings, 保存,
// the popup on F6 and the question on leaving.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "foundation/MyRights.h"
#include "foundation/widgets/AmountDelegate.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/GdzcSettings.h"
#include "ledgersetup/MyJcFz2S_dsp_gdzc.h"
#include "ledgersetup/MyJcFz2S_set_gdzc.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/OnModal.h"

namespace {

void click(QWidget* w, const char* button) {
  QCoreApplication::processEvents();
  QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

// Types into a picker's input and confirms.
template <typename T>
void pickOnModal(QObject* owner, const QString& typed) {
  onModal<T>(owner, [typed](T* w) {
    QLineEdit* input = child<QLineEdit>(w, "txtInput");
    input->setFocus();
    QTest::keyClicks(input, typed);
    QTest::mouseClick(child<QPushButton>(w, "btnConfirm"), Qt::LeftButton);
  });
}

}  // namespace

class TstJcFz2SSetGdzc : public QObject {
  Q_OBJECT

  std::unique_ptr<TemplateSetFixture> m_set;
  std::unique_ptr<TfrmJcFz2S_set_gdzc> m_w;

  QString db() const { return m_set->dbName(); }
  ScriptedResponder& responder() { return m_set->responder(); }
  StringGrid* grid() { return child<StringGrid>(m_w.get(), "StringGrid1"); }

  int rowOf(const QString& name) {
    for (int r = 2; r < grid()->rowCount(); ++r)
      if (grid()->cell(GdzcCol::Name, r) == name) return r;
    return -1;
  }
  void goTo(int row, int col) {
    grid()->setFocus();
    grid()->setCurrentCell(row, col);
    QCoreApplication::processEvents();
  }
  // Types into the cell and confirms with Enter.
  void typeInto(int row, int col, const QString& text) {
    goTo(row, col);
    // The editor opens as the cell becomes current.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid()->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  QStringList stored() {
    return QueryRows(db(), QStringLiteral("select * from fzkmGL where (bh=13) order by id"),
                     Columns("id f_kjdm f_fzdm1 f_y1 f_m1 f_per_per f_resi_v"));
  }

 private Q_SLOTS:
  void init() {
    // Enter moves on only after the cell editor has committed and closed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
    m_set = std::make_unique<TemplateSetFixture>(QStringList{"chart.sql", "assets.sql"});
    QVERIFY(m_set->isValid());
    QVERIFY(
        ExecSql(QStringLiteral("cwSys.mdb"),
                QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, "
                               "jzMonth, IsSelect, pause) values ('测试账套', '1', 'cw1.mdb', '42222222', "
                               "2024, 4, 2024, 6, False, False)")));
    OperatorRights.clear();
    SetGdzcSetName = QStringLiteral("测试账套");
    m_w = std::make_unique<TfrmJcFz2S_set_gdzc>();
    m_w->show();
    QApplication::setActiveWindow(m_w.get());
    QCoreApplication::processEvents();
  }
  void cleanup() {
    m_w.reset();
    FreeSharedPickers();
    QVERIFY2(responder().unexpected().isEmpty(), qPrintable(responder().unexpected().join(" / ")));
    m_set.reset();
  }

  void opensTheSet() {
    QCOMPARE(m_w->DbName(), QStringLiteral("cw1.mdb"));
    QCOMPARE(child<QLabel>(m_w.get(), "lblYM")->text(), QStringLiteral("[2024.4～2024.6]"));
    QStringList names;
    for (int r = 2; r < grid()->rowCount(); ++r) names << grid()->cell(GdzcCol::Name, r);
    QCOMPARE(names, QStringList({"报废机", "车床", "电脑", "旧设备"}));
    QCOMPARE(grid()->cell(0, 2), QStringLiteral("1"));
  }

  // Account and item through the pickers, figures typed, then 保存.
  void chooseAndSave() {
    const int lathe = rowOf(QStringLiteral("车床"));
    goTo(lathe, GdzcCol::Item);
    QTest::keyClick(grid(), Qt::Key_F5);
    QCOMPARE(responder().last(), QStringLiteral("先选会计科目，才能选择辅助科目。"));

    goTo(lathe, GdzcCol::Account);
    pickOnModal<TfrmSelectKm2>(m_w.get(), QStringLiteral("990101"));
    QTest::keyClick(grid(), Qt::Key_F5);
    QCOMPARE(grid()->cell(GdzcCol::Account, lathe), QStringLiteral("990101  孤儿"));
    QCOMPARE(grid()->cell(GdzcCol::Kjsx, lathe), QStringLiteral("6"));

    goTo(lathe, GdzcCol::Item);
    pickOnModal<TfrmSelect2>(m_w.get(), QStringLiteral("cwb"));
    QTest::keyClick(grid(), Qt::Key_F5);
    QCOMPARE(grid()->cell(GdzcCol::Item, lathe), QStringLiteral("财务部"));

    typeInto(lathe, GdzcCol::Y1, QStringLiteral("2024"));
    typeInto(lathe, GdzcCol::M1, QStringLiteral("5x"));           // the letter is refused
    typeInto(lathe, GdzcCol::PerPer, QStringLiteral("150.256"));  // a third decimal is refused
    QCOMPARE(grid()->cell(GdzcCol::Mark, lathe), QStringLiteral("*"));

    responder().clear();
    click(m_w.get(), "btnSave");
    QCOMPARE(
        responder().last(),
        QStringLiteral(
            "保存完毕！\r\r注：\r折旧计入的科目没有选择！[如：第 1 行]\r可以不选择，但这样的资产将不予折旧"));
    QCOMPARE(stored(), QStringList({"7|990101|10|2024|5|150.25|0", "11|5001|0|2024|6|100|50",
                                    "13|-|0|0|0|0|0", "14|-|0|0|0|0|0"}));
    QVERIFY(grid()->cell(GdzcCol::Mark, lathe).isEmpty());
  }

  // A new account clears the item chosen before; Delete empties the choice.
  void newAccountClearsItem() {
    const int pc = rowOf(QStringLiteral("电脑"));
    goTo(pc, GdzcCol::Account);
    pickOnModal<TfrmSelectKm2>(m_w.get(), QStringLiteral("990101"));
    QTest::keyClick(grid(), Qt::Key_F5);
    goTo(pc, GdzcCol::Item);
    pickOnModal<TfrmSelect2>(m_w.get(), QStringLiteral("cwb"));
    QTest::keyClick(grid(), Qt::Key_F5);
    goTo(pc, GdzcCol::Account);
    pickOnModal<TfrmSelectKm2>(m_w.get(), QStringLiteral("1001"));
    QTest::keyClick(grid(), Qt::Key_F5);
    QCOMPARE(grid()->cell(GdzcCol::Account, pc), QStringLiteral("1001  库存现金"));
    QVERIFY(grid()->cell(GdzcCol::Item, pc).isEmpty());
    QCOMPARE(grid()->cell(GdzcCol::Fzdm, pc), QStringLiteral("0"));
    // 1001 has an attribute: saving without an item is refused, nothing written.
    responder().clear();
    click(m_w.get(), "btnSave");
    QVERIFY(responder().last().contains(QStringLiteral("有属性，但辅助科目列却没有内容！")));
    QVERIFY(responder().last().contains(QStringLiteral("第 3 行的会计科目：1001  库存现金")));
    QCOMPARE(stored().at(1), QStringLiteral("11|5001|0|2024|6|100|50"));
    QTest::keyClick(grid(), Qt::Key_Delete);
    QVERIFY(grid()->cell(GdzcCol::Account, pc).isEmpty());
    QVERIFY(grid()->cell(GdzcCol::Kjdm, pc).isEmpty());
  }

  void popup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("with depreciation") << "电脑"
                                       << "● 数　　量 ＝        3.00";
    QTest::newRow("nothing left") << "报废机"
                                  << " 该固定资产尚未发生业务、或尚未录入初始余额、或已折旧完毕";
  }
  void popup() {
    QFETCH(QString, name);
    QFETCH(QString, firstLine);
    goTo(rowOf(name), GdzcCol::Unit);
    QString label, memo;
    onModal<TfrmJcFz2S_dsp_gdzc>(m_w.get(), [&](TfrmJcFz2S_dsp_gdzc* w) {
      label = child<QLabel>(w, "lblGdzc_mc_ym")->text();
      memo = child<QPlainTextEdit>(w, "Memo1")->toPlainText();
      QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::keyClick(grid(), Qt::Key_F6);
    QCOMPARE(label, QStringLiteral("截至2024年6月，[ ") + name + QStringLiteral(" ]的信息如下："));
    QCOMPARE(memo.split(QLatin1Char('\n')).first(), firstLine);
  }

  // The name never becomes current, even when it scrolls with the others.
  void nameIsNeverCurrent() {
    QTest::mouseClick(child<QCheckBox>(m_w.get(), "chkLockToMC"), Qt::LeftButton);
    QVERIFY(!grid()->isFixedCell(GdzcCol::Name, 2));
    const int lathe = rowOf(QStringLiteral("车床"));
    goTo(lathe, GdzcCol::Note);
    const QModelIndex name = grid()->model()->index(lathe, GdzcCol::Name);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(name).center());
    QCoreApplication::processEvents();
    QCOMPARE(grid()->currentColumn(), GdzcCol::Note);
    grid()->setCurrentCell(lathe, GdzcCol::Name);  // as Left from the unit would
    QCoreApplication::processEvents();
    QCOMPARE(grid()->currentColumn(), GdzcCol::Unit);
  }

  // 保存 takes the text still in the editor; the money
  // figures show separated while the cell keeps the typed number.
  void saveTakesOpenEditor() {
    const int lathe = rowOf(QStringLiteral("车床"));
    typeInto(lathe, GdzcCol::PerPer, QStringLiteral("1234.5"));
    QCOMPARE(grid()->cell(GdzcCol::PerPer, lathe), QStringLiteral("1234.5"));
    auto* figures = dynamic_cast<AmountDelegate*>(grid()->itemDelegateForColumn(GdzcCol::PerPer));
    QVERIFY(figures);
    QCOMPARE(figures->shownText(grid()->cell(GdzcCol::PerPer, lathe)), QStringLiteral("1,234.50"));
    QVERIFY(!dynamic_cast<AmountDelegate*>(grid()->itemDelegateForColumn(GdzcCol::Y1)) ||
            grid()->itemDelegateForColumn(GdzcCol::Y1) != figures);
    goTo(lathe, GdzcCol::Note);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid()->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("WS-2"));
    responder().clear();
    click(m_w.get(), "btnSave");
    QCOMPARE(responder().last().left(5), QStringLiteral("保存完毕！"));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from fzkmGL where (id=7)"), Columns("bz f_per_per")),
             QStringList{QStringLiteral("WS-2|1234.5")});
  }

  // A text typed past its column's width stops at the width and is saved
  // so, never refused by the database.
  void textsStopAtTheirWidth_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    QTest::newRow("unit") << int(GdzcCol::Unit) << "dwmc" << 50;
    QTest::newRow("note") << int(GdzcCol::Note) << "bz" << 20;
    QTest::newRow("maker") << int(GdzcCol::Firm) << "f_firm" << 40;
    QTest::newRow("department") << int(GdzcCol::Depart) << "f_depart" << 20;
  }
  void textsStopAtTheirWidth() {
    QFETCH(int, col);
    QFETCH(QString, field);
    QFETCH(int, width);
    auto* all = m_w->findChild<QCheckBox*>(QStringLiteral("chkDspNoUse"));
    QVERIFY(all);
    if (col >= GdzcCol::No) QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(4, all->height() / 2));
    const QString typed = QStringLiteral("0123456789").repeated(6);
    typeInto(rowOf(QStringLiteral("车床")), col, typed);
    QCOMPARE(grid()->cell(col, rowOf(QStringLiteral("车床"))), typed.left(width));
    responder().clear();
    click(m_w.get(), "btnSave");
    QCOMPARE(responder().last().left(5), QStringLiteral("保存完毕！"));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from fzkmGL where (id=7)"),
                       Columns(field.toUtf8().constData())),
             QStringList{typed.left(width)});
  }

  void leavingWithChanges() {
    typeInto(rowOf(QStringLiteral("车床")), GdzcCol::Note, QStringLiteral("WS-1"));
    responder().answerYes();
    click(m_w.get(), "btnCancel");
    QCOMPARE(responder().requests().last().text, QStringLiteral("你修改了内容，要保存吗？"));
    QVERIFY(m_w->isVisible());
    responder().answerNo();
    click(m_w.get(), "btnCancel");
    QVERIFY(!m_w->isVisible());
    QCOMPARE(stored().at(0), QStringLiteral("7|-|0|0|0|0|0"));
  }
};

QTEST_MAIN(TstJcFz2SSetGdzc)
#include "tst_jcfz2ssetgdzc.moc"
