#pragma once
// Every place of an account set that stores an account code, and what each
// chart change does to it. The chart editor (ledgersetup/MyJcKm2S.h, the
// chart screen MyJcKjFz.h, the row moves in KmMigrate.h) changes the chart;
// this module finds the places that name a code and carries a new code into
// them; the data check names the places left on a code the chart lacks.
//
// place (where it is stored)                 first sub-account / further one / deletion / new code
// ------------------------------------------------------------------------------------------------
// chart                kjkmGL.dm             the account itself
// voucher lines and    pzGL.kjdm, yeGL.kjdm  a used parent's rows move to the first child / none /
//   openings                                 refused when used, an only child's rows go back to
//                                            the parent / refused when used
// automatic vouchers:  pzAutoMcGL2 km_sp,    the child takes the parent's place / joins the
//   heads, lines and   km_sr, km_cb, toKjdm; carry-forwards that list a sibling / asked first,
//   tax accounts       pzAutoDyGL2 zdy_Kjdm, naming them; an only child's place goes back to the
//                      fromKjdm;             parent; the data check's definition stage pauses or
//                      pzAutoMcGL2_1 jf_Kjdm, removes what still names a gone code / carried
//                      df_Kjdm
// tax fetch lists      pzAutoMcGL2_1         a parent stands for its children: kept / kept /
//                      condi_kjdmStr,        named in the deletion's question / carried code by
//                      num_kjdmStr (by ",")  code
// custom line formulas pzAutoDyGL2 zdy_jfje, formula language, a parent's figures hold its
//                      zdy_dfje, zdy_jfsl,   children's: kept / kept / left, the data check names
//                      zdy_dfsl              it / carried token by token
// report definition    报表定义_帐套<id>.xlsx as the custom formulas (sheet and cell named); the
//                      in the system-data    workbook is rewritten right after the chart's
//                      folder, cells "?…"    transaction, through the engine's atomic save
// voucher templates    pzmodelDyGL.kjdm      left on the parent (a voucher made from it must be
//   and fetch schemes                        given the sub-account) / left / left, the data
//                                            check names it / carried
// user check rules     pzCheckGL.kjdm        left / left / left, the data check names it /
//                                            carried
// budget rules         pz2pzDyGL kjdm,       the child takes the parent's place (KmMigrate.h) /
//   (government sets)  kjdm2, je2Calc (by    left / asked first, naming the rules; the data
//                      ","); groups          check names what is left / carried
//                      pz2pzKmGL kjdm1…8
// fixed-asset and      fzkmGL f_kjdm (bh 13, the child takes the parent's place (KmMigrate.h) /
//   amortisation items 14 and 9), f_no and   left / asked first, naming the items; the data
//                      f_tmp (bh 9)          check's asset stages name the item / carried
// invoice wizard       import_mainGL.kjdm_yh left; the wizard's checks refuse an account that is
//                      (bank account),       no leaf before it writes / left / left, the data
//                      import_FL_GL.kjdm     check names it / carried
//                      (entry model, "0"
//                      none), import_row2kmGL
//                      to_kjdm, to_kjdm2,
//                      to_kjdm3 (pairings)
// money accounts       kjkmGL.hb             read from the chart at every fill: follow by
//   (cash flows)                             themselves (a new code keeps the flag)
// old report cells     bbdyGL.formula        kept by the upgrade, read by nothing: left
// quick reports        快捷表_…xlsx           the installation's, not a set's: left
//
// A code is carried only where it stands whole: in a list or a formula a code
// is a run of letters and digits, so 5602008 never touches 56020081; in a
// formula only the arguments of a call are codes (numbers outside a call,
// and the values of 取数级别=, 取数代号=, 取数月份=, 过滤行数=, 过滤年份=, are not).

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/db/Connection.h"

enum class AccountPlaceKind {
  AutoVoucherAccount,  // checked by the data check's definition stage
  AutoVoucherList,
  AutoVoucherFormula,
  ReportDefinition,
  VoucherTemplate,
  CheckRule,
  BudgetRule,   // government sets only
  BudgetGroup,  // government sets only
  AssetItem,    // checked by the data check's asset stages
  ImportWizard,
};

// One code named at one place.
struct AccountPlace {
  AccountPlaceKind kind = AccountPlaceKind::VoucherTemplate;
  QString where;  // as the messages name it: "凭证模板【工资】", "报表定义【利润表】C20" …
  QString code;
};

// The codes a formula names: the runs of digits among the arguments of its
// calls, each once, in order.
QStringList AccountCodesInFormula(const QString& formula);
// The formula with every code oldCode among its calls' arguments written
// newCode; the rest of the text as it was.
QString RenameAccountInFormula(const QString& formula, const QString& oldCode, const QString& newCode);
// The same for a list of codes ("1001,1002"): every whole code.
QString RenameAccountInList(const QString& list, const QString& oldCode, const QString& newCode);

// Every place of the set's tables that names a code, table by table; a table
// or column the set lacks names nothing. Throws jetdb::Error.
QList<AccountPlace> AccountPlacesInTables(jetdb::Connection& db);

// The formula cells of a report definition workbook that name a code, with
// sheet and cell. False with error when the workbook cannot be read; a
// missing file names nothing.
bool AccountPlacesInDefinition(const QString& file, QList<AccountPlace>* out, QString* error);

// The places among `places` that name code, each once, in order.
QStringList PlacesNaming(const QList<AccountPlace>& places, const QString& code);

// Carries oldCode to newCode into every place of the tables, inside the
// caller's transaction. Where a chart follower carries a kind itself, it is
// called instead. Throws jetdb::Error.
struct AccountPlaceCarriers {
  std::function<void(jetdb::Connection&, const QString&, const QString&)> assetItems;
  std::function<void(jetdb::Connection&, const QString&, const QString&)> budgetRules;
};
void CarryAccountInTables(jetdb::Connection& db, const QString& oldCode, const QString& newCode,
                          const AccountPlaceCarriers& carriers = {});

// The report definition with a code carried: prepared (read and rewritten in
// memory) before the chart changes, saved after its transaction committed.
class DefinitionCarry {
 public:
  DefinitionCarry();
  ~DefinitionCarry();
  // False with error when the workbook cannot be read; true (and nothing to
  // save) when it is missing or names no oldCode.
  bool prepare(const QString& file, const QString& oldCode, const QString& newCode, QString* error);
  int cellsChanged() const { return m_cells; }
  // Writes the rewritten workbook over the file (temporary file, rename);
  // false with error when it could not, the file then as it was.
  bool save(QString* error);

 private:
  struct Book;
  std::unique_ptr<Book> m_book;
  QString m_file;
  int m_cells = 0;
};
