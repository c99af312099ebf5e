#include "analysis/AnalysisWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "books/print/MyPrintUtils.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/sheets/Workbook.h"
#include "shell/MyDspMxAndFz.h"

int TitleWidth(const StringGrid* grid, int col, int width) {
  if (width <= 0) return width;
  return std::max(width, grid->fontMetrics().horizontalAdvance(grid->cell(col, 0)) + 12);
}

AnalysisWindow::AnalysisWindow(QWidget* parent, const char* name, const QString& caption)
    : LedgerWindow(parent, name, caption) {}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::makeMonth() {
  const int month = Today().month();
  edtM1 = namedEdit(Panel1, "edtM1", 2);
  edtM1->setFixedWidth(edtM1->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
  edtM1->installEventFilter(this);
  edtM1->setText(QString::number(month));
  UpDownM1 = new UpDown(Panel1, "UpDownM1", 1, 12);
  UpDownM1->setAssociate(edtM1);
  UpDownM1->setPosition(month);
}

void AnalysisWindow::setGridLook(int firstFigure, int lastFigure, int leftColumn) {
  LedgerGridDelegate* d = gridDelegate();
  d->setFigureColumns(firstFigure, lastFigure, 2, 12);
  d->setEntryTextColumn(leftColumn);
  StringGrid* g = StringGrid1;
  d->setCellShade([g, firstFigure, lastFigure](int col, int row) {
    if (col >= firstFigure && col <= lastFigure && g->cell(col, row).contains(QLatin1Char('-')))
      return QBrush(QColor(240, 128, 128));
    return QBrush(Qt::NoBrush);
  });
}

void AnalysisWindow::edtM1Exit() {
  if (!CheckFloatRange(QStringLiteral("月"), edtM1->text(), 1, 12)) edtM1->setFocus();
}

void AnalysisWindow::ShowLedger(int kind, const QString& code, const QString& name, const QString& itemId,
                                const QString& itemName, int attribute, bool quantityShown,
                                const QString& heading) {
  DspMxYear = edtY1->text();
  DspMxReady = false;
  TfrmDspMxAndFz view(this);
  DspMxKind = kind;
  DspMxAuxId = itemId;
  DspMxAttribute = attribute;
  DspMxCurrencyFlag = 0;
  view.chkDspSLWB->setVisible(quantityShown);
  DspMxDbName = m_set.dbName;
  DspMxSetName = m_set.name;
  DspMxMonth = edtM1 ? edtM1->text() : QStringLiteral("1");
  DspMxAccountCode = code;
  DspMxAccountName = name;
  view.lblZtmc->setText(QStringLiteral("账套：") + m_set.name);
  view.lblKjFzmc->setText(!heading.isEmpty()
                              ? heading
                              : QStringLiteral("科目：") + name +
                                    (kind == 2 ? QStringLiteral("－－") + itemName : QString()));
  DspMxReady = true;
  view.exec();
}

void AnalysisWindow::ExportOrPreview(int mode, const QString& fileName,
                                     const std::function<bool(sheets::Worksheet*)>& writer,
                                     const QString& failedExport, const QString& failedPreview) {
  QString path;
  if (mode == 1) {
    path = sheets::Workbook::writableFileName(ChooseExportPath(fileName));
    if (path.isEmpty()) return;
    // An existing file is replaced only when the user says so, and only by a
    // complete new one.
    if (QFileInfo::exists(path) &&
        !AskYesNo(QStringLiteral("文件已经存在：\n") + QDir::toNativeSeparators(path) +
                  QStringLiteral("\n\n要替换它吗？")))
      return;
  } else if (!PrinterInstalled(false)) {
    ShowMessage(QStringLiteral("需要安装打印机才能预览及打印！"));
    return;
  }
  SpreadsheetAppPtr app;
  if (!StartSpreadsheetApp(app, true, true, false)) return;
  sheets::Workbook* book = app->addWorkbook();
  lblLoading->show();
  lblLoading->repaint();
  if (!writer(book->activeSheet())) {
    QuitSpreadsheetApp(app);
    lblLoading->hide();
    ShowMessage(mode == 1 ? failedExport : failedPreview);
    return;
  }
  FinishWorkbook(app, book, mode == 0, path, m_app);
}

void AnalysisWindow::ExportTo(const QString& path, const std::function<bool(sheets::Worksheet*)>& writer,
                              const QString& failedExport) {
  if (path.isEmpty()) return;
  if (QFileInfo::exists(path) &&
      !AskYesNo(QStringLiteral("文件已经存在：\n") + QDir::toNativeSeparators(path) +
                QStringLiteral("\n\n要替换它吗？")))
    return;
  SpreadsheetAppPtr app;
  if (!StartSpreadsheetApp(app, true, true, false)) return;
  sheets::Workbook* book = app->addWorkbook();
  lblLoading->show();
  lblLoading->repaint();
  if (!writer(book->activeSheet())) {
    QuitSpreadsheetApp(app);
    lblLoading->hide();
    ShowMessage(failedExport);
    return;
  }
  FinishWorkbook(app, book, false, path, m_app);
}

void AnalysisWindow::FormClose() {
  QuitSpreadsheetApp(m_app);
  LedgerWindow::FormClose();
}
