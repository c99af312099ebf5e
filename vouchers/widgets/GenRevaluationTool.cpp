#include "vouchers/widgets/GenRevaluationTool.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/os/Decimal15.h"
#include "vouchers/GenVouchers.h"
#include "vouchers/widgets/GenVoucherTools.h"
#include "vouchers/widgets/MyPzSr.h"

namespace {

QPlainTextEdit* memo(QWidget* parent, const char* name, const QStringList& lines) {
  auto* m = named(new QPlainTextEdit(parent), name);
  m->setReadOnly(true);
  m->setPlainText(lines.join(QLatin1Char('\n')));
  return m;
}

const QStringList kMonths = {QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
                             QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
                             QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
                             QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

}  // namespace

TfrmPzSr_hdsy::TfrmPzSr_hdsy(TfrmPzSr* entry, QWidget* parent) : FormDialog(parent), m_entry(entry) {
  setObjectName(QStringLiteral("frmPzSr_hdsy"));
  setWindowTitle(QStringLiteral("输入期末汇率、生成调汇凭证"));
  lblTitle = titleLabel(this, QStringLiteral("输入期末汇率、生成调汇凭证"));
  lblZT = namedLabel(this, "lblZT");
  lblYM = namedLabel(this, "lblYM");
  rdoGrp_step =
      new RadioGroup(this, "rdoGrp_step", QString(),
                     {QStringLiteral("操作说明"), QStringLiteral("第一步：设置科目"),
                      QStringLiteral("第二步：输入期末汇率"), QStringLiteral("第三步：生成汇兑损益凭证")},
                     4);
  rdoGrp_step->setItemIndex(-1);
  auto panel = [this](const char* name) {
    auto* f = named(new QFrame(this), name);
    f->setFrameShape(QFrame::StyledPanel);
    f->hide();
    return f;
  };
  pnl_0 = panel("pnl_0");
  pnl_1 = panel("pnl_1");
  pnl_2 = panel("pnl_2");
  pnl_3 = panel("pnl_3");

  mem_0 = memo(pnl_0, "mem_0",
               {QStringLiteral("△关于自动计算汇兑损益的说明："), QString(),
                QStringLiteral("　1)需要计算汇兑损益的科目，必须设置辅助属性（如：单位、银行账户）；"),
                QStringLiteral("　2)其中的外币辅助科目，必须标明为外币，并输入外币名称；"),
                QStringLiteral("　3)平时照常输入凭证；"),
                QStringLiteral("　4)月末在这里生成汇兑损益凭证，步骤见第一步至第三步。")});
  (new QVBoxLayout(pnl_0))->addWidget(mem_0);

  cmb_1_hdsy = named(new QComboBox(pnl_1), "cmb_1_hdsy");
  chkLst_1_wbkm = named(new QListWidget(pnl_1), "chkLst_1_wbkm");
  mem_1 = memo(
      pnl_1, "mem_1",
      {QStringLiteral("△说明："),
       QStringLiteral("　1)若此处列表为空，则标明你的设置不符合自动计算汇兑损益的要求，"),
       QStringLiteral("　　请点击本界面的 [操作说明] 查看。"),
       QStringLiteral("　2)一个科目，如：应收账款　设置了[单位]，其中有很多具体的单位，"),
       QStringLiteral("　　在这里勾选了　应收账款，系统生成汇兑损益时，只会对其中的外币单位进行处理。")});
  auto* l1 = new QVBoxLayout(pnl_1);
  l1->addWidget(new QLabel(QStringLiteral("选择 [汇兑损益] 科目："), pnl_1));
  l1->addWidget(cmb_1_hdsy);
  auto* hint1 =
      new QLabel(QStringLiteral("一般是：汇兑损益、或　财务费用－汇兑损益、或　财务费用－汇兑净损失　等\n"
                                "如果没有合适的科目，可以任意选择一个，待生成凭证后，重新选择另外的科目"),
                 pnl_1);
  hint1->setWordWrap(true);
  l1->addWidget(hint1);
  l1->addWidget(new QLabel(QStringLiteral("勾选需结转汇兑损益的科目："), pnl_1));
  l1->addWidget(chkLst_1_wbkm, 1);
  l1->addWidget(mem_1);

  StringGrid1 = named(new StringGrid(pnl_2), "StringGrid1");
  StringGrid1->setColumnCount(15);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedRows(1);
  StringGrid1->setFixedCols(3);
  StringGrid1->setRowTexts(
      0, QStringList({QStringLiteral("行号"), QStringLiteral("修改标记"), QStringLiteral("外币名称")}) +
             kMonths);
  StringGrid1->setColWidth(0, 35);
  StringGrid1->setColWidth(2, 100);
  for (int c = 3; c < 15; ++c) StringGrid1->setColWidth(c, 100);
  StringGrid1->verticalHeader()->setDefaultSectionSize(30);
  StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::EditKeyPressed);
  mem_2 =
      memo(pnl_2, "mem_2",
           {QStringLiteral("△汇率说明："),
            QStringLiteral("　1)在本处应输入月末的汇率，即：人民币：外币　的汇率；"), QString(),
            QStringLiteral("　2)如果本表为空，则表明在【基础设置－－辅助科目设置】中，"),
            QStringLiteral(
                "　　没有对设置外币、或虽然设置了，但相应的辅助科目没有输入外币名称，应去那里补充输入；"),
            QString(), QStringLiteral("　3)没有输入外币名称的辅助科目，不会被自动计算汇兑损益；"), QString(),
            QStringLiteral("　4)同一个外币，名称应该一致，如：美元、美圆　将被作为两种外币。"), QString(),
            QStringLiteral("　5)可以通过 Ctrl + Delete "
                           "删除一行，如果不小心删除为空表，则须退出再进入才可恢复外币名称。")});
  auto* l2 = new QVBoxLayout(pnl_2);
  l2->addWidget(StringGrid1, 2);
  l2->addWidget(mem_2, 1);

