#include "ledgersetup/MyJcKm2S.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "ledgersetup/ChartScreen.h"
#include "ledgersetup/KmMigrate.h"
#include "ledgersetup/RecodeCommit.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "reports/AccountListChanges.h"
#include "reports/AccountPlaces.h"
#include "reports/DefinitionCommit.h"
#include "reports/ReportWorkbook.h"
#include "shell/MyProgress.h"

int JcKm2SMode = 0;
QString JcKm2SDbName;
QString JcKm2SSetName;
QString JcKm2SCodeRule;
bool JcKm2SIsGovernment = false;
jetdb::Dataset* JcKm2SAccounts = nullptr;
KmAccountFields JcKm2SOldValues;
KmAccountFields JcKm2SNewValues;
bool JcKm2SSaved = false;
int JcKm2SStartYear = 0;
int JcKm2SStartMonth = 0;
int ParentHandOverResult = 0;
QString TakeOverItemId = QStringLiteral("0");
QString JoinedSiblingCode;

namespace {

const QString kAccountsSql = QStringLiteral("select * from kjkmGL order by dm ");

// The progress window's sink for a chart change.
KmProgress ProgressSink(LongChangeProgress& shown) {
  return {[&shown](const QString& title, int count) { shown.start(title, count); },
          [&shown] { shown.step(); }, [&shown] { shown.finish(); }};
}

QString Lines(const QStringList& l) { return l.join(QLatin1Char('\n')); }

// The list as stored after a change the database refused; a list that
// cannot be read again is met by the next action.
void RequeryQuietly(jetdb::Dataset& accounts) {
  try {
    accounts.requery();
  } catch (const jetdb::Error&) {
  }
}

// The attribute (kjkmGL.sx) of an index of 核算属性 and 折旧/原值.
int SxOfIndex(int Index, int FixedAssetIndex) {
  if (Index == 9) return 9;
  if (Index == 8) return FixedAssetIndex == 0 ? 13 : (FixedAssetIndex == 1 ? 14 : -1);
  return Index;
}

// A new code and the places of the set that name the old one
// (reports/AccountPlaces.h lists them all).
struct RecodeCarry {
  bool carry = false;
  QString definitionFile;
  DefinitionCarry definition;
};

// Names the places that still name the old code and asks whether the new
// one goes into them. False when they cannot be read (said; nothing written).
bool AskRecodeCarry(jetdb::Connection& db, const KmAccountFields& o, const KmAccountFields& n,
                    RecodeCarry& out) {
  QList<CodePlace> places = AccountPlacesInTables(db);
  out.definitionFile = SetDefinitionFile(JcKm2SDbName);
  QString error;
  if (!AccountPlacesInDefinition(out.definitionFile, &places, &error)) {
    ShowMessage(QStringLiteral("报表定义文件 [") + out.definitionFile + QStringLiteral("] 无法读取：\n\n") +
                error + QStringLiteral("\n\n科目代码没有修改。"));
    return false;
  }
  // The budget tables count only in a government set.
  if (!JcKm2SIsGovernment)
    places.removeIf([](const CodePlace& p) {
      return p.kind == CodePlaceKind::BudgetRule || p.kind == CodePlaceKind::BudgetGroup;
    });
  const QStringList naming = PlacesNaming(places, o.dm);
  if (naming.isEmpty()) return true;
  constexpr int kShown = 20;
  QStringList shown = naming.mid(0, kShown);
  if (naming.size() > kShown) shown << QStringLiteral("……共 %1 处").arg(naming.size());
  out.carry = AskYesNo(o.dm + QStringLiteral(" ") + o.mc + QStringLiteral("\n\n以下地方用到了该代码：\n\n") +
                       shown.join(u'\n') + QStringLiteral("\n\n是否将这些地方一并改为新代码 ") + n.dm +
                       QStringLiteral(" ？\n\n（选[否]则这些地方仍用 ") + o.dm +
                       QStringLiteral("，数据检查时会逐一指出。）"));
  if (out.carry && !out.definition.prepare(out.definitionFile, o.dm, n.dm, &error)) {
    ShowMessage(QStringLiteral("报表定义文件 [") + out.definitionFile + QStringLiteral("] 无法读取：\n\n") +
                error + QStringLiteral("\n\n科目代码没有修改。"));
    return false;
  }
  return true;
}

// A further sub-account and the sibling it goes beside.
struct SiblingJoin {
  QString sibling;  // empty: no sibling is named one by one anywhere
  QString definitionFile;
  DefinitionCarry definition;
};

// The codes of the parent's other sub-accounts of the new code's level,
// with their names, in code order.
QList<std::pair<QString, QString>> Siblings(jetdb::Dataset& accounts, const QString& parent,
                                            const QString& code) {
  QList<std::pair<QString, QString>> out;
  const bool wasFiltered = accounts.filtered();
  accounts.setFiltered(false);
  for (accounts.first(); !accounts.eof(); accounts.next()) {
    const QString dm = accounts.fieldByName(QStringLiteral("dm")).asString().trimmed();
    if (dm.size() == code.size() && dm != code && dm.startsWith(parent))
      out.append({dm, accounts.fieldByName(QStringLiteral("mc")).asString().trimmed()});
  }
  accounts.setFiltered(wasFiltered);
  std::sort(out.begin(), out.end());
  return out;
}

// Where the siblings of a further sub-account are named one by one (report
// cells, carry-forwards, fetch lists, budget lines), the user chooses the
// one the new account is like, and the definition's rewrite is prepared.
// The same for an account given a new code under another parent
// (recodedFrom its old code; carried: the definition's cells let the old
// code go and read the new one only beside the sibling, since a line of the
// old parent's no longer holds it, in the same rewrite). False when the user gave up or the
// definition cannot be read (said; nothing written).
bool AskSiblingJoin(QWidget* parent, jetdb::Connection& db, jetdb::Dataset& accounts,
                    const KmAccountFields& n, const QString& parentCode, SiblingJoin& out,
                    const QString& recodedFrom = {}, bool carried = false) {
  const QString from = carried ? recodedFrom : QString();
  const QString nothing =
      recodedFrom.isEmpty() ? QStringLiteral("\n\n科目没有增加。") : QStringLiteral("\n\n科目代码没有修改。");
  out.definitionFile = SetDefinitionFile(JcKm2SDbName);
  QString error;
  // What an earlier change left of the definition is settled before it is read.
  if (!SettleDefinitionOn(db, out.definitionFile, &error)) {
    ShowMessage(DefinitionNotInPlaceMessage(
        out.definitionFile, error,
        recodedFrom.isEmpty() ? QStringLiteral("科目没有增加") : QStringLiteral("科目代码没有修改")));
    return false;
  }
  const QString unreadable =
      QStringLiteral("报表定义文件 [") + out.definitionFile + QStringLiteral("] 无法读取：\n\n");
  const QList<std::pair<QString, QString>> siblings = Siblings(accounts, parentCode, n.dm);
  QStringList codes;
  for (const auto& sibling : siblings) codes << sibling.first;
  // The cells that would take the new code in beside each sibling.
  QHash<QString, QStringList> cells;
  if (!DefinitionCellsJoiningSibling(out.definitionFile, codes, n.dm, &cells, &error)) {
    ShowMessage(unreadable + error + nothing);
    return false;
  }
  QList<SiblingChoice> choices;
  for (const auto& [code, name] : siblings) {
    QStringList places = cells.value(code);
    places << PlacesJoiningSibling(db, code, n.dm, JcKm2SIsGovernment, from);
    if (!places.isEmpty()) choices.append({code, name, places});
  }
  if (choices.isEmpty()) return true;
  // The sibling the user would expect: the last 其他, else the last one.
  int proposed = int(choices.size()) - 1;
  for (int i = 0; i < choices.size(); ++i)
    if (choices[i].name.contains(QStringLiteral("其他"))) proposed = i;
  JoinedSiblingCode.clear();
  {
    TfrmJcKm2S_sibling dlg(parent, n, choices, proposed, !recodedFrom.isEmpty());
    dlg.exec();
  }
  if (JoinedSiblingCode.isEmpty()) {
    ShowMessage(recodedFrom.isEmpty() ? QStringLiteral("没有增加！") : QStringLiteral("没有修改！"));
    return false;
  }
  out.sibling = JoinedSiblingCode;
  const QString sibling = out.sibling, code = n.dm;
  const bool prepared =
      from.isEmpty()
          ? out.definition.prepareJoin(out.definitionFile, sibling, code, &error)
          : out.definition.prepare(
                out.definitionFile,
                [&](const QString& text) {
                  return JoinSiblingInFormula(RemoveAccountFromFormula(text, from, {}), sibling, code);
                },
                [&](const QString& marker) {
                  return JoinSiblingInMarker(RemoveAccountFromMarker(marker, from, {}), sibling, code);
                },
                &error);
  if (!prepared) {
    ShowMessage(QStringLiteral("报表定义文件 [") + out.definitionFile + QStringLiteral("] 无法改写：\n\n") +
                error + nothing);
    return false;
  }
  return true;
}

const QString kCodeChangeAdvice = Lines({
    QStringLiteral("●【科目代码】的增加与修改的影响与处理办法："),
    QString(),
    QStringLiteral("　1、增加或修改了一级科目的代码，会影响会计报表的取数，"),
    QStringLiteral("　　 须到【报表设计】里录入或修改相应的取数公式；"),
    QStringLiteral("　2、修改了科目代码，期末结转凭证的设置里用到该科目的，"),
    QStringLiteral("　　 须到【期末结转设置】里重新选择。"),
});

QString AttributeHelp(int Index) {
  switch (Index) {
    case 0:
      return QStringLiteral("●(无)：只核算到本科目，不需要辅助科目。");
    case 1:
    case 2:
      return Lines({QStringLiteral(
                        "●户头或日记账：须在【辅助科目】的[户头]类别里增加户头名称（如人民币户、美元户）。"),
                    QStringLiteral("　凭证：借 银行存款(工行)　人民币户　1000.00"),
                    QStringLiteral("　生成：日记账　日期｜凭证号｜摘要｜借方｜贷方｜余额")});
    case 3:
    case 4:
      return Lines({QStringLiteral("●实物：须在【辅助科目】的[实物]类别里增加商品或材料的名称。"),
                    QStringLiteral("　凭证：借 库存商品　商品A　数量 10　单价 5.00　金额 50.00"),
                    Index == 4 ? QStringLiteral("　生成：辅助账　日期｜摘要｜数量｜单价｜借方｜贷方｜余额")
                               : QStringLiteral("　生成：辅助账　日期｜摘要｜借方｜贷方｜余额")});
    case 8:
      return Lines({QStringLiteral("●固定资产：两个科目配对使用："),
                    QStringLiteral("　累计折旧　　固定资产(折旧)"),
                    QStringLiteral("　固定资产　　固定资产(原值)"),
                    QStringLiteral("　固定资产科目的每个下级科目都须设置为 固定资产(原值)。")});
    case 9:
      return Lines({QStringLiteral("●摊销或预提：适用于长期待摊费用、预提费用等科目；"),
                    QStringLiteral("　设置后，每月可自动生成摊销或预提凭证。")});
    default:
      return Lines({QStringLiteral("●") + AttributeName(Index, false) +
                        QStringLiteral("：须在【辅助科目】的对应类别里增加实际的名称。"),
                    QStringLiteral("　凭证：借 管理费用　办公室　100.00"),
                    QStringLiteral("　生成：辅助账　日期｜摘要｜借方｜贷方｜余额")});
  }
}

}  // namespace

void CarryRecodedAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode) {
  CarryAccountInTables(Db, OldCode, NewCode,
                       [](jetdb::Connection& d, const QString& from, const QString& to) {
                         MoveAccountEverywhere(d, from, to, AccountMove::Renamed);
                       });
}

TfrmJcKm2S::TfrmJcKm2S(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcKm2S"));
  FormCreate();
}

TfrmJcKm2S::~TfrmJcKm2S() = default;

void TfrmJcKm2S::FormCreate() {
  setWindowTitle(QStringLiteral("增加会计科目"));
  auto* root = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  lblZtmc = namedLabel(this, "lblZtmc");
  lblKjgs = namedLabel(this, "lblKjgs");
  head->addWidget(lblZtmc, 1);
  head->addWidget(lblKjgs);
  root->addLayout(head);

  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* fields = new QGridLayout;
  const QString imeHint = QStringLiteral("可在 [其他功能－－运行参数设置]处选择一种输入法");
  edtKjdm = namedEdit(this, "edtKjdm", 20);
  edtKjdm->setToolTip(imeHint);
  // Digits only, pasted text included.
  edtKjdm->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtKjdm));
  // The column holds 50 characters; a longer name could not be stored.
  edtKmmc = namedEdit(this, "edtKmmc", 50);
  edtKmmc->setToolTip(imeHint);
  edtBZ = namedEdit(this, "edtBZ", 20);
  fields->addWidget(new QLabel(QStringLiteral("科目代码"), this), 0, 0);
  fields->addWidget(edtKjdm, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("科目名称"), this), 1, 0);
  fields->addWidget(edtKmmc, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("备注"), this), 2, 0);
  fields->addWidget(edtBZ, 2, 1);
  left->addLayout(fields);

  rdoGrpLB = new RadioGroup(this, "rdoGrpLB", QStringLiteral("科目类别"), 3);
  rdoGrpLB->setItems({QStringLiteral("资产"), QStringLiteral("负债"), QStringLiteral("权益"),
                      QStringLiteral("收入"), QStringLiteral("成本"), QStringLiteral("费用")});
  left->addWidget(rdoGrpLB);
  chkIsYskm = named(new QCheckBox(QStringLiteral("本科目为预算科目"), this), "chkIsYskm");
  chkIsYskm->setStyleSheet(QStringLiteral("color: red"));
  chkIsYskm->hide();
  left->addWidget(chkIsYskm);
  auto* sideRow = new QHBoxLayout;
  rdoGrpFX = new RadioGroup(this, "rdoGrpFX", QStringLiteral("余额方向"), 2);
  rdoGrpFX->setItems({QStringLiteral("借方"), QStringLiteral("贷方")});
  rdoGrpHB = new RadioGroup(this, "rdoGrpHB", QStringLiteral("货币科目"), 2);
  rdoGrpHB->setItems({QStringLiteral("是"), QStringLiteral("否")});
  sideRow->addWidget(rdoGrpFX);
  sideRow->addWidget(rdoGrpHB);
  left->addLayout(sideRow);
  rdoGrpSX = new RadioGroup(this, "rdoGrpSX", QStringLiteral("核算属性"), 3);
  rdoGrpSX->setItems({QStringLiteral("(无)"), QStringLiteral("户头"), QStringLiteral("日记账"),
                      QStringLiteral("实物"), QStringLiteral("实物加数量"), QStringLiteral("项目"),
                      QStringLiteral("部门"), QStringLiteral("单位"), QStringLiteral("固定资产"),
                      QStringLiteral("摊销或预提")});
  left->addWidget(rdoGrpSX);
  rdoGrpSX2 = new RadioGroup(this, "rdoGrpSX2", QString(), 2);
  rdoGrpSX2->setItems({QStringLiteral("折旧"), QStringLiteral("原值")});
  rdoGrpSX2->hide();
  left->addWidget(rdoGrpSX2);
  left->addStretch(1);
  body->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("说明"), this));
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMinimumWidth(360);
  right->addWidget(Memo1, 1);
  body->addLayout(right, 2);
  root->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存(&S)"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("退出(&Z)"));
  btnSave->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);

  connect(btnSave, &QPushButton::clicked, this, &TfrmJcKm2S::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmJcKm2S::btnCancelClick);
  connect(rdoGrpLB, &RadioGroup::clicked, this, [this] { UpdateBudgetBox(); });
  connect(rdoGrpSX, &RadioGroup::clicked, this, [this] { rdoGrpSXClick(); });
  for (QWidget* w : QList<QWidget*>{edtKjdm, edtKmmc, edtBZ}) w->installEventFilter(this);
  for (RadioGroup* g : {rdoGrpLB, rdoGrpFX, rdoGrpHB, rdoGrpSX})
    for (int i = 0; i < g->items().size(); ++i) g->button(i)->installEventFilter(this);
  SetImeMode(edtKjdm, false);
  resize(860, 600);
  FitFormToScreen(this);
}

