#include "books/print/PrintSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <tuple>

#include "books/print/MyPrintUtils.h"
#include "books/print/PrintSettings.h"
#include "foundation/MyCheckInput.h"
#include "foundation/widgets/FormKit.h"

namespace {

QLabel* text(QWidget* parent, const QString& t) { return new QLabel(t, parent); }

}  // namespace

QLineEdit* PrintDigitsEdit(QWidget* parent, const char* name, int maxLength) {
  QLineEdit* e = namedEdit(parent, name, maxLength);
  e->setMaximumWidth(60);
  return e;
}

QComboBox* PrintFontCombo(QWidget* parent, const char* name) {
  auto* combo = named(new QComboBox(parent), name);
  combo->setEditable(true);
  combo->addItems(QFontDatabase::families());
  combo->setMaximumWidth(200);
  return combo;
}

QComboBox* PrintZoomCombo(QWidget* parent) {
  auto* combo = named(new QComboBox(parent), "cmbZoom");
  combo->addItems(PrintZoomItems());
  combo->setCurrentIndex(0);
  return combo;
}

int AddCaptionedEdits(QGridLayout* grid, const QList<CaptionedEdit>& rows, int row) {
  QWidget* parent = grid->parentWidget();
  for (const CaptionedEdit& r : rows) {
    r.edit->setParent(parent);
    grid->addWidget(text(parent, r.caption), row, 0);
    grid->addWidget(r.edit, row, 1);
    if (!r.unit.isEmpty()) grid->addWidget(text(parent, r.unit), row, 2);
    ++row;
  }
  return row;
}

void LayOutPrintSettings(QWidget* form, const QList<QWidget*>& left, const QList<QWidget*>& right,
                         QLabel* memo, const QList<QPushButton*>& leftButtons,
                         const QList<QPushButton*>& rightButtons) {
  auto* body = new QHBoxLayout;
  for (const QList<QWidget*>& groups : {left, right}) {
    auto* column = new QVBoxLayout;
    for (QWidget* g : groups) column->addWidget(g);
    column->addStretch();
    body->addLayout(column, 1);
  }
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : leftButtons) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : rightButtons) buttons->addWidget(b);
  auto* v = new QVBoxLayout(form);
  v->addLayout(body);
  v->addWidget(memo);
  v->addLayout(buttons);
}

