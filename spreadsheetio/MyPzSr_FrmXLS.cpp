#include "spreadsheetio/MyPzSr_FrmXLS.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyScreenFit.h"

QString VoucherImportDbName;
QString VoucherImportCodeRule;
int VoucherImportBeginYear = 0, VoucherImportBeginMonth = 0;
int VoucherImportBookYear = 0, VoucherImportBookMonth = 0;
bool VoucherImportDone = false;
QPointer<TfrmPzSr_FrmXLS> frmPzSr_FrmXLS;

TfrmPzSr_FrmXLS::TfrmPzSr_FrmXLS(QWidget* parent)
    : ImportDialogBase(parent, QStringLiteral("从 Excel 文件导入凭证")) {
  setObjectName(QStringLiteral("frmPzSr_FrmXLS"));
  setWindowTitle(QStringLiteral("从 Excel 文件导入凭证"));
  m_edits = new FieldEdits(this);
  Label2 = namedLabel(this, "Label2", QStringLiteral("●从 Excel 表中导入以下时间范围的凭证："));
  edtY = namedEdit(this, "edtY", 4);
  edtM1 = namedEdit(this, "edtM1", 2);
  edtM2 = namedEdit(this, "edtM2", 2);
  for (QLineEdit* e : {edtY, edtM1, edtM2}) e->setFixedWidth(e == edtY ? 60 : 40);

  auto* left = new QVBoxLayout;
  left->addWidget(lblTitle);
  left->addLayout(fieldRow(this, {Label1, lblToZtMC}));
  left->addWidget(lblYM);
  left->addSpacing(8);
  left->addWidget(Label7);
  left->addLayout(fieldRow(this, {lblXlsFile, btnExcel}));
  left->addSpacing(8);
  left->addWidget(Label2);
  left->addLayout(fieldRow(
      this, {edtY, QStringLiteral("年"), edtM1, QStringLiteral("月　至"), edtM2, QStringLiteral("月")}));
  left->addSpacing(8);
  left->addWidget(prgBar1);
  left->addWidget(prgBar2);
  left->addStretch();
  left->addLayout(fieldRow(this, {btnYES, btnNO}));
  left->addWidget(btnFrmGS);
  auto* right = new QVBoxLayout;
  right->addWidget(Label3);
  right->addWidget(Memo1, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);

  m_edits->watch(edtY, true, [](const QString& t) { return CheckYearText(QStringLiteral("[ 年 ]"), t); });
  m_edits->watch(edtM1, false,
                 [](const QString& t) { return CheckNumberRange(QStringLiteral("[ 起始月 ]"), t, 1, 12); });
  m_edits->watch(edtM2, false,
                 [](const QString& t) { return CheckNumberRange(QStringLiteral("[ 终止月 ]"), t, 1, 12); });
  m_edits->exempt(btnNO);
  m_edits->exempt(btnExcel);
  m_edits->exempt(btnFrmGS);
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnFrmGS, &QPushButton::clicked, this, [this] { btnFrmGSClick(); });
  setFormShow(Show::Every);
  FormCreate();
}

TfrmPzSr_FrmXLS::~TfrmPzSr_FrmXLS() = default;

void TfrmPzSr_FrmXLS::FormCreate() {
  resize(720, 472);
  setMemo({QString(),
           QStringLiteral("●对于要导入的 Excel文件的格式要求："),
           QString(),
           QStringLiteral("　1)必须放在第一张 sheet 中，放在其他 sheet 无效！"),
           QStringLiteral("　2)列名都必须放在第一行(表的最上一行)"),
           QStringLiteral("　3)具体列名请点击左侧 [查看导入格式]"),
           QStringLiteral("　　账套的启用月份　是 1 月份的，和"),
           QStringLiteral("　　　　　启用月份不是 1 月份的，格式不同"),
           QStringLiteral("　4)允许存在其他不相关的列，如：会计科目名称。"),
           QString(),
           QStringLiteral("　在【数据输出－－凭证一览表】中导出凭证，"),
           QStringLiteral("　其导出后的 Excel文件符合这里导入的格式。"),
           QString(),
           QStringLiteral("●要导入的【会计科目代码】在接收方不存在时"),
           QStringLiteral("　将进行提示，而不会自动增加。"),
           QString(),
           QStringLiteral("●要导入的【辅助科目名称】在接收方不存在时"),
           QStringLiteral("　将自动增加。"),
           QString(),
           QStringLiteral("●要导入的【凭证号】在接收方已经存在时"),
           QStringLiteral("　将进行提示，而不会导入。"),
           QString(),
           QStringLiteral("　这样做的好处是："),
           QStringLiteral("　允许多次、重复进行导入的操作，"),
           QStringLiteral("　而不会导入同号的凭证，避免误操作。")});
  FitFormToScreen(this);
}

void TfrmPzSr_FrmXLS::FormShow() {
  // A caller below this layer hands its values over as properties.
  if (handed("VoucherImportDbName").isValid()) {
    VoucherImportDbName = handed("VoucherImportDbName").toString();
    VoucherImportCodeRule = handed("VoucherImportCodeRule").toString();
    VoucherImportBeginYear = handed("VoucherImportBeginYear").toInt();
    VoucherImportBeginMonth = handed("VoucherImportBeginMonth").toInt();
    VoucherImportBookYear = handed("VoucherImportBookYear").toInt();
    VoucherImportBookMonth = handed("VoucherImportBookMonth").toInt();
  }
  VoucherImportDone = false;
  setProperty("VoucherImportDone", false);
  SetImportCodeRule(VoucherImportCodeRule);
  ImportBeginYear = VoucherImportBeginYear;
  ImportBeginMonth = VoucherImportBeginMonth;
  ImportBookYear = VoucherImportBookYear;
  ImportBookMonth = VoucherImportBookMonth;
  // Each showing starts ready to import.
  btnYES->setEnabled(true);
  prgBar1->setValue(0);
  prgBar2->setValue(0);
}

void TfrmPzSr_FrmXLS::FormClose() { m_edits->setQuiet(true); }

void TfrmPzSr_FrmXLS::btnFrmGSClick() { OpenImportTemplate(31); }

void TfrmPzSr_FrmXLS::btnYESClick() {
  if (lblXlsFile->text().isEmpty()) {
    ShowMessage(QStringLiteral("请选择一个 Excel 文件，以便导入。"));
    return;
  }
  const QString y = edtY->text().trimmed(), m1 = edtM1->text().trimmed(), m2 = edtM2->text().trimmed();
  if (y.isEmpty() || m1.isEmpty() || m2.isEmpty()) {
    ShowMessage(QStringLiteral("请输入合适的年、起止月份。"));
    return;
  }
  // The leave checks may not have run (Enter on the button): check again.
  if (!CheckYearText(QStringLiteral("[ 年 ]"), y) ||
      !CheckNumberRange(QStringLiteral("[ 起始月 ]"), m1, 1, 12) ||
      !CheckNumberRange(QStringLiteral("[ 终止月 ]"), m2, 1, 12))
    return;
  ImportYear = y.toInt();
  ImportMonthFrom = m1.toInt();
  ImportMonthTo = m2.toInt();
  btnYES->setEnabled(false);
  SetImportProgress(&m_progress);
  const bool ok = ImportVouchersFromExcel(lblXlsFile->text(), VoucherImportDbName);
  SetImportProgress(nullptr);
  if (!ok) btnYES->setEnabled(true);
  VoucherImportDone = VoucherImportDone || ImportSucceeded;
  setProperty("VoucherImportDone", VoucherImportDone);
}