void TfrmJcKm2S::FormShow() {
  if (JcKm2SIsGovernment) rdoGrpLB->setItemText(2, QStringLiteral("结余"));
  lblZtmc->setText(QStringLiteral("账套名称： ") + JcKm2SSetName);
  lblKjgs->setText(QStringLiteral("编码规则： ") + JcKm2SCodeRule);
  if (JcKm2SMode == 2) {
    setWindowTitle(QStringLiteral("修改会计科目"));
    LoadFields(JcKm2SOldValues);
  } else if (rdoGrpHB->itemIndex() < 0) {
    rdoGrpHB->setItemIndex(1);
  }
  UpdateBudgetBox();
  m_levels = BuildLevelTable(JcKm2SCodeRule);
  JcKm2SSaved = false;
  edtKjdm->setFocus();
}

void TfrmJcKm2S::FormClose() {
  delete frmProgress;
  m_ownAccounts.reset();
}

void TfrmJcKm2S::LoadFields(const KmAccountFields& v) {
  edtKjdm->setText(v.dm);
  edtKmmc->setText(v.mc);
  edtBZ->setText(v.bz);
  const bool budget = v.lb >= 12 && v.lb <= 15;
  rdoGrpLB->setItemIndex(budget ? v.lb - 10 : v.lb);
  chkIsYskm->setChecked(v.lb == 12 || v.lb == 13 || v.lb == 15);
  rdoGrpFX->setItemIndex(v.fx);
  rdoGrpHB->setItemIndex(v.hb == 1 ? 0 : (v.hb == 0 ? 1 : -1));
  if (v.sx == 13 || v.sx == 14) {
    rdoGrpSX->setItemIndex(8);
    rdoGrpSX2->setItemIndex(v.sx == 13 ? 0 : 1);
  } else {
    rdoGrpSX->setItemIndex(v.sx);
    rdoGrpSX2->setItemIndex(-1);
  }
  rdoGrpSX2->setVisible(rdoGrpSX->itemIndex() == 8);
  UpdateBudgetBox();
}

