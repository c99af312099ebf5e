#include "foundation/widgets/MyToXls.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/WorkbookWait.h"
#include "platform/sheets/widgets/SheetPrinter.h"
#include "platform/sheets/widgets/WorkbookViewer.h"

using sheets::CellRange;
using sheets::Workbook;
using sheets::Worksheet;

namespace {

// The hourglass while the export works; the normal cursor again on every way out.
class WaitCursor {
 public:
  WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      m_on = true;
    }
  }
  ~WaitCursor() { release(); }
  void resume() {
    if (!m_on && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      m_on = true;
    }
  }
  void release() {
    if (m_on) QGuiApplication::restoreOverrideCursor();
    m_on = false;
  }

 private:
  bool m_on = false;
};

bool samePath(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// Rows and columns of one export layout (sheet rows and columns from 1).
struct Layout {
  int firstGridColumn = 0;
  int gridColumns = 0;
  int titleRow = 1;
  int titleColumn = 0;  // 0: no title
  int firstSheetColumn = 2;
  int directionColumn = 0;  // 0: no unit, account and direction lines
  int headerRow = 1;
  int firstDataRow = 2;
  bool ledger = false;
  bool wideLedger = false;
};

Layout layoutFor(int code, int gridColumnCount) {
  Layout l;
  switch (code) {
    case 1:
      l.gridColumns = gridColumnCount;
      l.titleColumn = 6;
      l.headerRow = 3;
      l.firstDataRow = 4;
      break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 21:
    case 22:
    case 23:
    case 24: {
      l.ledger = true;
      l.wideLedger = (code % 10) >= 3;
      l.firstGridColumn = code < 20 ? 1 : 4;
      l.gridColumns = l.wideLedger ? 15 : 9;
      l.titleColumn = l.wideLedger ? 9 : 6;
      l.directionColumn = l.wideLedger ? 14 : 9;
      l.headerRow = 4;
      l.firstDataRow = 5;
      break;
    }
    default:  // 0, and codes no layout is known for
      l.gridColumns = gridColumnCount;
      break;
  }
  return l;
}

void writeGrid(Worksheet* ws, StringGrid* grid, const Layout& l, const QString& title,
               const QString& unitName, const QString& accountText, const QString& direction) {
  if (l.titleColumn && !title.isEmpty()) ws->setText(l.titleRow, l.titleColumn, title);
  if (l.directionColumn) {
    if (!unitName.isEmpty())
      ws->setText(l.titleRow + 1, l.firstSheetColumn, QStringLiteral("单位名称：") + unitName);
    if (!accountText.isEmpty())
      ws->setText(l.titleRow + 2, l.firstSheetColumn, QStringLiteral("会计科目：") + accountText);
    if (!direction.isEmpty())
      ws->setText(l.titleRow + 2, l.directionColumn, QStringLiteral("余额方向：") + direction);
  }
  const int rows = grid->rowCount();
  for (int c = 0; c < l.gridColumns; ++c) {
    const int gridCol = l.firstGridColumn + c;
    const int sheetCol = l.firstSheetColumn + c;
    ws->setText(l.headerRow, sheetCol, grid->cell(gridCol, 0));
    for (int r = 1; r < rows; ++r) ws->setText(l.firstDataRow + r - 1, sheetCol, grid->cell(gridCol, r));
  }
}

void formatLedger(Worksheet* ws, const Layout& l, int gridRows) {
  const int n = gridRows + l.firstDataRow - 2;
  const int last = l.firstSheetColumn + l.gridColumns - 1;
  ws->setVerticalAlignment(CellRange(1, 1, n, last), sheets::VAlign::Center);
  const CellRange table(4, 2, n, last);
  ws->setBorder(table, sheets::BorderAll, {sheets::LineStyle::Thin, {}});
  ws->setRowHeight(4, n, 22.5);
  ws->setFontName(table, QStringLiteral("宋体"));
  ws->setFontSize(table, 9);
  ws->setHorizontalAlignment(CellRange(4, 2, n, 6), sheets::HAlign::Center);
  ws->setNumberFormat(CellRange(5, 8, n, l.wideLedger ? 16 : 10), QStringLiteral("#,##0.00"));
  ws->setHorizontalAlignment(CellRange(l.headerRow, 2, l.headerRow, last), sheets::HAlign::Center);
  ws->setRowHeight(1, 28);
  ws->setFontSize(CellRange::rows(1, 1), 16);
  ws->setBold(CellRange::rows(1, 1), true);
  ws->setRowHeight(2, 3, 14.5);
  ws->setFontSize(CellRange::rows(2, 3), 9);
  const double widths[] = {1.5, 4.5, 2.75, 2.75, 4.5, 4.5, 22.5};
  for (int c = 1; c <= 7; ++c) ws->setColumnWidth(c, widths[c - 1]);
  ws->setColumnWidth(8, 16, 11.25);
  // Each page setting on its own; one that fails leaves the others.
  ws->setPrintTitleRows(1, 4);
  ws->setPaperSize(sheets::PaperA4);
  ws->setOrientation(sheets::Orientation::Portrait);
  ws->setCenterHorizontally(true);
}

QString renamedNote(const QString& path) {
  return QStringLiteral("旧的 .xls 格式不再写入，文件已保存为：\n") + QDir::toNativeSeparators(path);
}

}  // namespace

