#include "shell/MyHelp.h"

#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/AppTitle.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/MyHelpTexts.h"

int HelpTopic = 0;
QString HelpPageFile;
TfrmHelp* frmHelp = nullptr;

namespace {

// The text of an HTML page, line by line; empty when it cannot be read. A
// help page is small: anything beyond a megabyte is not one.
QStringList pageLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024) return {};
  const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(f.readAll())).toPlainText();
  return text.split(QLatin1Char('\n'));
}

}  // namespace

TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmHelp"));
  resize(826, 629);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The texts align their tables with blanks: they need a face whose Chinese
  // characters are exactly two Latin characters wide, as 宋体 is.
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("宋体")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(11);
  Memo1->setFont(font);
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  Memo1->setPalette(palette);
  Memo1->installEventFilter(this);

  // The memo always fills the client area.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);

  FitFormToScreen(this);
}

TfrmHelp::~TfrmHelp() {
  if (frmHelp == this) frmHelp = nullptr;
}

void TfrmHelp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmHelp::FormShow() {
  // A page of the installation is named by the program, as fitting names windows.
  setWindowTitle(HelpPageFile.isEmpty() ? QString() : ApplicationTitle());
  QStringList lines{QString()};
  lines += HelpPageFile.isEmpty() ? HelpTopicLines(HelpTopic) : pageLines(HelpPageFile);
  Memo1->setPlainText(lines.join(u'\n'));
  Memo1->moveCursor(QTextCursor::Start);
}

// Esc closes the window whichever control has the focus.
bool TfrmHelp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowHelp(int Topic) {
  if (frmHelp == nullptr) frmHelp = new TfrmHelp(nullptr);
  HelpTopic = Topic;
  frmHelp->exec();
  delete frmHelp;
}

void ShowHelpPage(const QString& file) {
  if (frmHelp == nullptr) frmHelp = new TfrmHelp(nullptr);
  HelpPageFile = file;
  frmHelp->exec();
  HelpPageFile.clear();
  delete frmHelp;
}

void OpenHelpPage(const QString& file) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return;
  ShowHelpPage(file);
}
