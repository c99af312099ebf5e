/*
 * Holds the shared editing state and the editor window for one automatic-voucher definition.
 * ShowAutoPzEditor builds the window on the stack and calls PrepareAutoPzEditor, which resets the
 * globals. For a change it also loads class, summary, attachment count and timing from
 * AutoPzCurrent and locks the class. Showing the window reads the set data once, fills the
 * pickers, shows the validity interval and loads the definition. Choosing a class shows the common
 * fields and exactly one of the seven class panels. btnSaveClick checks the head against the set's
 * stored heads, hands class 6 to SaveTax and writes other classes with WriteAutoPzDefinition;
 * AutoPzSaved is what ShowAutoPzEditor returns.
 */
#include "periodend/widgets/MyJcAutoPz_set.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyKmUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "periodend/AutoPzShared.h"
#include "shell/MyHelp.h"

// 0 for a new definition and 2 for a change. For class 6, btnSaveClick refuses any other value.
int AutoPzEditMode = 0;
int AutoPzEditBh = -1;
int AutoPzEditClass = -1;
// Set by PrepareAutoPzEditor to one more than MaxAccountCodeLength for the set; a length of 8
// gives 9.
int AutoPzCodeWidth = 1;
bool AutoPzSaved = false;
// Reset to "0" and false at each PrepareAutoPzEditor call.
QString AutoPzTaxEntryId = QStringLiteral("0");
bool AutoPzTaxSorting = false;

namespace {

// Indexed by class 0 to 6, in the same order as the rdoGrpLB items.
const char* const kClassDescriptions[7] = {
    "△该类别利用公式生成各种灵活的凭证：\n　　在下表的借贷方中需要填写本系统提供的财务公式，\n"
    "　　以便系统取数时使用；具体使用方法请点击右侧　→",
    "△该类别专门用于自动生成结转商品销售成本的凭证，类似这样：\n　　借：主营业务成本　　65\n"
    "　　　贷：库存商品－－A商品　10*2=20\n　　　　　　　　　－－B商品　15*3=45",
    "△该类别可用于自动生成各种结转的凭证，如：\n　　收支转本年利润、\n　　本年利润转利润分配、\n　　......"
    "等等；",
    "△该类别可用于自动计提固定资产折旧，前提是：\n　　在基础设置－－会计科目设置中对：\n"
    "　　累计折旧、固定资产科目都设置了[固定资产]属性",
    "△该类别可用于应收与预收、应付余预付之间余额的对冲：\n　　借：应收账款－－A公司 100\n"
    "　　贷：预收账款－－A公司 100\n　　......按某种规则对冲",
    "△该类别可用于各类自动摊销或预提，前提是：\n　　在基础设置－－会计科目设置中对：\n"
    "　　无形资产、累计摊销、待摊费用、预提费用等\n　　　　需要摊提的科目设置了[摊销或预提]属性",
    "△该类别可用于计提各种税费，如：\n　　借：税金及附加－－城建税\n　　　　　　　　　－－教育费附加\n"
    "　　贷：应交税费"};

// Classes 0 and 2 get an empty summary, which leaves the text for the user to write.
const char* const kDefaultSummaries[7] = {"",
                                          "期末自动结转销售成本",
                                          "",
                                          "期末自动计提固定资产折旧",
                                          "期末自动科目余额对冲",
                                          "期末自动摊销或预提",
                                          "期末自动计提税费"};

}  // namespace

// The window lives only for this call; the result is the global AutoPzSaved, not the dialog's exec
// code.
bool ShowAutoPzEditor(QWidget* owner, bool isNew) {
  TfrmJcAutoPz_set w(owner);
  PrepareAutoPzEditor(w, isNew);
  w.exec();
  return AutoPzSaved;
}

