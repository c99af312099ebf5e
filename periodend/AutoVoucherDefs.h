#pragma once
// The automatic-voucher definitions of an account set as the period-end run
// reads them: the heads (pzAutoMcGL2), the detail lines of the custom and
// carry-forward classes (pzAutoDyGL2) and the tax entries (pzAutoMcGL2_1),
// each in the order the run generates them, and when a head is due.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/Connection.h"

// One head row.
struct AutoVoucherHead {
  int xh = 0;
  int bh = 0;
  QString LB;  // the class: its first character, "0" to "6"
  QString zy0;
  int fjs = 0;
  int iWhere = 0;
  int iWhen = 0;  // 0 month end, 1 quarter end, 2 year end, 3 paused
  int beginY = 0, beginM = 0;
  int endY = 0, endM = 0;  // endY 0: no end; endM 0: December
  QString km_sp, km_sr, km_cb;
  qint64 km_cb_Fzdm1 = 0;
  int km_dj = 0;
  QString toKjdm;
  int toKjfx = 0;
  qint64 toFzdm1 = 0;
  int toUseYe = 0;
  QString bz;

  QChar classCode() const { return LB.isEmpty() ? QChar() : LB.at(0); }
};

// One detail line.
struct AutoVoucherDetail {
  int bh = 0;
  int zdy_XhInBH = 0;
  QString zdy_zy1;
  QString zdy_Kjdm;
  qint64 zdy_Fzdm1 = 0;
  QString zdy_jfje, zdy_dfje, zdy_jfsl, zdy_dfsl;
  QString fromKjdm;
  int fromKjfx = 0;
  qint64 fromFzdm1 = 0;
  QString bz;
};

// One tax entry.
struct AutoVoucherTaxEntry {
  int bh = 0;
  int xh = 0;
  QString zy1;
  int condi_if = 0;
  QString condi_kjdmStr;
  int condi_fetchMode = 0;
  int condi_calcMode = 0;
  double condi_p1 = 0, condi_p2 = 0;
  QString num_kjdmStr;
  int num_fetchMode = 0;
  int num_neg_is_0 = 0;
  int num_calcMode = 0;
  double num_p[5] = {0, 0, 0, 0, 0};  // num_p1 … num_p5
  double num_r[5] = {0, 0, 0, 0, 0};  // num_r1 … num_r5
  int num_roundTo = 0;
  QString jf_Kjdm;
  int jf_Kjsx = 0;
  qint64 jf_Fzdm1 = 0;
  QString df_Kjdm;
  int df_Kjsx = 0;
  qint64 df_Fzdm1 = 0;
};

struct AutoVoucherDefinitions {
  QList<AutoVoucherHead> heads;      // iWhere 0 or 2, by xh, LB, bh
  QList<AutoVoucherDetail> details;  // by bh, zdy_XhInBH, fromKjdm
  QList<AutoVoucherTaxEntry> taxes;  // by bh, xh

  // The detail lines and tax entries of one definition, in their order.
  QList<AutoVoucherDetail> detailsOf(int bh) const;
  QList<AutoVoucherTaxEntry> taxesOf(int bh) const;
};

// Reads the three tables through the connection; throws jetdb::Error.
AutoVoucherDefinitions ReadAutoVoucherDefinitions(const jetdb::ConnectionPtr& db);

// Whether a head is generated in a month, or why not; the first reason
// that holds wins, in this order.
enum class AutoVoucherDue { Due, OutsideInterval, QuarterEndOnly, YearEndOnly, Paused };
AutoVoucherDue AutoVoucherDueIn(const AutoVoucherHead& head, int year, int month);

// Whether a head is set not to run (iWhen 3, "暂停").
inline bool AutoVoucherPaused(const AutoVoucherHead& head) { return head.iWhen == 3; }
// A paused carry-forward keeps the timing it had (0 month end, 1 quarter
// end, 2 year end) in km_dj, a column its class does not use, as the timing
// + 1, so that the months it would have closed are still known; 0 keeps
// none. The editor and the data check write it when they pause one.
inline int AutoVoucherKeptCadence(int iWhen) { return iWhen >= 0 && iWhen <= 2 ? iWhen + 1 : 0; }
// The timing a paused carry-forward had, -1 when none was kept.
inline int AutoVoucherPausedCadence(const AutoVoucherHead& head) {
  return head.km_dj >= 1 && head.km_dj <= 3 ? head.km_dj - 1 : -1;
}

// The codes of a tax entry's code list ("5001,5051,"): at most 30, up to the
// first empty one; a list without a comma is one code.
QStringList AutoVoucherCodeList(const QString& list);

// An account a definition names. A booked account takes generated lines or
// is read by its exact code from the voucher lines, so it must be a leaf of
// the chart; a fetched one (a tax entry's code list, the sales cost's income
// and goods accounts) may be of any level, a parent standing for its
// children, but must exist. An empty code in a place
// that books stays in the list, so that it is refused rather than booked.
struct AutoVoucherAccountUse {
  QString code;
  bool booked = true;
};

// The accounts a head of its class names, with its detail lines and tax
// entries (those of that head), each code once, in the order of the
// columns: custom lines that carry an amount or "平衡数"; sales cost's goods,
// income and cost accounts; a carry-forward's receiving account and the
// accounts it carries; an offset's two accounts; a tax entry's debit and
// credit accounts (when both are given) and its fetch lists.
QList<AutoVoucherAccountUse> AutoVoucherAccountsNamed(const AutoVoucherHead& head,
                                                      const QList<AutoVoucherDetail>& details,
                                                      const QList<AutoVoucherTaxEntry>& taxes);

// The ends of a head's interval as the memo shows them: "开始" or
// "2024.3"; "永久" or "2025.12".
QString AutoVoucherIntervalFrom(const AutoVoucherHead& head);
QString AutoVoucherIntervalTo(const AutoVoucherHead& head);
