#include "vouchers/widgets/GenVoucherTools.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/GenVouchers.h"
#include "vouchers/widgets/MyPzSr.h"

namespace pzsr {

void AppendLinesToEntry(TfrmPzSr* entry, const QList<QStringList>& lines) {
  StringGrid* g = entry->StringGrid1;
  auto used = [g](int r) {
    return !g->cell(ColZy, r).trimmed().isEmpty() || !g->cell(ColKjdm, r).trimmed().isEmpty() ||
           !g->cell(ColJfJe, r).trimmed().isEmpty() || !g->cell(ColDfJe, r).trimmed().isEmpty();
  };
  int last = 0;
  for (int r = 1; r < g->rowCount(); ++r)
    if (used(r)) last = r;
  const int row = entry->PutLines(last + 1, lines);
  for (int r = last + 1; r < row; ++r) entry->MarkLine(r);
  // Empty rows left below the new lines go.
  while (g->rowCount() > row && g->rowCount() > 2 && !used(g->rowCount() - 1))
    g->setRowCount(g->rowCount() - 1);
}

}  // namespace pzsr

namespace {

QPlainTextEdit* memo(QWidget* parent, const char* name) {
  auto* m = named(new QPlainTextEdit(parent), name);
  m->setReadOnly(true);
  return m;
}

}  // namespace

// ---------------------------------------------------------------- depreciation

TfrmPzSr_zj::TfrmPzSr_zj(TfrmPzSr* entry, QWidget* parent) : FormDialog(parent), m_entry(entry) {
  setObjectName(QStringLiteral("frmPzSr_zj"));
  setWindowTitle(QStringLiteral("自动生成折旧凭证"));
  lblTitle = titleLabel(this, QStringLiteral("自动生成折旧凭证"));
  lblZtmc = namedLabel(this, "lblZtmc");
  lblYM = namedLabel(this, "lblYM");
  Memo1 = memo(this, "Memo1");
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("取消&Z"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addWidget(lblZtmc);
  layout->addWidget(lblYM);
  layout->addWidget(Memo1, 1);
  layout->addLayout(centredButtonRow(btnYES, btnNO));
  resize(560, 440);
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { reject(); });
  FitFormToScreen(this);
}

void TfrmPzSr_zj::FormShow() {
  btnYES->setEnabled(true);
  lblZtmc->setText(QStringLiteral("账套名称：") + ZjSetName);
  lblYM->setText(QStringLiteral("生成期间：") + ZjYear + QStringLiteral("年") + ZjMonth +
                 QStringLiteral("月"));
  Memo1->setPlainText(
      QStringList({QStringLiteral("　说明："), QString(), QStringLiteral("1)固定资产的完整使用流程请见："),
                   QStringLiteral("　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"), QString(),
                   QStringLiteral("2)自动生成折旧有两种方法："),
                   QStringLiteral("　（前提是满足上述的 [如何启用固定资产功能？] 所说的条件）"),
                   QStringLiteral("　[手动法]，即本处点击 [确定]，可以马上看到结果"),
                   QStringLiteral("　[自动法]，先在 [基础设置]－[自动生成凭证的设置]里点击 [增加]，"),
                   QStringLiteral("　　　　　　选择 [计提折旧类]，[保存] 即可，"),
                   QStringLiteral("　　　　　　以后每月在 [期末处理]时自动生成折旧凭证。"), QString(),
                   QStringLiteral("　可根据自己的情况任选一种即可。")})
          .join(QLatin1Char('\n')));
}