void PrepareAutoPzEditor(TfrmJcAutoPz_set& w, bool isNew) {
  AutoPzCodeWidth = MaxAccountCodeLength(AutoPzDbName, 1) + 1;
  // Reset here so a result left by an earlier editor can't be returned by this one.
  AutoPzSaved = false;
  AutoPzTaxEntryId = QStringLiteral("0");
  AutoPzTaxSorting = false;
  if (isNew) {
    AutoPzEditMode = 0;
    AutoPzEditBh = -1;
    AutoPzEditClass = -1;
  } else {
    AutoPzEditMode = 2;
    AutoPzEditBh = AutoPzCurrent.bh;
    // The class is the first character of LB read as a number, so an LB starting with "3" gives
    // class 3. An empty LB gives -1, and a non-digit first character gives 0.
    AutoPzEditClass = AutoPzCurrent.LB.isEmpty() ? -1 : AutoPzCurrent.LB.left(1).toInt();
  }
  w.lblTitle->setText(isNew ? QStringLiteral("期末自动生成凭证的设置【增加】")
                            : QStringLiteral("期末自动生成凭证的设置【修改】"));
  w.lblZT->setText(QStringLiteral("账套名称：") + AutoPzSetName);
  if (!isNew) {
    w.rdoGrpLB->setItemIndex(AutoPzEditClass);
    // Called directly to show the class panel. It also writes the default summary, which is why
    // the stored zy0 is set after it.
    w.rdoGrpLBClick();
    w.edtZY0->setText(AutoPzCurrent.zy0);
    w.edtFjs->setText(QString::number(AutoPzCurrent.fjs));
    w.rdoGrpWhen->setItemIndex(AutoPzCurrent.iWhen);
    // A definition's class cannot be changed once it is stored.
    w.rdoGrpLB->setEnabled(false);
  }
}

TfrmJcAutoPz_set::TfrmJcAutoPz_set(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmJcAutoPz_set"));
  setWindowTitle(QStringLiteral("期末自动生成凭证的设置"));
  m_fields = new FieldEdits(this);
  BuildCommonControls();
  BuildCustomPanel();
  BuildSalesCostPanel();
  BuildCarryForwardPanel();
  BuildMemoPanels();
  BuildOffsetPanel();
  BuildTaxPanel();
  LayOutControls();
  ConnectEvents();
  ConnectTaxEvents();
  // the common fields and the panels show once a class is chosen
  btnStudyGS->hide();
  btn_6_memo->hide();
  memLB->hide();
  m_common->hide();
  for (QWidget* p : pnl_) p->hide();
  // Starts at 永久, which hides the whole period panel until another mode is chosen.
  cmb_period->setCurrentIndex(0);
  cmb_periodChange();
  setFormShow(Show::Once);
  resize(1000, 640);
  FitFormToScreen(this);
}

TfrmJcAutoPz_set::~TfrmJcAutoPz_set() { FormClose(); }

