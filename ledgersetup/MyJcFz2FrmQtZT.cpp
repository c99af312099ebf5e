#include "ledgersetup/MyJcFz2FrmQtZT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "ledgersetup/FzCopyItems.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

TfrmJcFz2FrmQtZT* frmJcFz2FrmQtZT = nullptr;
QString CopyItemsTargetDbName;
QString CopyItemsSourceDbName;
bool CopyItemsDone = false;

TfrmJcFz2FrmQtZT::TfrmJcFz2FrmQtZT(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcFz2FrmQtZT"));
  setWindowTitle(QStringLiteral("从其他账套导入辅助科目"));

  cmbZT_frm = named(new QComboBox(this), "cmbZT_frm");
  cmbZT_frm->setMinimumWidth(260);
  connect(cmbZT_frm, &QComboBox::activated, this, [this] { cmbZT_frmSelect(); });
  lblToZTMC = namedLabel(this, "lblToZTMC");
  chkHaveYE_frm = named(
      new QCheckBox(
          QStringLiteral("只有在下面所指的年月月末有余额的辅助科目才导入(不勾选该项则导入全部辅助科目)："),
          this),
      "chkHaveYE_frm");
  chkHaveYE_frm->setChecked(true);
  edtY = namedEdit(this, "edtY", 4);
  edtM = namedEdit(this, "edtM", 2);
  for (QLineEdit* e : {edtY, edtM}) {
    e->setMaximumWidth(60);
    e->installEventFilter(this);
  }
  ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnYES, btnClose}) b->setAutoDefault(false);
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("从哪个账套："), this), 0, 0);
  grid->addWidget(cmbZT_frm, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("导入到："), this), 1, 0);
  grid->addWidget(lblToZTMC, 1, 1);
  grid->setColumnStretch(1, 1);
  auto* ym = new QHBoxLayout;
  ym->addSpacing(24);
  ym->addWidget(edtY);
  ym->addWidget(new QLabel(QStringLiteral("年"), this));
  ym->addWidget(edtM);
  ym->addWidget(new QLabel(QStringLiteral("月"), this));
  ym->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnYES);
  buttons->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addWidget(chkHaveYE_frm);
  v->addLayout(ym);
  v->addWidget(new QLabel(QStringLiteral("注：目标账套中已经存在的辅助科目将不会被重复导入"), this));
  v->addWidget(ProgressBar1);
  v->addLayout(buttons);
  resize(620, 280);
}

TfrmJcFz2FrmQtZT::~TfrmJcFz2FrmQtZT() {
  FormClose();
  if (frmJcFz2FrmQtZT == this) frmJcFz2FrmQtZT = nullptr;
}

void TfrmJcFz2FrmQtZT::SetTargetSetName(const QString& name) { lblToZTMC->setText(name); }

void TfrmJcFz2FrmQtZT::cmbZT_frmSelect() {
  CopyItemsSourceDbName.clear();
  if (!m_sets || !LocateAccountSet(m_sets, cmbZT_frm->currentText())) return;
  try {
    const QString db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    if (AccountSetDbExists(db, true)) CopyItemsSourceDbName = db;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
  }
}

bool TfrmJcFz2FrmQtZT::edtYExit() {
  if (edtY->text().isEmpty() || CheckTextRange(QStringLiteral("[ 年 ]"), edtY->text(), 4, 4,
                                               QStringLiteral("-1"), QStringLiteral("-1")))
    return true;
  m_checking = true;
  edtY->setFocus();
  m_checking = false;
  return false;
}

bool TfrmJcFz2FrmQtZT::edtMExit() {
  if (edtM->text().isEmpty() || CheckFloatRange(QStringLiteral("[ 月 ]"), edtM->text(), 1, 12)) return true;
  m_checking = true;
  edtM->setFocus();
  m_checking = false;
  return false;
}

bool TfrmJcFz2FrmQtZT::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !m_checking) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == edtY) edtYExit();
      if (watched == edtM) edtMExit();
    }
  }
  if (event->type() == QEvent::KeyPress && (watched == edtY || watched == edtM)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() == 1 && key->text().at(0).isPrint()) {
      auto* e = static_cast<QLineEdit*>(watched);
      QChar c = key->text().at(0);
      FilterNumberKey(e->text(), e->selectionStart() >= 0 ? e->selectionStart() : e->cursorPosition(),
                      int(e->selectedText().size()), c, 1, 0);
      if (c.isNull()) return true;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmJcFz2FrmQtZT::btnYESClick() {
  if (CopyItemsSourceDbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个有效的账套！"));
    return;
  }
  if (DbFilePath(CopyItemsSourceDbName).compare(DbFilePath(CopyItemsTargetDbName), Qt::CaseInsensitive) ==
      0) {
    ShowMessage(QStringLiteral("不能选择自身账套！"));
    return;
  }
  const bool onlyWithBalance = chkHaveYE_frm->isChecked();
  if (onlyWithBalance && (edtY->text().trimmed().isEmpty() || edtM->text().trimmed().isEmpty())) {
    ShowMessage(QStringLiteral("请输入年、月"));
    return;
  }
  CopyItemsDone = true;
  FzCopyRequest request;
  request.sourceDb = CopyItemsSourceDbName;
  request.targetDb = CopyItemsTargetDbName;
  request.onlyWithBalance = onlyWithBalance;
  request.year = onlyWithBalance ? edtY->text().toInt() : 0;
  request.month = onlyWithBalance ? edtM->text().toInt() : 0;
  ProgressBar1->setValue(0);
  const FzCopyResult result = CopyAuxItems(request, [this](int done, int total) {
    ProgressBar1->setMaximum(std::max(100, total + 1));
    ProgressBar1->setValue(done);
  });
  ProgressBar1->setValue(ProgressBar1->maximum());
  btnYES->setEnabled(false);
  if (!result.ok) {
    ShowDbError(result.error, DbFilePath(CopyItemsTargetDbName));
    return;
  }
  ShowMessage(QStringLiteral("导入完毕！ 共导入 [ ") + QString::number(result.copied) +
              QStringLiteral(" ] 个辅助科目"));
}

void TfrmJcFz2FrmQtZT::btnCloseClick() { close(); }

void TfrmJcFz2FrmQtZT::FormClose() { CloseQuery(m_sets, true); }

void TfrmJcFz2FrmQtZT::FormShow() {
  CopyItemsDone = false;
  CopyItemsSourceDbName.clear();
  FitFormToScreen(this);
  FillAccountSetCombo(m_sets, cmbZT_frm, false);
}