void TfrmPzSr_zj::btnYESClick() {
  QList<pzsr::Line> lines;
  QStringList faults;
  switch (genpz::DepreciationLines(ZjDb, ZjYear, ZjMonth, &lines, &faults)) {
    case genpz::DepreciationStatus::AccountsUnfit: {
      QStringList text{QString(), QStringLiteral("　以下科目不能记账，故没有生成折旧凭证："), QString()};
      for (const QString& f : faults) text << QStringLiteral("　") + f;
      text << QString() << QStringLiteral("　处理方法：")
           << QStringLiteral("　到[基础设置]－[辅助科目设置]中把这些固定资产的折旧费科目改为末级科目，")
           << QStringLiteral("　然后再来生成。");
      Memo1->setPlainText(text.join(QLatin1Char('\n')));
      btnYES->setEnabled(false);
      return;
    }
    case genpz::DepreciationStatus::NoDepreciationAccount:
      Memo1->setPlainText(
          QStringList(
              {QString(),
               QStringLiteral("　会计科目设置不符合要求（如：没有对[累计折旧]科目设置[固定资产(折旧)属性]）"),
               QString(), QStringLiteral("　故无法自动生成折旧凭证！"), QString(),
               QStringLiteral("　启用固定资产功能的完整流程请见："),
               QStringLiteral("　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]")})
              .join(QLatin1Char('\n')));
      btnYES->setEnabled(false);
      return;
    case genpz::DepreciationStatus::NoAssets:
      Memo1->setPlainText(
          QStringList({QString(), QStringLiteral("生成的折旧为 0 ，原因如下："), QString(),
                       QStringLiteral("一、[基础设置]－[辅助科目设置]中固定资产的信息不全，如："),
                       QStringLiteral("1)没有任何的固定资产信息"),
                       QStringLiteral("2)没有对每种固定资产设置有效的开始折旧年月"),
                       QStringLiteral("3)没有对每种固定资产设置月折旧额"),
                       QStringLiteral("4)没有对每种固定资产设置折旧费应该计入的科目"), QString(),
                       QStringLiteral("二、固定资产没有实际的数量，数量应根据情况在："),
                       QStringLiteral("1)在[基础设置]－[初始余额录入]中录入　或"),
                       QStringLiteral("2)在[凭证输入]中录入"), QString()})
              .join(QLatin1Char('\n')));
      btnYES->setEnabled(false);
      return;
    case genpz::DepreciationStatus::Ok:
      break;
  }
  pzsr::AppendLinesToEntry(m_entry, lines);
  accept();
}

void RunDepreciationVoucher(TfrmPzSr* entry) {
  if (!entry || entry->SetDbName.isEmpty()) return;
  TfrmPzSr_zj w(entry, entry);
  w.ZjDb = entry->SetDbName;
  w.ZjSetName = entry->cmbZT->currentText();
  w.ZjYear = entry->edtY->text().trimmed();
  w.ZjMonth = entry->edtM->text().trimmed();
  w.FormShow();
  w.exec();
}

// ---------------------------------------------------------------- amortisation

TfrmPzSr_dtyt::TfrmPzSr_dtyt(TfrmPzSr* entry, QWidget* parent) : FormDialog(parent), m_entry(entry) {
  setObjectName(QStringLiteral("frmPzSr_dtyt"));
  setWindowTitle(QStringLiteral("自动生成摊销、预提凭证"));
  lblTitle = titleLabel(this, QStringLiteral("自动生成摊销、预提凭证"));
  lblZtmc = namedLabel(this, "lblZtmc");
  lblZtmc->setStyleSheet(QStringLiteral("color: gray"));
  lblYM = namedLabel(this, "lblYM");
  edtPzh1 = namedEdit(this, "edtPzh1", 3);
  edtPzh1->setFixedWidth(60);
  UpDownPzh1 = new UpDown(this, "UpDownPzh1", 1, 500);
  UpDownPzh1->setAssociate(edtPzh1);
  mem_pzh = memo(this, "mem_pzh");
  mem_pzh->setStyleSheet(QStringLiteral("color: blue"));
  mem_pzh->setFixedHeight(60);
  Memo1 = memo(this, "Memo1");
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("取消&Z"));
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(lblYM);
  numberRow->addWidget(edtPzh1);
  numberRow->addWidget(UpDownPzh1);
  numberRow->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addWidget(lblZtmc);
  layout->addLayout(numberRow);
  layout->addWidget(mem_pzh);
  layout->addWidget(Memo1, 1);
  layout->addLayout(centredButtonRow(btnYES, btnNO));
  resize(560, 460);
  edtPzh1->installEventFilter(this);
  connect(edtPzh1, &QLineEdit::textChanged, this, [this] { edtPzh1Change(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] {
    DtytVoucherCount = 0;
    reject();
  });
  FitFormToScreen(this);
}

