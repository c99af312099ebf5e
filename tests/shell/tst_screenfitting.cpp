// The windows a new user meets, fitted as the shipped cw.ini fits them on
// common screens: every caption's text fits its box, standard buttons read in
// Chinese and captions carry the program's name once. The same check runs
// again at a device-pixel ratio of 2 in a child process.
//
// With LEDGERLY_SHOTS naming a folder, each window is also saved there as a
// picture (<screen>-<window>.png) for a person to look at.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "accountsets/MyBackUp.h"
#include "accountsets/MyParams.h"
#include "accountsets/MyQtChk.h"
#include "accountsets/MyQtClrDB.h"
#include "accountsets/MyQtXls.h"
#include "accountsets/MyScZt.h"
#include "accountsets/MyZTCopy.h"
#include "accountsets/MyZTModiYM.h"
#include "accountsets/MyZtAdd.h"
#include "accountsets/MyZtDel.h"
#include "accountsets/MyZtModi.h"
#include "analysis/MySc12M.h"
#include "analysis/MyScAllMxz.h"
#include "analysis/MyScCrossTab.h"
#include "analysis/MyScGridColHide.h"
#include "analysis/MyScJxc.h"
#include "analysis/MyScT_show.h"
#include "analysis/MyScTotal.h"
#include "analysis/MyScZlfx.h"
#include "books/LedgerRows.h"
#include "books/print/MyPreviewZB_body.h"
#include "books/print/MyPreviewZB_top.h"
#include "books/print/MyPreview_body.h"
#include "books/print/MyPreview_top.h"
#include "books/print/MyPrintSet2.h"
#include "books/print/MyPrintZBSet.h"
#include "books/widgets/MyKjkmFilt.h"
#include "books/widgets/MyScGdzc_mx.h"
#include "books/widgets/MyScGdzc_pcb.h"
#include "books/widgets/MyScJd2.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScJdy2Set.h"
#include "books/widgets/MyScMx3.h"
#include "books/widgets/MyScMxAndFz.h"
#include "books/widgets/MyScPz2.h"
#include "books/widgets/MyScPz4.h"
#include "books/widgets/MyScRjz2.h"
#include "books/widgets/MyScZz2.h"
#include "demo/MyDemo.h"
#include "demo/MyDemoMemo.h"
#include "foundation/AppTitle.h"
#include "foundation/FontSubstitutes.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/GuiResponder.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SharedPickers.h"
#include "ledgersetup/MyJcFz2DspKj.h"
#include "ledgersetup/MyJcFz2FrmQtZT.h"
#include "ledgersetup/MyJcFz2S.h"
#include "ledgersetup/MyJcFz2S_dsp_gdzc.h"
#include "ledgersetup/MyJcFz2S_set_dtyt.h"
#include "ledgersetup/MyJcFz2S_set_gdzc.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcKjFzFilt.h"
#include "ledgersetup/MyJcKjFzHow.h"
#include "ledgersetup/MyJcKm2S.h"
#include "ledgersetup/MyJcKm2S_set_sx.h"
#include "ledgersetup/MyJcYe3.h"
#include "ledgersetup/MyJcYe3_fz.h"
#include "ledgersetup/MyScNcYe2.h"
#include "ledgersetup/MyXlsToGrd2YE.h"
#include "periodend/AutoPzShared.h"
#include "periodend/widgets/MyJcAutoPz.h"
#include "periodend/widgets/MyJcAutoPz_copy.h"
#include "periodend/widgets/MyJcAutoPz_set.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzJc_params.h"
#include "periodend/widgets/MyPzJc_zdy.h"
#include "periodend/widgets/MyPzQm.h"
#include "platform/db/Connection.h"
#include "platform/os/QtTranslations.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "platform/sheets/widgets/WorkbookViewer.h"
#include "reports/widgets/MyFuns_List.h"
#include "reports/widgets/MyJcBBCopy.h"
#include "reports/widgets/MyJcBb.h"
#include "reports/widgets/MyQtBB.h"
#include "reports/widgets/MyScBb.h"
#include "shell/MyCalc.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspPz.h"
#include "shell/MyDspYE.h"
#include "shell/MyHelp.h"
#include "shell/MyLogin.h"
#include "shell/MyLoginAdm.h"
#include "shell/MyLoginPwd.h"
#include "shell/MyMain.h"
#include "shell/MyProgress.h"
#include "shell/MyPzSr_addFzkm.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "shell/MyUserQX.h"
#include "shell/MyZt_search.h"
#include "spreadsheetio/MyExpFormat2.h"
#include "spreadsheetio/MyImportXLS.h"
#include "spreadsheetio/MyJcYE_FrmXLS.h"
#include "spreadsheetio/MyPzSr_FrmXLS.h"
#include "spreadsheetio/MyQtExp2.h"
#include "spreadsheetio/MyXlsToGrd2Fz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/widgets/GenRevaluationTool.h"
#include "vouchers/widgets/GenVoucherTools.h"
#include "vouchers/widgets/MyPzModel.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr2.h"
#include "vouchers/widgets/MyPzSr_2pzhs_chg.h"
#include "vouchers/widgets/MyPzSr_CopyReverse.h"
#include "vouchers/widgets/MyPzSr_DelSome.h"
#include "vouchers/widgets/MyPzSr_FetchData.h"
#include "vouchers/widgets/MyPzSr_FrmOther.h"
#include "vouchers/widgets/MyPzSr_SortPzh.h"
#include "vouchers/widgets/MyPzSr_kmfp.h"
#include "vouchers/widgets/MyPzSr_modiPzh.h"
#include "vouchers/widgets/MyPzSr_modiZD.h"
#include "vouchers/widgets/MyPzSr_setQuick.h"
#include "vouchers/widgets/MyXlsToGrd2PZ.h"
#include "vouchers/widgets/MyZfkjzd_change.h"
#include "vouchers/widgets/MyZfkjzd_copy.h"
#include "vouchers/widgets/MyZfkjzd_gen.h"
#include "vouchers/widgets/MyZfkjzd_setYSFL.h"
#include "vouchers/widgets/MyZfkjzd_setYSFL_je.h"