void TfrmJcKm2S::FillProposal(const QString& Code, int Lb, int Fx, bool Hb, int Sx) {
  KmAccountFields v;
  v.dm = Code;
  v.lb = Lb;
  v.fx = Fx;
  v.hb = Hb ? 1 : 0;
  v.sx = Sx;
  LoadFields(v);
}

KmAccountFields TfrmJcKm2S::ReadControls() const {
  KmAccountFields v;
  v.dm = edtKjdm->text().trimmed();
  v.mc = edtKmmc->text().trimmed();
  v.bz = edtBZ->text().trimmed();
  v.lb = rdoGrpLB->itemIndex();
  if (JcKm2SIsGovernment && chkIsYskm->isChecked() && (v.lb == 2 || v.lb == 3 || v.lb == 5)) v.lb += 10;
  v.fx = rdoGrpFX->itemIndex();
  const int hb = rdoGrpHB->itemIndex();
  v.hb = hb == 0 ? 1 : (hb == 1 ? 0 : -1);
  const int sx = rdoGrpSX->itemIndex();
  v.sx = sx < 0 ? -1 : SxOfIndex(sx, rdoGrpSX2->itemIndex());
  v.fixedAssetOpen = sx == 8 && v.sx < 0;
  return v;
}

void TfrmJcKm2S::UpdateBudgetBox() {
  const int i = rdoGrpLB->itemIndex();
  chkIsYskm->setVisible(JcKm2SIsGovernment && (i == 2 || i == 3 || i == 5));
}

void TfrmJcKm2S::rdoGrpSXClick() {
  const int i = rdoGrpSX->itemIndex();
  rdoGrpSX2->setVisible(i == 8);
  ShowFieldHelp(rdoGrpSX);
  Memo1->appendPlainText(QString());
  Memo1->appendPlainText(AttributeHelp(i));
}

void TfrmJcKm2S::ShowFieldHelp(QWidget* field) {
  QString text;
  if (field == edtKjdm) {
    text = Lines({QStringLiteral("●【科目代码】应输入从第一级到本级的全部代码。"), QString(),
                  QStringLiteral("　例如：编码规则为 4333 时，一级科目 6005，其下级为 6005001，"),
                  QStringLiteral("　再下级为 6005001001。"), QString(),
                  QStringLiteral("　修改科目代码会影响期末结转凭证的设置和报表的设计，"),
                  QStringLiteral("　修改后须到相应处重新设置。")});
  } else if (field == edtKmmc) {
    text = Lines({QStringLiteral("●【科目名称】只需输入本级的名称即可。"),
                  QStringLiteral("　例如：银行存款下的工商银行，只需输入“工商银行”。")});
  } else if (field == edtBZ) {
    text = QStringLiteral("●【备注】只是说明而已，不起其他任何作用。");
  } else if (field == rdoGrpLB) {
    text = Lines({QStringLiteral("●【科目类别】将会计科目分成几个大类；"),
                  QStringLiteral("　明细科目的类别必须与其一级科目一致。")});
  } else if (field == rdoGrpFX) {
    text = Lines({QStringLiteral("●“余额方向”是指科目的正常余额方向。"),
                  QStringLiteral("　资产、成本、费用类一般在借方；负债、权益、收入类一般在贷方。"),
                  QStringLiteral("●注意：同一总账科目下的所有下级科目的余额方向必须一致。")});
  } else if (field == rdoGrpHB) {
    text = Lines({QStringLiteral("●【货币科目】是指该科目是否是货币性科目。"),
                  QStringLiteral("　如库存现金、银行存款等。")});
  } else if (field == rdoGrpSX) {
    text = Lines({QStringLiteral("●核算属性决定了对该会计科目核算的详细程度："),
                  QStringLiteral("　只有末级科目的属性才起作用。")});
  }
  if (!text.isEmpty()) Memo1->setPlainText(text);
}