  mem_3 = memo(pnl_3, "mem_3",
               {QStringLiteral("　点击 [确定]，如果条件满足，就会生成汇兑损益凭证，"),
                QStringLiteral("　生成后，还可以自己修改。")});
  (new QVBoxLayout(pnl_3))->addWidget(mem_3);

  btnSave = namedButton(this, "btnSave", QStringLiteral("保存"));
  btnSave->hide();
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("退出&Z"));
  auto* buttons = centredButtonRow(btnSave, btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  auto* header = new QHBoxLayout;
  header->addWidget(lblZT);
  header->addStretch();
  header->addWidget(lblYM);
  layout->addLayout(header);
  layout->addWidget(rdoGrp_step);
  for (QFrame* p : {pnl_0, pnl_1, pnl_2, pnl_3}) layout->addWidget(p, 1);
  layout->addLayout(buttons);
  resize(760, 560);

  connect(rdoGrp_step, &RadioGroup::clicked, this, [this](int) { rdoGrp_stepClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(StringGrid1, &StringGrid::cellEdited, this, [this](int col, int row, const QString&) {
    if (!m_loading && col >= 3 && row >= 1) StringGrid1->setCell(1, row, QStringLiteral("*"));
  });
  // The grid's keys, and those of the editors it opens on its cells.
  StringGrid1->installEventFilter(this);
  StringGrid1->viewport()->installEventFilter(this);
  FitFormToScreen(this);
}

bool TfrmPzSr_hdsy::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1->viewport() && event->type() == QEvent::ChildPolished)
    if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
      editor->installEventFilter(this);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == StringGrid1) return RatesGridKey(key);
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && editor->parent() == StringGrid1->viewport()) return RatesEditorKey(editor, key);
  }
  return FormDialog::eventFilter(watched, event);
}

bool TfrmPzSr_hdsy::RatesGridKey(QKeyEvent* key) {
  const bool typed = !key->text().isEmpty() || key->key() == Qt::Key_Delete;
  if (!typed) return false;
  if (StringGrid1->cell(2, 1).trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("没有外币，请点击[说明]查看"));
    return true;
  }
  const int row = StringGrid1->currentRow();
  if (row < 1) return false;
  if (key->key() == Qt::Key_Delete) {
    if (key->modifiers() & Qt::ControlModifier)
      DeleteRateRow(row);
    else
      StringGrid1->setCell(1, row, QStringLiteral("*"));
    return true;
  }
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
    StringGrid1->setCell(1, row, QStringLiteral("*"));
  return false;
}

