// The voucher entry window's save, new voucher, delete and modify driven as
// a user drives them, on a set made from system 51's chart whose
// bookkeeping month is March 2026: a voucher typed and saved, the order of
// the save's refusals, modify without change, the closed-month question,
// numbers inserted and collisions through the collision dialog, amounts
// typed and pasted beyond what is kept to the cent, deleting a
// voucher and an empty number, automatic vouchers, the line balances under
// the grid, F6, F7 and the print settings.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <memory>

#include "books/print/MyPrintSet2.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspYE.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/Checked.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_2pzhs_chg.h"

using namespace pzsr;
using namespace entrygrid;

namespace {

// A line typed at the cursor, which stands on its entry text: text,
// account code, Enter past the item cell, the debit, the credit, each
// followed by Enter (on a last line that leaves the voucher unbalanced the
// cursor goes on to a new line).
void typeLine(StringGrid* g, const QString& zy, const QString& code, const QString& debit,
              const QString& credit) {
  if (!zy.isEmpty()) type(g, zy);
  press(g, Qt::Key_Return);
  type(g, code);
  press(g, Qt::Key_Return);
  press(g, Qt::Key_Return);
  if (!debit.isEmpty()) type(g, debit);
  press(g, Qt::Key_Return);
  if (!credit.isEmpty()) type(g, credit);
  press(g, Qt::Key_Return);
}

// Shows the window, starts a new voucher and goes on to its first line.
bool startNewVoucher(TfrmPzSr& w) {
  w.show();
  if (!QTest::qWaitForWindowActive(&w)) return false;
  click(w.btnAdd1);
  toGrid(w);
  return true;
}

QStringList rows(const QString& db, const QString& where, const char* columns) {
  return QueryRows(
      db, QStringLiteral("select * from pzGL where ") + where + QStringLiteral(" order by pzh, XhInPzh"),
      Columns(columns));
}

// "number:entry texts" per number of March 2026.
QString numbers(const QString& db) {
  QStringList out;
  QString current;
  int last = INT_MIN;
  for (const QString& r : QueryRows(db,
                                    QStringLiteral("select pzh, zy from pzGL where year=2026 and month=3 "
                                                   "order by pzh, XhInPzh"),
                                    Columns("pzh zy"))) {
    const QStringList f = r.split(QLatin1Char('|'));
    if (f[0].toInt() != last) {
      last = f[0].toInt();
      out << f[0] + QLatin1Char(':') + f[1];
    } else if (!out.last().section(QLatin1Char(':'), 1).contains(f[1])) {
      out.last() += f[1];
    }
  }
  return out.join(QLatin1Char(' '));
}

}  // namespace

class TstPzSrSaveWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 3, 20));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("凭证账套"));
    QVERIFY(!m_db.isEmpty());
    // Bookkeeping in March 2026; cash kept without journal data; a credit
    // loan opening of 1000; February: cash 50; March: A (loan 300 to
    // cash), B (cash 100 from loan, made by another operator), C (cash 5
    // from loan).
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"), {QStringLiteral("update ztGL set jzMonth=3")}, {}, {}));
    QVERIFY(ExecSqlBatch(
        m_db,
        {QStringLiteral("update kjkmGL set sx=0 where dm='1001'"),
         QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                        "(2026,1,'2001',0,0,1000,1000)"),
         line(2, 1, 1, "a", "1001", 50, 0, "x"), line(2, 1, 2, "a", "5001", 0, 50, "x"),
         line(3, 1, 1, "A", "2001", 300, 0, "x"), line(3, 1, 2, "A", "1001", 0, 300, "x"),
         line(3, 2, 1, "B", "1001", 100, 0, "other"), line(3, 2, 2, "B", "2001", 0, 100, "other"),
         line(3, 3, 1, "C", "1001", 5, 0, "x"), line(3, 3, 2, "C", "2001", 0, 5, "x")},
        {}, {}));
    m_backup = SysDataDir + QStringLiteral("set.bak");
    QVERIFY(QFile::copy(SysDataDir + m_db, m_backup));
    OperatorName = QStringLiteral("x");
  }

  void init() {
    // The one-time tips were seen already.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_chn"),
                           QStringLiteral("0")));
    for (const char* key : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                            "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
      QVERIFY(
          IniWriteString(IniFileName(), QStringLiteral("First"), QLatin1String(key), QStringLiteral("1")));
    QFile::remove(SysDataDir + m_db);
    QVERIFY(QFile::copy(m_backup, SysDataDir + m_db));
    QFile(SysDataDir + m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OperatorRights.clear();
  }

  void cleanupTestCase() { m_install.reset(); }

  // A new voucher typed line by line and saved: the rows written, the
  // message, and the window back in browse state on the saved voucher.
  void newVoucherSaved() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("3"));
    click(w.btnAdd1);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("4"));
    retype(w.edtD, QStringLiteral("18"));
    toGrid(w);
    typeLine(w.StringGrid1, QStringLiteral("loan"), QStringLiteral("1001"), QStringLiteral("1234.5"),
             QString());
    QCOMPARE(w.StringGrid1->cell(ColKmMc, 1), s("库存现金"));
    QCOMPARE(w.StringGrid1->rowCount(), 3);
    typeLine(w.StringGrid1, QString(), QStringLiteral("2001"), QString(), QStringLiteral("1234.5"));
    QCOMPARE(w.Panel9->text(), QString());
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    QCOMPARE(rows(m_db, "year=2026 and month=3 and pzh=4",
                  "day fjs XhInPzh zy kjdm kjsx fzdm1 jfJE dfJE zdRen shRen jzRen zgRen"),
             QStringList({"18|0|1|loan|1001|0|0|1234.5|0|x|||", "18|0|2|loan|2001|0|0|0|1234.5|x|||"}));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    QCOMPARE(w.StringGrid1->cell(ColId, 2).isEmpty(), false);
    QVERIFY(!w.Modified);
  }

  // The refusals of a save in their order, each leaving pzGL as it was
  // unless the row says otherwise. header: month, day, number typed after
  // 新增一笔 (empty: kept); lines: code|debit|credit.
  void checkOrder_data() {
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("march");
    const QString kept = QStringLiteral("1:A 2:B 3:C");
    const QStringList balanced{"1001|10|", "2001||10"};
    QTest::newRow("one line without account") << QStringList{"", "", ""} << QStringList{} << ""
                                              << QStringList{s("凭证不完整：只有一行，没有保存！")} << kept;
    QTest::newRow("both amounts zero")
        << QStringList{"", "", ""} << QStringList{"1001||"} << ""
        << QStringList{s("对[第 1 行]的提醒：\n\n不允许借贷方都为 0 ！")} << kept;
    QTest::newRow("unbalanced") << QStringList{"", "", ""} << QStringList{"1001|10|", "2001||9.99"} << ""
                                << QStringList{s("借贷方不平衡 ！")} << kept;
    QTest::newRow("income on its debit side, No")
        << QStringList{"", "", ""} << QStringList{"5001|10|", "1001||10"} << "n"
        << QStringList{s("对[第 1 行]的提醒：\n\n对于收支类科目")} << kept;
    QTest::newRow("30 February") << QStringList{"2", "30", ""} << balanced << ""
                                 << QStringList{s("日 大于该月份的最大日期，非法！请修改！")} << kept;
    QTest::newRow("later month, No") << QStringList{"4", "", ""} << balanced << "n"
                                     << QStringList{s("你所输入的日期不是记账年月")} << kept;
    QTest::newRow("taken number, No") << QStringList{"", "", "2"} << balanced << "n"
                                      << QStringList{s("该凭证号（2026.3#2）已经存在！你可以：")} << kept;
    QTest::newRow("taken number, Yes")
        << QStringList{"", "", "2"} << balanced << "y"
        << QStringList{s("该凭证号（2026.3#2）已经存在！你可以："), s("保存成功！")} << "1:A 2:n 3:B 4:C";
    QTest::newRow("taken number, Yes, then unbalanced")
        << QStringList{"", "", "2"} << QStringList{"1001|10|", "2001||9"} << "y"
        << QStringList{s("该凭证号（2026.3#2）已经存在！你可以："), s("借贷方不平衡 ！")} << kept;
    QTest::newRow("free number") << QStringList{"", "", "7"} << balanced << "" << QStringList{s("保存成功！")}
                                 << "1:A 2:B 3:C 7:n";
  }
  void checkOrder() {
    QFETCH(QStringList, header);
    QFETCH(QStringList, lines);
    QFETCH(QString, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, march);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    if (!header[0].isEmpty()) retype(w.edtM, header[0]);
    if (!header[1].isEmpty()) retype(w.edtD, header[1]);
    if (!header[2].isEmpty()) retype(w.edtPzh, header[2]);
    toGrid(w);
    for (int i = 0; i < lines.size(); ++i) {
      const QStringList f = lines[i].split(QLatin1Char('|'));
      typeLine(w.StringGrid1, i == 0 ? QStringLiteral("n") : QString(), f[0], f[1], f[2]);
    }
    // Enter on an unbalanced last line added one more; the user removes it.
    if (w.LineRows() > qMax(1, int(lines.size()))) click(w.btnDel2);
    r.clear();
    for (const QChar a : answers) a == QLatin1Char('y') ? r.answerYes() : r.answerNo();
    click(w.btnSave);
    QCOMPARE(r.shown().size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
      QVERIFY2(r.shown()[i].startsWith(shown[i]), qPrintable(r.shown()[i]));
    QCOMPARE(numbers(m_db), march);
    QCOMPARE(rows(m_db, "year=2026 and month<>3", "month pzh zy").size(), 2);
    const bool saved = shown.last() == s("保存成功！");
    const bool discarded = lines.isEmpty();
    QCOMPARE(w.EntryState, int(saved || discarded ? TfrmPzSr::StateBrowse : TfrmPzSr::StateAdd));
  }

  void modifyNothingChanged() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnModi);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("没有修改，不必保存！")});
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
  }

  // A February voucher changed in March: the closed-month question, and the
  // right to modify another's voucher in a closed month.
  void closedMonth() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showNumber(w, QStringLiteral("2"), QStringLiteral("1"));
    QCOMPARE(w.StringGrid1->cell(ColZy, 1), QStringLiteral("a"));
    click(w.btnModi);
    retype(w.edtD, QStringLiteral("2"));
    r.answerNo();
    click(w.btnSave);
    QCOMPARE(r.shown(),
             QStringList{s("该凭证是已经结账(即【期末处理】)过的月份，保存吗？\n\n注：软件允许增、删、改任何"
                           "月份的凭证，这里仅作为提醒。\n\n    但是，对已结账(即[期末处理])过的月份的凭证"
                           "再变动，\n    在全部完成后，还应再去运行[期末处理]，以确保正确。\n   (从变动的"
                           "月份开始，一直运行到最近的月份)。")});
    QCOMPARE(rows(m_db, "year=2026 and month=2", "day"), QStringList({"1", "1"}));
    r.clear();
    r.answerYes();
    click(w.btnSave);
    QCOMPARE(r.last(), s("保存成功！"));
    QCOMPARE(rows(m_db, "year=2026 and month=2", "day zdRen"), QStringList({"2|x", "2|x"}));

    // Another operator's voucher of a closed month needs right 61.
    OperatorName = QStringLiteral("y");
    OperatorRights = [] {
      QString flags(RightsCatalogueSize, QLatin1Char('1'));
      for (int i = 0; i < RightsCatalogue().size(); ++i)
        if (RightsCatalogue()[i].id == 61) flags[i] = QLatin1Char('0');
      return PackRights(flags);
    }();
    r.clear();
    click(w.btnModi);
    QVERIFY(r.last().startsWith(s("对不起！你没有【日常业务--修改别人输入的凭证(已结账月份)】")));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    OperatorName = QStringLiteral("x");
  }

  // Voucher 3 renumbered onto 1: the collision dialog's three choices.
  void collision_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("march");
    QTest::addColumn<QString>("shownLines");
    QTest::newRow("swap") << 0 << "1:C 2:B 3:A"
                          << "C";
    QTest::newRow("insert before") << 1 << "1:C 2:A 3:B"
                                   << "C";
    QTest::newRow("merge") << 2 << "1:AC 2:B"
                           << "A";
  }
  void collision() {
    QFETCH(int, choice);
    QFETCH(QString, march);
    QFETCH(QString, shownLines);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnModi);
    retype(w.edtPzh, QStringLiteral("1"));
    bool asked = false;
    onModal<TfrmPzSr_2pzhs_chg>(&w, [&asked, choice](TfrmPzSr_2pzhs_chg* d) {
      asked = TwoPzhOld == 3 && TwoPzhNew == 1 && TwoPzhYear == QLatin1String("2026");
      QRadioButton* b = d->rdoGrp1->button(choice);
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
      QTest::mouseClick(d->btnYes, Qt::LeftButton);
      if (d->isVisible()) d->reject();  // a test that fails here must not hang
    });
    click(w.btnSave);
    QVERIFY(asked);
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(numbers(m_db), march);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("1"));
    QCOMPARE(w.StringGrid1->cell(ColZy, 1), shownLines);
  }

  // Voucher 3 moved to the free number 7 and its day changed: every line is
  // written again under the new key.
  void modifyToFreeNumber() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnModi);
    retype(w.edtPzh, QStringLiteral("7"));
    retype(w.edtD, QStringLiteral("9"));
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:B 7:C"));
    QCOMPARE(rows(m_db, "year=2026 and month=3 and pzh=7", "day XhInPzh kjdm jfJE dfJE"),
             QStringList({"9|1|1001|5|0", "9|2|2001|0|5"}));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("7"));
  }

  // With the automatic new voucher of the run parameters a save goes on to
  // the next number without its message.
  void automaticNextVoucher() {
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("AutoAddPZ"),
                           QStringLiteral("1")));
    const auto restore = qScopeGuard([] {
      CHECKED(IniDeleteKey(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("AutoAddPZ")));
    });
    ScriptedResponder r;
    {
      TfrmPzSr w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      click(w.btnAdd1);
      toGrid(w);
      typeLine(w.StringGrid1, QStringLiteral("n"), QStringLiteral("1001"), QStringLiteral("2"), QString());
      typeLine(w.StringGrid1, QString(), QStringLiteral("2001"), QString(), QStringLiteral("2"));
      click(w.btnSave);
      QVERIFY(r.shown().isEmpty());
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
      QCOMPARE(w.edtPzh->text(), QStringLiteral("5"));
      QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:B 3:C 4:n"));
    }
  }

  // Both amounts of voucher 3 typed over in modify state: the two lines are
  // rewritten in place (same ids), nothing else changes.
  void modifyAmounts() {
    const QStringList ids = rows(m_db, "year=2026 and month=3 and pzh=3", "id");
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnModi);
    StringGrid* g = w.StringGrid1;
    for (int row = 1; row <= 2; ++row) {
      // From the entry text along to the amount of the line's side.
      for (int i = 0; i < (row == 1 ? 3 : 4); ++i) press(g, Qt::Key_Return);
      QTest::keyClick(focus(g), Qt::Key_A, Qt::ControlModifier);
      type(g, QStringLiteral("7.5"));
      press(g, Qt::Key_Return);
      if (row == 1) press(g, Qt::Key_Return);
    }
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("7.5"));
    QCOMPARE(g->cell(ColDfJe, 2), QStringLiteral("7.5"));
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    QCOMPARE(rows(m_db, "year=2026 and month=3 and pzh=3", "id kjdm jfJE dfJE"),
             QStringList({ids[0] + QStringLiteral("|1001|7.5|0"), ids[1] + QStringLiteral("|2001|0|7.5")}));
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:B 3:C"));
  }

  // Amounts typed and pasted as a user gives them: the figure stored to the
  // cent, or a refusal at the cell naming the line, the cell left as it was
  // (a refused digit is not typed).
  void hostileAmounts_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("cell");     // the debit cell afterwards
    QTest::addColumn<QString>("message");  // the refusal's beginning; empty: none
    QTest::addColumn<QString>("stored");   // jfJE once saved; empty: not saved
    const QString illegal = s("第 1 行的借方金额为非法数值,请检查!\n\n金额最多 13 位整数");
    const QString characters = s("第 1 行的借方含有非法字符，无法保存！");
    QTest::newRow("the largest amount") << "9999999999999.99" << false << "9999999999999.99"
                                        << ""
                                        << "9999999999999.99";
    QTest::newRow("a 14th integer digit")
        << "12345678901234.56" << false << "1234567890123.56" << illegal << "";
    QTest::newRow("1E15 typed as digits") << "1000000000000000" << false << "1000000000000" << illegal << "";
    QTest::newRow("pasted with separators") << "1,234.56" << true << "1,234.56"
                                            << ""
                                            << "1234.56";
    QTest::newRow("pasted full-width") << s("１２３４．５") << true << s("１２３４．５") << ""
                                       << "1234.5";
    QTest::newRow("pasted 16 digits") << "12345678901234.56" << true << "" << illegal << "";
    QTest::newRow("pasted exponent") << "1E15" << true << "" << characters << "";
    QTest::newRow("pasted words") << s("一千元") << true << "" << characters << "";
  }
  void hostileAmounts() {
    QFETCH(QString, input);
    QFETCH(bool, paste);
    QFETCH(QString, cell);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(startNewVoucher(w));
    StringGrid* g = w.StringGrid1;
    type(g, QStringLiteral("x"));
    press(g, Qt::Key_Return);
    type(g, QStringLiteral("1001"));
    press(g, Qt::Key_Return);
    press(g, Qt::Key_Return);
    QCOMPARE(g->currentColumn(), int(ColJfJe));
    if (paste) {
      type(g, QStringLiteral("0"));  // the cell's editor opens on a typed key
      press(g, Qt::Key_Backspace);
      QApplication::clipboard()->setText(input);
      // Ctrl+V as a keyboard gives it: its text is the control character.
      QTest::sendKeyEvent(QTest::Click, focus(g), Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
      settle();
    } else {
      type(g, input);
    }
    QCOMPARE(g->cell(ColJfJe, 1), cell);
    if (message.isEmpty()) QCOMPARE(r.shown(), QStringList());
    // One refusal for each refused digit.
    for (const QString& m : r.shown()) QVERIFY2(!message.isEmpty() && m.startsWith(message), qPrintable(m));
    if (stored.isEmpty()) return;
    // Text that is cleaned at the save counts as 0 in the running totals, so
    // the second line is added by hand.
    if (g->rowCount() < 3) click(w.btnAdd2);
    clickCell(g, 2, ColZy);
    press(g, Qt::Key_Return);
    type(g, QStringLiteral("2001"));
    for (int i = 0; i < 3; ++i) press(g, Qt::Key_Return);
    type(g, stored);
    click(w.btnSave);
    QCOMPARE(r.last(), s("保存成功！"));
    QCOMPARE(rows(m_db, "year=2026 and month=3 and pzh=4", "kjdm jfJE dfJE"),
             QStringList({QStringLiteral("1001|") + stored + QStringLiteral("|0"),
                          QStringLiteral("2001|0|") + stored}));
  }

  // An entry text typed past its column's width stops at the width; the
  // voucher saves with what the cell shows.
  void overlongEntryTextStopsAtTheWidth() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(startNewVoucher(w));
    StringGrid* g = w.StringGrid1;
    const QString text = QStringLiteral("paid-in,").repeated(16);
    typeLine(g, text, QStringLiteral("1001"), QStringLiteral("5"), QString());
    typeLine(g, QString(), QStringLiteral("2001"), QString(), QStringLiteral("5"));
    QCOMPARE(g->cell(ColZy, 1), text.left(120));
    click(w.btnSave);
    QCOMPARE(r.last(), s("保存成功！"));
    QCOMPARE(rows(m_db, "year=2026 and month=3 and pzh=4 and kjdm='1001'", "zy"),
             QStringList{text.left(120)});
  }

  // A number changed onto a taken one together with the day is refused.
  void collisionWithOtherChanges() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnModi);
    retype(w.edtPzh, QStringLiteral("1"));
    retype(w.edtD, QStringLiteral("9"));
    click(w.btnSave);
    QCOMPARE(
        r.shown(),
        QStringList{s("你要将2026年3月3号凭证改为：1号，\r但目标凭证号已经存在，不允许更改！\r注：\r若要对"
                      "两号凭证进行互换、或前插，则：\r只能更改凭证号，不能更改任何其他内容才行！")});
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:B 3:C"));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
  }

  // Deleting voucher 2 leaves its number empty; deleting the empty number
  // moves the later vouchers down.
  void deleteAndCloseTheGap() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showNumber(w, QStringLiteral("3"), QStringLiteral("2"));
    // B was made by another operator: right 56.
    OperatorRights = [] {
      QString flags(RightsCatalogueSize, QLatin1Char('1'));
      for (int i = 0; i < RightsCatalogue().size(); ++i)
        if (RightsCatalogue()[i].id == 56) flags[i] = QLatin1Char('0');
      return PackRights(flags);
    }();
    click(w.btnDel1);
    QVERIFY(r.last().startsWith(s("对不起！你没有")));
    OperatorRights.clear();
    r.clear();
    r.answerNo();
    click(w.btnDel1);
    QCOMPARE(r.shown(), QStringList{s("确实要删除本笔凭证吗？")});
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:B 3:C"));
    r.clear();
    r.answerYes();
    click(w.btnDel1);
    QCOMPARE(r.shown(), QStringList({s("确实要删除本笔凭证吗？"), s("删除完毕！")}));
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 3:C"));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));

    r.clear();
    r.answerYes();
    r.answerYes();
    click(w.btnDel1);
    QCOMPARE(r.shown(), QStringList({s("确实要删除本笔凭证吗？"),
                                     s("当前凭证号 #2 为空 \n\n是否要将本号之后的所有凭证号都前移一位？"),
                                     s("凭证号移动成功！")}));
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:C"));
    QCOMPARE(w.StringGrid1->cell(ColZy, 1), QStringLiteral("C"));
  }

  // 新增一笔 before voucher 2: cancelling leaves the numbers; the saved
  // voucher moves the later ones up without asking again.
  void insertBeforeShown() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showNumber(w, QStringLiteral("3"), QStringLiteral("2"));
    r.answerYes();
    click(w.btnAdd1);
    QCOMPARE(r.shown(),
             QStringList{s("选择 Yes，则：在当前号：2号前插入新凭证，\n\n　　　　　　　并将所有后续凭证号后"
                           "移一位；\n\n选择 No ，则：自己输入所要增加的凭证号。")});
    QCOMPARE(w.edtPzh->text(), QStringLiteral("2"));
    r.answerYes();
    click(w.btnCancel);
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:B 3:C"));

    r.clear();
    r.answerYes();
    click(w.btnAdd1);
    toGrid(w);
    typeLine(w.StringGrid1, QStringLiteral("n"), QStringLiteral("1001"), QStringLiteral("1"), QString());
    typeLine(w.StringGrid1, QString(), QStringLiteral("2001"), QString(), QStringLiteral("1"));
    click(w.btnSave);
    QCOMPARE(r.shown().size(), 2);
    QCOMPARE(r.last(), s("保存成功！"));
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:n 3:B 4:C"));
  }

  // Automatic vouchers are not modified; deleting one reminds first.
  void automaticVoucher() {
    QVERIFY(
        ExecSqlBatch(m_db, {QStringLiteral("update pzGL set IsAuto=True where month=3 and pzh=3")}, {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.lblIsAuto->text(), s("【本笔由系统自动生成】"));
    click(w.btnModi);
    QCOMPARE(r.shown(),
             QStringList{s("本号凭证为系统自动产生的，不能修改！\n\n注：在运行[日常业务]-[期末处理]时，系统"
                           "将：\n    1)自动删除这些自动产生的凭证，\n      同时重新产生新的自动凭证；\n    "
                           "2)对自动凭证重新编号。")});
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    r.clear();
    r.answerYes();
    click(w.btnDel1);
    QCOMPARE(r.shown().size(), 3);
    QVERIFY(r.shown()[1].startsWith(s("提醒：本号凭证为系统自动产生")));
    QCOMPARE(r.last(), s("删除完毕！"));
    QCOMPARE(numbers(m_db), QStringLiteral("1:A 2:B"));
  }

  // The balances under the grid: the loan's opening 1000, debited 300 and
  // credited 100 by the earlier vouchers, is 800 before voucher 3; cash
  // is below zero and red.
  void lineBalances() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    clickCell(w.StringGrid1, 2, ColZy);
    QCOMPARE(w.lblYE1->text(), s("2001　短期借款："));
    QCOMPARE(w.lblYE2->text(), s("上　月　余额：1,000.00"));
    QCOMPARE(w.lblYE3->text(), s("至本笔前余额：800.00"));
    QVERIFY(w.lblYE3->palette().color(QPalette::WindowText) != QColor(Qt::red));
    QCOMPARE(w.LineBalances[2], 1000.0);
    QCOMPARE(w.LineBalances[5], 800.0);
    clickCell(w.StringGrid1, 1, ColZy);
    QCOMPARE(w.lblYE1->text(), s("1001　库存现金："));
    QCOMPARE(w.lblYE2->text(), s("上　月　余额：50.00"));
    QCOMPARE(w.lblYE3->text(), s("至本笔前余额：-150.00"));
    QCOMPARE(w.lblYE3->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(w.lblYE2->palette().color(QPalette::WindowText) != QColor(Qt::red));
    QVERIFY(r.shown().isEmpty());
  }

  // F6, F7 and 打印凭证 hand the shown voucher's line and number over.
  void handOvers() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    clickCell(w.StringGrid1, 2, ColZy);
    bool popup = false;
    onModal<TfrmDspYE>(&w, [&popup](TfrmDspYE* d) {
      popup = DspYEAccountCode == QLatin1String("2001") && DspYEYear == QLatin1String("2026") &&
              DspYEMonth == QLatin1String("3") && DspYEAuxId == QLatin1String("0");
      QTest::keyClick(d, Qt::Key_Escape);
    });
    press(w.StringGrid1, Qt::Key_F6);
    QVERIFY(popup);
    QString heading;
    onModal<TfrmDspMxAndFz>(&w, [&heading](TfrmDspMxAndFz* d) {
      heading = d->lblZtmc->text() + QLatin1Char('|') + d->lblKjFzmc->text() + QLatin1Char('|') +
                QString::number(DspMxKind) + QLatin1Char('|') + DspMxAccountCode;
      QTest::keyClick(d, Qt::Key_Escape);
    });
    press(w.StringGrid1, Qt::Key_F7);
    QCOMPARE(heading, s("账套：凭证账套|科目：短期借款|1|2001"));
    QStringList range;
    onModal<TfrmPrintSet2>(&w, [&range](TfrmPrintSet2* d) {
      range << d->edtY->text() << d->edtM->text() << d->edtPzh1->text() << d->edtPzh2->text();
      QTest::mouseClick(d->btnNO, Qt::LeftButton);
    });
    click(w.btnPrint);
    QCOMPARE(range, QStringList({"2026", "3", "3", "3"}));
    QCOMPARE(VoucherPrintAction, 0);
  }

 private:
  // Shows a voucher of the header's year through the month and number edits.
  static void showNumber(TfrmPzSr& w, const QString& month, const QString& number) {
    if (w.edtM->text() != month) {
      retype(w.edtM, month);
      press(w.edtM, Qt::Key_Return);
    }
    retype(w.edtPzh, number);
    press(w.edtPzh, Qt::Key_Return);
  }

  static QString line(int month, int pzh, int xh, const char* zy, const char* code, double debit,
                      double credit, const char* preparer) {
    return QStringLiteral(
               "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zdRen) "
               "values (2026,%1,1,%2,%3,'%4','%5',0,0,%6,%7,'%8')")
        .arg(month)
        .arg(pzh)
        .arg(xh)
        .arg(QString::fromUtf8(zy), QString::fromUtf8(code))
        .arg(debit)
        .arg(credit)
        .arg(QString::fromUtf8(preparer));
  }

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
};

QTEST_MAIN(TstPzSrSaveWindow)
#include "tst_pzsrsave_window.moc"
