// The voucher entry window's shortcut menu 其他快捷, its quick buttons, saving
// an entry text to the common list, the signature link and the one-time tips.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVariant>
#include <memory>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetError.h"
#include "platform/os/Gbk.h"
#include "shell/MyMainFrame.h"
#include "shell/TileWindows.h"
#include "vouchers/GenRevaluationTool.h"
#include "vouchers/GenVoucherTools.h"
#include "vouchers/MyPzModel.h"
#include "vouchers/MyPzSr.h"
#include "vouchers/MyPzSr_CopyReverse.h"
#include "vouchers/MyPzSr_FetchData.h"
#include "vouchers/MyPzSr_kmfp.h"
#include "vouchers/MyPzSr_modiZD.h"
#include "vouchers/MyPzSr_setQuick.h"
#include "vouchers/MyXlsToGrd2PZ.h"
#include "vouchers/PzSrMenu.h"
#include "vouchers/PzSrTools.h"

using namespace pzsr;

namespace {

const QString kNoSet = QStringLiteral("请先选择一个账套！");

// The voucher import dialog lives in the spreadsheet layer above: it is
// found in the table of windows, kept with the entry window (its edits keep
// their texts between showings) and handed the set as window properties.
void RunVoucherImport(TfrmPzSr* e, const QString& caption) {
  const TileWindow* entry = FindTileWindow(QStringLiteral("TfrmPzSr_FrmXLS"));
  if (!entry) {
    ShowMessage(WindowNotReadyMessage(caption));
    return;
  }
  const QString name = e->cmbZT->currentText().trimmed();
  if (!e->SetList || !LocateAccountSet(e->SetList, name)) return;
  QDialog* dialog = e->findChild<QDialog*>(QStringLiteral("frmPzSr_FrmXLS"));
  if (!dialog) {
    dialog = entry->create();
    if (!dialog) return;
    dialog->setParent(e, dialog->windowFlags());
  }
  if (auto* l = dialog->findChild<QLabel*>(QStringLiteral("lblToZtMC"))) l->setText(name);
  if (auto* l = dialog->findChild<QLabel*>(QStringLiteral("lblYM")))
    l->setText(QStringLiteral("[启用年月:") + QString::number(e->StartYear) + QStringLiteral(".") +
               QString::number(e->StartMonth) + QStringLiteral(" 记账年月:") + QString::number(e->JzYear) +
               QStringLiteral(".") + QString::number(e->JzMonth) + QStringLiteral("]"));
  dialog->setProperty("VoucherImportDbName", e->SetDbName);
  dialog->setProperty("VoucherImportCodeRule", e->SetList->fieldByName(QStringLiteral("kjgs")).asString());
  dialog->setProperty("VoucherImportBeginYear", e->StartYear);
  dialog->setProperty("VoucherImportBeginMonth", e->StartMonth);
  dialog->setProperty("VoucherImportBookYear", e->JzYear);
  dialog->setProperty("VoucherImportBookMonth", e->JzMonth);
  dialog->exec();
  if (dialog->property("VoucherImportDone").toBool()) e->ReloadEntryCaches(false, true, true, true, true);
}

// The invoice and statement wizard lives in the spreadsheet layer above: a
// fresh one per use, handed the set and the shown month as properties.
void RunInvoiceImport(TfrmPzSr* e, const QString& caption) {
  const TileWindow* entry = FindTileWindow(QStringLiteral("TfrmImportXLS"));
  if (!entry) {
    ShowMessage(WindowNotReadyMessage(caption));
    return;
  }
  const QString name = e->cmbZT->currentText().trimmed();
  if (!e->SetList || !LocateAccountSet(e->SetList, name)) return;
  std::unique_ptr<QDialog> dialog(entry->create());
  if (!dialog) return;
  dialog->setProperty("ImportXlsDbName", e->SetDbName);
  dialog->setProperty("ImportXlsSetName", name);
  dialog->setProperty("ImportXlsUnitName", e->SetList->fieldByName(QStringLiteral("dwmc")).asString());
  dialog->setProperty("ImportXlsStartYear", e->StartYear);
  dialog->setProperty("ImportXlsStartMonth", e->StartMonth);
  dialog->setProperty("ImportXlsBookYear", e->JzYear);
  dialog->setProperty("ImportXlsBookMonth", e->JzMonth);
  dialog->setProperty("ImportXlsYear", e->edtY->text());
  dialog->setProperty("ImportXlsMonth", e->edtM->text());
  dialog->exec();
  if (dialog->property("ImportXlsGenerated").toBool()) e->ReloadEntryCaches(false, true, true, true, true);
}

}  // namespace