void TfrmPzSr_dtyt::FormShow() {
  btnYES->setEnabled(true);
  lblZtmc->setText(QStringLiteral("账套名称：") + DtytSetName);
  lblYM->setText(QStringLiteral("生成期间：") + DtytYear + QStringLiteral("年") + DtytMonth +
                 QStringLiteral("月，请录入起始凭证号："));
  Memo1->setPlainText(
      QStringList({QStringLiteral("1)自动摊销或预提的完整使用流程请参照："),
                   QStringLiteral("　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"), QString(),
                   QStringLiteral("2)自动摊销或预提有两种方法："),
                   QStringLiteral("　（前提是满足属性设置、以及具备一些信息的条件）"),
                   QStringLiteral("　[手动法]，即本处点击 [确定]，可以马上看到结果"),
                   QStringLiteral("　[自动法]，先在 [基础设置]－[自动生成凭证的设置]里点击 [增加]，"),
                   QStringLiteral("　　　　　　选择 [摊销或预提类]，[保存] 即可，"),
                   QStringLiteral("　　　　　　以后每月在 [期末处理]时自动生成折旧凭证。"), QString(),
                   QStringLiteral("　可根据自己的情况任选一种即可。")})
          .join(QLatin1Char('\n')));
  m_count = genpz::AmortisationVoucherCount(DtytDb, DtytYear, DtytMonth);
  if (m_count > 0) {
    edtPzh1->setText(QString::number(m_entry->edtPzh->text().trimmed().toInt() + 1));
    edtPzh1Change();
  } else {
    mem_pzh->setPlainText(QStringLiteral("本期没有可以摊销或预提的凭证！"));
    Memo1->setPlainText(
        QStringList({QString(), QStringLiteral("　请按以下提示自查："), QString(),
                     QStringLiteral("　1)在会计科目设置中，必须对某些科目设置 [摊销或预提] 属性"),
                     QStringLiteral("　2)[基础设置－会计科目设置－其他快捷－摊销或预提基本信息]必须完整"),
                     QStringLiteral("　3)对于摊销类科目，必须先发生（如：待摊费用科目必须先有数据才能摊销）"),
                     QString()})
            .join(QLatin1Char('\n')));
    btnYES->setEnabled(false);
  }
}

void TfrmPzSr_dtyt::edtPzh1Change() {
  if (m_count <= 0) return;
  const int start = edtPzh1->text().trimmed().toInt();
  mem_pzh->setPlainText(
      QStringLiteral("本期可以摊销或预提的凭证数有：") + QString::number(m_count) +
      QStringLiteral(" 份\n将占用凭证号：") + DtytYear + QStringLiteral("年") + DtytMonth +
      QStringLiteral("月") + QString::number(start) +
      (m_count == 1 ? QStringLiteral("号")
                    : QStringLiteral("～") + QString::number(start + m_count - 1) + QStringLiteral("号")));
}

bool TfrmPzSr_dtyt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtPzh1) {
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
        QChar c = k->text().at(0);
        FilterNumberKey(edtPzh1->text(), edtPzh1->cursorPosition(), edtPzh1->selectedText().size(), c, 0, 0);
        if (c.isNull()) return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      if (!CheckFloatRange(QStringLiteral("凭证号"), edtPzh1->text(), 1, 1e9))
        QMetaObject::invokeMethod(
            edtPzh1, [this] { edtPzh1->setFocus(); }, Qt::QueuedConnection);
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmPzSr_dtyt::btnYESClick() {
  DtytVoucherCount = 0;
  if (!CheckFloatRange(QStringLiteral("凭证号"), edtPzh1->text(), 1, 1e9)) {
    edtPzh1->setFocus();
    return;
  }
  const int start = edtPzh1->text().trimmed().toInt();
  if (const int taken = genpz::FirstTakenNumber(DtytDb, DtytYear, DtytMonth, start, m_count)) {
    ShowMessage(DtytYear + QStringLiteral("年") + DtytMonth + QStringLiteral("月") + QString::number(taken) +
                QStringLiteral("号凭证已经被占用，无法生成！") + QStringLiteral("\r") + QStringLiteral("\r") +
                QStringLiteral("请重新输入起始凭证号"));
    return;
  }
  const genpz::SignatureNames names{OperatorName, m_entry->SetReviewer, m_entry->SetPoster,
                                    m_entry->SetSupervisor};
  const int written = genpz::WriteAmortisationVouchers(DtytDb, DtytYear, DtytMonth, start, names);
  if (written < 0) return;
  DtytVoucherCount = written;
  DtytFirstNumber = start;
  accept();
}

void RunAmortisationVouchers(TfrmPzSr* entry) {
  if (!entry || entry->SetDbName.isEmpty()) return;
  TfrmPzSr_dtyt w(entry, entry);
  w.DtytDb = entry->SetDbName;
  w.DtytSetName = entry->cmbZT->currentText();
  w.DtytYear = entry->edtY->text().trimmed();
  w.DtytMonth = entry->edtM->text().trimmed();
  w.FormShow();
  w.exec();
  if (w.DtytVoucherCount > 0) {
    entry->edtY->setText(w.DtytYear);
    entry->edtM->setText(w.DtytMonth);
    entry->edtPzh->setText(QString::number(w.DtytFirstNumber));
    // The month's number list and summary changed; then the first voucher loads.
    entry->ReloadEntryCaches(false, false, true, true, true);
  }
}
