#include "books/print/MyPreview_top.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/print/MyPreview_body.h"
#include "books/print/MyPrintPZ2.h"
#include "books/print/MyPrintUtils.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmPreview_top* frmPreview_top = nullptr;
int PreviewCurrentPage = 1;
int PreviewPageCount = 0;

TfrmPreview_top::TfrmPreview_top(QWidget* parent) : PreviewToolbar(parent, "frmPreview_top") {
  lblPgNO = namedLabel(this, "lblPgNO");
  lblPgNO->setAlignment(Qt::AlignCenter);
  btnFirst = namedButton(this, "btnFirst", QStringLiteral("首页"));
  btnPre = namedButton(this, "btnPre", QStringLiteral("上页"));
  btnNext = namedButton(this, "btnNext", QStringLiteral("下页"));
  btnLast = namedButton(this, "btnLast", QStringLiteral("末页"));
  btnPrn_Cur = namedButton(this, "btnPrn_Cur", QStringLiteral("打印当前页"));
  btnPrn_ALL = namedButton(this, "btnPrn_ALL", QStringLiteral("打印全部页"));
  connect(btnFirst, &QPushButton::clicked, this, [this] { GoTo(1); });
  connect(btnPre, &QPushButton::clicked, this,
          [this] { GoTo(PreviewCurrentPage > 1 ? PreviewCurrentPage - 1 : PreviewCurrentPage); });
  connect(btnNext, &QPushButton::clicked, this, [this] {
    GoTo(PreviewCurrentPage < PreviewPageCount ? PreviewCurrentPage + 1 : PreviewCurrentPage);
  });
  connect(btnLast, &QPushButton::clicked, this, [this] { GoTo(std::max(PreviewPageCount, 1)); });
  connect(btnPrn_Cur, &QPushButton::clicked, this, [this] { PrintCurrent(); });
  connect(btnPrn_ALL, &QPushButton::clicked, this, [this] { PrintAll(); });

  auto* nav = new QHBoxLayout;
  for (QPushButton* b : {btnFirst, btnPre, btnNext, btnLast}) nav->addWidget(b);
  auto* prn = new QHBoxLayout;
  prn->addWidget(btnPrn_Cur);
  prn->addWidget(btnPrn_ALL);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblPgNO);
  v->addLayout(nav);
  v->addLayout(prn);
  FitFormToScreen(this);
}

TfrmPreview_top::~TfrmPreview_top() {
  if (frmPreview_top == this) frmPreview_top = nullptr;
}

void TfrmPreview_top::ShowPreviewPageLabel() {
  lblPgNO->setText(QStringLiteral("第") + QString::number(PreviewCurrentPage) + QStringLiteral("页，共") +
                   QString::number(PreviewPageCount) + QStringLiteral("页"));
}

void TfrmPreview_top::GoTo(int page) {
  PreviewCurrentPage = page;
  ShowPreviewPageLabel();
  if (frmPreview_body) frmPreview_body->ShowPreviewPage(false, PreviewCurrentPage);
}

void TfrmPreview_top::PrintCurrent() {
  if (!ReadyToPrint()) return;
  if (frmPreview_body) frmPreview_body->ShowPreviewPage(true, PreviewCurrentPage);
}

void TfrmPreview_top::PrintAll() {
  if (!ReadyToPrint()) return;
  PrintVouchers(2);
}

void TfrmPreview_top::EndPreview() { EndVoucherPreview(); }

void FreePreviewWindows() { DeletePreviewWindows(frmPreview_body, frmPreview_top); }