// Month cells take a signed rate with at most four decimals.
bool TfrmPzSr_hdsy::RatesEditorKey(QLineEdit* editor, QKeyEvent* key) {
  if (key->text().isEmpty() || StringGrid1->currentColumn() < 3) return false;
  QChar ch = key->text().at(0);
  if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar(27)) return false;
  const int selStart = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
  FilterNumberKey(editor->text(), selStart, int(editor->selectedText().size()), ch, 3, 4);
  return ch.isNull();
}

// Ctrl+Delete: the currency's rates of this year go at once; the row goes
// from the grid unless it is the only one.
void TfrmPzSr_hdsy::DeleteRateRow(int row) {
  const QString mc = StringGrid1->cell(2, row);
  if (mc.trimmed().isEmpty()) return;
  if (!ExecSqlBatch(
          QStringLiteral("cwSys.mdb"),
          {QStringLiteral("delete from wbGL2 where (mc=") + SqlQuoted(mc) + QStringLiteral(") and ([year]=") +
           QString::number(HdsyYear.toInt()) + QStringLiteral(")")},
          QString(), QStringLiteral("删除失败")))
    return;
  const int top = StringGrid1->rowAt(0);
  const int col = std::max(StringGrid1->currentColumn(), 3);
  if (StringGrid1->rowCount() > 2) {
    StringGrid1->removeRow(row);
  } else {
    for (int c = 0; c < StringGrid1->columnCount(); ++c) StringGrid1->setCell(c, row, QString());
  }
  for (int r = 1; r < StringGrid1->rowCount(); ++r)
    if (!StringGrid1->cell(2, r).isEmpty()) StringGrid1->setCell(0, r, QString::number(r));
  const int current = std::min(row, StringGrid1->rowCount() - 1);
  StringGrid1->setCurrentCell(current, col);
  if (top >= 0)
    StringGrid1->verticalScrollBar()->setValue(std::min(top, StringGrid1->verticalScrollBar()->maximum()));
  if (!StringGrid1->cell(2, current).isEmpty()) StringGrid1->setCell(1, current, QStringLiteral("*"));
}

void TfrmPzSr_hdsy::FormShow() {
  lblZT->setText(QStringLiteral("账套名称：") + HdsySetName);
  lblYM->setText(QStringLiteral("生成月份：") + HdsyYear + QStringLiteral("年") + HdsyMonth +
                 QStringLiteral("月"));
  FillHdsyAccounts();
  LoadHdsyRates();
}

void TfrmPzSr_hdsy::rdoGrp_stepClick() {
  const int step = rdoGrp_step->itemIndex();
  const QFrame* panels[] = {pnl_0, pnl_1, pnl_2, pnl_3};
  for (int i = 0; i < 4; ++i) const_cast<QFrame*>(panels[i])->setVisible(i == step);
  btnSave->setVisible(step >= 1);
  btnSave->setText(step == 3 ? QStringLiteral("确定") : QStringLiteral("保存"));
}

void TfrmPzSr_hdsy::FillHdsyAccounts() {
  cmb_1_hdsy->clear();
  chkLst_1_wbkm->clear();
  DbQuery q;
  if (!OpenQuery(q, HdsyDb, QStringLiteral("select * from kjkmGL order by dm"))) return;
  QString gain;
  QStringList ticked;
  for (q->first(); !q->eof(); q->next()) {
    if (!q->fieldByName(QStringLiteral("mj")).asBoolean()) continue;
    const QString dm = q->fieldByName(QStringLiteral("dm")).asString();
    const int sx = int(q->fieldByName(QStringLiteral("sx")).asInteger());
    const int lb = int(q->fieldByName(QStringLiteral("lb")).asInteger());
    const QString attr =
        sx > 0 ? QStringLiteral("【") + AttributeName(sx, true) + QStringLiteral("】") : QString();
    const QString text =
        QStringLiteral("%1").arg(dm, -20) + attr + q->fieldByName(QStringLiteral("mc")).asString();
    if (lb > 3) cmb_1_hdsy->addItem(text);
    if (sx > 0 && sx != 3 && sx != 4 && sx != 13 && sx != 14) {
      auto* it = new QListWidgetItem(text, chkLst_1_wbkm);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Unchecked);
    }
    const int dj = int(q->fieldByName(QStringLiteral("dj")).asInteger());
    if (dj == 1) gain = dm;
    if (dj == 2) ticked << dm;
  }
  cmb_1_hdsy->setCurrentIndex(-1);
  for (int i = 0; i < cmb_1_hdsy->count(); ++i)
    if (CodeOf(cmb_1_hdsy->itemText(i)) == gain && !gain.isEmpty()) cmb_1_hdsy->setCurrentIndex(i);
  bool scrolled = false;
  for (int i = 0; i < chkLst_1_wbkm->count(); ++i) {
    QListWidgetItem* it = chkLst_1_wbkm->item(i);
    if (ticked.contains(CodeOf(it->text()))) {
      it->setCheckState(Qt::Checked);
      if (!scrolled) chkLst_1_wbkm->scrollToItem(it);
      scrolled = true;
    }
  }
}

