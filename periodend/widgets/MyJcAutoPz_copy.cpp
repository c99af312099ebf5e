/*
 * Runs the copy window. The radio group picks the source kind: an accounting system's templates,
 * or another account set. The combo lists the sources of that kind, and picking one fills the
 * check list through ReadSourceHeads. The picked source is kept in the shared AutoPzCopySystem or
 * AutoPzCopySourceDb. Both values are cleared whenever the kind or the combo entry changes, so
 * btnYESClick finds a value only after a selection that got that far. btnYESClick sends the ticked
 * bhs and AutoPzCopyTargetDb to CopyDefinitions. AutoPzCopyDone becomes 1 after a copy and 0 when
 * 退出 is pressed.
 */
#include "periodend/widgets/MyJcAutoPz_copy.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "periodend/AutoPzShared.h"
#include "platform/db/JetError.h"

using namespace autovoucherstore;

QPointer<TfrmJcAutoPz_copy> frmJcAutoPz_copy;

TfrmJcAutoPz_copy::TfrmJcAutoPz_copy(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmJcAutoPz_copy"));
  setWindowTitle(QStringLiteral("从某账套或某制度复制自动凭证的设置"));

  pnl_title = titleLabel(this, QStringLiteral("从某账套或某制度复制自动凭证的设置"));
  pnl_title->setObjectName(QStringLiteral("pnl_title"));
  pnl_title->setAlignment(Qt::AlignCenter);
  rdoGrpFrm = new RadioGroup(this, "rdoGrpFrm", QStringLiteral("从哪复制？"),
                             {QStringLiteral("从某制度复制"), QStringLiteral("从某账套复制")}, 2);
  rdoGrpFrm->setItemIndex(0);
  cmbZT_frm = named(new QComboBox(this), "cmbZT_frm");
  cmbZT_frm->setMinimumWidth(300);
  lblkjgs_frm = namedLabel(this, "lblkjgs_frm");
  lblKjzd_frm = namedLabel(this, "lblKjzd_frm");
  chkLstAutoMc_frm = named(new QListWidget(this), "chkLstAutoMc_frm");
  QFont big = chkLstAutoMc_frm->font();
  big.setPointSize(16);
  chkLstAutoMc_frm->setFont(big);
  lblZT_to = namedLabel(this, "lblZT_to");
  lblKjgs_to = namedLabel(this, "lblKjgs_to");
  lblKjzd_to = namedLabel(this, "lblKjzd_to");
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnYES, btnNO}) b->setAutoDefault(false);

  auto* from = new QGridLayout;
  from->addWidget(rdoGrpFrm, 0, 0, 1, 2);
  from->addWidget(cmbZT_frm, 1, 0, 1, 2);
  from->addWidget(new QLabel(QStringLiteral("编码规则："), this), 2, 0);
  from->addWidget(lblkjgs_frm, 2, 1);
  from->addWidget(new QLabel(QStringLiteral("会计制度："), this), 3, 0);
  from->addWidget(lblKjzd_frm, 3, 1);
  from->setColumnStretch(1, 1);
  auto* to = new QGridLayout;
  to->addWidget(new QLabel(QStringLiteral("复制到："), this), 0, 0);
  to->addWidget(lblZT_to, 0, 1);
  to->addWidget(new QLabel(QStringLiteral("编码规则："), this), 1, 0);
  to->addWidget(lblKjgs_to, 1, 1);
  to->addWidget(new QLabel(QStringLiteral("会计制度："), this), 2, 0);
  to->addWidget(lblKjzd_to, 2, 1);
  to->setColumnStretch(1, 1);
  auto* v = new QVBoxLayout(this);
  v->addWidget(pnl_title);
  v->addLayout(from);
  v->addWidget(chkLstAutoMc_frm, 1);
  v->addLayout(to);
  v->addLayout(centredButtonRow(btnYES, btnNO));

  connect(rdoGrpFrm, &RadioGroup::clicked, this, [this] { rdoGrpFrmClick(); });
  connect(cmbZT_frm, &QComboBox::activated, this, [this] { cmbZT_frmSelect(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  resize(620, 640);
  // Fills the combo for the preset item 0, so the window opens already listing template systems.
  rdoGrpFrmClick();
  FitFormToScreen(this);
}

// Closing m_sets here also covers a window that is destroyed without going through its close path.
TfrmJcAutoPz_copy::~TfrmJcAutoPz_copy() { FormClose(); }

void TfrmJcAutoPz_copy::FormClose() {
  CloseQuery(m_sets, true);
  m_systems.clear();
}

// Any index other than 1 counts as the template kind, including -1 when nothing is selected.
bool TfrmJcAutoPz_copy::FromTemplate() const { return rdoGrpFrm->itemIndex() != 1; }

void TfrmJcAutoPz_copy::rdoGrpFrmClick() {
  cmbZT_frm->clear();
  lblkjgs_frm->clear();
  lblKjzd_frm->clear();
  chkLstAutoMc_frm->clear();
  // With both shared values empty, btnYESClick returns silently until a new source is picked.
  AutoPzCopySystem.clear();
  AutoPzCopySourceDb.clear();
  m_systems.clear();
  if (FromTemplate()) {
    // The template kind does not use the set query, so it is closed while templates are listed.
    CloseQuery(m_sets, true);
    // A failed read leaves m_systems empty, so the combo stays empty.
    if (!ReadTemplateSystems(&m_systems)) m_systems.clear();
    for (const TemplateSystem& s : m_systems) cmbZT_frm->addItem(s.mc);
  } else {
    FillAccountSetCombo(m_sets, cmbZT_frm, false);
  }
  // No entry is preselected, so the source is fixed only by the user's choice, which fires
  // cmbZT_frmSelect.
  cmbZT_frm->setCurrentIndex(-1);
}

void TfrmJcAutoPz_copy::cmbZT_frmSelect() {
  lblkjgs_frm->clear();
  lblKjzd_frm->clear();
  chkLstAutoMc_frm->clear();
  AutoPzCopySystem.clear();
  AutoPzCopySourceDb.clear();
  const int index = cmbZT_frm->currentIndex();
  if (index < 0) return;
  CopySource source;
  if (FromTemplate()) {
    // Combo positions match m_systems positions because the combo was filled from it in order;
    // this guards any index beyond it.
    if (index >= m_systems.size()) return;
    const TemplateSystem& s = m_systems.at(index);
    // Kept as decimal text in the shared value; btnYESClick turns it back with toInt.
    AutoPzCopySystem = QString::number(s.zdbh);
    lblkjgs_frm->setText(s.kjgs);
    lblKjzd_frm->setText(s.mc);
    source.fromTemplate = true;
    source.zdbh = s.zdbh;
  } else {
    // Set kind: m_sets must be positioned on the row whose name equals the combo text, or nothing
    // is chosen.
    if (!m_sets || !LocateAccountSet(m_sets, cmbZT_frm->currentText().trimmed())) return;
    QString db;
    try {
      db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
      lblkjgs_frm->setText(m_sets->fieldByName(QStringLiteral("kjgs")).asString().trimmed());
      lblKjzd_frm->setText(m_sets->fieldByName(QStringLiteral("eMail")).asString());
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
      return;
    }
    // AutoPzCopySourceDb is filled only after the set's database is confirmed to exist.
    if (!AccountSetDbExists(db, true)) return;
    AutoPzCopySourceDb = db;
    source.fromTemplate = false;
    source.setDb = db;
  }
  QList<SourceHead> heads;
  // If the heads can't be read, the source stays chosen but the list is empty, so 确定 stops at
  // "请勾选要复制的项目！".
  if (!ReadSourceHeads(source, &heads)) return;
  // Each item's text carries its bh, which SourceItemBh reads back when 确定 is pressed.
  for (const SourceHead& h : heads) AddCheckListItem(chkLstAutoMc_frm, SourceItemText(h));
}

void TfrmJcAutoPz_copy::btnYESClick() {
  const bool fromTemplate = FromTemplate();
  if (fromTemplate ? AutoPzCopySystem.isEmpty() : AutoPzCopySourceDb.isEmpty()) return;
  // The two 编码规则 label texts must be equal for a copy to proceed.
  if (lblkjgs_frm->text() != lblKjgs_to->text()) {
    ShowMessage(QStringLiteral("会计编码规则不同、无法复制！"));
    return;
  }
  CopyRequest request;
  for (int i = 0; i < chkLstAutoMc_frm->count(); ++i) {
    const QListWidgetItem* item = chkLstAutoMc_frm->item(i);
    if (item->checkState() != Qt::Checked) continue;
    // A negative result means no bh was read from the text, so that ticked item is skipped.
    const int bh = SourceItemBh(item->text());
    if (bh >= 0) request.bhs << bh;
  }
  if (request.bhs.isEmpty()) {
    ShowMessage(QStringLiteral("请勾选要复制的项目！"));
    return;
  }
  request.source.fromTemplate = fromTemplate;
  // Both source fields are always filled. In set mode the empty AutoPzCopySystem gives 0, and in
  // template mode setDb is empty, so only fromTemplate tells which source is meant.
  request.source.zdbh = AutoPzCopySystem.toInt();
  request.source.setDb = AutoPzCopySourceDb;
  request.targetDb = AutoPzCopyTargetDb;
  const CopyResult result = CopyDefinitions(request);
  switch (result.outcome) {
    // Missing accounts keep the window open and list the accounts the target chart lacks.
    case CopyResult::Outcome::MissingAccounts:
      ShowMessage(MissingAccountsMessage(result.missing));
      return;
    case CopyResult::Outcome::Failed:
      ShowDbError(result.error, DbFilePath(AutoPzCopyTargetDb));
      return;
    case CopyResult::Outcome::Copied:
      break;
  }
  ShowMessage(QStringLiteral("复制完毕！"));
  // 1 tells whoever opened the window that a copy happened.
  AutoPzCopyDone = 1;
  accept();
}

void TfrmJcAutoPz_copy::btnNOClick() {
  AutoPzCopyDone = 0;
  reject();
}
