#include "spreadsheetio/MyXlsToGrd2Fz.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SheetRangeGrid.h"

TfrmXlsToGrd2Fz* frmXlsToGrd2Fz = nullptr;
QString XlsToFzDbName;
bool XlsToFzWritten = false;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TfrmXlsToGrd2Fz::TfrmXlsToGrd2Fz(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmXlsToGrd2Fz"));
  setWindowTitle(u("选取电子表的局部数据填入辅助科目"));

  lblTitle = namedLabel(this, "lblTitle", u("选取电子表的局部数据填入辅助科目"));
  lblTitle->setAlignment(Qt::AlignCenter);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: palette(window); color: rgb(128,128,0); }"));
  Memo1->setPlainText(QStringLiteral("\n") +
                      u("　①　操作步骤：选择一个_Excel文件　→　鼠标选取区域　→　填入辅助科目；") +
                      QStringLiteral("\n") +
                      u("　②　可以拖动列头以调整列的前后顺序；　　　　　　　　　　　　　　　　　　　　④　当选"
                        "中１列时，表示：辅助科目名称；") +
                      QStringLiteral("\n") +
                      u("　③　至少应该选中１列；选中后、红色表示对应单元的名称不存在；　　　　　　　　⑤　当选"
                        "中２列时，表示：辅助科目名称、计量单位"));
  Memo1->setMaximumHeight(80);
  btnOpenXLS = namedButton(this, "btnOpenXLS", u("选择一个Excel文件"));
  lblXLS = namedLabel(this, "lblXLS");
  lbl_x_y = namedLabel(this, "lbl_x_y");
  lbl_x_y->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  btnYES = namedButton(this, "btnYES", u("填入辅助科目"));
  QStringList captions;
  for (const RangeFzClass& c : RangeFzClasses()) captions << c.caption;
  rdoGrpFzLB = new RadioGroup(this, "rdoGrpFzLB", QString(), captions, 7);
  chkMcUnit = named(new QCheckBox(u("有两列时为名称、计量单位（不勾则只是名称）"), this), "chkMcUnit");
  StringGrid1 = named(new SheetRangeGrid(this), "StringGrid1");
  for (QPushButton* b : {btnOpenXLS, btnYES}) b->setAutoDefault(false);

  connect(btnOpenXLS, &QPushButton::clicked, this, [this] { btnOpenXLSClick(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  StringGrid1->onSelection(this, lbl_x_y, [this] { MarkSelection(); });

  auto* panel1 = new QHBoxLayout;
  panel1->addWidget(btnOpenXLS);
  panel1->addWidget(lblXLS, 1);
  panel1->addWidget(lbl_x_y);
  auto* panel2 = new QHBoxLayout;
  panel2->addWidget(btnYES);
  panel2->addWidget(rdoGrpFzLB, 1);
  panel2->addWidget(chkMcUnit);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblTitle);
  v->addWidget(Memo1);
  v->addLayout(panel1);
  v->addLayout(panel2);
  v->addWidget(StringGrid1, 1);
  resize(993, 667);
}

TfrmXlsToGrd2Fz::~TfrmXlsToGrd2Fz() {
  if (frmXlsToGrd2Fz == this) frmXlsToGrd2Fz = nullptr;
}

void TfrmXlsToGrd2Fz::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  // Cleared at each showing: the caller reads it after this showing.
  XlsToFzWritten = false;
  setProperty("XlsToFzWritten", false);
  // A window below this layer hands the set as a property.
  if (const QVariant db = property("XlsToFzDbName"); db.isValid()) XlsToFzDbName = db.toString();
  if (!m_fitted) FitFormToScreen(this);
  m_fitted = true;
  m_lookup.load(XlsToFzDbName);
}

int TfrmXlsToGrd2Fz::chosenClass() const { return rdoGrpFzLB->itemIndex(); }

void TfrmXlsToGrd2Fz::loadFile(const QString& path) {
  // A workbook that cannot be read leaves the grid and its name as they were.
  if (!StringGrid1->openFile(path)) return;
  lblXLS->setText(path);
  m_selectionMade = false;
  lbl_x_y->clear();
}

void TfrmXlsToGrd2Fz::btnOpenXLSClick() {
  const QString path = ChooseOpenFile(QString(), QString(), u("Excel 文件(*.xls *.xlsx *.XLS *.XLSX)"));
  if (!path.isEmpty()) loadFile(path);
}

void TfrmXlsToGrd2Fz::MarkSelection() {
  if (lblXLS->text().isEmpty()) return;
  const SheetGridRange r = StringGrid1->restartMarking(lbl_x_y);
  if (!r.isValid()) return;
  m_selectionMade = true;
  const int cls = chosenClass();
  if (cls < 0) {
    ShowMessage(u("请先选择要存入的辅助科目类别[单位、实物、、、]！"));
    return;
  }
  const int bh = RangeFzClasses().at(cls).bh;
  for (int row = r.top; row <= r.bottom; ++row) {
    const QString mark = RangeFzMark(m_lookup, bh, StringGrid1->text(row, r.left));
    StringGrid1->setMarker(row, mark);
    if (!mark.isEmpty()) StringGrid1->paintCell(row, r.left, QColor(Qt::red));
  }
}

void TfrmXlsToGrd2Fz::btnYESClick() {
  RangeFzRequest rq;
  rq.dbName = XlsToFzDbName;
  rq.workbookChosen = !lblXLS->text().isEmpty() && StringGrid1->hasSheet();
  rq.classIndex = chosenClass();
  rq.unitOption = chkMcUnit->isChecked();
  const SheetGridRange r = StringGrid1->selectedRange();
  rq.selectionMade = m_selectionMade && r.isValid();
  rq.selectedColumns = r.columnCount();
  rq.rows = StringGrid1->selectedRows(2);
  const RangeFzOutcome out = FillItemsFromRange(rq, m_lookup);
  if (out.wrote) {
    XlsToFzWritten = true;
    setProperty("XlsToFzWritten", true);
    MarkSelection();
  }
}