bool TfrmPzSr_hdsy::SaveHdsyAccounts() {
  QStringList sql{QStringLiteral("update kjkmGL set dj=0 where dj<>0")};
  sql << QStringLiteral("update kjkmGL set dj=1 where dm=") + SqlQuoted(CodeOf(cmb_1_hdsy->currentText()));
  for (int i = 0; i < chkLst_1_wbkm->count(); ++i)
    if (chkLst_1_wbkm->item(i)->checkState() == Qt::Checked)
      sql << QStringLiteral("update kjkmGL set dj=2 where dm=") +
                 SqlQuoted(CodeOf(chkLst_1_wbkm->item(i)->text()));
  return ExecSqlBatch(HdsyDb, sql, QString(), QStringLiteral("保存失败"));
}

// Rates are kept per year: a currency named by the set's items gets an
// empty row of the year when it has none.
void TfrmPzSr_hdsy::LoadHdsyRates() {
  const QString year = QString::number(HdsyYear.toInt());
  DbQuery names, rates;
  if (!OpenQuery(names, HdsyDb,
                 QStringLiteral("select distinct wbMC from fzkmGL where (wbMC is not null) order by wbMC")) ||
      !OpenQuery(
          rates, QStringLiteral("cwSys.mdb"),
          QStringLiteral("select * from wbGL2 where ([year]=") + year + QStringLiteral(") order by mc")))
    return;
  QStringList have;
  for (rates->first(); !rates->eof(); rates->next())
    have << rates->fieldByName(QStringLiteral("mc")).asString();
  QStringList add;
  for (names->first(); !names->eof(); names->next()) {
    const QString mc = names->fieldByName(QStringLiteral("wbMC")).asString().trimmed();
    if (!mc.isEmpty() && !have.contains(mc))
      add << QStringLiteral("insert into wbGL2 (mc, [year]) values (") + SqlQuoted(mc) +
                 QStringLiteral(", ") + year + QStringLiteral(")");
  }
  if (!add.isEmpty() && !ExecSqlBatch(QStringLiteral("cwSys.mdb"), add, QString(), QString())) {
    // The currencies could not be added: the grid lists the rates there are.
  }
  if (!OpenQuery(
          rates, QStringLiteral("cwSys.mdb"),
          QStringLiteral("select * from wbGL2 where ([year]=") + year + QStringLiteral(") order by mc"),
          false, {}, {}, {}, {}, true))
    return;
  m_loading = true;
  StringGrid1->setRowCount(std::max(2, rates->recordCount() + 1));
  for (int c = 0; c < 15; ++c) StringGrid1->setCell(c, 1, QString());
  int row = 1;
  for (rates->first(); !rates->eof(); rates->next(), ++row) {
    StringGrid1->setCell(0, row, QString::number(row));
    StringGrid1->setCell(1, row, QString());
    StringGrid1->setCell(2, row, rates->fieldByName(QStringLiteral("mc")).asString());
    for (int m = 1; m <= 12; ++m) {
      const double r = rates->fieldByName(QStringLiteral("m") + QString::number(m)).asFloat();
      StringGrid1->setCell(2 + m, row, r != 0 ? FormatAmount(r, 4, 12).trimmed() : QString());
    }
  }
  m_loading = false;
}