namespace {

const char* const kChildVariable = "LEDGERLY_FIT_CHILD";

QString describe(const QWidget* w) {
  return w->window()->objectName() + QLatin1Char('/') + w->objectName() + QLatin1Char(' ') + QLatin1Char('"');
}

// What of a label's text its box cannot show; empty when it all shows.
QString labelClipped(const QLabel* l) {
  const QString text = l->text();
  if (text.isEmpty() || !l->pixmap().isNull()) return {};
  const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  const QFontMetrics fm(l->font());
  // Measured from the top: centring in the tall measuring box would round.
  const int flags = int(l->alignment() & Qt::AlignHorizontal_Mask) | int(Qt::AlignTop) |
                    (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
  const QRect need =
      fm.boundingRect(QRect(0, 0, l->wordWrap() ? box.width() : 1 << 20, 1 << 20), flags, text);
  QString out;
  if (need.width() > box.width() || need.height() > box.height())
    out = QStringLiteral("needs %1x%2 in %3x%4")
              .arg(need.width())
              .arg(need.height())
              .arg(box.width())
              .arg(box.height());
  // A box that lies partly outside its parent is cut by it.
  const QWidget* p = l->parentWidget();
  if (p && !p->rect().contains(l->geometry()))
    out += QStringLiteral(" outside its parent %1x%2").arg(p->width()).arg(p->height());
  return out.isEmpty() ? out : describe(l) + text + QStringLiteral("\": ") + out;
}

QString buttonClipped(const QAbstractButton* b) {
  if (b->text().isEmpty() || b->width() >= b->sizeHint().width()) return {};
  return describe(b) + b->text() +
         QStringLiteral("\": needs %1 in %2").arg(b->sizeHint().width()).arg(b->width());
}

QString tabClipped(const QTabBar* bar) {
  QString out;
  const QFontMetrics fm(bar->font());
  for (int i = 0; i < bar->count(); ++i) {
    const QRect r = bar->tabRect(i);
    if (!bar->rect().contains(r) || r.width() < fm.horizontalAdvance(bar->tabText(i)))
      out += describe(bar) + bar->tabText(i) + QStringLiteral("\" ");
  }
  return out;
}

// Every visible caption of the window that does not show whole.
QStringList clipped(QWidget* window) {
  QStringList out;
  for (const QLabel* l : window->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(window)) continue;
    if (const QString c = labelClipped(l); !c.isEmpty()) out << c;
  }
  for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(window) || b->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (const QString c = buttonClipped(b); !c.isEmpty()) out << c;
  }
  for (const QTabBar* bar : window->findChildren<QTabBar*>()) {
    if (!bar->isVisibleTo(window)) continue;
    if (const QString c = tabClipped(bar); !c.isEmpty()) out << c;
  }
  return out;
}

// The window larger than the screen, or a shown control lying outside the window.
QStringList offScreen(QWidget* window, QSize screen) {
  QStringList out;
  if (window->width() > screen.width() || window->height() > screen.height())
    out << QStringLiteral("%1 is %2x%3 on a %4x%5 screen")
               .arg(window->objectName())
               .arg(window->width())
               .arg(window->height())
               .arg(screen.width())
               .arg(screen.height());
  for (QWidget* c : window->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(window) || c->objectName().startsWith(QLatin1String("qt_"))) continue;
    const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
    if (!window->rect().contains(r))
      out << describe(c) +
                 QStringLiteral("\" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }
  return out;
}

void settle(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  QCoreApplication::processEvents();
}

}  // namespace