void TfrmPzSr::BuildShortcutMenu() {
  ShortcutCaptionList = ShortcutCaptions();
  ShortcutShortList = ShortcutShortNames();
}

void TfrmPzSr::BuildQuickButtons() {
  QPushButton* buttons[6] = {btn1, btn2, btn3, btn4, btn5, btn6};
  pnl_custom->hide();
  for (QPushButton* b : buttons) b->hide();
  if (!QuickPanelShown(QuickCustom)) return;
  const QStringList captions = QuickButtonCaptions(QuickCustom);
  for (int i = 0; i < 6; ++i) {
    if (captions.at(i).isEmpty()) continue;
    buttons[i]->setText(captions.at(i));
    buttons[i]->show();
  }
  pnl_custom->show();
}

void TfrmPzSr::btnOtherClick() {
  if (SetDbName.isEmpty()) {
    ShowMessage(kNoSet);
    return;
  }
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("popOther"));
  for (int i = 0; i < ShortcutCaptionList.size(); ++i) {
    if (ShortcutCaptionList.at(i) == QLatin1String("-")) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(ShortcutCaptionList.at(i));
    a->setData(i);
  }
  const QPoint at(btnOther->mapTo(this, QPoint(0, 0)).x() + 2 * btnOther->width(), Panel6->y() + 33);
  QAction* chosen = menu.exec(mapToGlobal(at));
  if (chosen) RunShortcut(chosen->data().toInt());
}

void TfrmPzSr::btn1Click() { RunQuickButton(btn1->text()); }
void TfrmPzSr::btn2Click() { RunQuickButton(btn2->text()); }
void TfrmPzSr::btn3Click() { RunQuickButton(btn3->text()); }
void TfrmPzSr::btn4Click() { RunQuickButton(btn4->text()); }
void TfrmPzSr::btn5Click() { RunQuickButton(btn5->text()); }
void TfrmPzSr::btn6Click() { RunQuickButton(btn6->text()); }

void TfrmPzSr::RunQuickButton(const QString& Caption) {
  if (SetDbName.isEmpty()) {
    ShowMessage(kNoSet);
    return;
  }
  if (gbk::byteLength(Caption) <= 2) return;
  const int item = ShortcutIndexOfShortName(Caption);
  if (item < 0) {
    ShowMessage(Caption + QStringLiteral("  名称不规范，无法运行！请在[其他快捷——设置]里重新进行设置。 "));
    return;
  }
  RunShortcut(item);
}

void TfrmPzSr::RunShortcut(int Item) {
  if (SetDbName.isEmpty() || Item < 0 || Item >= kShortcutCount) return;
  const ShortcutDef& def = ShortcutItems().at(Item);
  for (int right : def.rights)
    if (!HasRight(50, right)) return;
  const QString refusal = ShortcutStateRefusal(Item, EntryState);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  switch (Item) {
    case ItemSettings: {
      if (!frmPzSr_setQuick) frmPzSr_setQuick = new TfrmPzSr_setQuick(this);
      frmPzSr_setQuick->CustomText = QuickCustom;
      frmPzSr_setQuick->exec();
      ReadEntrySettings();
      BuildQuickButtons();
      return;
    }
    case ItemSaveEntryText:
      SaveCurrentEntryText();
      return;
    case ItemSaveTemplate:
      RunVoucherTemplates(this, 0);
      return;
    case ItemLoadTemplate:
      RunVoucherTemplates(this, 1);
      return;
    case ItemCopyOther1:
    case ItemCopyOther2:
    case ItemCopyOther3:
      RunCopyVouchersFromElsewhere(this, Item - ItemCopyOther1 + 1);
      return;
    case ItemModiPzh:
      RunModifyVoucherNumbers(this);
      return;
    case ItemSortPzh:
      RunRenumberByDate(this);
      return;
    case ItemDelSome:
      RunBatchDelete(this);
      return;
    case ItemCopyReverse:
      RunCopyReverseVoucher(this);
      return;
    case ItemExchange:
      RunExchangeRevaluation(this);
      return;
    case ItemDepreciation:
      RunDepreciationVoucher(this);
      return;
    case ItemAmortisation:
      RunAmortisationVouchers(this);
      return;
    case ItemFetchData:
      RunFetchData(this);
      return;
    case ItemAllocate:
      RunAccountAllocation(this);
      return;
    case ItemXlsRange:
      RunXlsRangeIntoVoucher(this);
      return;
    case ItemCopyAsNew:
      CopyVoucherAsNew();
      return;
    case ItemReverseAsNew:
      ReverseVoucherAsNew();
      return;
    case ItemImportXls:
      RunVoucherImport(this, def.caption);
      return;
    case ItemImportInvoices:
      RunInvoiceImport(this, def.caption);
      return;
    case ItemExportXls:
      ShowMessage(QStringLiteral(
          "请在【数据输出－－凭证一览表】中导出凭证，\r\r其导出后的 Excel文件符合在这里导入的格式。"));
      return;
    default:
      // The tool windows of the remaining items come with their own windows.
      ShowMessage(WindowNotReadyMessage(def.caption));
      return;
  }
}