bool TfrmPzSr_hdsy::SaveHdsyRates() {
  const QString year = QString::number(HdsyYear.toInt());
  QStringList sql;
  for (int row = 1; row < StringGrid1->rowCount(); ++row) {
    if (StringGrid1->cell(1, row) != QLatin1String("*")) continue;
    QStringList sets;
    for (int m = 1; m <= 12; ++m) {
      QString t = StringGrid1->cell(2 + m, row).trimmed();
      t.remove(QLatin1Char(','));
      if (t.isEmpty()) continue;
      double v = 0;
      if (!decimal15::readNumber(t.toLatin1(), &v)) {
        ShowMessage(StringGrid1->cell(2, row) + QStringLiteral(" ") + kMonths[m - 1] +
                    QStringLiteral("：汇率不是数字"));
        return false;
      }
      sets << QStringLiteral("m") + QString::number(m) + QStringLiteral("=") + decimal15::plainText(v);
    }
    if (!sets.isEmpty())
      sql << QStringLiteral("update wbGL2 set ") + sets.join(QStringLiteral(", ")) +
                 QStringLiteral(" where (mc=") + SqlQuoted(StringGrid1->cell(2, row)) +
                 QStringLiteral(") and ([year]=") + year + QStringLiteral(")");
  }
  if (!sql.isEmpty() &&
      !ExecSqlBatch(QStringLiteral("cwSys.mdb"), sql, QString(), QStringLiteral("保存失败")))
    return false;
  LoadHdsyRates();
  return true;
}

bool TfrmPzSr_hdsy::CheckHdsySteps(int step) {
  if (step == 1 || step == 0) {
    bool any = false;
    for (int i = 0; i < chkLst_1_wbkm->count(); ++i)
      any = any || chkLst_1_wbkm->item(i)->checkState() == Qt::Checked;
    if (!any || cmb_1_hdsy->currentIndex() < 0) {
      ShowMessage(QStringLiteral("第一步不符合要求，请看其说明！"));
      return false;
    }
  }
  if ((step == 2 || step == 0) && StringGrid1->cell(2, 1).trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("第二步不符合要求，请看其说明！"));
    return false;
  }
  return true;
}

void TfrmPzSr_hdsy::btnSaveClick() {
  switch (rdoGrp_step->itemIndex()) {
    case 1:
      if (CheckHdsySteps(1) && SaveHdsyAccounts()) ShowMessage(QStringLiteral("保存完毕"));
      return;
    case 2:
      if (CheckHdsySteps(2) && SaveHdsyRates()) ShowMessage(QStringLiteral("保存完毕"));
      return;
    case 3:
      if (CheckHdsySteps(0)) GenerateExchangeVoucher();
      return;
    default:
      ShowMessage(QStringLiteral("请选择一个步骤！"));
  }
}

void TfrmPzSr_hdsy::GenerateExchangeVoucher() {
  genpz::RevaluationInput in;
  for (int i = 0; i < chkLst_1_wbkm->count(); ++i)
    if (chkLst_1_wbkm->item(i)->checkState() == Qt::Checked)
      in.accounts.insert(CodeOf(chkLst_1_wbkm->item(i)->text()));
  in.gainAccount = CodeOf(cmb_1_hdsy->currentText());
  in.rates = genpz::MonthRates(HdsyYear, HdsyMonth);
  genpz::RevaluationResult out;
  if (!genpz::RevaluationLines(HdsyDb, HdsyYear, HdsyMonth, in, &out)) return;
  if (!out.currenciesWithoutRate.isEmpty())
    ShowMessage(QStringLiteral("以下外币没有输入") + QString::number(HdsyMonth.toInt()) +
                QStringLiteral("月的期末汇率，没有对其生成调汇分录：\n") +
                out.currenciesWithoutRate.join(QStringLiteral("、")));
  if (out.lines.isEmpty()) {
    ShowMessage(QStringLiteral("没有汇兑差，故本次没有生成汇兑损益凭证。"));
    accept();
    return;
  }
  pzsr::AppendLinesToEntry(m_entry, out.lines);
  accept();
}

void RunExchangeRevaluation(TfrmPzSr* entry) {
  if (!entry || entry->SetDbName.isEmpty()) return;
  TfrmPzSr_hdsy w(entry, entry);
  w.HdsyDb = entry->SetDbName;
  w.HdsySetName = entry->cmbZT->currentText();
  w.HdsyYear = entry->edtY->text().trimmed();
  w.HdsyMonth = entry->edtM->text().trimmed();
  w.FormShow();
  w.exec();
}
