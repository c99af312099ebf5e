#include "spreadsheetio/ImportDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVariant>

#include "foundation/MessageFacade.h"
#include "foundation/NamedColours.h"

ImportDialogBase::ImportDialogBase(QWidget* parent, const QString& title) : FormDialog(parent) {
  setWindowFlag(Qt::Tool);
  setFont(QFont(QStringLiteral("宋体"), 10));
  lblTitle = titleLabel(this, title);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  Label1 = namedLabel(this, "Label1", QStringLiteral("●导入到："));
  lblToZtMC = namedLabel(this, "lblToZtMC");
  lblToZtMC->setStyleSheet(QStringLiteral("color: blue"));
  lblYM = namedLabel(this, "lblYM");
  Label7 = namedLabel(this, "Label7", QStringLiteral("●请选择一个要导入的 Excel 文件："));
  lblXlsFile = namedLabel(this, "lblXlsFile");
  lblXlsFile->setWordWrap(true);
  btnExcel = namedButton(this, "btnExcel", QStringLiteral("..."));
  btnYES = namedButton(this, "btnYES", QStringLiteral("开始导入"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  btnFrmGS = namedButton(this, "btnFrmGS", QStringLiteral("查看导入格式"));
  prgBar1 = named(new QProgressBar(this), "prgBar1");
  prgBar2 = named(new QProgressBar(this), "prgBar2");
  prgBar1->setRange(0, 20);
  prgBar1->setValue(0);
  prgBar2->setValue(0);
  Label3 = namedLabel(this, "Label3", QStringLiteral("说明："));
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  connect(btnExcel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  m_progress.stage = [this](int stage) {
    prgBar1->setValue(stage);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  m_progress.rows = [this](int done, int total) {
    prgBar2->setRange(0, std::max(1, total));
    // A pass over no rows is done as soon as it starts.
    prgBar2->setValue(total > 0 ? done : 1);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
}

QVariant ImportDialogBase::handed(const char* name) const { return property(name); }

void ImportDialogBase::setMemo(const QStringList& lines) {
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void ImportDialogBase::btnExcelClick() {
  const QString file = ChooseOpenFile(QStringLiteral("请选择一个要导入的 Excel 文件"), lblXlsFile->text(),
                                      QStringLiteral("Excel 文件(*.xls *.xlsx *.XLS *.XLSX)"));
  if (!file.isEmpty()) lblXlsFile->setText(file);
}

void ImportDialogBase::btnNOClick() { close(); }
