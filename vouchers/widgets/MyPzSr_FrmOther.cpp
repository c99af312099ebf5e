/*
 * Copies or moves vouchers from a source set into the target set, in one of three modes kept in
 * FrmOtherMode: 1 from the sets of another installation's folder, 2 from another set of this
 * installation, 3 within the target set itself. The caller fills the FrmOtherTarget* globals
 * before showing the dialog and reads FrmOtherCopied and FrmOtherCopiedCount afterwards. FormShow
 * shapes the panels for the mode and, in mode 2 or 3, settles or clears the source.
 * btnDir_frmClick (mode 1) reads the other system's set list, and cmbZT_frmSelect turns the chosen
 * set name into FrmOtherSourceDb and FrmOtherSourceCodeRule. btnYESClick checks the input, the
 * period, the code rules, the accounts and the rights in that order, then hands everything to
 * pzcopy::CopyVouchers while the two progress bars advance.
 */
#include "vouchers/widgets/MyPzSr_FrmOther.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/AppTitle.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "vouchers/PzCopyVouchers.h"

// Read directly by cmbZT_frmSelect and btnYESClick; only FormShow maps values outside 1..3 to 3.
int FrmOtherMode = 3;
QString FrmOtherTargetDb;
// Compared with the source set's code rule in modes 1 and 2; a mismatch refuses the copy.
QString FrmOtherTargetCodeRule;
// The start period is the earliest target year and month accepted; the book period fills the empty
// target fields and is passed to the rights check.
int FrmOtherTargetStartYear = 0, FrmOtherTargetStartMonth = 0;
int FrmOtherTargetBookYear = 0, FrmOtherTargetBookMonth = 0;
// Set true only when a run reaches its end, including a run refused for a duplicate number; the
// count is stored even when the copy fails.
bool FrmOtherCopied = false;
int FrmOtherCopiedCount = 0;
QPointer<TfrmPzSr_FrmOther> frmPzSr_FrmOther;

