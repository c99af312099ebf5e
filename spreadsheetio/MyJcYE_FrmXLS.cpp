#include "spreadsheetio/MyJcYE_FrmXLS.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"

QString BalanceImportDbName;
QString BalanceImportCodeRule;
int BalanceImportBeginYear = 0, BalanceImportBeginMonth = 0;
bool BalanceImportDone = false;
QPointer<TfrmJcYE_FrmXLS> frmJcYE_FrmXLS;

TfrmJcYE_FrmXLS::TfrmJcYE_FrmXLS(QWidget* parent)
    : ImportDialogBase(parent, QStringLiteral("从 Excel 文件导入初始余额")) {
  setObjectName(QStringLiteral("frmJcYE_FrmXLS"));
  setWindowTitle(QStringLiteral("从 Excel 文件导入初始余额"));
  lblPrgBarMemo1 = namedLabel(this, "lblPrgBarMemo1");
  lblPrgBarMemo2 = namedLabel(this, "lblPrgBarMemo2");
  auto* left = new QVBoxLayout;
  left->addWidget(lblTitle);
  left->addWidget(Label7);
  left->addLayout(fieldRow(this, {lblXlsFile, btnExcel}));
  left->addSpacing(8);
  left->addLayout(fieldRow(this, {Label1, lblToZtMC}));
  left->addWidget(lblYM);
  left->addSpacing(8);
  left->addWidget(lblPrgBarMemo1);
  left->addWidget(prgBar1);
  left->addWidget(lblPrgBarMemo2);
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
  m_progress.labels = [this](const QString& pass, const QString& row) {
    lblPrgBarMemo1->setText(pass);
    lblPrgBarMemo2->setText(row);
  };
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnFrmGS, &QPushButton::clicked, this, [this] { btnFrmGSClick(); });
  setFormShow(Show::Every);
  FormCreate();
}

TfrmJcYE_FrmXLS::~TfrmJcYE_FrmXLS() = default;

void TfrmJcYE_FrmXLS::FormCreate() {
  resize(720, 508);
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
           QStringLiteral("●可以增加一列【是否导入】（不是必须的！）"),
           QStringLiteral("　内容为 * 或 否 的行，则不检测、也不导入，"),
           QStringLiteral("　这样方便多次导入。"),
           QString(),
           QStringLiteral("　导入成功的行，该列将被打勾，即：√"),
           QString(),
           QStringLiteral("●要导入的【会计科目代码】在接收方不存在时"),
           QStringLiteral("　将进行提示，而不会自动增加。"),
           QString(),
           QStringLiteral("●要导入的【辅助科目名称】在接收方不存在时"),
           QStringLiteral("　将自动增加。"),
           QString(),
           QStringLiteral("●要导入的【会计科目代码、辅助科目名称】"),
           QStringLiteral("　在接收方已经存在时："),
           QStringLiteral("　将不会导入。"),
           QString(),
           QStringLiteral("　这样做的好处是："),
           QStringLiteral("　允许多次、重复进行导入的操作，"),
           QStringLiteral("　而不会导入相同的数据，避免误操作。")});
  FitFormToScreen(this);
}

void TfrmJcYE_FrmXLS::FormShow() {
  if (handed("BalanceImportDbName").isValid()) {
    BalanceImportDbName = handed("BalanceImportDbName").toString();
    BalanceImportCodeRule = handed("BalanceImportCodeRule").toString();
    BalanceImportBeginYear = handed("BalanceImportBeginYear").toInt();
    BalanceImportBeginMonth = handed("BalanceImportBeginMonth").toInt();
  }
  BalanceImportDone = false;
  setProperty("BalanceImportDone", false);
  SetImportCodeRule(BalanceImportCodeRule);
  ImportBeginYear = BalanceImportBeginYear;
  ImportBeginMonth = BalanceImportBeginMonth;
  btnYES->setEnabled(true);
}

void TfrmJcYE_FrmXLS::btnFrmGSClick() { OpenImportTemplate(BalanceImportBeginMonth == 1 ? 21 : 22); }

void TfrmJcYE_FrmXLS::btnYESClick() {
  if (lblXlsFile->text().isEmpty()) {
    ShowMessage(QStringLiteral("请选择一个 Excel 文件，以便导入。"));
    return;
  }
  btnYES->setEnabled(false);
  SetImportProgress(&m_progress);
  const bool ok = ImportOpeningBalancesFromExcel(lblXlsFile->text(), BalanceImportDbName);
  SetImportProgress(nullptr);
  if (!ok) btnYES->setEnabled(true);
  BalanceImportDone = BalanceImportDone || ImportSucceeded;
  setProperty("BalanceImportDone", BalanceImportDone);
}