PaperControls BuildPaperControls(QWidget* form) {
  PaperControls p;
  p.Panel1 = named(new QGroupBox(QStringLiteral("纸张"), form), "Panel1");
  QGroupBox* panel = p.Panel1;
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, QColor(211, 211, 211));
  panel->setPalette(pal);
  p.edtPaper = namedEdit(panel, "edtPaper", 20);
  p.edtHeight = namedEdit(panel, "edtHeight", 6);
  p.edtWidth = namedEdit(panel, "edtWidth", 6);
  p.edtOrient = namedEdit(panel, "edtOrient", 4);
  for (QLineEdit* e : {p.edtPaper, p.edtHeight, p.edtWidth, p.edtOrient}) {
    e->setReadOnly(true);
    e->setMaximumWidth(70);
  }
  p.btnPrnAttr = namedButton(panel, "btnPrnAttr", QStringLiteral("打印机属性"));
  p.btnPrnAttr->setAutoDefault(false);
  p.lblPrnAttr = namedLabel(panel, "lblPrnAttr");
  p.lblPrnAttr->setWordWrap(true);
  p.edtLeft = PrintDigitsEdit(panel, "edtLeft", 3);
  p.edtTop = PrintDigitsEdit(panel, "edtTop", 3);
  p.chkCenter_W = named(new QCheckBox(QStringLiteral("页面水平居中"), panel), "chkCenter_W");
  p.chkCenter_H = named(new QCheckBox(QStringLiteral("页面垂直居中"), panel), "chkCenter_H");
  QLineEdit* left = p.edtLeft;
  QLineEdit* top = p.edtTop;
  QObject::connect(p.chkCenter_W, &QCheckBox::toggled, left, [left](bool on) { left->setEnabled(!on); });
  QObject::connect(p.chkCenter_H, &QCheckBox::toggled, top, [top](bool on) { top->setEnabled(!on); });

  auto* g = new QGridLayout(panel);
  g->addWidget(text(panel, QStringLiteral("纸张类型：")), 0, 0);
  g->addWidget(p.edtPaper, 0, 1);
  g->addWidget(p.btnPrnAttr, 0, 2, 1, 2);
  g->addWidget(text(panel, QStringLiteral("纸张高宽(毫米)：")), 1, 0);
  auto* hw = new QHBoxLayout;
  hw->addWidget(p.edtHeight);
  hw->addWidget(p.edtWidth);
  hw->addStretch();
  g->addLayout(hw, 1, 1, 1, 3);
  g->addWidget(text(panel, QStringLiteral("打印方向：")), 2, 0);
  g->addWidget(p.edtOrient, 2, 1);
  g->addWidget(p.lblPrnAttr, 3, 0, 1, 4);
  const QList<std::tuple<QString, QLineEdit*, QCheckBox*>> margins = {
      {QStringLiteral("左边边距："), p.edtLeft, p.chkCenter_W},
      {QStringLiteral("上边边距："), p.edtTop, p.chkCenter_H},
  };
  int row = 4;
  for (const auto& [caption, edit, centre] : margins) {
    g->addWidget(text(panel, caption), row, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(edit);
    line->addWidget(text(panel, QStringLiteral("毫米")));
    line->addWidget(centre);
    line->addStretch();
    g->addLayout(line, row, 1, 1, 3);
    ++row;
  }
  return p;
}

void RunPrinterSetup(QWidget* form, const PaperControls& paper) {
  QPrintDialog dialog(&CurrentPrinter(), form);
  dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  dialog.exec();
  paper.edtPaper->setText(GetPaperName());
  paper.edtHeight->setText(QString::number(int(PhysicalPageSize(3, true))));
  paper.edtWidth->setText(QString::number(int(PhysicalPageSize(3, false))));
  paper.edtOrient->setText(PrinterOrientation() != 0 ? QStringLiteral("纵向") : QStringLiteral("横向"));
}

PrintEditChecks::PrintEditChecks(QObject* parent, QList<Range> ranges)
    : QObject(parent), m_ranges(std::move(ranges)) {}

void PrintEditChecks::watch(QLineEdit* edit, bool textDigits) {
  edit->installEventFilter(this);
  if (textDigits) m_textDigits << edit;
}

bool PrintEditChecks::check(QLineEdit* edit) const {
  if (edit == m_year)
    return CheckTextRange(QStringLiteral("年"), edit->text(), 4, 4, QStringLiteral("-1"),
                          QStringLiteral("-1"));
  for (const Range& r : m_ranges)
    if (edit->objectName() == QLatin1String(r.edit))
      return CheckFloatRange(QString::fromUtf16(r.caption), edit->text(), r.low, r.high);
  return true;
}

bool PrintEditChecks::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && key->text().size() == 1 && key->text().at(0).isPrint()) {
      QChar c = key->text().at(0);
      const int start = edit->selectionStart() >= 0 ? edit->selectionStart() : edit->cursorPosition();
      if (m_textDigits.contains(edit))
        FilterTextKey(edit->text(), start, int(edit->selectedText().size()), c, 3);
      else
        FilterNumberKey(edit->text(), start, int(edit->selectedText().size()), c, 1, 0);
      if (c.isNull()) return true;
    }
  }
  if (edit && event->type() == QEvent::FocusOut && !m_checking) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !check(edit)) {
      m_checking = true;
      edit->setFocus();
      m_checking = false;
    }
  }
  return QObject::eventFilter(watched, event);
}