void TfrmJcAutoPz_set::BuildCommonControls() {
  lblTitle = titleLabel(this, QString());
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  lblZT = namedLabel(this, "lblZT");
  rdoGrpLB = new RadioGroup(
      this, "rdoGrpLB", QString(),
      {QStringLiteral("自定义类"), QStringLiteral("销售成本结转类"), QStringLiteral("通用结转类"),
       QStringLiteral("计提折旧类"), QStringLiteral("科目余额对冲类"), QStringLiteral("摊销或预提类"),
       QStringLiteral("计提税费类")},
      4);
  memLB = named(new QPlainTextEdit(this), "memLB");
  memLB->setReadOnly(true);
  memLB->setMaximumHeight(90);
  QPalette olive = memLB->palette();
  olive.setColor(QPalette::Text, QColor(128, 128, 0));
  memLB->setPalette(olive);
  btnStudyGS = namedButton(this, "btnStudyGS", QStringLiteral("三分钟学会公式"));
  btn_6_memo = namedButton(this, "btn_6_memo", QStringLiteral("重要说明"));

  m_common = new QWidget(this);
  edtZY0 = named(new QLineEdit(m_common), "edtZY0");
  edtFjs = named(new QLineEdit(m_common), "edtFjs");
  edtFjs->setText(QStringLiteral("0"));
  edtFjs->setMaximumWidth(60);
  rdoGrpWhen = new RadioGroup(
      m_common, "rdoGrpWhen", QString(),
      {QStringLiteral("月末"), QStringLiteral("季末"), QStringLiteral("年末"), QStringLiteral("暂停")}, 4);
  rdoGrpWhen->setItemIndex(0);
  cmb_period = named(new QComboBox(m_common), "cmb_period");
  cmb_period->addItems({QStringLiteral("永久"), QStringLiteral("开始　→　某结束年月"),
                        QStringLiteral("某开始年月　→　永久"), QStringLiteral("某开始年月　→　某结束年月")});
  pnl_period = named(new QWidget(m_common), "pnl_period");
  m_startFields = new QWidget(pnl_period);
  m_endFields = new QWidget(pnl_period);
  edt_Y1 = named(new QLineEdit(m_startFields), "edt_Y1");
  edt_M1 = named(new QLineEdit(m_startFields), "edt_M1");
  edt_Y2 = named(new QLineEdit(m_endFields), "edt_Y2");
  edt_M2 = named(new QLineEdit(m_endFields), "edt_M2");
  for (QLineEdit* e : {edt_Y1, edt_M1, edt_Y2, edt_M2}) {
    e->setText(QStringLiteral("0"));
    e->setMaximumWidth(e == edt_Y1 || e == edt_Y2 ? 60 : 40);
  }
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("退出&Z"));
  for (int i = 0; i < 7; ++i) {
    pnl_[i] = new QWidget(this);
    pnl_[i]->setObjectName(QStringLiteral("pnl_%1").arg(i));
  }

  m_fields->watch(edtFjs, false, [](const QString& t) {
    return CheckTextRange(QStringLiteral("附件数"), t, 1, 4, QStringLiteral("0"), QStringLiteral("-1"));
  });
  m_fields->watch(edt_Y1, true, [](const QString& t) {
    return CheckTextRange(QStringLiteral("开始年"), t, 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
  });
  m_fields->watch(edt_Y2, true, [](const QString& t) {
    return CheckTextRange(QStringLiteral("结束年"), t, 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
  });
  m_fields->watch(edt_M1, true,
                  [](const QString& t) { return CheckFloatRange(QStringLiteral("开始月"), t, 1, 12); });
  m_fields->watch(edt_M2, true,
                  [](const QString& t) { return CheckFloatRange(QStringLiteral("结束月"), t, 1, 12); });
  m_fields->exempt(btnCancel);
}

void TfrmJcAutoPz_set::LayOutControls() {
  auto* start = new QHBoxLayout(m_startFields);
  start->setContentsMargins(0, 0, 0, 0);
  start->addWidget(new QLabel(QStringLiteral("开始年月："), m_startFields));
  start->addWidget(edt_Y1);
  start->addWidget(edt_M1);
  auto* end = new QHBoxLayout(m_endFields);
  end->setContentsMargins(0, 0, 0, 0);
  end->addWidget(new QLabel(QStringLiteral("─→结束年月："), m_endFields));
  end->addWidget(edt_Y2);
  end->addWidget(edt_M2);
  auto* period = new QHBoxLayout(pnl_period);
  period->setContentsMargins(0, 0, 0, 0);
  period->addWidget(m_startFields);
  period->addWidget(m_endFields);
  period->addStretch();

  auto* common = new QVBoxLayout(m_common);
  common->setContentsMargins(0, 0, 0, 0);
  common->addLayout(
      fieldRow(m_common, {QStringLiteral("凭证摘要："), edtZY0, QStringLiteral("附件数："), edtFjs}));
  common->addLayout(fieldRow(m_common, {QStringLiteral("生成时间："), rdoGrpWhen}));
  auto* interval = fieldRow(m_common, {QStringLiteral("有效区间："), cmb_period, pnl_period});
  common->addLayout(interval);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addWidget(lblZT);
  auto* classRow = new QHBoxLayout;
  classRow->addWidget(rdoGrpLB, 1);
  classRow->addWidget(memLB, 1);
  auto* helpButtons = new QVBoxLayout;
  helpButtons->addWidget(btnStudyGS);
  helpButtons->addWidget(btn_6_memo);
  helpButtons->addStretch();
  classRow->addLayout(helpButtons);
  layout->addLayout(classRow);
  layout->addWidget(m_common);
  // Every panel takes stretch 1, but only the one for the chosen class is visible at a time.
  for (QWidget* p : pnl_) layout->addWidget(p, 1);
  layout->addStretch(0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
}

void TfrmJcAutoPz_set::ConnectEvents() {
  connect(rdoGrpLB, &RadioGroup::clicked, this, [this] { rdoGrpLBClick(); });
  connect(cmb_period, &QComboBox::currentIndexChanged, this, [this] { cmb_periodChange(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnStudyGS, &QPushButton::clicked, this, [] { ShowHelp(203); });
  connect(btn_6_memo, &QPushButton::clicked, this, [] { ShowHelp(2032); });
}

void TfrmJcAutoPz_set::FormShow() {
  // The pickers are filled only when the set data could be read; the interval and the definition
  // load either way.
  if (EnsureSetData()) FillPickers();
  ShowInterval();
  LoadDefinition();
}

void TfrmJcAutoPz_set::FormClose() { m_fields->setQuiet(true); }

bool TfrmJcAutoPz_set::EnsureSetData() {
  // The set data is read at most once per window, and only when a read has succeeded.
  if (m_setRead) return true;
  if (AutoPzDbName.isEmpty() || !ReadAutoPzSetData(AutoPzDbName, m_set)) return false;
  m_setRead = true;
  return true;
}

void TfrmJcAutoPz_set::ShowInterval() {
  int mode = 0;
  // Only a stored definition (mode 2 with bh above 0) fills the year and month edits; a new one
  // keeps their "0".
  if (AutoPzEditMode == 2 && AutoPzEditBh > 0) {
    const AutoVoucherHead& h = AutoPzCurrent;
    const bool noBegin = h.beginY == 0 && h.beginM == 0;
    const bool noEnd = h.endY == 0 && h.endM == 0;
    // A begin of 0 and 0 means no start, and an end of 0 and 0 means no end. For example, a begin
    // set with an end of 0 and 0 gives mode 2, "某开始年月 → 永久".
    mode = noBegin && noEnd ? 0 : noBegin ? 1 : noEnd ? 2 : 3;
    edt_Y1->setText(QString::number(h.beginY));
    edt_M1->setText(QString::number(h.beginM));
    edt_Y2->setText(QString::number(h.endY));
    edt_M2->setText(QString::number(h.endM));
  }
  cmb_period->setCurrentIndex(mode);
  // Called directly because currentIndexChanged doesn't fire when the mode equals the current
  // index.
  cmb_periodChange();
}

void TfrmJcAutoPz_set::cmb_periodChange() {
  const int mode = cmb_period->currentIndex();
  // Mode 1 shows only the end fields, mode 2 only the start fields, and mode 3 both.
  pnl_period->setVisible(mode > 0);
  m_startFields->setVisible(mode == 2 || mode == 3);
  m_endFields->setVisible(mode == 1 || mode == 3);
}

void TfrmJcAutoPz_set::rdoGrpLBClick() {
  const int cls = rdoGrpLB->itemIndex();
  // An index of -1 (nothing chosen) or beyond the seven classes changes nothing.
  if (cls < 0 || cls > 6) return;
  AutoPzEditClass = cls;
  m_common->show();
  // The tax entry fields go before their page shows: a page shown with them
  // would widen the window for good.
  if (cls == 6 && AutoPzEditMode != 2) TaxShowFields(false, false);
  for (int i = 0; i < 7; ++i) pnl_[i]->setVisible(i == cls);
  // Picking a class always replaces the summary with that class's default text.
  edtZY0->setText(QString::fromUtf8(kDefaultSummaries[cls]));
  btnStudyGS->setVisible(cls == 0);
  btn_6_memo->setVisible(cls == 6);
  memLB->setPlainText(QString::fromUtf8(kClassDescriptions[cls]));
  memLB->show();
  // The tax entry list is refreshed here only when adding; a change keeps what the edit flow
  // loaded.
  if (cls == 6 && AutoPzEditMode != 2) TaxRefreshList(true);
}

AutoPzHeadInput TfrmJcAutoPz_set::HeadInput() const {
  AutoPzHeadInput in;
  in.bh = AutoPzEditBh;
  in.lb = AutoPzEditClass;
  in.zy0 = edtZY0->text();
  in.fjs = edtFjs->text();
  // With no timing selected, the head gets 0 (月末).
  in.iWhen = std::max(0, rdoGrpWhen->itemIndex());
  in.periodMode = cmb_period->currentIndex();
  in.y1 = edt_Y1->text();
  in.m1 = edt_M1->text();
  in.y2 = edt_Y2->text();
  in.m2 = edt_M2->text();
  return in;
}

void TfrmJcAutoPz_set::btnSaveClick() {
  // Commits a pending grid edit and the two custom lists before any value is read, so the save
  // sees what was just typed.
  StrGrd_0_dy->commitEditor();
  CustomListExit(cmbKjkm);
  CustomListExit(cmbFzkm);
  if (AutoPzEditClass < 0) {
    ShowMessage(QStringLiteral("请选择一个类别！"));
    return;
  }
  // For class 6, a mode other than 0 or 2 stops the save with the hint to press 增加分录 or 修改分录
  // first.
  if (AutoPzEditClass == 6 && AutoPzEditMode != 0 && AutoPzEditMode != 2) {
    ShowMessage(QStringLiteral(
        "要增加新分录、必须先点击[增加分录]\r要修改某分录、必须先点击[修改分录]\r否则无法保存！"));
    return;
  }
  if (!EnsureSetData()) return;
  QList<AutoVoucherHead> heads;
  // The stored heads are read fresh so the common check compares against the set as it is now.
  if (!ReadAutoPzHeads(AutoPzDbName, heads)) return;
  AutoPzHeadInput head = HeadInput();
  const QString refusal = AutoPzCommonRefusal(head, heads);
  // The interval edits get back the texts held in head after the check, before a refusal can
  // return.
  for (auto [edit, text] :
       {std::pair{edt_Y1, head.y1}, {edt_M1, head.m1}, {edt_Y2, head.y2}, {edt_M2, head.m2}})
    edit->setText(text);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    // Focus goes to the summary only when it is the empty field; other refusals leave focus where
    // it was.
    if (edtZY0->text().trimmed().isEmpty()) edtZY0->setFocus();
    return;
  }
  AutoPzDefinition def;
  if (AutoPzEditClass == 6) {
    // Class 6 is saved entirely by SaveTax, which leaves AutoPzSaved and the window as it chooses.
    SaveTax(def, head);
    return;
  }
  if (!AutoPzHeadFromInput(head, def.head)) {
    ShowMessage(QStringLiteral("保存失败！"));
    return;
  }
  // Fills the class-specific part of def; a false result stops the save without further messages
  // here.
  if (!CheckAndFillClass(def)) return;
  QString error;
  switch (WriteAutoPzDefinition(AutoPzDbName, def, &error)) {
    // A set may hold only one depreciation definition and only one amortisation definition.
    case AutoPzWriteResult::OnlyOneDepreciation:
      ShowMessage(QStringLiteral("已经存在一个自动计提折旧的设置了！\n\n只允许有一个！所以不能再增加了！"));
      return;
    case AutoPzWriteResult::OnlyOneAmortisation:
      ShowMessage(QStringLiteral("已经存在一个自动摊销或预提的设置了！\n\n只允许有一个！所以不能再增加了！"));
      return;
    case AutoPzWriteResult::Failed:
      ShowMessage(QStringLiteral("保存失败！") +
                  (error.isEmpty() ? QString() : QStringLiteral("\r\r") + error));
      return;
    case AutoPzWriteResult::Saved:
      break;
  }
  // AutoPzEditBh takes the bh that def.head holds after the write.
  AutoPzEditBh = def.head.bh;
  ShowMessage(QStringLiteral("保存成功！"));
  AutoPzSaved = true;
  m_fields->finish(this, true);
}

void TfrmJcAutoPz_set::btnCancelClick() {
  // Leaving while class 6 is chosen makes ShowAutoPzEditor return true; leaving with any other
  // class returns false.
  AutoPzSaved = AutoPzEditClass == 6;
  m_fields->finish(this, false);
}
