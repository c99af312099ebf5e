// Sales cost after the income or the goods account was split in the chart
// window: goods sold on any sub-account of the income account are costed,
// each item is credited on the goods sub-account that holds it, whether the
// definition names the parents or their first sub-accounts; a sale that
// cannot be costed is named with a ▲ and the month stays open. The sales
// are typed into the voucher window, the month closed through its window.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "shell/MySelect2.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr2.h"

using namespace chartsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kAdded = s("增加成功！");
const QString kCost = s("期末自动结转销售成本");

// Goods 商品甲 (10 for 500) and 商品乙 (10 for 1,000), and 商品丙 never held;
// 主营业务收入 with quantities and the shipped sales-cost definition running.
const QStringList kGoods{
    s("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, dwmc) VALUES (31, 3, '商品甲', 0, 'spj', 'umlh', '件')"),
    s("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, dwmc) VALUES (32, 3, '商品乙', 0, 'spy', 'umnn', '件')"),
    s("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, dwmc) VALUES (33, 3, '商品丙', 0, 'spb', 'umgm', '件')"),
    s("UPDATE kjkmGL SET sx=4 WHERE dm='5001'"),
    s("UPDATE pzAutoMcGL2 SET iWhen=0 WHERE zy0='期末自动结转销售成本'")};

QString opening(const QString& account, int item, int quantity, int amount) {
  return s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) VALUES "
           "(2026,1,'%1',%2,4,%3,%3,%4,%4)")
      .arg(account)
      .arg(item)
      .arg(amount)
      .arg(quantity);
}

struct Sale {
  QString account, item, quantity, price, amount;
};

// One voucher typed into the voucher window: 银行汇票 debited with the total,
// each sale credited on its income account with its item and quantity.
void typeSales(ScriptedResponder& r, const QString& total, const QList<Sale>& sales) {
  using namespace entrygrid;
  using namespace pzsr;
  TfrmPzSr w;
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  click(w.btnAdd1);
  toGrid(w);
  StringGrid* g = w.StringGrid1;
  enterCell(g, 1, ColZy, s("销售"));
  enterCell(g, 1, ColKmMc, QStringLiteral("1012001"));
  enterCell(g, 1, ColJfJe, total);
  int row = 1;
  for (const Sale& sale : sales) {
    ++row;
    if (w.LineRows() < row) click(w.btnAdd2);
    enterCell(g, row, ColKmMc, sale.account);
    QCOMPARE(g->currentColumn(), int(ColFzMc));
    bool picked = false;
    onModal<TfrmSelect2>(&w, [&](TfrmSelect2* p) {
      auto* list = p->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
      for (int i = 1; list && i < list->rowCount(); ++i)
        if (list->cell(4, i).trimmed() == sale.item) {
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualCellRect(i, 4).center());
          picked = true;
        }
      p->btnConfirmClick();
    });
    press(g, Qt::Key_Return);
    QVERIFY2(picked, qPrintable(sale.item));
    QCOMPARE(g->cell(ColFzMc, row), sale.item);
    press(g, Qt::Key_Return);  // past the debit
    onModal<TfrmPzSr2>(&w, [&](TfrmPzSr2* d) {
      for (auto [edit, text] : {std::pair{d->edtSL, sale.quantity}, std::pair{d->edtDJ, sale.price},
                                std::pair{d->edtJE, sale.amount}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
      }
      d->btnSave->click();
    });
    press(g, Qt::Key_Return);
    QCOMPARE(g->cell(ColDfSl, row), sale.quantity);
  }
  r.clear();
  click(w.btnSave);
  QCOMPARE(r.shown(), QStringList{s("保存成功！")});
}

}  // namespace