void TfrmPzSr::SaveCurrentEntryText() {
  const int row = CurRow();
  if (SetDbName.isEmpty() || row < 1 || row >= StringGrid1->rowCount()) return;
  const QString text = StringGrid1->cell(ColZy, row).trimmed();
  if (text.isEmpty()) return;
  const QString sys = QString(SystemDbFile);
  if (QueryRecordCount(sys, QStringLiteral("select * from zyGL where  mc = ") + SqlQuoted(text)) > 0) {
    ShowMessage(QStringLiteral("摘要库中已经有此摘要：[") + text + QStringLiteral("]"));
    return;
  }
  if (!ExecSql(sys, QStringLiteral("insert into zyGL (mc, py, wb) values (") + SqlQuoted(text) +
                        QStringLiteral(", ") + SqlQuoted(PinyinInitialsMid(text, 1, 40)) +
                        QStringLiteral(", ") + SqlQuoted(WubiCodesMid(text, 1, 40)) + QStringLiteral(")")))
    return;
  ShowMessage(QStringLiteral("摘要保存完毕！"));
}

void TfrmPzSr::CopyVoucherAsNew() { CopyOrReverseAsNew(false); }

void TfrmPzSr::ReverseVoucherAsNew() { CopyOrReverseAsNew(true); }

void TfrmPzSr::CopyOrReverseAsNew(bool Reverse) {
  if (SetDbName.isEmpty() || EntryState != StateBrowse) return;
  const QString verb = Reverse ? QStringLiteral("冲销") : QStringLiteral("复制");
  if (LineRows() < 2) {
    ShowMessage(QStringLiteral("当前凭证为空，无法") + verb + QStringLiteral("！\n\n要") + verb +
                QStringLiteral("一笔凭证，可输入年、月、凭证号，\n以便定位到要") + verb +
                QStringLiteral("的凭证，然后即可") + verb + QStringLiteral("。"));
    return;
  }
  const QString year = edtY->text().trimmed(), month = edtM->text().trimmed(),
                number = edtPzh->text().trimmed();
  const QString question = QStringLiteral("是否") + verb + QStringLiteral("当前凭证（") + year +
                           QStringLiteral(".") + month + QStringLiteral("#") + number +
                           QStringLiteral("）？") + QStringLiteral("\n") + QStringLiteral("\n") +
                           // The question's button reads 是.
                           (Reverse ? QStringLiteral("选择 是，系统将以冲红的数据产生一笔新凭证，")
                                    : QStringLiteral("选择 是，系统将复制该凭证从而产生一笔新凭证，")) +
                           QStringLiteral("\n") + QStringLiteral("然后你只要修改年、月、凭证号并保存即可。");
  if (!AskYesNo(question)) return;
  if (!HasRight(50, 52)) return;

  EntryState = StateAdd;
  ClearVoucherTotals();
  lblIsAuto->clear();
  ApplyEntryState();
  edtY->setText(QString::number(JzYear));
  edtM->setText(QString::number(JzMonth));
  int next = 1;
  if (OpenMonthSummary() && !MonthSummary->isEmpty())
    next = int(MonthSummary->fieldByName(QStringLiteral("pzhMax")).asInteger()) + 1;
  edtPzh->setText(QString::number(next));
  edtFjs->setText(QStringLiteral("0"));
  const QString reverseText = ReverseEntryText(year, month, number);
  QList<Line> lines;
  for (int row = 1; row <= LineRows(); ++row) {
    Line l = LineAt(row);
    MakeCopiedLine(l, Reverse, reverseText);
    lines << l;
  }
  PutLines(1, lines);
  ShowCurrentLineInfo();
  edtY->setFocus();
}