bool TfrmJcKm2S::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::FocusIn && w) {
    QWidget* field = w;
    for (RadioGroup* g : {rdoGrpLB, rdoGrpFX, rdoGrpHB, rdoGrpSX})
      if (w->parentWidget() == g) field = g;
    ShowFieldHelp(field);
    if (w == edtKmmc) {
      ActivateKeyboardLayoutAt(ImeChineseIndex);
      if (ImeForce) SetImeMode(edtKmmc, true);
    } else if (w == edtKjdm) {
      ActivateFirstKeyboardLayout();
    }
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEnterKey(key->key())) {
      if (w == edtKjdm) return edtKmmc->setFocus(), true;
      if (w == edtKmmc) return edtBZ->setFocus(), true;
    }
    if (w == edtKjdm && !key->text().isEmpty() && key->text().at(0).isPrint()) {
      QChar c = key->text().at(0);
      FilterTextKey(edtKjdm->text(), edtKjdm->cursorPosition(), int(edtKjdm->selectedText().size()), c, 3);
      if (c.isNull()) return true;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

jetdb::Dataset& TfrmJcKm2S::Accounts() {
  if (JcKm2SAccounts) return *JcKm2SAccounts;
  if (!m_ownAccounts) {
    DbQuery q;
    if (OpenQuery(q, JcKm2SDbName, kAccountsSql)) m_ownAccounts = std::move(q);
    if (!m_ownAccounts) m_ownAccounts = std::make_unique<jetdb::Dataset>();
  }
  return *m_ownAccounts;
}

void TfrmJcKm2S::btnCancelClick() {
  JcKm2SSaved = false;
  reject();
}

void TfrmJcKm2S::btnSaveClick() {
  JcKm2SSaved = true;
  JcKm2SNewValues = ReadControls();
  if (!Accounts().isOpen()) return;
  try {
    if (JcKm2SMode == 2 ? SaveModify() : SaveAdd()) accept();
  } catch (const jetdb::Error& e) {
    // A write the database refused: the transaction undid it; show the list
    // as stored.
    try {
      Accounts().requery();
    } catch (const jetdb::Error&) {
    }
    ShowDbError(e.message(), DbFilePath(JcKm2SDbName));
  }
}

bool TfrmJcKm2S::SaveAdd() {
  const KmAccountFields& n = JcKm2SNewValues;
  jetdb::Dataset& accounts = Accounts();
  jetdb::Connection& db = *accounts.connection();
  KmCheckContext ctx{&accounts, &db, m_levels, true,
                     rdoGrpLB->itemIndex() >= 0 ? rdoGrpLB->items().value(rdoGrpLB->itemIndex()) : QString()};
  if (!CheckAccountFields(n, ctx) || !CheckCodeRule(m_levels, n.dm)) return false;
  if (AccountExists(accounts, m_levels, n.dm, 0)) {
    ShowMessage(QStringLiteral("非法：该代码已经存在，不能增加！"));
    return false;
  }
  const int level = CodeLevelOf(m_levels, n.dm);
  const QString parent = ParentCode(m_levels, n.dm);
  if (level >= 2 && !AccountExists(accounts, m_levels, n.dm, 1)) {
    ShowMessage(QStringLiteral("非法：该代码的上级不存在，不能增加！"));
    return false;
  }
  // Read before the child is written: the first child takes the parent's
  // place in the definitions, items and budget rules, a further one goes
  // where the sibling it is like goes.
  const bool firstChild = level >= 2 && !AccountExists(accounts, m_levels, parent, -1);
  SiblingJoin join;
  if (level >= 2 && !firstChild && !AskSiblingJoin(this, db, accounts, n, parent, join)) return false;
  auto addChild = [&] {
    accounts.append();
    WriteAccountFields(accounts, n, m_levels);
    accounts.post();
    UpdateLeafFlag(accounts, n.dm);
    if (level < 2) return;
    UpdateLeafFlag(accounts, parent);
    FollowNewAccount(db, parent, n.dm, firstChild, join.sibling);
    // The shared quick reports follow it as the definition does.
    if (!firstChild) RecordAccountListChange(db, AccountListChange::besideSibling(n.dm, join.sibling, n.mc));
    // Last, inside the same transaction: the rewritten definition waits
    // beside the old one and goes in place with the commit.
    QString stageError;
    if (!join.definition.stage(db, &stageError))
      throw jetdb::Error(QStringLiteral("报表定义文件 [") + join.definitionFile +
                         QStringLiteral("] 无法改写：") + stageError + QStringLiteral("。科目没有增加。"));
  };
  if (level >= 2 && AccountUsed(db, m_levels, n.dm, 1)) {
    LocateAccount(accounts, parent);
    const KmAccountFields stored = ReadAccountFields(accounts);
    ParentHandOverResult = 0;
    {
      TfrmJcKm2S_addNextKjdm dlg(this, &db, n, stored, addChild);
      dlg.exec();
    }
    if (ParentHandOverResult != 2) {
      accounts.requery();
      ShowMessage(QStringLiteral("没有修改！"));
      return false;
    }
  } else {
    jetdb::Transaction tx(db);
    addChild();
    try {
      tx.commit();
    } catch (const jetdb::Error& e) {
      tx.rollback();
      RequeryQuietly(accounts);
      ShowMessage(ChartChangeFailedMessage(e.message(), QStringLiteral("科目没有增加")));
      return false;
    }
  }
  accounts.requery();
  Memo1->setPlainText(kCodeChangeAdvice);
  QString error;
  if (!join.definition.finish(&error)) {
    ShowMessage(QStringLiteral("科目已增加，但报表定义文件 [") + join.definitionFile +
                QStringLiteral("] 没有改写：\n\n") + error +
                QStringLiteral("\n\n请到 [基础设置－－报表设计] 中在公式里的 ") + join.sibling +
                QStringLiteral(" 旁加上 ") + n.dm + QStringLiteral("。"));
    return true;
  }
  ShowMessage(QStringLiteral("增加成功！"));
  return true;
}

bool TfrmJcKm2S::SaveModify() {
  const KmAccountFields& n = JcKm2SNewValues;
  const KmAccountFields& o = JcKm2SOldValues;
  jetdb::Dataset& accounts = Accounts();
  jetdb::Connection& db = *accounts.connection();
  KmCheckContext ctx{&accounts, &db, m_levels, false,
                     rdoGrpLB->itemIndex() >= 0 ? rdoGrpLB->items().value(rdoGrpLB->itemIndex()) : QString()};
  if (n.dm == o.dm && n.mc == o.mc && n.lb == o.lb && n.fx == o.fx && n.hb == o.hb && n.sx == o.sx &&
      n.bz == o.bz && !n.fixedAssetOpen) {
    ShowMessage(QStringLiteral("未做任何修改！"));
    return false;
  }
  if (n.dm != o.dm && n.dm.startsWith(o.dm)) {
    ShowMessage(QStringLiteral("不允许将上级直接变成下级！"));
    return false;
  }
  if (n.dm == o.dm && n.sx > 0 && AccountExists(accounts, m_levels, o.dm, -1)) {
    ShowMessage(
        QStringLiteral("提示【不是错误】：\n\n对不是末级的科目设置属性，不会起作用， \n        [ "
                       "注：可以设置，只是不起作用！]\n\n只有对末级的科目设置属性，才会起作用。"));
  }
  // Writes the account row (current record) and what a level-1 account hands down.
  auto writeRow = [&] {
    if (!LocateAccount(accounts, o.dm))
      throw jetdb::Error(QStringLiteral("科目 ") + o.dm + QStringLiteral(" 不存在"));
    accounts.edit();
    WriteAccountFields(accounts, n, m_levels);
    accounts.post();
    PropagateLevelOneFields(accounts, m_levels, n);
  };

  if (n.dm != o.dm) {
    const QString old = o.dm + QStringLiteral(" ") + o.mc + QStringLiteral("\n\n");
    const bool leaf = !AccountExists(accounts, m_levels, o.dm, -1);
    const QString ask =
        leaf ? QString(old + QStringLiteral("这个代码被修改，意味着：该代码将被删除，确认吗？"))
             : QString(old + QStringLiteral("这个代码有下级科目，它被修改，意味着：") + QStringLiteral("\n") +
                       QStringLiteral("该代码及其下级都将被删除，确认吗？"));
    if (!AskYesNo(ask)) return false;
    if (AccountUsed(db, m_levels, o.dm, -2)) {
      ShowMessage(old + QStringLiteral("非法：该代码或其下级已经使用过，不能修改！"));
      return false;
    }
    if (!CheckAccountFields(n, ctx) || !CheckCodeRule(m_levels, n.dm)) return false;
    const QString now = n.dm + QStringLiteral(" ") + n.mc + QStringLiteral("\n\n");
    if (AccountExists(accounts, m_levels, n.dm, 0)) {
      ShowMessage(now + QStringLiteral("非法：修改后的这个代码已经存在，不能增加！"));
      return false;
    }
    if (CodeLevelOf(m_levels, n.dm) >= 2) {
      if (!AccountExists(accounts, m_levels, n.dm, 1)) {
        ShowMessage(now + QStringLiteral("非法：修改后的这个代码的上级不存在，不能增加！"));
        return false;
      }
      if (AccountUsed(db, m_levels, n.dm, 1)) {
        ShowMessage(QStringLiteral("非法：修改后的这个代码的上级已经使用，不能增加下级了！"));
        return false;
      }
      // The new code would be the first sub-account of a leaf: what names
      // that leaf would stay on an account that is no leaf any more.
      const QString newParent = ParentCode(m_levels, n.dm);
      if (!AccountExists(accounts, m_levels, newParent, -1)) {
        ShowMessage(
            now + QStringLiteral("非法：修改后的这个代码将是 ") + newParent +
            QStringLiteral(" 的第一个下级科目，不能这样修改！\n\n请选中 ") + newParent +
            QStringLiteral(" 用 [增加下级] 增加，它在期末自动凭证、固定资产等处的位置会一并转给新科目；"
                           "\n再删除 ") +
            o.dm + QStringLiteral("。"));
        return false;
      }
    }
    QString error;
    // What an earlier change left of the definition is settled before it is read.
    if (const QString file = SetDefinitionFile(JcKm2SDbName); !SettleDefinitionOn(db, file, &error)) {
      ShowMessage(DefinitionNotInPlaceMessage(file, error, QStringLiteral("科目代码没有修改")));
      return false;
    }
    RecodeCarry carry;
    if (!AskRecodeCarry(db, o, n, carry)) return false;
    // Under another parent whose sub-accounts are named one by one, the
    // account goes where the sibling it is like goes, as a further
    // sub-account does; the definition's rewrite then holds the carry too.
    SiblingJoin join;
    const QString newParent = ParentCode(m_levels, n.dm);
    if (CodeLevelOf(m_levels, n.dm) >= 2 && newParent != ParentCode(m_levels, o.dm) &&
        !AskSiblingJoin(this, db, accounts, n, newParent, join, o.dm, carry.carry))
      return false;
    const bool joined = !join.sibling.isEmpty();
    DefinitionCarry& definition = joined ? join.definition : carry.definition;
    RecodeOutcome done = RecodeOutcome::Done;
    try {
      done = CommitRecode(accounts, m_levels, o, n, carry.carry, &definition, &error, join.sibling);
    } catch (const jetdb::Error& e) {
      RequeryQuietly(accounts);
      ShowMessage(ChartChangeFailedMessage(e.message(), QStringLiteral("科目代码没有修改")));
      return false;
    }
    accounts.requery();
    if (done == RecodeOutcome::DefinitionNotStaged) {
      ShowMessage(QStringLiteral("报表定义文件 [") + carry.definitionFile +
                  QStringLiteral("] 无法改写：\n\n") + error + QStringLiteral("\n\n科目代码没有修改。"));
      return false;
    }
    Memo1->setPlainText(kCodeChangeAdvice);
    if (done == RecodeOutcome::DefinitionNotInstalled) {
      QStringList todo;
      if (carry.carry) todo << QStringLiteral("将公式里的 ") + o.dm + QStringLiteral(" 改为 ") + n.dm;
      if (joined) todo << QStringLiteral("在公式里的 ") + join.sibling + QStringLiteral(" 旁加上 ") + n.dm;
      ShowMessage(QStringLiteral("科目代码已修改，但报表定义文件 [") + carry.definitionFile +
                  QStringLiteral("] 没有改写：\n\n") + error +
                  QStringLiteral("\n\n请到 [基础设置－－报表设计] 中") + todo.join(QStringLiteral("，并")) +
                  QStringLiteral("。"));
      return true;
    }
    ShowMessage(QStringLiteral("修改成功！"));
    return true;
  }

  if (n.sx != o.sx) {
    if (!CheckAccountFields(n, ctx)) return false;
    AttributeChangeRequest r;
    r.Code = o.dm;
    r.Name = o.mc;
    r.OldSx = o.sx;
    r.NewSx = n.sx;
    r.StartYear = JcKm2SStartYear;
    r.StartMonth = JcKm2SStartMonth;
    r.WriteAccount = writeRow;
    r.ChooseTakeOverItem = [&] {
      TakeOverItemId = QStringLiteral("0");
      TfrmJcKm2S_sel1FzID dlg(this, &db, o.dm, o.mc, n.sx);
      dlg.exec();
      return TakeOverItemId;
    };
    LongChangeProgress shown(this);
    r.Progress = ProgressSink(shown);
    const bool ok = SaveAttributeChange(db, r);
    shown.finish();
    accounts.requery();
    if (!ok) return false;
    if (o.sx == 0 && n.sx != 0) {
      ShowMessage(QStringLiteral("修改成功！\r\n\r\n你设置了 [") + AttributeName(n.sx, false) +
                  QStringLiteral("] 属性，") + QStringLiteral("\r") + QStringLiteral("\n") +
                  QStringLiteral("现在可去右侧的 【辅助科目】 处点击 [增加]，") + QStringLiteral("\r") +
                  QStringLiteral("\n") + QStringLiteral("\n") + QStringLiteral("然后在 [") +
                  AuxClassName(AuxClassOfAttribute(n.sx), false) +
                  QStringLiteral("] 类别里增加实际的名称，以便今后使用。"));
    } else {
      ShowMessage(QStringLiteral("修改成功！"));
    }
    return true;
  }

  if (!CheckAccountFields(n, ctx)) return false;
  {
    jetdb::Transaction tx(db);
    writeRow();
    tx.commit();
  }
  accounts.requery();
  ShowMessage(QStringLiteral("修改成功！"));
  return true;
}

// ---------------------------------------------------------------------------

TfrmJcKm2S_addNextKjdm::TfrmJcKm2S_addNextKjdm(QWidget* parent, jetdb::Connection* Db,
                                               const KmAccountFields& Child, const KmAccountFields& Parent,
                                               std::function<void()> AddChild)
    : FormDialog(parent), m_db(Db), m_child(Child), m_parent(Parent), m_addChild(std::move(AddChild)) {
  setObjectName(QStringLiteral("frmJcKm2S_addNextKjdm"));
  setWindowTitle(QStringLiteral("上级科目已经用过"));
  ParentHandOverResult = 0;
  auto* root = new QVBoxLayout(this);
  lblTitle =
      namedLabel(this, "lblTitle",
                 PromptLines(QStringLiteral("你要增加的科目 (") + Child.dm + QStringLiteral(" ") + Child.mc +
                             QStringLiteral(")，") + QStringLiteral("\r") + QStringLiteral("其上级(") +
                             Parent.dm + QStringLiteral(" ") + Parent.mc + QStringLiteral(")已经用过！")));
  root->addWidget(lblTitle);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setPlainText(
      Lines({QStringLiteral("　为了保持数据的正确性，系统将作一些处理，即："),
             QStringLiteral("　系统将把该上级科目的数据转移到新增加的科目里！"),
             QStringLiteral("　注：以后可以再增加其他下级科目，然后通过调整分录来修正数据在各个科"
                            "目中的真实数据")}));
  root->addWidget(Memo1, 1);
  lblWait = namedLabel(this, "lblWait", QStringLiteral("正在处理，请稍候......"));
  lblWait->setStyleSheet(QStringLiteral("color: red"));
  lblWait->hide();
  root->addWidget(lblWait);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = namedButton(this, "btnOK", QStringLiteral("确认"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("放弃(&Z)"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &TfrmJcKm2S_addNextKjdm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmJcKm2S_addNextKjdm::btnCancelClick);
  resize(600, 300);
  FitFormToScreen(this);
}

void TfrmJcKm2S_addNextKjdm::btnCancelClick() {
  ParentHandOverResult = 0;
  reject();
}

void TfrmJcKm2S_addNextKjdm::btnOKClick() {
  ParentHandOverResult = 0;
  if (!m_db || !m_db->isOpen()) {
    ParentHandOverResult = 1;
    ShowMessage(QStringLiteral("因某种原因没有更新成功！"));
    reject();
    return;
  }
  ParentHandOverResult = 1;
  if (m_child.sx != m_parent.sx) {
    ShowMessage(QStringLiteral("要增加的那个代码的核算属性一定要与其上级保持一致！"));
    reject();
    return;
  }
  lblWait->show();
  lblWait->repaint();
  // The progress window, modal, is drawn before the change begins; from then
  // on only what keeps the windows drawn is let through (nothing may start
  // another change or read the set meanwhile): at each month of lines and,
  // while a statement runs, at a bounded rate.
  LongChangeProgress shown(this);
  shown.start(lblWait->text(), 1);
  ParentHandOverResult = HandOverParentRows(*m_db, m_parent.dm, m_child.dm, m_addChild, ProgressSink(shown));
  shown.finish();
  lblWait->hide();
  if (ParentHandOverResult == 2)
    accept();
  else
    reject();
}

// ---------------------------------------------------------------------------

TfrmJcKm2S_sel1FzID::TfrmJcKm2S_sel1FzID(QWidget* parent, jetdb::Connection* Db, const QString& Code,
                                         const QString& Name, int NewSx)
    : FormDialog(parent) {
  setObjectName(QStringLiteral("frmJcKm2S_sel1FzID"));
  setWindowTitle(QStringLiteral("要对已使用的科目( ") + Code + QStringLiteral(" ") + Name +
                 QStringLiteral(" )设置属性"));
  TakeOverItemId = QStringLiteral("0");
  auto* root = new QVBoxLayout(this);
  lblTitle = namedLabel(this, "lblTitle", windowTitle());
  root->addWidget(lblTitle);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setPlainText(
      Lines({QStringLiteral("　该会计科目已经使用过，而以往的数据没有辅助科目。"),
             QStringLiteral("　系统将把该会计科目以往的数据都放入到：该会计科目下的这个辅助科目里。"),
             QStringLiteral("　建议选择一个概括性的名称，如【其他】。")}));
  root->addWidget(Memo1, 1);
  root->addWidget(new QLabel(QStringLiteral("请选择一个辅助科目："), this));
  cmbFz = named(new QComboBox(this), "cmbFz");
  root->addWidget(cmbFz);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = namedButton(this, "btnOK", QStringLiteral("确认"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("放弃(&Z)"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &TfrmJcKm2S_sel1FzID::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmJcKm2S_sel1FzID::btnCancelClick);

  if (Db) {
    try {
      jetdb::Dataset q;
      q.setConnection(jetdb::ConnectionPtr(Db, [](jetdb::Connection*) {}));
      q.setSql(QStringLiteral("select id,bh,mc,sx from fzkmGL where ") +
               AuxClassFilter(AuxClassOfAttribute(NewSx)) + QStringLiteral(" order by mc"));
      q.open();
      for (q.first(); !q.eof(); q.next()) {
        cmbFz->addItem(q.fieldByName(QStringLiteral("mc")).asString().trimmed());
        m_ids << q.fieldByName(QStringLiteral("id")).asString();
      }
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), Db->path());
    }
  }
  cmbFz->setCurrentIndex(-1);
  resize(480, 300);
  FitFormToScreen(this);
}

void TfrmJcKm2S_sel1FzID::btnOKClick() {
  const int i = cmbFz->currentIndex();
  if (i < 0 || cmbFz->currentText().trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个辅助科目！\n\n如果没有，可先去【辅助科目】里增加。"));
    return;
  }
  // The first item of that name.
  const int first = cmbFz->findText(cmbFz->currentText());
  TakeOverItemId = m_ids.value(first < 0 ? i : first, QStringLiteral("0"));
  accept();
}

void TfrmJcKm2S_sel1FzID::btnCancelClick() {
  TakeOverItemId = QStringLiteral("0");
  reject();
}

// ---------------------------------------------------------------------------

TfrmJcKm2S_sibling::TfrmJcKm2S_sibling(QWidget* parent, const KmAccountFields& Child,
                                       const QList<SiblingChoice>& Choices, int Proposed, bool Recoded)
    : FormDialog(parent), m_choices(Choices) {
  setObjectName(QStringLiteral("frmJcKm2S_sibling"));
  setWindowTitle(QStringLiteral("新科目与哪个同级科目列在一起"));
  JoinedSiblingCode.clear();
  auto* root = new QVBoxLayout(this);
  lblTitle = namedLabel(
      this, "lblTitle",
      PromptLines((Recoded ? QStringLiteral("修改代码后的科目 (") : QStringLiteral("你要增加的科目 (")) +
                  Child.dm + QStringLiteral(" ") + Child.mc + QStringLiteral(")，") + QStringLiteral("\r") +
                  QStringLiteral("其同级科目在报表公式、期末结转等处是逐个列出的。") + QStringLiteral("\r") +
                  QStringLiteral("新科目将列在所选科目的旁边（每张报表只在一个项目里），请选择：")));
  root->addWidget(lblTitle);
  cmbSibling = named(new QComboBox(this), "cmbSibling");
  for (const SiblingChoice& c : m_choices) cmbSibling->addItem(c.code + QStringLiteral(" ") + c.name);
  root->addWidget(cmbSibling);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  root->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = namedButton(this, "btnOK", QStringLiteral("确认"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("放弃(&Z)"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  connect(cmbSibling, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0 || i >= m_choices.size()) return Memo1->clear();
    Memo1->setPlainText(m_choices[i].code + QStringLiteral(" ") + m_choices[i].name +
                        QStringLiteral(" 用在以下地方，新科目将一并加入：\n\n") +
                        m_choices[i].places.join(u'\n'));
  });
  connect(btnOK, &QPushButton::clicked, this, &TfrmJcKm2S_sibling::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmJcKm2S_sibling::btnCancelClick);
  cmbSibling->setCurrentIndex(-1);
  cmbSibling->setCurrentIndex(Proposed);
  cmbSibling->setFocus();
  resize(600, 400);
  FitFormToScreen(this);
}

void TfrmJcKm2S_sibling::btnOKClick() {
  const int i = cmbSibling->currentIndex();
  if (i < 0 || i >= m_choices.size()) {
    ShowMessage(QStringLiteral("请先选择一个同级科目！"));
    return;
  }
  JoinedSiblingCode = m_choices[i].code;
  accept();
}

void TfrmJcKm2S_sibling::btnCancelClick() {
  JoinedSiblingCode.clear();
  reject();
}
