#include "books/print/MyPreviewZB_top.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/print/MyPreviewZB_body.h"
#include "books/print/MyPrintUtils.h"
#include "books/print/MyPrintZB2.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmPreviewZB_top* frmPreviewZB_top = nullptr;
int BookPreviewCurrentBook = 1;
int BookPreviewBookCount = 0;
int BookPreviewCurrentPage = 1;
int BookPreviewPageCount = 0;

TfrmPreviewZB_top::TfrmPreviewZB_top(QWidget* parent) : PreviewToolbar(parent, "frmPreviewZB_top") {
  lblKmNO = namedLabel(this, "lblKmNO");
  btnFirstKm = namedButton(this, "btnFirstKm", QStringLiteral("首个"));
  btnPreKm = namedButton(this, "btnPreKm", QStringLiteral("上个"));
  btnNextKm = namedButton(this, "btnNextKm", QStringLiteral("下个"));
  btnLastKm = namedButton(this, "btnLastKm", QStringLiteral("末个"));
  lblPgNO = namedLabel(this, "lblPgNO");
  btnFirstPg = namedButton(this, "btnFirstPg", QStringLiteral("首页"));
  btnPrePg = namedButton(this, "btnPrePg", QStringLiteral("上页"));
  btnNextPg = namedButton(this, "btnNextPg", QStringLiteral("下页"));
  btnLastPg = namedButton(this, "btnLastPg", QStringLiteral("末页"));
  btnPrn_1Km1Pg = namedButton(this, "btnPrn_1Km1Pg", QStringLiteral("打印当前科目当前页"));
  btnPrn_1KmPgs = namedButton(this, "btnPrn_1KmPgs", QStringLiteral("打印当前科目全部页"));
  btnPrn_Kms = namedButton(this, "btnPrn_Kms", QStringLiteral("打印全部科目全部页"));
  for (QLabel* l : {lblKmNO, lblPgNO}) l->setAlignment(Qt::AlignCenter);

  connect(btnFirstKm, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentBook != 1) GoToBook(1);
  });
  connect(btnPreKm, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentBook > 1) GoToBook(BookPreviewCurrentBook - 1);
  });
  connect(btnNextKm, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentBook < BookPreviewBookCount) GoToBook(BookPreviewCurrentBook + 1);
  });
  connect(btnLastKm, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentBook < BookPreviewBookCount) GoToBook(BookPreviewBookCount);
  });
  connect(btnFirstPg, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentPage != 1) GoToPage(1);
  });
  connect(btnPrePg, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentPage > 1) GoToPage(BookPreviewCurrentPage - 1);
  });
  connect(btnNextPg, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentPage < BookPreviewPageCount) GoToPage(BookPreviewCurrentPage + 1);
  });
  connect(btnLastPg, &QPushButton::clicked, this, [this] {
    if (BookPreviewCurrentPage < BookPreviewPageCount) GoToPage(BookPreviewPageCount);
  });
  connect(btnPrn_1Km1Pg, &QPushButton::clicked, this, [] {
    if (ReadyToPrint() && frmPreviewZB_body)
      frmPreviewZB_body->ShowBookPreviewPage(true, BookPreviewCurrentBook, BookPreviewCurrentPage);
  });
  connect(btnPrn_1KmPgs, &QPushButton::clicked, this, [] {
    if (ReadyToPrint()) PrintBookAccount(2, BookPreviewCurrentBook);
  });
  connect(btnPrn_Kms, &QPushButton::clicked, this, [] {
    if (ReadyToPrint()) PrintAllBooks(2);
  });

  auto* g = new QGridLayout;
  g->addWidget(lblKmNO, 0, 0, 1, 4);
  const QList<QPushButton*> books{btnFirstKm, btnPreKm, btnNextKm, btnLastKm};
  const QList<QPushButton*> pages{btnFirstPg, btnPrePg, btnNextPg, btnLastPg};
  for (int i = 0; i < 4; ++i) g->addWidget(books[i], 1, i);
  g->addWidget(lblPgNO, 2, 0, 1, 4);
  for (int i = 0; i < 4; ++i) g->addWidget(pages[i], 3, i);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  for (QPushButton* b : {btnPrn_1Km1Pg, btnPrn_1KmPgs, btnPrn_Kms}) v->addWidget(b);
  FitFormToScreen(this);
}

TfrmPreviewZB_top::~TfrmPreviewZB_top() {
  if (frmPreviewZB_top == this) frmPreviewZB_top = nullptr;
}

void TfrmPreviewZB_top::ShowBookLabel() {
  lblKmNO->setText(QStringLiteral("科目：第") + QString::number(BookPreviewCurrentBook) +
                   QStringLiteral("个，共") + QString::number(BookPreviewBookCount) + QStringLiteral("个"));
}

void TfrmPreviewZB_top::ShowBookPageLabel() {
  lblPgNO->setText(QStringLiteral("当前科目的页码：") + QString::number(BookPreviewCurrentPage) +
                   QStringLiteral("/") + QString::number(BookPreviewPageCount));
}

void TfrmPreviewZB_top::GoToBook(int book) {
  BookPreviewCurrentBook = book;
  BookPreviewCurrentPage = 1;
  ShowBookLabel();
  if (frmPreviewZB_body) frmPreviewZB_body->ShowBookPreviewPage(false, book, 1);
  BookPreviewPageCount = BookPrintPageCount();
  ShowBookPageLabel();
}

void TfrmPreviewZB_top::GoToPage(int page) {
  BookPreviewCurrentPage = page;
  ShowBookPageLabel();
  if (frmPreviewZB_body) frmPreviewZB_body->ShowBookPreviewPage(false, BookPreviewCurrentBook, page);
}

void TfrmPreviewZB_top::EndPreview() { EndBookPreview(); }