void TfrmPzSr::lblModiZDClick() { RunSignatureNames(this); }

void TfrmPzSr::ShowFirstUseTip(int Col, int Row) {
  if (DemoRunning || SetDbName.isEmpty() || Row < 1 || Row >= StringGrid1->rowCount()) return;
  if (EntryState != StateAdd && EntryState != StateModify) return;
  const QString attribute = StringGrid1->cell(ColKjsx, Row).trimmed();
  const bool hasAttribute = attribute.toInt() > 0;
  const bool amounts = attribute == QLatin1String("4") || attribute == QLatin1String("14") ||
                       StringGrid1->cell(ColFzsx, Row).trimmed() == QLatin1String("1");
  const QString ini = IniFileName();
  auto once = [&](const char* key, const char* message) {
    const QString k = QLatin1String(key);
    if (FirstShown.contains(k)) return;
    FirstShown << k;
    IniNote(ini, QStringLiteral("First"), k, QStringLiteral("1"));
    ShowMessage(QString::fromUtf8(message));
  };
  const char* tail = "\n\n-------- 本提示只出现这一次 --------";
  if (EntryState == StateAdd) {
    switch (Col) {
      case ColZy:
        if (ImeChnMissing) {
          ImeChnMissing = false;
          IniNote(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0"));
          ShowMessage(QStringLiteral("如果需要在摘要处自动出现一种固定的输入法，\n\n可从软件的主界面进入【其"
                                     "他功能－－运行参数设置】，"
                                     "\n\n在那里可以选定一种输入法") +
                      QString::fromUtf8(tail));
        }
        break;
      case ColKmMc:
        once("First_pz_Add_kj",
             "输入会计科目的方法：\n\n当光标处于 [会计科目] "
             "列时，\n\n按回车键、或　按F5键　就会弹出【会计科目选择】窗口来选择"
             "\n\n-------- 本提示只出现这一次 --------");
        break;
      case ColFzMc:
        if (hasAttribute)
          once("First_pz_Add_fz",
               "输入辅助科目的方法：\n\n当光标处于 [辅助科目] "
               "列时，\n\n按回车键、或　按F5键　就会弹出【辅助科目选择】窗口来选择"
               "\n\n-------- 本提示只出现这一次 --------");
        break;
      case ColJfJe:
        if (amounts)
          once("First_pz_Add_je",
               "输入【数量、单价】[或外币、汇率]的方法：\n\n当光标处于 [借方]或[贷方] "
               "列时，\n\n按F5键，或　先输入金额再回车，"
               "就会弹出输入窗口\n\n-------- 本提示只出现这一次 --------");
        break;
      case ColDfJe:
        if (!amounts)
          once("First_pz_use_calc",
               "在借贷方处，按等号键 = 可以调出计算器\n\n-------- 本提示只出现这一次 --------");
        break;
      default:
        break;
    }
    return;
  }
  switch (Col) {
    case ColZy:
      once("First_pz_Modi_zy",
           "如果要保存常用的 [摘要]，\n\n可以点击下方的【其他快捷－－保存当前行摘要】，\n\n以后就可以在 "
           "[摘要]列 按F5键　调出该摘要"
           "\n\n-------- 本提示只出现这一次 --------");
      break;
    case ColKmMc:
      once("First_pz_Modi_kj",
           "若要修改会计科目，\n\n当光标处于 [会计科目] "
           "列时，\n\n按F5键　就会弹出【会计科目选择】窗口，即可重新选择一个"
           "\n\n-------- 本提示只出现这一次 --------");
      break;
    case ColFzMc:
      if (hasAttribute)
        once("First_pz_Modi_fz",
             "若要修改辅助科目，\n\n当光标处于 [辅助科目] "
             "列时，\n\n按F5键　就会弹出【辅助科目选择】窗口，即可重新选择一个"
             "\n\n-------- 本提示只出现这一次 --------");
      break;
    case ColJfJe:
    case ColDfJe:
      if (amounts)
        once("First_pz_Modi_je",
             "若要修改【数量、单价】[或外币、汇率]，\n\n当光标处于 [借方]或[贷方] "
             "列时，\n\n按F5键，就会弹出修改窗口"
             "\n\n-------- 本提示只出现这一次 --------");
      break;
    default:
      break;
  }
}
