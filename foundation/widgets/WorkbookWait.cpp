#include "foundation/widgets/WorkbookWait.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <memory>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/XlsReader.h"

bool OpenWorkbookWaiting(sheets::Workbook& book, const QString& path, QWidget* parent, QString* error) {
  std::unique_ptr<QProgressDialog> wait;
  bool cancelled = false;
  const sheets::XlsWaitHook before = sheets::setXlsWaitHook([&](int elapsed) {
    if (elapsed < 1000) return true;
    if (!wait) {
      wait = std::make_unique<QProgressDialog>(
          QStringLiteral("正在读取 ") + QFileInfo(path).fileName() + QStringLiteral(" ……"),
          QStringLiteral("取消"), 0, 0, parent ? parent : QApplication::activeWindow());
      wait->setObjectName(QStringLiteral("dlgXlsWait"));
      wait->setWindowTitle(QStringLiteral("读取电子表"));
      wait->setWindowModality(Qt::WindowModal);
      wait->setMinimumDuration(0);
      wait->setValue(0);
      wait->show();
    }
    QCoreApplication::processEvents();
    cancelled = wait->wasCanceled();
    return !cancelled;
  });
  const bool opened = book.open(path);
  sheets::setXlsWaitHook(before);
  wait.reset();
  if (!opened && error) *error = cancelled ? QStringLiteral("已取消读取。") : book.errorString();
  return opened;
}