// ---------------------------------------------------------------- the application

SpreadsheetApp::SpreadsheetApp() = default;
SpreadsheetApp::~SpreadsheetApp() = default;

Workbook* SpreadsheetApp::addWorkbook() {
  m_books.push_back(std::make_shared<Workbook>(3));
  m_active = m_books.back().get();
  return m_active;
}

Workbook* SpreadsheetApp::openWorkbook(const QString& path) {
  auto book = std::make_shared<Workbook>(1);
  if (!OpenWorkbookWaiting(*book, path, nullptr, &m_error)) return nullptr;
  m_books.push_back(book);
  m_active = book.get();
  return m_active;
}

int SpreadsheetApp::workbookCount() const { return int(m_books.size()); }

Workbook* SpreadsheetApp::workbook(int index) const {
  return index >= 0 && index < int(m_books.size()) ? m_books[size_t(index)].get() : nullptr;
}

Workbook* SpreadsheetApp::activeWorkbook() const { return m_active; }

void SpreadsheetApp::setActiveWorkbook(Workbook* book) {
  if (shared(book)) m_active = book;
}

Worksheet* SpreadsheetApp::activeSheet() const { return m_active ? m_active->activeSheet() : nullptr; }

void SpreadsheetApp::closeAll() {
  m_books.clear();
  m_active = nullptr;
}

QString SpreadsheetApp::errorString() const { return m_error; }

std::shared_ptr<Workbook> SpreadsheetApp::shared(Workbook* book) const {
  for (const auto& b : m_books)
    if (b.get() == book) return b;
  return {};
}

void SpreadsheetApp::show(Workbook* book, QWidget* parent) {
  std::shared_ptr<Workbook> b = shared(book);
  if (!b) return;
  const QString pref = IniReadString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"),
                                     QStringLiteral("0"));
  if (pref.trimmed() == QStringLiteral("0") && !b->fileName().isEmpty() && !b->isModified() &&
      OpenInSpreadsheetProgram(b->fileName(), false))
    return;
  auto* viewer = new sheets::WorkbookViewer(b, parent);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(viewer, &sheets::WorkbookViewer::openInProgramRequested, viewer,
                   [b] { OpenInSpreadsheetProgram(b->fileName(), true); });
  viewer->show();
}

void SpreadsheetApp::edit(Workbook* book, QWidget* parent) {
  std::shared_ptr<Workbook> b = shared(book);
  if (!b) return;
  const QString shown = QDir::toNativeSeparators(b->fileName());
  auto save = [b, shown] {
    if (b->save()) return true;
    ShowMessage(QStringLiteral("保存失败！\r\r") + shown);
    return false;
  };
  // Yes saves, No drops the changes, Cancel stays
  auto settled = [b, save](const QString& question) {
    if (!b->isModified()) return true;
    switch (AskYesNoCancel(question)) {
      case PromptButton::Yes:
        return save();
      case PromptButton::No:
        return true;
      default:
        return false;
    }
  };
  sheets::WorkbookViewer editor(b, parent, sheets::WorkbookViewer::Mode::Edit);
  editor.setWindowTitle(QStringLiteral("设计：") + QFileInfo(b->fileName()).fileName());
  QObject::connect(&editor, &sheets::WorkbookViewer::saveRequested, &editor, [save] { (void)save(); });
  QObject::connect(&editor, &sheets::WorkbookViewer::editRefused, &editor, [](const QString& cell) {
    ShowMessage(QStringLiteral("单元格 ") + cell + QStringLiteral(" 不能写入这个内容！"));
  });
  QObject::connect(&editor, &sheets::WorkbookViewer::openInProgramRequested, &editor, [b, settled] {
    // the desktop program reads the file, not what is typed here
    if (!settled(QStringLiteral("修改尚未保存，是否先保存再用电子表格程序打开？"))) return;
    OpenInSpreadsheetProgram(b->fileName(), true);
  });
  editor.setCloseGuard([settled] { return settled(QStringLiteral("修改尚未保存，是否保存？")); });
  editor.exec();
}

void SpreadsheetApp::printPreview(Workbook* book, QWidget* parent) {
  if (std::shared_ptr<Workbook> b = shared(book)) sheets::previewWorkbook(*b, b->activeSheetIndex(), parent);
}

// ---------------------------------------------------------------- routines

QString MissingSpreadsheetMessage() {
  return QStringLiteral(
      "本软件的报表或导入导出等需要电子表的地方，\n　需要 MicroSoft Excel、或 WPS。\n\n"
      "　但在本机上没有找到（或没有检测到）它们。\n\n"
      "　请至少安装其中之一：完整的 Microsoft Office，或 WPS。\n\n"
      "　若仍不行，请卸载 Microsoft Office 和 WPS，再从 WPS 官方网站下载并安装 WPS，然后重启电脑。");
}