class TstScreenFitting : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_fx;
  QString m_shots;
  QString m_screen;
  QSize m_screenSize;  // the screen fitted to
  bool m_bigger = false;

  void shoot(QWidget* w, const QString& name) {
    if (m_shots.isEmpty()) return;
    QVERIFY(w->grab().save(m_shots + QLatin1Char('/') + m_screen + QLatin1Char('-') + name +
                           QStringLiteral(".png")));
  }

  // Fits the windows to the screen from the shipped cw.ini (as the
  // installation lays it down), bold and one point more when bigger, and
  // names the pictures after the data row.
  void fitTo(QSize screen, bool bigger) {
    m_screenSize = screen;
    m_bigger = bigger;
    ScreenFitSettings settings = ReadScreenFitSettings(IniFileName());
    settings.fontBold = bigger;
    settings.fontAdd1 = bigger;
    const ScreenFit fit = ComputeScreenFit(settings, screen);
    ScreenSettings = settings;
    FitWidth = fit.fitWidth;
    FitHeight = fit.fitHeight;
    ScreenFactorX = fit.factorX;
    ScreenFactorY = fit.factorY;
    ScreenFactorFont = fit.factorFont;
    m_screen = QString::fromLatin1(QTest::currentDataTag())
                   .replace(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), QStringLiteral("_"));
    if (qEnvironmentVariableIsSet(kChildVariable)) m_screen += QStringLiteral("@2x");
  }

  // Checks that the window and all its shown controls lie on the screen.
  void checkOnScreen(QWidget* w, QSize screen, const QString& name) {
    settle(w);
    const QStringList off = offScreen(w, screen);
    QVERIFY2(off.isEmpty(), qPrintable(name + QStringLiteral(": ") + off.join(QStringLiteral("; "))));
  }

  // Checks the window as it shows now. A window that shows no caption of
  // its own (the help window empties it, the progress window has none) is
  // checked for clipped texts only.
  enum class Caption { Fitted, None };
  void check(QWidget* w, const QString& name, Caption caption = Caption::Fitted) {
    settle(w);
    const QStringList c = clipped(w);
    QVERIFY2(c.isEmpty(), qPrintable(name + QStringLiteral(": ") + c.join(QStringLiteral("; "))));
    // The caption as fitting sets it: the program's name once.
    if (caption == Caption::Fitted) QCOMPARE(w->windowTitle().count(ApplicationTitle()), 1);
    shoot(w, name);
  }

  // The chart of accounts, its editors and the set maintenance windows.
  void chartWindowsFit(const QString& db, const NewAccountSet& input) {
    {
      TfrmJcKjFz chart;
      check(&chart, QStringLiteral("chart"));
    }
    {
      TfrmZtDel del;
      check(&del, QStringLiteral("set-pause-delete"));
      TfrmZtDel2 hide;
      check(&hide, QStringLiteral("set-hide"));
      TfrmZTModiYM startMonth;
      check(&startMonth, QStringLiteral("set-start-month"));
      TfrmZtModi info;
      check(&info, QStringLiteral("set-information"));
      TfrmScZt status;
      check(&status, QStringLiteral("set-status"));
    }
    {
      DbQuery accounts;
      QVERIFY(OpenQuery(accounts, db, QStringLiteral("select * from kjkmGL order by dm "), false, {}, {}, {},
                        {}, true));
      JcKm2SMode = 0;
      JcKm2SDbName = db;
      JcKm2SSetName = input.name;
      JcKm2SCodeRule = input.kjgs;
      JcKm2SAccounts = accounts.get();
      JcKm2SStartYear = 2026;
      JcKm2SStartMonth = 1;
      {
        TfrmJcKm2S editor;
        check(&editor, QStringLiteral("account-editor"));
      }
      JcKm2SAccounts = nullptr;
      CloseQuery(accounts, true);
    }
    {
      JcFz2SMode = JcFz2SAdd;
      JcFz2SDbName = db;
      JcFz2SSetName = input.name;
      JcFz2SItemId = 0;
      TfrmJcFz2S editor;
      check(&editor, QStringLiteral("item-editor"));
    }
    {
      JcFz2DspKjDbName = db;
      TfrmJcFz2DspKj table;
      check(&table, QStringLiteral("attribute-table"));
    }
    {
      SetSxSetName = input.name;
      TfrmJcKm2S_set_sx batch;
      check(&batch, QStringLiteral("batch-attributes"));
    }
    {
      CopyItemsTargetDbName = db;
      TfrmJcFz2FrmQtZT copy;
      copy.SetTargetSetName(input.name);
      check(&copy, QStringLiteral("item-copy"));
    }
    {
      TfrmJcKjFzHow how;
      check(&how, QStringLiteral("detail-account-help"));
    }
    {
      SetGdzcSetName = input.name;
      TfrmJcFz2S_set_gdzc assets;
      check(&assets, QStringLiteral("asset-settings"));
    }
    {
      SetDtytSetName = input.name;
      TfrmJcFz2S_set_dtyt amortisation;
      check(&amortisation, QStringLiteral("amortisation-settings"));
    }
  }

  // Opening balances and the shared pickers.
  void openingWindowsFit(const QString& db, const NewAccountSet& input) {
    FreeSharedPickers();
    {
      TfrmJcYe3 openings;
      check(&openings, QStringLiteral("openings"));
    }
    {
      JcYe3FzDbName = db;
      JcYe3FzSetName = input.name;
      JcYe3FzYear = 2026;
      JcYe3FzMonth = 1;
      JcYe3FzAccountCode = QStringLiteral("1405");
      JcYe3FzAccountName = QStringLiteral("库存商品");
      JcYe3FzSide = QStringLiteral("借");
      JcYe3FzAttrName = QStringLiteral("实物加数量");
      JcYe3FzAttrText = QStringLiteral("4");
      JcYe3FzAttr = 4;
      TfrmJcYe3_fz items;
      check(&items, QStringLiteral("item-openings"));
    }
    {
      TfrmScNcYe2 summary;
      check(&summary, QStringLiteral("openings-summary"));
      checkOnScreen(&summary, m_screenSize, QStringLiteral("openings-summary"));
    }
    {
      XlsToGrd2YEDbName = db;
      XlsToGrd2YEYear = 2026;
      XlsToGrd2YEMonth = 1;
      XlsToGrd2YEMode = 1;
      XlsToGrd2YEJanuary = true;
      TfrmXlsToGrd2YE range;
      check(&range, QStringLiteral("openings-from-workbook"));
    }
    {
      SelectKm2DbName = db;
      SelectKm2SetName = input.name;
      SelectKm2Reload = true;
      check(SelectKm2Form(), QStringLiteral("account-picker"));
      frmSelectKm2->hide();
    }
    {
      Select2DbName = db;
      Select2Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_all");
      Select2Mode = QStringLiteral("fz");
      if (!frmSelect2) frmSelect2 = new TfrmSelect2;
      check(frmSelect2, QStringLiteral("item-picker"));
      frmSelect2->hide();
    }
    FreeSharedPickers();
  }

  // Voucher entry and its tools.
  void voucherWindowsFit(const QString& db, const NewAccountSet& input) {
    {
      AddItemDbName = db;
      AddItemClassText = QStringLiteral("7");
      AddItemState = 1;
      TfrmPzSr_addFzkm items;
      check(&items, QStringLiteral("item-window"));
    }
    {
      // Six quick buttons with the longest short names.
      QVERIFY(IniWriteString(
          IniFileName(), QStringLiteral("PzSr"), QStringLiteral("custom"),
          QStringLiteral(
              "从税票等生成/复制出新凭证1/冲销出新凭证2/复冲出新凭证2/批量复制凭证3/取XLS局部数/")));
      TfrmPzSr vouchers;
      check(&vouchers, QStringLiteral("voucher-entry"));
      checkOnScreen(&vouchers, m_screenSize, QStringLiteral("voucher-entry"));
      TfrmPzSr_zj depreciation(&vouchers);
      depreciation.FormShow();
      check(&depreciation, QStringLiteral("depreciation-voucher"));
      TfrmPzSr_dtyt amortisation(&vouchers);
      amortisation.FormShow();
      check(&amortisation, QStringLiteral("amortisation-vouchers"));
      TfrmPzSr_hdsy revaluation(&vouchers);
      revaluation.rdoGrp_step->setItemIndex(2);
      revaluation.rdoGrp_stepClick();
      check(&revaluation, QStringLiteral("exchange-revaluation"));
      QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PzSr"), QStringLiteral("custom"),
                             QStringLiteral("0")));
      TfrmPzSr_setQuick quick;
      quick.CustomText = QStringLiteral("存为模板/调出模板/");
      check(&quick, QStringLiteral("quick-button-settings"));
    }
    {
      // A government-rules set: its budget bar and budget totals join the window.
      const QString gov = MakeGovSeedSet(QStringLiteral("事业单位"));
      QVERIFY(!gov.isEmpty());
      TfrmPzSr vouchers;
      settle(&vouchers);
      const int index = vouchers.cmbZT->findText(QStringLiteral("事业单位"));
      QVERIFY(index >= 0);
      vouchers.cmbZT->setCurrentIndex(index);
      vouchers.cmbZTSelect();
      QVERIFY(vouchers.pnl_zfkjzd->isVisibleTo(&vouchers));
      vouchers.lblPzh2->setText(QStringLiteral("1234"));
      check(&vouchers, QStringLiteral("voucher-entry-government"));
      checkOnScreen(&vouchers, m_screenSize, QStringLiteral("voucher-entry-government"));
    }
    for (int mode : {1, 3}) {
      FrmOtherMode = mode;
      FrmOtherTargetDb = db;
      TfrmPzSr_FrmOther copy;
      copy.lblZtmc_to->setText(input.name);
      check(&copy, QStringLiteral("voucher-copy-%1").arg(mode));
    }
    {
      ModiPzhDb = db;
      TfrmPzSr_modiPzh numbers;
      numbers.lblZTmc->setText(input.name);
      numbers.lblJzYM->setText(QStringLiteral("[启用年月:2026.1;记账年月:2026.1]"));
      numbers.edtY->setText(QStringLiteral("2026"));
      numbers.edtM->setText(QStringLiteral("1"));
      numbers.rdoGrpModiWhat->setItemIndex(0);
      numbers.rdoGrpModiWhatClick();
      check(&numbers, QStringLiteral("voucher-numbers"));
    }
    {
      TfrmPzSr_SortPzh sort;
      sort.lblZtmc->setText(input.name);
      sort.lblYM->setText(QStringLiteral("[启用年月:2026.1 记账年月:2026.1]"));
      check(&sort, QStringLiteral("voucher-renumber"));
    }
    {
      TfrmPzSr_DelSome del;
      del.lblZtmc->setText(input.name);
      del.lblYM->setText(QStringLiteral("[启用年月:2026.1 记账年月:2026.1]"));
      check(&del, QStringLiteral("voucher-batch-delete"));
    }
  }

  // The calculator, templates, views and drill-downs, line details and printing.
  void viewWindowsFit(const QString& db, const NewAccountSet& input) {
    FreeSharedPickers();
    {
      CalcTarget = 0;
      TfrmCalc calc;
      check(&calc, QStringLiteral("calculator"));
    }
    {
      PzModelDb = db;
      PzModelCallOut = 0;
      TfrmPzModel templates;
      check(&templates, QStringLiteral("voucher-templates"));
      templates.hide();
      PzModelCallOut = 1;
      check(&templates, QStringLiteral("voucher-templates-callout"));
    }
    {
      TfrmPzSr_CopyReverse copy;
      copy.FillSets(input.name);
      copy.edtY->setText(QStringLiteral("2026"));
      check(&copy, QStringLiteral("copy-reverse"));
    }
    {
      ModiZdSupervisor = QStringLiteral("赵主管");
      ModiZdPoster = QStringLiteral("孙记账");
      ModiZdReviewer = QStringLiteral("周审核");
      ModiZdPreparer = QStringLiteral("吴制单");
      TfrmPzSr_modiZD names;
      check(&names, QStringLiteral("signature-names"));
    }
    {
      DspYEDbName = db;
      DspYEYear = QStringLiteral("2026");
      DspYEMonth = QStringLiteral("1");
      DspYEAccountCode = QStringLiteral("1405");
      DspYEAccountName = QStringLiteral("库存商品");
      DspYEAuxId = QStringLiteral("1");
      DspYEAuxName = QStringLiteral("商品");
      DspYEAttribute = QStringLiteral("4");
      check(DspYEForm(), QStringLiteral("balance-popup"));
      delete frmDspYE;
    }
    {
      DspPzDbName = db;
      DspPzYear = QStringLiteral("2026");
      DspPzMonth = QStringLiteral("1");
      DspPzVoucherNo = QStringLiteral("1");
      TfrmDspPz voucher;
      voucher.lblZtmc->setText(QStringLiteral("账套名称：") + input.name);
      check(&voucher, QStringLiteral("voucher-view"));
    }
    {
      DspMxReady = false;
      TfrmDspMxAndFz ledger;
      ledger.lblZtmc->setText(QStringLiteral("账套：") + input.name);
      ledger.lblKjFzmc->setText(QStringLiteral("1405 库存商品－－商品"));
      DspMxDbName = db;
      DspMxYear = QStringLiteral("2026");
      DspMxMonth = QStringLiteral("1");
      DspMxAccountCode = QStringLiteral("1405");
      DspMxAuxId = QStringLiteral("1");
      DspMxKind = 2;
      DspMxAttribute = 4;
      ledger.chkDspSLWB->show();
      DspMxReady = true;
      check(&ledger, QStringLiteral("ledger-drilldown"));
    }
    {
      LineDetailDbName = db;
      LineDetailAttribute = QStringLiteral("4");
      LineDetailItemAttribute = QStringLiteral("0");
      LineDetailBalances = {10, 2.5, 25, 12345.5, 2.75, 33949.63};
      TfrmPzSr2 detail;
      detail.lblKjmcFzmc->setText(QStringLiteral("库存商品 甲材料"));
      check(&detail, QStringLiteral("line-detail"));
      detail.btnMemoClick();
      check(&detail, QStringLiteral("line-detail-explanation"));
      detail.btnMemoClick();
      detail.hide();
      LineDetailAttribute = QStringLiteral("2");
      LineDetailItemAttribute = QStringLiteral("1");
      check(&detail, QStringLiteral("line-detail-journal"));
    }
    {
      TwoPzhYear = QStringLiteral("2026");
      TwoPzhMonth = QStringLiteral("12");
      TwoPzhOld = 127;
      TwoPzhNew = 103;
      TfrmPzSr_2pzhs_chg collision;
      check(&collision, QStringLiteral("number-collision"));
    }
  }

  // Printing, maintenance, period end, reports, the data check and automatic vouchers.
  void maintenanceWindowsFit(const QString& db, const NewAccountSet& input) {
    {
      VoucherPrintSetKind = 1;
      VoucherPrintDbName = db;
      TfrmPrintSet2 print;
      check(&print, QStringLiteral("voucher-print-settings"));
      TfrmPreview_top toolbar;
      toolbar.ShowPreviewPageLabel();
      check(&toolbar, QStringLiteral("voucher-preview-toolbar"));
      TfrmPreview_body surface;
      check(&surface, QStringLiteral("voucher-preview"));
    }
    {
      BookPrintDbName = db;
      TfrmPrintZBSet print;
      check(&print, QStringLiteral("book-print-settings"));
      BookPreviewCurrentBook = 12;
      BookPreviewBookCount = 128;
      BookPreviewCurrentPage = 10;
      BookPreviewPageCount = 25;
      TfrmPreviewZB_top toolbar;
      toolbar.ShowBookLabel();
      toolbar.ShowBookPageLabel();
      check(&toolbar, QStringLiteral("book-preview-toolbar"));
      TfrmPreviewZB_body surface;
      check(&surface, QStringLiteral("book-preview"));
    }
    {
      TfrmBackUp backup;
      check(&backup, QStringLiteral("backup"));
      TfrmQtClrDB compaction;
      check(&compaction, QStringLiteral("compaction"));
      TfrmParams params;
      check(&params, QStringLiteral("run-parameters"));
      // The window fits itself again to the real screen; the later ones are
      // fitted to the screen of the data row.
      fitTo(m_screenSize, m_bigger);
      TfrmQtChk environment;
      check(&environment, QStringLiteral("environment-check"));
      TfrmQtXls handy;
      check(&handy, QStringLiteral("handy-spreadsheets"));
    }
    {
      // With the end of the range shown and the progress of a run.
      QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                             QStringLiteral("1")));
      TfrmPzQm periodEnd;
      periodEnd.PrgBar1->show();
      periodEnd.PrgBar2->show();
      periodEnd.lblPrg1->show();
      periodEnd.lblPrg2->show();
      check(&periodEnd, QStringLiteral("period-end"));
      QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                             QStringLiteral("0")));
    }
    {
      TfrmQtExp2 fullExport;
      check(&fullExport, QStringLiteral("full-export"));
      TfrmExpFormat2 formats;
      check(&formats, QStringLiteral("export-formats"));
      checkOnScreen(&formats, m_screenSize, QStringLiteral("export-formats"));
    }
    {
      TfrmQtBB quick;
      check(&quick, QStringLiteral("quick-reports"));
      TfrmFuns_List formulas;  // opens maximised
      check(&formulas, QStringLiteral("formula-list"));
    }
    {
      TfrmScBb browser;
      check(&browser, QStringLiteral("report-browser"));
      TfrmJcBb design;
      check(&design, QStringLiteral("report-design"));
      TfrmJcBBCopy replace;
      check(&replace, QStringLiteral("report-definition-replacement"));
    }
    {
      TfrmPzJc_params options;
      check(&options, QStringLiteral("data-check-options"));
      options.btnMemoClick();
      check(&options, QStringLiteral("data-check-options-explained"));
      TfrmPzJc_zdy rules;
      check(&rules, QStringLiteral("data-check-rules"));
      TfrmPzJc dataCheck;
      check(&dataCheck, QStringLiteral("data-check"));
      auto book = std::make_shared<sheets::Workbook>();
      book->sheet(0)->setText(1, 1, QStringLiteral("?cw(1002,6)"));
      sheets::WorkbookViewer editor(book, nullptr, sheets::WorkbookViewer::Mode::Edit);
      check(&editor, QStringLiteral("workbook-editor"), Caption::None);
    }
    {
      TfrmJcAutoPz definitions;
      check(&definitions, QStringLiteral("auto-vouchers"));
      AutoPzDbName = db;
      AutoPzSetName = input.name;
      AutoPzSetCodeRule = input.kjgs;
      AutoPzCopyTargetDb = db;
      TfrmJcAutoPz_copy copy;
      check(&copy, QStringLiteral("auto-voucher-copy"));
      TfrmJcAutoPz_set editor;
      PrepareAutoPzEditor(editor, true);
      check(&editor, QStringLiteral("auto-voucher-editor"));
      for (int cls = 1; cls < editor.rdoGrpLB->items().size(); ++cls) {
        editor.rdoGrpLB->setItemIndex(cls);
        editor.rdoGrpLBClick();
        check(&editor, QStringLiteral("auto-voucher-editor-%1").arg(cls));
      }
      const int width = editor.width();
      QTest::mouseClick(editor.btn_6_add, Qt::LeftButton);
      // The entry fields open beside the list without widening the window
      // (the hidden condition tab is no caption to check).
      settle(&editor);
      QCOMPARE(editor.width(), width);
      shoot(&editor, QStringLiteral("auto-voucher-editor-tax-entry"));
    }
  }

  // Budget entries and the fill-in aids.
  void entryAidsFit(const QString& db, const NewAccountSet& input) {
    {
      TfrmZfkjzd_genYSFL lines;
      check(&lines, QStringLiteral("budget-lines"));
      lines.lblPrg->show();
      check(&lines, QStringLiteral("budget-lines-working"));
      TfrmZfkjzd_genPzh2 numbers;
      check(&numbers, QStringLiteral("budget-numbers"));
    }
    {
      TfrmZTCopy copy;
      check(&copy, QStringLiteral("set-copy"));
      copy.PageControl1->setCurrentIndex(1);
      copy.pnlOtherZT->show();
      AddCheckListItem(copy.chkLstOtherZT, QStringLiteral("另一系统的账套"));
      check(&copy, QStringLiteral("set-receive"));
    }
    {
      ZfkjzdSetDbName = db;
      TfrmZfkjzd_setYSFL rules;
      check(&rules, QStringLiteral("budget-rules"));
      rules.chkKm->setChecked(true);
      check(&rules, QStringLiteral("budget-rules-groups"));
      checkOnScreen(&rules, m_screenSize, QStringLiteral("budget-rules-groups"));
      TfrmZfkjzd_setYSFL_je source;
      source.lblCaption->setText(QStringLiteral("请选择：[借][720101  事业支出  基本支出]  的金额来源"));
      source.SetItems({QStringLiteral("5001                业务活动费用[借]")});
      check(&source, QStringLiteral("budget-rule-amount-source"));
      ZfkjzdCopyDbName = db;
      TfrmZfkjzd_copy copy;
      check(&copy, QStringLiteral("budget-rule-copy"));
      ZfkjzdChangeDbName = db;
      TfrmZfkjzd_change change;
      check(&change, QStringLiteral("budget-rule-switch"));
    }
    {
      FetchDataDb = db;
      TfrmPzSr_FetchData fetch(nullptr);
      fetch.edtY->setText(QStringLiteral("2026"));
      fetch.edtM->setText(QStringLiteral("1"));
      check(&fetch, QStringLiteral("batch-fetch"));
      fetch.chkCalc->setChecked(true);
      fetch.SetSchemePanel(true);
      check(&fetch, QStringLiteral("batch-fetch-formulas"));
    }
    {
      KmfpDb = db;
      KmfpYear = QStringLiteral("2026");
      KmfpMonth = QStringLiteral("1");
      KmfpSetName = input.name;
      TfrmPzSr_kmfp allocation(nullptr);
      check(&allocation, QStringLiteral("account-allocation"));
      allocation.rdoGrpMode->setItemIndex(2);
      allocation.rdoGrpModeClick();
      allocation.chkShowSL->setChecked(true);
      check(&allocation, QStringLiteral("account-allocation-basis"));
    }
    {
      VoucherImportDbName = db;
      TfrmPzSr_FrmXLS voucherImport;
      voucherImport.lblToZtMC->setText(input.name);
      voucherImport.lblYM->setText(QStringLiteral("[启用年月:2026.1 记账年月:2026.1]"));
      check(&voucherImport, QStringLiteral("voucher-import"));
      BalanceImportDbName = db;
      TfrmJcYE_FrmXLS balanceImport;
      balanceImport.lblToZtMC->setText(input.name);
      balanceImport.lblYM->setText(QStringLiteral("[启用年月:2026.1 记账年月:2026.1]"));
      check(&balanceImport, QStringLiteral("opening-balance-import"));
    }
    {
      XlsToFzDbName = db;
      TfrmXlsToGrd2Fz itemsFromRange;
      check(&itemsFromRange, QStringLiteral("items-from-workbook"));
      checkOnScreen(&itemsFromRange, m_screenSize, QStringLiteral("items-from-workbook"));
      ImportXlsDbName = db;
      ImportXlsSetName = input.name;
      TfrmImportXLS wizard;
      // The wizard keeps its own caption: it is not fitted.
      check(&wizard, QStringLiteral("invoice-wizard"), Caption::None);
      wizard.findChild<QAbstractButton*>(QStringLiteral("rdoGrp_LB_4"))->click();
      wizard.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
      check(&wizard, QStringLiteral("invoice-wizard-entry-model"), Caption::None);
    }
    {
      XlsToGrd2PZDbName = db;
      XlsToGrd2PZEntryText = QStringLiteral("收货款");
      XlsToGrd2PZAccountCode = QStringLiteral("1122");
      XlsToGrd2PZAccountName = QStringLiteral("应收账款");
      XlsToGrd2PZAttribute = 7;
      TfrmPzSr vouchers;
      TfrmXlsToGrd2PZ range(&vouchers);
      check(&range, QStringLiteral("voucher-from-workbook"));
    }
  }

  // The dialogs and popups other windows open: help, progress, the set
  // filter, the reserved items, the asset popup and the account editor's two
  // questions about an account already used.
  void openedWindowsFit(const QString& db, const NewAccountSet& input) {
    {
      HelpTopic = 5;
      TfrmHelp help;
      check(&help, QStringLiteral("help"), Caption::None);
    }
    {
      TfrmProgress progress;
      check(&progress, QStringLiteral("progress"), Caption::None);
    }
    {
      TfrmDemo demo(QPoint(0, 0));
      check(&demo, QStringLiteral("demonstration"));
      checkOnScreen(&demo, m_screenSize, QStringLiteral("demonstration"));
      TfrmDemoMemo* bubble = demo.Bubble();
      bubble->BubbleHeightLines = 7;
      bubble->BubbleWidthChars = 20;
      bubble->ShowLines({QStringLiteral("设置了某种属性的会计科目，"),
                         {},
                         QStringLiteral("就能够使用右侧辅助科目的相应类别中的名称"),
                         {},
                         QStringLiteral("而没有属性的会计科目就不能使用了"),
                         {},
                         QStringLiteral("●通过属性把两边科目联系起来！")});
      check(bubble, QStringLiteral("demonstration-subtitles"), Caption::None);
    }
    {
      TfrmZt_search filter;
      check(&filter, QStringLiteral("set-filter"));
    }
    {
      TfrmJcKjFzFilt reserved;
      reserved.AddAccount(QStringLiteral("1122"), QStringLiteral("应收账款"), 7);
      reserved.AddAccount(QStringLiteral("1405"), QStringLiteral("库存商品"), 4);
      check(&reserved, QStringLiteral("reserved-items"));
    }
    {
      DspGdzcDbName = db;
      DspGdzcYear = QStringLiteral("2026");
      DspGdzcMonth = QStringLiteral("1");
      DspGdzcAssetName = QStringLiteral("办公楼");
      DspGdzcAssetId = QStringLiteral("1");
      TfrmJcFz2S_dsp_gdzc popup;
      check(&popup, QStringLiteral("asset-popup"));
    }
    {
      SelectDbPassword(db);
      auto set = jetdb::Connection::open(DbFilePath(db), DbPassword);
      KmAccountFields parent, child;
      parent.dm = QStringLiteral("1122");
      parent.mc = QStringLiteral("应收账款");
      child.dm = QStringLiteral("112201");
      child.mc = input.name;
      TfrmJcKm2S_addNextKjdm handOver(nullptr, set.get(), child, parent, [] {});
      check(&handOver, QStringLiteral("account-editor-parent-used"));
      TfrmJcKm2S_sel1FzID takeOver(nullptr, set.get(), parent.dm, parent.mc, 7);
      check(&takeOver, QStringLiteral("account-editor-item-take-over"));
      TfrmJcKm2S_sibling sibling(
          nullptr, child,
          {{QStringLiteral("1122001"),
            QStringLiteral("甲公司"),
            {QStringLiteral("报表定义【现金流量表】C10"), QStringLiteral("期末自动凭证【结转本期收入】")}}},
          0);
      check(&sibling, QStringLiteral("account-editor-sibling"));
    }
  }

 private Q_SLOTS:
  void initTestCase() {
    InstallFontSubstitutions();
    QVERIFY(qttranslations::install(*qApp));
    SetApplicationTitle(DefaultApplicationTitle());
    InitRightsCatalogue();
    m_shots = qEnvironmentVariable("LEDGERLY_SHOTS");
    if (!m_shots.isEmpty()) QVERIFY(QDir().mkpath(m_shots));
    if (qEnvironmentVariableIsSet(kChildVariable)) QCOMPARE(qApp->devicePixelRatio(), 2.0);
  }

  void init() {
    m_fx = std::make_unique<InstallFixture>();
    QVERIFY(m_fx->isValid());
    InitExeDir();
    LoadDataRoot();
    InitDataSubDirs();
    OperatorName = QStringLiteral("管理员");
    OperatorRights.clear();
  }
  void cleanup() {
    m_fx.reset();
    ScreenSettings = ScreenFitSettings();
    LoadScreenFitSettings();
  }

  void captionsFit_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("bigger");  // [Screen] FontBold and FontAdd1 on
    for (const QSize s : {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)})
      QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()))) << s << false;
    QTest::newRow("1280x800, bold, one point more") << QSize(1280, 800) << true;
  }
  void captionsFit() {
    QFETCH(QSize, screen);
    QFETCH(bool, bigger);
    QVERIFY(ReadScreenFitSettings(IniFileName()).fit2Screen);
    fitTo(screen, bigger);
    ScriptedResponder r;

    {
      TfrmLogin login;
      check(&login, QStringLiteral("login"));
    }
    {
      TfrmMain main;
      main.resize(main.size());  // the header follows the width
      check(&main, QStringLiteral("main"));
      for (int group = 1; group <= 6; ++group) {
        main.GroupLabelMouseEnter(group);
        check(&main, QStringLiteral("main-group%1").arg(group));
      }
    }
    {
      TfrmZtAdd wizard;
      auto* pages = wizard.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
      for (int page = 0; page < 4; ++page) {
        settle(&wizard);
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QCOMPARE(pages->currentIndex(), page);
        check(&wizard, QStringLiteral("wizard-page%1").arg(page + 1));
      }
    }
    {
      TfrmLoginAdm operators;
      check(&operators, QStringLiteral("operators"));
      operators.btnAddClick();
      check(&operators, QStringLiteral("operators-add"));
    }
    {
      TfrmUserQX rights;
      check(&rights, QStringLiteral("rights"));
    }
    {
      TfrmLoginPwd password;
      check(&password, QStringLiteral("password"));
    }
  }

  // The ledger windows, each showing a ledger of the books' set.
  void ledgerWindowsFit_data() { captionsFit_data(); }
  void ledgerWindowsFit() {
    QFETCH(QSize, screen);
    QFETCH(bool, bigger);
    fitTo(screen, bigger);
    TemplateSetFixture books({QStringLiteral("ledgerbooks.sql")});
    QVERIFY(books.isValid());
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    auto show = [](QListWidget* list, const QString& text) {
      const int row = EntryRow(list, text);
      QVERIFY2(row >= 0, qPrintable(text));
      ClickEntry(list, row);
    };
    {
      TfrmScZz2 ledger;
      settle(&ledger);
      show(ledger.chkLstKjdm, QStringLiteral("1122 "));
      check(&ledger, QStringLiteral("general-ledger"));
    }
    {
      TfrmScMxAndFz ledger;
      settle(&ledger);
      show(ledger.chkLstKjdm, QStringLiteral("1405 "));
      show(ledger.chkLstFzdm, QStringLiteral("商品A "));
      check(&ledger, QStringLiteral("detail-ledger"));
      QTest::mouseClick(ledger.chkLockToZY, Qt::LeftButton, {}, QPoint(8, ledger.chkLockToZY->height() / 2));
      check(&ledger, QStringLiteral("detail-ledger-locked"));
    }
    {
      TfrmScMx3 ledger;
      settle(&ledger);
      show(ledger.chkLstKjdm, QStringLiteral("1122 "));
      check(&ledger, QStringLiteral("multi-column-ledger"));
    }
    {
      TfrmScJdy2 trial;
      settle(&trial);
      trial.edtY1->setText(QStringLiteral("2025"));
      trial.edtM1->setText(QStringLiteral("5"));
      trial.cmbZTSelect();
      check(&trial, QStringLiteral("trial-balance"));
    }
    {
      // The trial balance's format dialog at its widest list (items with
      // quantities) and its pick list of accounts.
      ScJdy2SetAuxMode = true;
      ScJdy2SetShowQty = true;
      ScJdy2SetAuxFirst = false;
      TfrmScJdy2Set format;
      settle(&format);
      check(&format, QStringLiteral("trial-balance-format"));
      ScJdy2SetAuxMode = ScJdy2SetShowQty = false;
    }
    {
      TfrmKjkmFilt pick;
      pick.SetEntries({AccountEntry(QStringLiteral("1122"), QStringLiteral("应收账款"), 20),
                       AccountEntry(QStringLiteral("100202"), QStringLiteral("美元户"), 20, 2),
                       AccountEntry(QStringLiteral("6602"), QStringLiteral("管理费用"), 20)});
      settle(&pick);
      check(&pick, QStringLiteral("trial-balance-pick-list"));
    }
    {
      TfrmScRjz2 journal;
      settle(&journal);
      show(journal.lstKjdm, QStringLiteral("100202 "));
      show(journal.chkLstFzdm, QStringLiteral("美元户 "));
      QTest::mouseClick(journal.chkDspALL, Qt::LeftButton, {}, QPoint(8, journal.chkDspALL->height() / 2));
      check(&journal, QStringLiteral("journal"));
    }
    {
      TfrmScPz2 list;
      settle(&list);
      check(&list, QStringLiteral("voucher-list-conditions"));
      QTest::mouseClick(list.btnQuery, Qt::LeftButton);
      check(&list, QStringLiteral("voucher-list"));
    }
    {
      TfrmScPz4 stats;
      settle(&stats);
      TypeInto(stats.edtY1, QStringLiteral("2025"));
      QTest::mouseClick(stats.rdoXM[5], Qt::LeftButton, {}, QPoint(8, stats.rdoXM[5]->height() / 2));
      check(&stats, QStringLiteral("voucher-statistics"));
    }
    {
      TfrmScJd2 summary;
      settle(&summary);
      TypeInto(summary.edtY1, QStringLiteral("2025"));
      ClickEntry(summary.lstZT, 0);
      check(&summary, QStringLiteral("account-summary"));
    }
    {
      TfrmScCrossTab cross;
      settle(&cross);
      cross.edtY1->setText(QStringLiteral("2025"));
      cross.edtM1->setText(QStringLiteral("5"));
      ClickEntry(cross.lstZT, 0);
      check(&cross, QStringLiteral("cross-table"));
    }
    {
      TfrmSc12M twelve;
      settle(&twelve);
      check(&twelve, QStringLiteral("twelve-month-conditions"));
      twelve.rdoGrpKj_Fz->button(2)->click();
      QTest::mouseClick(twelve.btnYes, Qt::LeftButton);
      check(&twelve, QStringLiteral("twelve-month-table"));
    }
    {
      TfrmScJxc stock;
      settle(&stock);
      check(&stock, QStringLiteral("stock-table-conditions"));
      checkOnScreen(&stock, m_screenSize, QStringLiteral("stock-table-conditions"));
      stock.chkLstKm_sp->item(0)->setCheckState(Qt::Checked);
      QTest::mouseClick(stock.btnYes, Qt::LeftButton);
      check(&stock, QStringLiteral("stock-table"));
      checkOnScreen(&stock, m_screenSize, QStringLiteral("stock-table"));
    }
    {
      TfrmScAllMxz years;
      settle(&years);
      years.rdoGrpAll_One->button(1)->click();
      check(&years, QStringLiteral("multi-year-conditions"));
      checkOnScreen(&years, m_screenSize, QStringLiteral("multi-year-conditions"));
      // All three account pickers shown.
      years.rdoGrpZbLb->button(2)->click();
      check(&years, QStringLiteral("multi-year-all-pickers"));
      checkOnScreen(&years, m_screenSize, QStringLiteral("multi-year-all-pickers"));
      years.rdoGrpAll_One->button(0)->click();
      years.btnConfirm->click();
      check(&years, QStringLiteral("multi-year-result"));
    }
    {
      TfrmScTotal total;
      settle(&total);
      total.chkItem[1]->click();
      total.chkItem[5]->click();
      check(&total, QStringLiteral("summary-conditions"));
      total.edtY1->setText(QStringLiteral("2025"));
      total.edtM1->setText(QStringLiteral("4"));
      total.edtM2->setText(QStringLiteral("6"));
      total.btnConfirm->click();
      check(&total, QStringLiteral("summary-table"));
      TfrmScGridColHide hide;
      ColHideGrid = total.StringGrid1;
      settle(&hide);
      check(&hide, QStringLiteral("summary-column-hiding"));
    }
    {
      TfrmScT_show wall;
      settle(&wall);
      wall.edtY1->setText(QStringLiteral("2025"));
      wall.edtM1->setText(QStringLiteral("5"));
      wall.btnOK->click();
      check(&wall, QStringLiteral("t-accounts"));
      TfrmScZlfx aging;
      settle(&aging);
      check(&aging, QStringLiteral("aging-settings"));
      aging.cmbKjkm1->setCurrentIndex(aging.cmbKjkm1->findText(QStringLiteral("1122"), Qt::MatchStartsWith));
      aging.cmbKjkm1Select();
      QTest::mouseClick(aging.btnConfirm, Qt::LeftButton);
      check(&aging, QStringLiteral("aging-write-off"));
      aging.PageControl1->setCurrentWidget(aging.TabSheet3);
      QTest::mouseClick(aging.btnFenxi, Qt::LeftButton);
      check(&aging, QStringLiteral("aging-table"));
    }
    SetToday(QDate());
  }

  // The fixed-asset inventory and ledger on the assets' set.
  void assetWindowsFit_data() { captionsFit_data(); }
  void assetWindowsFit() {
    QFETCH(QSize, screen);
    QFETCH(bool, bigger);
    fitTo(screen, bigger);
    TemplateSetFixture assets({QStringLiteral("gdzc.sql")});
    QVERIFY(assets.isValid());
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 6, 30));
    {
      TfrmScGdzc_pcb inventory;
      settle(&inventory);
      check(&inventory, QStringLiteral("asset-inventory"));
      inventory.rdoGrpLX->button(0)->click();
      check(&inventory, QStringLiteral("asset-inventory-category"));
    }
    {
      TfrmScGdzc_mx ledger;
      settle(&ledger);
      ClickEntry(ledger.chkLstGdzc, 0);
      check(&ledger, QStringLiteral("asset-ledger"));
      QTest::mouseClick(ledger.chkLockToZY, Qt::LeftButton, {}, QPoint(8, ledger.chkLockToZY->height() / 2));
      check(&ledger, QStringLiteral("asset-ledger-locked"));
    }
    SetToday(QDate());
  }

  // The windows of the chart of accounts and the shared pickers and tools,
  // on a set made from a seed chart.
  void functionWindowsFit_data() { captionsFit_data(); }
  void functionWindowsFit() {
    QFETCH(QSize, screen);
    QFETCH(bool, bigger);
    fitTo(screen, bigger);
    ScriptedResponder r;
    m_fx->useAsDataRoot();
    const NewAccountSet input = SeedSetInput(QStringLiteral("演示账套"), QStringLiteral("4333"));
    const QString db = MakeSeedSet(input.name, input.kjgs);
    QVERIFY(!db.isEmpty());

    chartWindowsFit(db, input);
    if (QTest::currentTestFailed()) return;
    openingWindowsFit(db, input);
    if (QTest::currentTestFailed()) return;
    voucherWindowsFit(db, input);
    if (QTest::currentTestFailed()) return;
    viewWindowsFit(db, input);
    if (QTest::currentTestFailed()) return;
    maintenanceWindowsFit(db, input);
    if (QTest::currentTestFailed()) return;
    entryAidsFit(db, input);
    if (QTest::currentTestFailed()) return;
    openedWindowsFit(db, input);
  }

  // A message box as the program shows one: Chinese standard buttons, the
  // title once.
  void messageBox() {
    m_screen =
        qEnvironmentVariableIsSet(kChildVariable) ? QStringLiteral("message@2x") : QStringLiteral("message");
    QStringList buttons;
    QString title;
    SetDefaultMessageResponder(GuiMessageResponder());  // as the program's start-up does
    QTimer::singleShot(0, qApp, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      title = box->windowTitle();
      QCoreApplication::processEvents();
      const QStringList c = clipped(box);
      QVERIFY2(c.isEmpty(), qPrintable(c.join(QStringLiteral("; "))));
      shoot(box, QStringLiteral("question"));
      box->reject();
    });
    AskYesNo(QStringLiteral("确实要删除该操作员吗？"));
    QCOMPARE(title, ApplicationTitle());
    buttons.sort();
    for (QString& b : buttons) b = b.left(1);  // without a mnemonic a style may add
    QCOMPARE(buttons, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));

    // A short message, a question and a password prompt are still wide
    // enough for their title bar to show the program's name whole.
    QStringList narrow;
    const auto measure = [this, &narrow](const QString& name) {
      QTimer::singleShot(0, qApp, [this, name, &narrow] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
          narrow << name + QStringLiteral(": not shown");
          return;
        }
        QCoreApplication::processEvents();
        if (box->width() < TitleBarWidth(box->windowTitle()))
          narrow << QStringLiteral("%1: %2 < %3")
                        .arg(name)
                        .arg(box->width())
                        .arg(TitleBarWidth(box->windowTitle()));
        shoot(box, name);
        box->close();
      });
    };
    measure(QStringLiteral("short-message"));
    ShowMessage(QStringLiteral("保存完毕"));
    measure(QStringLiteral("short-question"));
    AskYesNo(QStringLiteral("删除吗？"));
    measure(QStringLiteral("password-prompt"));
    QString password;
    AskPassword(QStringLiteral("密码："), password);
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(QStringLiteral("; "))));
  }

  // The same checks with every pixel doubled.
  void atDoublePixelRatio() {
    if (qEnvironmentVariableIsSet(kChildVariable)) QSKIP("this is the run at a device-pixel ratio of 2");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("captionsFit"), QStringLiteral("messageBox")});
    QVERIFY(child.waitForFinished(300000));
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed) qWarning("%s", child.readAll().constData());
    QVERIFY(passed);
  }
};

// Headless runs get a screen of a desktop's size (the default one is
// 800 x 600, where the main window maximises itself); the run at a
// device-pixel ratio of 2 gets one twice as big, the same size in its pixels.
int main(int argc, char* argv[]) {
  const bool doubled = qEnvironmentVariableIsSet(kChildVariable);
  QTemporaryDir dir;
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && dir.isValid()) {
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly)) {
      f.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                             "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96}]}")
                  .arg(doubled ? 3840 : 1920)
                  .arg(doubled ? 2160 : 1080)
                  .toUtf8());
      f.close();
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    }
  }
  QApplication app(argc, argv);
  InstallAppStyle();  // the windows painted as the program paints them
  TstScreenFitting test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_screenfitting.moc"
