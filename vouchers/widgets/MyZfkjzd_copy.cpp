/*
 * A dialog that copies the budget rules of another account set into the set named by
 * ZfkjzdCopyDbName. On the first showing the account-set list is filled into cmbZT_frm and m_sets,
 * and it is kept until the window is destroyed. Choosing a set reads its database name, zdLX and
 * label text, and keeps the database name only when that database exists. btnOKClick refuses a
 * missing choice, the target's own file, or a zdLX other than 1. Otherwise it runs
 * budgetrules::CopyRules with the mode from rdoGrpMode and a progress callback, and only success
 * sets ZfkjzdCopyDone and accepts.
 */
#include "vouchers/widgets/MyZfkjzd_copy.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/db/JetError.h"
#include "vouchers/BudgetRules.h"

QString ZfkjzdCopyDbName;
QString ZfkjzdCopySourceDb;
int ZfkjzdCopySourceZdLX = 0;
bool ZfkjzdCopyDone = false;
QPointer<TfrmZfkjzd_copy> frmZfkjzd_copy;

TfrmZfkjzd_copy::TfrmZfkjzd_copy(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Every);
  setObjectName(QStringLiteral("frmZfkjzd_copy"));
  setWindowTitle(QStringLiteral("从另一账套复制匹配表"));

  cmbZT_frm = named(new QComboBox(this), "cmbZT_frm");
  cmbZT_frm->setMinimumWidth(280);
  lblKjzd_frm = namedLabel(this, "lblKjzd_frm");
  rdoGrpMode = new RadioGroup(this, "rdoGrpMode", QString(),
                              {QStringLiteral("现有的匹配表不删除"),
                               QStringLiteral("先删除现有的匹配表（但不删除自己增加、修改的部分）"),
                               QStringLiteral("先删除现有的匹配表（删除所有内容）")},
                              1);
  // Index 0 keeps the present rules.
  rdoGrpMode->setItemIndex(0);
  ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  btnOK = namedButton(this, "btnOK", QStringLiteral("确定"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消"));
  for (QPushButton* b : {btnOK, btnCancel}) b->setAutoDefault(false);

  auto* from = new QHBoxLayout;
  from->addWidget(new QLabel(QStringLiteral("从哪个账套复制？"), this));
  from->addWidget(cmbZT_frm, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* v = new QVBoxLayout(this);
  v->addWidget(titleLabel(this, QStringLiteral("从另一账套复制匹配表")));
  v->addLayout(from);
  v->addWidget(lblKjzd_frm);
  v->addWidget(rdoGrpMode);
  v->addWidget(ProgressBar1);
  v->addLayout(buttons);

  connect(cmbZT_frm, &QComboBox::activated, this, [this] { cmbZT_frmSelect(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  resize(560, 300);
  FitFormToScreen(this);
}

// The list stays between showings; it goes with the window.
TfrmZfkjzd_copy::~TfrmZfkjzd_copy() { CloseQuery(m_sets, true); }

void TfrmZfkjzd_copy::FormShow() {
  ZfkjzdCopyDone = false;
  // The source choice is reset only when the list is first filled; later showings keep the set
  // chosen before.
  if (!m_sets) {
    ZfkjzdCopySourceDb.clear();
    ZfkjzdCopySourceZdLX = 0;
    FillAccountSetCombo(m_sets, cmbZT_frm, false);
  }
}

void TfrmZfkjzd_copy::cmbZT_frmSelect() {
  // Clears the source first, so a set that cannot be located or read leaves btnOKClick nothing to
  // use.
  ZfkjzdCopySourceDb.clear();
  ZfkjzdCopySourceZdLX = 0;
  lblKjzd_frm->clear();
  if (!m_sets || !LocateAccountSet(m_sets, cmbZT_frm->currentText().trimmed())) return;
  try {
    const QString db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    ZfkjzdCopySourceZdLX = int(m_sets->fieldByName(QStringLiteral("zdLX")).asInteger());
    lblKjzd_frm->setText(m_sets->fieldByName(QStringLiteral("eMail")).asString());
    // A set whose database is not found keeps ZfkjzdCopySourceDb empty, so OK then does nothing.
    if (AccountSetDbExists(db, true)) ZfkjzdCopySourceDb = db;
  } catch (const jetdb::Error& e) {
    // A failure reading the list's fields is reported with the path of cwSys.mdb.
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
  }
}

void TfrmZfkjzd_copy::btnOKClick() {
  // Without a selected set or a usable source the click is ignored, with no message.
  if (cmbZT_frm->currentIndex() < 0 || ZfkjzdCopySourceDb.isEmpty()) return;
  // The paths are compared without regard to case, so a file whose path differs only in letter
  // case still counts as the same set.
  if (DbFilePath(ZfkjzdCopySourceDb).compare(DbFilePath(ZfkjzdCopyDbName), Qt::CaseInsensitive) == 0) {
    ShowMessage(QStringLiteral("不能复制给自己！"));
    return;
  }
  // Only a source whose zdLX is 1 is accepted.
  if (ZfkjzdCopySourceZdLX != 1) {
    ShowMessage(QStringLiteral("所选账套必须属于：政府会计制度！"));
    return;
  }
  budgetrules::CopyRequest request;
  request.targetDb = ZfkjzdCopyDbName;
  request.sourceDb = ZfkjzdCopySourceDb;
  // The three radio items map to options 1 to 3: 1 keeps the present rules, while 2 and 3 delete
  // them first.
  request.option = rdoGrpMode->itemIndex() + 1;
  ProgressBar1->setValue(0);
  const budgetrules::CopyResult result = budgetrules::CopyRules(request, [this](int done, int total) {
    // std::max keeps the maximum at least 1, as in the industry switch, so a total of 0 gives no
    // busy bar.
    ProgressBar1->setMaximum(std::max(1, total));
    ProgressBar1->setValue(done);
  });
  if (!result.ok) {
    // On failure the bar goes back to 0, and the error is shown with the target set's path; the
    // dialog stays open.
    ProgressBar1->setValue(0);
    ShowDbError(result.error, DbFilePath(ZfkjzdCopyDbName));
    return;
  }
  ShowMessage(QStringLiteral("复制完毕！"));
  ZfkjzdCopyDone = true;
  accept();
}

void TfrmZfkjzd_copy::btnCancelClick() {
  ZfkjzdCopyDone = false;
  reject();
}