bool CheckSpreadsheetApp(bool showMessage, bool showDetails) {
  Q_UNUSED(showMessage);
  Q_UNUSED(showDetails);
  return true;
}

bool StartSpreadsheetApp(SpreadsheetAppPtr& app, bool releaseOld, bool showMessage, bool killRunning) {
  Q_UNUSED(showMessage);
  if (killRunning) KillSpreadsheetProcesses();
  if (releaseOld) app.reset();
  app = std::make_unique<SpreadsheetApp>();
  return true;
}

void QuitSpreadsheetApp(SpreadsheetAppPtr& app) {
  if (!app) return;
  app->closeAll();
  app.reset();
}

void CloseSpreadsheet(Worksheet*& sheet, Workbook*& book, SpreadsheetAppPtr& app) {
  sheet = nullptr;
  book = nullptr;
  QuitSpreadsheetApp(app);
}

void KillSpreadsheetProcesses() {}

bool SaveWorkbookAs(Workbook* book, const QString& path) {
  if (!book || !book->saveAs(path)) return false;
  if (Workbook::writableFileName(path) != path) ShowMessage(renamedNote(book->fileName()));
  return true;
}

void EditWorkbookFile(SpreadsheetAppPtr& app, const QString& path, QWidget* parent) {
  StartSpreadsheetApp(app, true, true, false);
  sheets::Workbook* book = app->openWorkbook(path);
  if (!book) {
    ShowMessage(QStringLiteral("无法打开：\r\r") + QDir::toNativeSeparators(path) + QStringLiteral("\r\r") +
                app->errorString());
  } else {
    app->edit(book, parent);
  }
  QuitSpreadsheetApp(app);
}

bool OpenInSpreadsheetProgram(const QString& path, bool showMessage) {
  if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return true;
  if (showMessage) ShowMessage(MissingSpreadsheetMessage());
  return false;
}

QString ColumnLetters(int n) {
  if (n < 1 || n > 702) return {};
  return sheets::columnName(n);
}

QString ChooseExportPath(const QString& fileName) {
  QString folder = ChooseFolder(QStringLiteral("请选择数据要导出的文件夹"));
  if (folder.isEmpty()) return {};
  if (!folder.endsWith(u'/')) folder += u'/';
  if (samePath(folder, SysDataDir)) {
    ShowMessage(QStringLiteral("请不要将数据导到系统所在文件夹！"));
    return {};
  }
  QString name = SafeFileName(fileName);
  if (!name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) &&
      !name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
    name += QStringLiteral(".xlsx");
  return folder + name;
}

void ExportGridToExcel(StringGrid* grid, const QString& fileName, const QString& title, int formatCode,
                       const QString& unitName, const QString& accountText, const QString& direction) {
  if (!grid || grid->rowCount() <= 2) {
    ShowMessage(QStringLiteral("没有数据或数据太少，不予导出（请先查询出数据再导出！"));
    return;
  }
  const QString asked = ChooseExportPath(fileName);
  if (asked.isEmpty()) return;
  const QString path = Workbook::writableFileName(asked);

  if (title.isEmpty()) formatCode = 0;
  const Layout layout = layoutFor(formatCode, grid->columnCount());

  WaitCursor cursor;
  SpreadsheetAppPtr app;
  StartSpreadsheetApp(app, true, true, false);
  auto failed = [&] {
    cursor.release();
    QuitSpreadsheetApp(app);
    ShowMessage(QStringLiteral("导出失败！"));
  };
  Workbook* book = nullptr;
  if (QFileInfo::exists(path)) {
    cursor.release();
    if (!AskYesNo(QStringLiteral("文件已经存在：\n") + QDir::toNativeSeparators(path) +
                  QStringLiteral("\n\n要打开它、并覆盖写入它当前的工作表吗？"))) {
      QuitSpreadsheetApp(app);
      return;
    }
    cursor.resume();
    book = app->openWorkbook(path);
    if (!book) {
      failed();
      return;
    }
  } else {
    book = app->addWorkbook();
  }
  Worksheet* ws = book->activeSheet();
  writeGrid(ws, grid, layout, title, unitName, accountText, direction);
  if (layout.ledger) formatLedger(ws, layout, grid->rowCount());
  // The file appears only once it is complete.
  if (!book->saveAs(path)) {
    failed();
    return;
  }
  cursor.release();
  QuitSpreadsheetApp(app);
  QString done = QStringLiteral(
      "导出完毕！\n\n提示：要导出格式化的全部凭证、账簿和报表，\n　　请使用【输出：基本】-【导出全套证账表到 "
      "Excel】。");
  if (path != asked) done += QStringLiteral("\n\n") + renamedNote(path);
  ShowMessage(done);
}