namespace {

QFrame* panel(QWidget* parent, const char* name) {
  auto* f = named(new QFrame(parent), name);
  f->setFrameShape(QFrame::StyledPanel);
  return f;
}

QLineEdit* smallEdit(QWidget* parent, const char* name, int maxLength, int width) {
  QLineEdit* e = namedEdit(parent, name, maxLength);
  e->setFixedWidth(width);
  return e;
}

// The rows of the other installation's set list.
struct OtherSet {
  // mc is the name shown in the combo, dbname the file name relative to the other system-data
  // folder, kjgs the code rule compared with the target's.
  QString mc, dbname, kjgs;
};
// Emptied at the start of every folder choice and refilled only when the other system's list opens
// without error.
QList<OtherSet> g_otherSets;

// File names are appended directly, so "a/b" must become "a/b/" first.
QString withSlash(QString dir) {
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

// canonicalFilePath is empty for a path that does not exist, so two missing paths never count as
// the same folder.
bool sameFolder(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  const QString cb = QFileInfo(b).canonicalFilePath();
  return !ca.isEmpty() && ca == cb;
}

}  // namespace

TfrmPzSr_FrmOther::TfrmPzSr_FrmOther(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_FrmOther"));
  setWindowFlag(Qt::Tool, true);
  m_edits = new FieldEdits(this);

  pnlDir_frm = panel(this, "pnlDir_frm");
  lblDir_frm = namedLabel(pnlDir_frm, "lblDir_frm");
  lblDir_frm->setWordWrap(true);
  btnDir_frm = namedButton(pnlDir_frm, "btnDir_frm", QStringLiteral("..."));
  {
    auto* l = new QGridLayout(pnlDir_frm);
    l->addWidget(new QLabel(QStringLiteral("请选择另一位置的澄川财务所在的文件夹："), pnlDir_frm), 0, 0, 1,
                 2);
    l->addWidget(lblDir_frm, 1, 0);
    l->addWidget(btnDir_frm, 1, 1);
    l->setColumnStretch(0, 1);
  }
  pnlZT_frm = panel(this, "pnlZT_frm");
  cmbZT_frm = named(new QComboBox(pnlZT_frm), "cmbZT_frm");
  {
    auto* l = new QHBoxLayout(pnlZT_frm);
    l->addWidget(new QLabel(QStringLiteral("请选择一个账套："), pnlZT_frm));
    l->addWidget(cmbZT_frm, 1);
  }
  pnlYMPzh_frm = panel(this, "pnlYMPzh_frm");
  edtY_frm = smallEdit(pnlYMPzh_frm, "edtY_frm", 4, 60);
  edtM_frm = smallEdit(pnlYMPzh_frm, "edtM_frm", 2, 40);
  edtPzh1_frm = smallEdit(pnlYMPzh_frm, "edtPzh1_frm", 5, 60);
  edtPzh2_frm = smallEdit(pnlYMPzh_frm, "edtPzh2_frm", 5, 60);
  {
    auto* l = new QHBoxLayout(pnlYMPzh_frm);
    l->addWidget(new QLabel(QStringLiteral("输入要复制的范围："), pnlYMPzh_frm));
    l->addWidget(edtY_frm);
    l->addWidget(new QLabel(QStringLiteral("年"), pnlYMPzh_frm));
    l->addWidget(edtM_frm);
    l->addWidget(new QLabel(QStringLiteral("月　凭证号"), pnlYMPzh_frm));
    l->addWidget(edtPzh1_frm);
    l->addWidget(new QLabel(QStringLiteral("至"), pnlYMPzh_frm));
    l->addWidget(edtPzh2_frm);
    l->addStretch();
  }
  pnlYMPzh_to = panel(this, "pnlYMPzh_to");
  edtY_to = smallEdit(pnlYMPzh_to, "edtY_to", 4, 60);
  edtM_to = smallEdit(pnlYMPzh_to, "edtM_to", 2, 40);
  lblZtmc_to = namedLabel(pnlYMPzh_to, "lblZtmc_to");
  {
    auto* l = new QHBoxLayout(pnlYMPzh_to);
    l->addWidget(new QLabel(QStringLiteral("●复制到哪里？→"), pnlYMPzh_to));
    l->addWidget(lblZtmc_to);
    l->addWidget(edtY_to);
    l->addWidget(new QLabel(QStringLiteral("年"), pnlYMPzh_to));
    l->addWidget(edtM_to);
    l->addWidget(new QLabel(QStringLiteral("月"), pnlYMPzh_to));
    l->addStretch();
  }
  pnPzh_equ = panel(this, "pnPzh_equ");
  rdoGrpEqu = new RadioGroup(pnPzh_equ, "rdoGrpEqu", QStringLiteral("凭证号有重复时："), 1);
  {
    auto* l = new QVBoxLayout(pnPzh_equ);
    l->addWidget(rdoGrpEqu);
  }
  pnlDel_Old = panel(this, "pnlDel_Old");
  chkDelOld = named(new QCheckBox(QStringLiteral("删除源账套中已经复制成功的凭证"), pnlDel_Old), "chkDelOld");
  {
    auto* l = new QHBoxLayout(pnlDel_Old);
    l->addWidget(new QLabel(QStringLiteral("复制成功后："), pnlDel_Old));
    l->addWidget(chkDelOld, 1);
  }
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMinimumWidth(250);
  prgBar1 = named(new QProgressBar(this), "prgBar1");
  prgBar2 = named(new QProgressBar(this), "prgBar2");
  prgBar1->setTextVisible(false);
  prgBar2->setTextVisible(false);
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));

  auto* left = new QVBoxLayout;
  left->addWidget(pnlDir_frm);
  left->addWidget(pnlZT_frm);
  left->addWidget(pnlYMPzh_frm);
  left->addWidget(pnlYMPzh_to);
  left->addWidget(pnPzh_equ);
  left->addWidget(pnlDel_Old);
  left->addStretch();
  left->addWidget(prgBar1);
  left->addWidget(prgBar2);
  auto* buttons = centredButtonRow(btnYES, btnNO);
  left->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 3);
  layout->addWidget(Memo1, 2);

  m_edits->watch(edtY_frm, true, [](const QString& t) { return CheckYearText(QStringLiteral("[ 年 ]"), t); });
  m_edits->watch(edtY_to, true, [](const QString& t) { return CheckYearText(QStringLiteral("[ 年 ]"), t); });
  m_edits->watch(edtM_frm, false,
                 [](const QString& t) { return CheckNumberRange(QStringLiteral("[ 月 ]"), t, 1, 12); });
  m_edits->watch(edtM_to, false,
                 [](const QString& t) { return CheckNumberRange(QStringLiteral("[ 月 ]"), t, 1, 12); });
  for (QLineEdit* e : {edtPzh1_frm, edtPzh2_frm})
    m_edits->watch(e, false, [](const QString& t) {
      return CheckNumberRange(QStringLiteral("[ 起止凭证号 ]"), t, 1, -1);
    });

  connect(btnDir_frm, &QPushButton::clicked, this, [this] { btnDir_frmClick(); });
  connect(cmbZT_frm, &QComboBox::activated, this, [this] { cmbZT_frmSelect(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  // btnNO is exempted from the field checks, and its handler also silences them, so leaving a bad
  // field to exit does not raise a check message.
  m_edits->exempt(btnNO);
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  // Sizes the dialog once at 820 by 520 and then fits it to the screen.
  FormCreate();
}

// Closing also happens here, so the edits are silenced and m_sets is closed even without FormClose
// being called from elsewhere.
TfrmPzSr_FrmOther::~TfrmPzSr_FrmOther() { FormClose(); }

void TfrmPzSr_FrmOther::FormCreate() {
  resize(820, 520);
  FitFormToScreen(this);
}

void TfrmPzSr_FrmOther::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  // Runs on every show, so the duplicate policy goes back to its first choice each time the dialog
  // appears.
  FormShow();
}

void TfrmPzSr_FrmOther::FormShow() {
  rdoGrpEqu->setItems({QStringLiteral("全部凭证都不复制"), QStringLiteral("重号的凭证不复制"),
                       QStringLiteral("复制到月份的最后")});
  rdoGrpEqu->setItemIndex(0);
  static const char* titles[] = {"从另一处的澄川财务中复制凭证", "从本处的另一账套中复制凭证",
                                 "从本账套中复制、移动凭证"};
  const int mode = FrmOtherMode >= 1 && FrmOtherMode <= 3 ? FrmOtherMode : 3;
  // The caption as fitting gave it at creation, with this mode's title.
  setWindowTitle(ApplicationTitle() + QStringLiteral("  之：") + QString::fromUtf8(titles[mode - 1]));
  // The folder panel shows only in mode 1, the set combo in modes 1 and 2, and the
  // delete-after-copy box only in mode 3.
  pnlDir_frm->setVisible(mode == 1);
  pnlZT_frm->setVisible(mode != 3);
  pnlDel_Old->setVisible(mode == 3);
  // The source stays empty until a set is picked; the combo is filled through m_sets, which
  // cmbZT_frmSelect later scans for the chosen name.
  if (mode == 2) {
    FrmOtherSourceDb.clear();
    FillAccountSetCombo(m_sets, cmbZT_frm, false);
  }
  // Within one set the source is the target, so the code-rule comparison in btnYESClick is skipped
  // for this mode anyway.
  if (mode == 3) {
    FrmOtherSourceDb = FrmOtherTargetDb;
    FrmOtherSourceCodeRule = FrmOtherTargetCodeRule;
  }
  // Filled only when empty, so values typed earlier survive a later show.
  if (edtY_to->text().isEmpty()) edtY_to->setText(QString::number(FrmOtherTargetBookYear));
  if (edtM_to->text().isEmpty()) edtM_to->setText(QString::number(FrmOtherTargetBookMonth));
  const QStringList notes = mode == 3 ? QStringList{QStringLiteral("●本功能既可用于复制凭证，"),
                                                    QStringLiteral("　也可以用于成批移动凭证；"),
                                                    QString(),
                                                    QStringLiteral("●要成批移动凭证到另一个月份，"),
                                                    QStringLiteral("　可勾选："),
                                                    QStringLiteral("　删除源账套中已经复制成功的凭证"),
                                                    QString(),
                                                    QStringLiteral("●要成批移动凭证到同月份的最后，"),
                                                    QStringLiteral("　可选中：复制到月份的最后"),
                                                    QStringLiteral("　并勾选："),
                                                    QStringLiteral("　删除源账套中已经复制成功的凭证")}
                                      : QStringList{QStringLiteral("●要复制的凭证的【会计科目】"),
                                                    QStringLiteral("　在接收方必须存在，并且属性相同，"),
                                                    QStringLiteral("　否则无法复制。"),
                                                    QString(),
                                                    QStringLiteral("●要复制的凭证的【辅助科目】"),
                                                    QStringLiteral("　在接收方不存在时，"),
                                                    QStringLiteral("　将自动被增加。")};
  Memo1->setPlainText(notes.join(QLatin1Char('\n')));
}

void TfrmPzSr_FrmOther::FormClose() {
  m_edits->setQuiet(true);
  CloseQuery(m_sets, true);
}

// All source state is cleared first, so a cancelled or failed choice leaves no set from an earlier
// folder selectable.
void TfrmPzSr_FrmOther::btnDir_frmClick() {
  lblDir_frm->clear();
  OtherSysDataDir.clear();
  FrmOtherSourceDb.clear();
  cmbZT_frm->clear();
  g_otherSets.clear();
  QString dir = ChooseFolder(QStringLiteral("请选择："));
  if (dir.isEmpty()) return;
  dir = withSlash(QDir::fromNativeSeparators(dir));
  QString other;
  if (QFile::exists(dir + QStringLiteral("cwSys.mdb"))) other = dir;
  // Checked after the bare folder, so when both files exist the one under sysdata/ wins.
  if (QFile::exists(dir + QStringLiteral("sysdata/cwSys.mdb"))) other = dir + QStringLiteral("sysdata/");
  // Compared as the folders really are, links and letter case resolved.
  if (sameFolder(dir, SysDataDir) || (!other.isEmpty() && sameFolder(other, SysDataDir))) {
    ShowMessage(QStringLiteral("不能从当前的澄川系统中复制！"));
    return;
  }
  if (other.isEmpty()) {
    ShowMessage(QStringLiteral("所选的文件夹中没有澄川系统，无法复制！"));
    return;
  }
  lblDir_frm->setText(dir);
  try {
    const QString sys = other + QStringLiteral("cwSys.mdb");
    // DbPassword is chosen for this file before the connection below uses it.
    SelectDbPassword(sys);
    jetdb::Dataset q;
    q.setConnection(jetdb::Connection::open(sys, DbPassword));
    q.setSql(QStringLiteral("select * from ztGL"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      g_otherSets.append({q.fieldByName(QStringLiteral("mc")).asString(),
                          q.fieldByName(QStringLiteral("dbname")).asString().trimmed(),
                          q.fieldByName(QStringLiteral("kjgs")).asString()});
      cmbZT_frm->addItem(g_otherSets.last().mc);
    }
  } catch (const jetdb::Error&) {
    g_otherSets.clear();
    cmbZT_frm->clear();
    ShowMessage(QStringLiteral("所选的澄川系统数据不正确，无法复制！"));
    lblDir_frm->clear();
    // A list that cannot be read closes the whole dialog, not just this choice.
    reject();
    return;
  }
  // Set only after the list was read, so cmbZT_frmSelect sees an empty folder after any failure.
  OtherSysDataDir = other;
}

void TfrmPzSr_FrmOther::cmbZT_frmSelect() {
  FrmOtherSourceDb.clear();
  FrmOtherSourceCodeRule.clear();
  const QString chosen = cmbZT_frm->currentText().trimmed();
  if (FrmOtherMode == 1) {
    for (const OtherSet& s : g_otherSets) {
      if (s.mc.trimmed() != chosen) continue;
      // The code rule is taken even when the file is rejected below; the source then stays empty
      // and btnYESClick refuses with its "choose a set" message.
      FrmOtherSourceCodeRule = s.kjgs;
      const QString file = OtherSysDataDir + s.dbname;
      // Only a plain set file inside the other system-data folder is taken.
      if (!OtherSysDataDir.isEmpty() && pzcopy::IsPlainSetFile(OtherSysDataDir, file))
        FrmOtherSourceDb = file;
      // The first set whose trimmed name matches decides; later sets with the same name are never
      // reached.
      return;
    }
    return;
  }
  // Modes 2 and 3 look the name up in this installation's set list.
  if (!m_sets) return;
  for (m_sets->first(); !m_sets->eof(); m_sets->next()) {
    if (m_sets->fieldByName(QStringLiteral("mc")).asString().trimmed() != chosen) continue;
    FrmOtherSourceDb = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    FrmOtherSourceCodeRule = m_sets->fieldByName(QStringLiteral("kjgs")).asString();
    return;
  }
}

// Advances the first bar, clamped at its maximum; btnYESClick sets that maximum to 10 and spends
// it over its stages.
void TfrmPzSr_FrmOther::step(int n) { prgBar1->setValue(std::min(prgBar1->maximum(), prgBar1->value() + n)); }

// Every refusal returns before any voucher is touched; only the final CopyVouchers call writes
// anything.
void TfrmPzSr_FrmOther::btnYESClick() {
  prgBar1->setRange(0, 10);
  prgBar1->setValue(0);
  if (FrmOtherSourceDb.isEmpty()) {
    ShowMessage(QStringLiteral("请选择一个正确的源账套！"));
    return;
  }
  for (QLineEdit* e : {edtY_frm, edtM_frm, edtPzh1_frm, edtPzh2_frm, edtY_to, edtM_to})
    if (e->text().trimmed().isEmpty()) {
      ShowMessage(QStringLiteral("请输入正确的年、月、凭证号！"));
      return;
    }
  step();
  pzcopy::CopyParams p;
  p.mode = FrmOtherMode;
  p.sourceDb = FrmOtherSourceDb;
  p.targetDb = FrmOtherTargetDb;
  p.sourceYear = edtY_frm->text().trimmed().toInt();
  p.sourceMonth = edtM_frm->text().trimmed().toInt();
  p.firstNumber = edtPzh1_frm->text().trimmed().toInt();
  p.lastNumber = edtPzh2_frm->text().trimmed().toInt();
  p.targetYear = edtY_to->text().trimmed().toInt();
  p.targetMonth = edtM_to->text().trimmed().toInt();
  // An index of -1, with no choice made, is treated as the first policy.
  p.policy = std::max(0, rdoGrpEqu->itemIndex());
  // Deleting the copied vouchers is possible only within one set.
  p.move = FrmOtherMode == 3 && chkDelOld->isChecked();
  const QString targetName = lblZtmc_to->text().trimmed();
  // For a start in month 7 of some year, month 6 of that year is refused and month 1 of the next
  // year passes, because the month is compared only when the years are equal.
  if (p.targetYear < FrmOtherTargetStartYear ||
      (p.targetYear == FrmOtherTargetStartYear && p.targetMonth < FrmOtherTargetStartMonth)) {
    ShowMessage(QStringLiteral("目标年月：") + edtY_to->text().trimmed() + QStringLiteral(".") +
                edtM_to->text().trimmed() + QStringLiteral("\r") + QStringLiteral("\r") +
                QStringLiteral("不能早于【") + targetName + QStringLiteral("】启用年月：") +
                QString::number(FrmOtherTargetStartYear) + QStringLiteral(".") +
                QString::number(FrmOtherTargetStartMonth));
    return;
  }
  step(2);
  if (FrmOtherMode != 3 && FrmOtherSourceCodeRule != FrmOtherTargetCodeRule) {
    ShowMessage(QStringLiteral("双方的会计科目编码规则不相同，无法复制！\r\r源　账套的会计科目编码规则：") +
                FrmOtherSourceCodeRule + QStringLiteral("\r") +
                QStringLiteral("目标账套的会计科目编码规则：") + FrmOtherTargetCodeRule);
    return;
  }
  step();
  // Database errors from the checks below are reported against the source file.
  try {
    if (!pzcopy::HasSourceVouchers(p)) {
      ShowMessage(QStringLiteral("没有可复制的凭证！"));
      return;
    }
    step();
    if (FrmOtherMode != 3) {
      const QString refusal = pzcopy::CheckSourceAccounts(p, targetName);
      if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
      }
    }
    // Within one set the copy adds to the target month and a move deletes
    // from the source month: both need their rights.
    if (pzcopy::SameDatabase(p.sourceDb, p.targetDb)) {
      // Each needed right is tested in turn, and the first one missing ends the run.
      for (int right :
           pzcopy::CopyRightsNeeded(p, FrmOtherTargetBookYear, FrmOtherTargetBookMonth, OperatorName))
        if (!HasRight(50, right)) return;
      // Only a warning: the move goes on after it is shown.
      if (p.move && pzcopy::SourceHasAutomatic(p))
        ShowMessage(QStringLiteral(
            "提醒：本号凭证为系统自动产生，即使需要重新结账，\n      即重做[期末处理]，也不必手工删除。\n\n  "
            "    "
            "在运行[日常业务]-[期末处理]时，系统将：\n    1)自动删除这些自动产生的凭证，\n      "
            "同时重新产生新的自动凭证；\n    2)对自动凭证重新编号。"));
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), p.sourceDb);
    return;
  }
  step(2);
  // One step per voucher number in the range, at least one: numbers 3 to 7 give 5 steps, and a
  // first number above the last gives 1.
  prgBar2->setRange(0, std::max(1, p.lastNumber - p.firstNumber + 1));
  // Called outside the try block; its failures come back in the outcome instead of as exceptions.
  const pzcopy::CopyOutcome out = pzcopy::CopyVouchers(p);
  prgBar2->setValue(prgBar2->maximum());
  FrmOtherCopiedCount = out.count;
  if (out.kind == pzcopy::CopyOutcome::Failed) {
    ShowDbError(out.message, p.targetDb);
    return;
  }
  // Refused for a duplicate number: nothing copied, the run still ends.
  if (out.kind == pzcopy::CopyOutcome::Refused) ShowMessage(out.message);
  step();
  prgBar1->setValue(prgBar1->maximum());
  FrmOtherCopied = true;
  ShowMessage(QStringLiteral("复制完毕！共复制【") + QString::number(out.count) +
              QStringLiteral("】份凭证。"));
}

void TfrmPzSr_FrmOther::btnNOClick() {
  // The field checks are silenced before rejecting, so the field being left is not checked on the
  // way out.
  m_edits->setQuiet(true);
  reject();
}