class TstSalesCostSplit : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  // The goods' month-end stock in January: "code#item quantity amount".
  QStringList stockLeft() const {
    DbQuery q;
    QStringList out;
    if (!OpenQuery(q, m_db,
                   QStringLiteral("select kjdm, fzdm1, slYE, jeYE from JDY_YM_Kmfz5 order by kjdm, fzdm1"),
                   false, QStringLiteral("1405"), QStringLiteral("1405999"), QStringLiteral("2026"),
                   QStringLiteral("1"), true))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next())
      out << q->fieldByName(QStringLiteral("kjdm")).asString().trimmed() + u'#' +
                 q->fieldByName(QStringLiteral("fzdm1")).asString() + u' ' +
                 QString::number(q->fieldByName(QStringLiteral("slYE")).asFloat()) + u' ' +
                 QString::number(q->fieldByName(QStringLiteral("jeYE")).asFloat());
    CloseQuery(q, true);
    return out;
  }

  // The sales-cost voucher's lines: "code#item D/C amount q quantity".
  QStringList costLines() const {
    DbQuery q;
    QStringList out;
    if (!OpenQuery(q, m_db,
                   s("select kjdm, fzdm1, jfJE, dfJE, dfSL from pzGL where IsAuto=True and zy='%1' "
                     "order by XhInPzh, kjdm, fzdm1")
                       .arg(kCost)))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next()) {
      QString t = q->fieldByName(QStringLiteral("kjdm")).asString().trimmed();
      const qint64 item = q->fieldByName(QStringLiteral("fzdm1")).asInteger();
      if (item) t += u'#' + QString::number(item);
      const double jf = q->fieldByName(QStringLiteral("jfJE")).asFloat();
      const double df = q->fieldByName(QStringLiteral("dfJE")).asFloat();
      if (jf != 0)
        t += QStringLiteral(" D") + QString::number(jf, 'f', 2);
      else
        t += QStringLiteral(" C") + QString::number(df, 'f', 2) + QStringLiteral(" q") +
             QString::number(q->fieldByName(QStringLiteral("dfSL")).asFloat());
      out << t;
    }
    CloseQuery(q, true);
    return out;
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    QVERIFY(ExecSqlBatch(m_db, kGoods, {}, s("fixture failed")));
    // The one-time tips were seen already.
    QVERIFY(MarkVoucherTipsSeen());
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
    PzJcDemoRunning = false;
    FreeSharedPickers();
  }
  void cleanup() {
    FreeSharedPickers();
    m_install.reset();
  }

  // 主营业务收入 split into 甲产品 and 乙产品, 库存商品 whole or split into
  // two goods classes; the definition on the accounts the chart window left
  // it on (the first sub-accounts) or on the parents. January sells 4 of 甲
  // on the first and 5 of 乙 on the second: 200 and 500 are costed, each on
  // the goods account that holds the item.
  void salesOnEverySubAccount_data() {
    QTest::addColumn<bool>("goodsSplit");
    QTest::addColumn<bool>("onParents");
    QTest::addColumn<QStringList>("expected");
    const QStringList whole{"5401 D700.00", "1405#31 C200.00 q4", "1405#32 C500.00 q5"};
    const QStringList split{"5401 D700.00", "1405001#31 C200.00 q4", "1405002#32 C500.00 q5"};
    QTest::newRow("income split") << false << false << whole;
    QTest::newRow("income split, definition on the parent") << false << true << whole;
    QTest::newRow("income and goods split") << true << false << split;
    QTest::newRow("income and goods split, definition on the parents") << true << true << split;
  }
  void salesOnEverySubAccount() {
    QFETCH(bool, goodsSplit);
    QFETCH(bool, onParents);
    QFETCH(QStringList, expected);
    ScriptedResponder r;
    if (goodsSplit) {
      QCOMPARE(addChild(QStringLiteral("1405"), s("一类商品")), QStringLiteral("1405001"));
      QCOMPARE(addChild(QStringLiteral("1405"), s("二类商品")), QStringLiteral("1405002"));
    }
    const QString goods = goodsSplit ? QStringLiteral("1405001") : QStringLiteral("1405");
    QVERIFY(ExecSqlBatch(
        m_db,
        {opening(goods, 31, 10, 500), opening(goodsSplit ? QStringLiteral("1405002") : goods, 32, 10, 1000)},
        {}, s("fixture failed")));
    QCOMPARE(addChild(QStringLiteral("5001"), s("甲产品")), QStringLiteral("5001001"));
    QCOMPARE(addChild(QStringLiteral("5001"), s("乙产品")), QStringLiteral("5001002"));
    QCOMPARE(r.shown(), QStringList((goodsSplit ? 4 : 2), kAdded));
    QCOMPARE(column(m_db, s("select km_sp & '|' & km_sr as v from pzAutoMcGL2 where zy0='%1'").arg(kCost)),
             QStringList{goods + QStringLiteral("|5001001")});
    if (onParents)
      QVERIFY(
          ExecSql(m_db, s("UPDATE pzAutoMcGL2 SET km_sp='1405', km_sr='5001' WHERE zy0='%1'").arg(kCost)));

    typeSales(r, QStringLiteral("1400"),
              {{"5001001", s("商品甲"), "4", "100", "400"}, {"5001002", s("商品乙"), "5", "200", "1000"}});
    r.clear();
    const QStringList memo = periodEnd(1, 1);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QCOMPARE(costLines(), expected);
    // Each item's stock is what is left after its sale.
    const QStringList left = goodsSplit ? QStringList{"1405001#31 6 300", "1405002#32 5 500"}
                                        : QStringList{"1405#31 6 300", "1405#32 5 500"};
    QCOMPARE(stockLeft(), left);
  }

  // A sale of goods the stock accounts never held and never bought is
  // named, nothing of the month's sales is costed, and the month stays open.
  void saleThatCannotBeCosted() {
    ScriptedResponder r;
    QVERIFY(ExecSqlBatch(m_db, {opening(QStringLiteral("1405"), 31, 10, 500)}, {}, s("fixture failed")));
    QCOMPARE(addChild(QStringLiteral("5001"), s("甲产品")), QStringLiteral("5001001"));
    QCOMPARE(addChild(QStringLiteral("5001"), s("乙产品")), QStringLiteral("5001002"));
    typeSales(r, QStringLiteral("500"),
              {{"5001001", s("商品甲"), "4", "100", "400"}, {"5001002", s("商品丙"), "2", "50", "100"}});
    r.clear();
    const QStringList memo = periodEnd(1, 1);
    QVERIFY2(
        r.shown() ==
            QStringList{s("期末处理没有全部完成：\r\r商贸：2026年1月没有处理完毕。\r\r请看界面上的说明。")},
        qPrintable((r.shown() + memo).join(u'\n')));
    const qsizetype at =
        memo.indexOf(s("　　[期末自动结转销售成本] 没有生成凭证，因为以下销售无法结转成本："));
    QVERIFY2(at > 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(memo.value(at - 1), s("　▲错误："));
    QCOMPARE(memo.value(at + 1), s("　　5001002 乙产品 上销售的 商品丙（数量 2）：1405 库存商品 "
                                   "中没有它的库存，也没有它的购进单价；"));
    QCOMPARE(costLines(), QStringList());
    QCOMPARE(bookMonth(s("商贸")), s("2026.1"));
  }
};

QTEST_MAIN(TstSalesCostSplit)
#include "tst_salescostsplit.moc"
