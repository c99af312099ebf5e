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
// automatic vouchers:  pzAutoMcGL2 km_sp,    the child takes the parent's place / each carry-
//   heads, lines and   km_sr, km_cb, toKjdm; forward (class 2) listing the chosen sibling lists
//   tax accounts       pzAutoDyGL2 zdy_Kjdm, it on the sibling's side, no other / asked first,
//                      fromKjdm;             naming them; a parent that is a leaf again takes
//                      pzAutoMcGL2_1 jf_Kjdm, the deleted code's place, otherwise the carry-
//                      df_Kjdm               forwards' lines listing it or a code below it go
//                                            with it; the data check's definition stage pauses
//                                            or removes what else still names a gone code /
//                                            carried (KmMigrate.h)
// tax fetch lists      pzAutoMcGL2_1         a parent stands for its children: kept / beside the
//                      condi_kjdmStr,        chosen sibling where a list names it / asked first,
//                      num_kjdmStr (by ",")  a parent that is a leaf again takes the deleted
//                                            code's place / carried (KmMigrate.h)
// custom line formulas pzAutoDyGL2 zdy_jfje, formula language, a parent's figures hold its
//                      zdy_dfje, zdy_jfsl,   children's: kept / kept / left, the data check names
//                      zdy_dfsl              it / carried token by token
// report definition    报表定义_帐套<id>.xlsx kept / beside the chosen sibling in each call
//                      in the system-data    naming it, with its sign, even where the formula
//                      folder, cells "?…"    names the parent too, unless the cell names the new
//                                            code (JoinSiblingInFormula) / named in the
//                                            question, taken out (RemoveAccountFromFormula) /
//                                            carried token by token; rewritten in memory before
//                                            the chart's transaction, saved after it
// statement checks'    the definition's      kept (a marker's account stands for those below
//   markers            hidden "#核对" cells: it) / beside the chosen sibling where a marker
//                      the accounts a result names it (JoinSiblingInMarker) / taken out, or
//                      is carried into       the parent that is a leaf again, never the last
//                                            one / carried; with the formulas, the same write
// voucher templates    pzmodelDyGL.kjdm      left on the parent (a voucher made from it must be
//   and fetch schemes                        given the sub-account) / left / left, the data
//                                            check names it / carried
// user check rules     pzCheckGL.kjdm        left / left / left, the data check names it /
//                                            carried
// budget rules         pz2pzDyGL kjdm2;      the child takes the parent's place (KmMigrate.h) /
//   (government sets)  kjdm, je2Calc (by     beside the chosen sibling in an amount source naming
//                      ","), groups          it and in the sibling's group / asked first, naming
//                      pz2pzKmGL kjdm1…8     the rules; a parent that is a leaf again takes the
//                      (these stand for the  deleted code's place; the data check names what is
//                      codes below them)     left / carried (KmMigrate.h) (the prefixes keep a
//                                            parent, which covers the child)
// fixed-asset and      fzkmGL f_kjdm (bh 13, the child takes the parent's place / left / asked
//   amortisation items 14 and 9), f_no and   first, naming the items; a parent that is a leaf
//                      f_tmp (bh 9)          again takes the deleted code's place; the asset
//                                            stages name an item left / carried (KmMigrate.h)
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
// quick reports        快捷表_…xlsx           the installation's, not a set's: left; a fill reads them
//                                            through the set's record (AccountListChanges.h)
//
// The tables of these places are one list, AccountPlaceTables() below: each
// column marked booked, prefix, list or formula, which says what a chart
// change does to it; a new kind of place is one row there.
//
// A further sub-account is asked about where its siblings are named one by
// one: it goes where the sibling the user chooses goes (the last 其他, else
// the last one, proposed), so each statement reads it on exactly one line.
//
// A code is carried only where it stands whole: in a list or a formula a code
// is a run of letters and digits, so 5602008 never touches 56020081; in a
// formula only the arguments of a call that name accounts are codes (cw's
// first, both of a flow or a profit and loss, every one of a cash flow, the
// 过滤科目=, 科目代码=, 取数科目= of a sequence …); numbers outside a call, a
// fetch code, a month or a row count are not.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/db/Connection.h"
#include "reports/DefinitionCommit.h"

enum class CodePlaceKind {
  AutoVoucherAccount,  // checked by the data check's definition stage
  AutoVoucherList,
  AutoVoucherFormula,
  ReportDefinition,
  VoucherTemplate,
  CheckRule,
  BudgetRule,   // government sets only
  BudgetGroup,  // government sets only
  AssetItem,    // checked by the data check's asset stages
  AmortItem,    // the same
  ImportWizard,
};

// How a column names its account, and so what a chart change does to it
// (ledgersetup/KmMigrate.h moves the kinds FollowedByChart gives):
enum class CodeRef {
  Booked,   // the account a line is written on, as it stands
  Prefix,   // the code stands for itself and every account below it
  List,     // codes by ",", each standing as a prefix does
  Formula,  // the formula language's account arguments
};

struct PlaceColumnSpec {
  const char* name;
  CodeRef ref;
};

namespace jetdb {
class Dataset;
}

// One table of the set that names accounts: which rows hold codes, the
// column telling a row's holder (a definition, an item, a rule), the
// columns, the holders' names ("k", "v") in their window's order (or, with
// a row pattern, by position), the column a holder names an account in
// once (a move that makes a row repeat another of its holder drops it: a
// carry-forward would take the balance twice), and how the messages name a
// row given its holder's name.
struct PlaceTableSpec {
  const char* table;
  CodePlaceKind kind;
  const char* rows;  // a condition, or nullptr for every row
  const char* holder;
  QList<PlaceColumnSpec> columns;
  const char* holderNames;
  const char* rowPattern;
  const char* oncePerHolder;
  QString (*where)(jetdb::Dataset& row, const QString& holderName);
};

// Every table of places, once: the chart follower, the new-code carry, the
// deletion question and the data check all read this. A new kind of place
// is one row here.
const QList<PlaceTableSpec>& AccountPlaceTables();

// One code named at one place.
struct CodePlace {
  CodePlaceKind kind = CodePlaceKind::VoucherTemplate;
  QString where;  // as the messages name it: "凭证模板【工资】", "报表定义【利润表】C20" …
  QString code;
};

// The codes a formula names: the runs of digits among the arguments of its
// calls that name accounts, each once, in order.
QStringList AccountCodesInFormula(const QString& formula);
// The formula with every code oldCode among those arguments written newCode;
// the rest of the text as it was.
QString RenameAccountInFormula(const QString& formula, const QString& oldCode, const QString& newCode);
// The same for a list of codes ("1001,1002"): every whole code.
QString RenameAccountInList(const QString& list, const QString& oldCode, const QString& newCode);

// A further sub-account newCode goes where its sibling goes, so that every
// formula reads it as it reads the sibling: in each call naming sibling
// among its accounts, beside it in a cash flow's list (",newCode"; a list
// naming a code above it already reads it), otherwise as a twin of the call
// on newCode added where the call is added ("-cw(121902,6)" →
// "-cw(121902,6)-cw(121903,6)"; in a product the pair is bracketed). A
// parent named elsewhere in the formula does not stop it: "6602 − 6602014"
// takes "− 6602018" beside the sibling, or the parent's line would read the
// new code as well as the sibling's. A formula naming newCode itself is
// left; so is a sequence's or a unit price's call.
QString JoinSiblingInFormula(const QString& formula, const QString& sibling, const QString& newCode);
// The same for a list of codes: newCode after sibling, unless the list
// already covers it.
QString JoinSiblingInList(const QString& list, const QString& sibling, const QString& newCode);
// A deleted code (and every code below it) out of a formula: out of a cash
// flow's list, or its call taken out of the sum as reading 0 (a call inside
// a product reads 0). With parent, the parent left a leaf again takes the
// code's place unless the formula reads it already.
QString RemoveAccountFromFormula(const QString& formula, const QString& code, const QString& parent = {});

// The statement checks' markers (reports/ReportTemplates.h) name the
// accounts a result is carried into (本年利润, 事业结余 …), each standing for
// the accounts below it: a place like a list of codes, rewritten with the
// chart as the formulas are. Marker text in, marker text out; any other
// text, or a marker with nothing to change, comes back as it was. A removal
// never leaves a check without accounts (it keeps the gone one, which the
// period end then names).
QStringList AccountCodesInMarker(const QString& text);
QString RenameAccountInMarker(const QString& marker, const QString& oldCode, const QString& newCode);
QString JoinSiblingInMarker(const QString& marker, const QString& sibling, const QString& newCode);
QString RemoveAccountFromMarker(const QString& marker, const QString& code, const QString& parent = {});

// Every place of the set's tables that names a code, table by table; a table
// or column the set lacks names nothing. Throws jetdb::Error.
QList<CodePlace> AccountPlacesInTables(jetdb::Connection& db);

// The formula cells and check markers of a report definition workbook that
// name a code, with sheet and cell (a marker's "（报表核对）" after it). False
// with error when the workbook cannot be read; a missing file names nothing.
bool AccountPlacesInDefinition(const QString& file, QList<CodePlace>* out, QString* error);
// The cells (as AccountPlacesInDefinition names them) a further sub-account
// newCode would be joined into beside each of siblings, by sibling; false
// with error as above.
bool DefinitionCellsJoiningSibling(const QString& file, const QStringList& siblings, const QString& newCode,
                                   QHash<QString, QStringList>* cells, QString* error);

// The places among `places` that name code, each once, in order.
QStringList PlacesNaming(const QList<CodePlace>& places, const QString& code);

// The kinds the chart follower (ledgersetup/KmMigrate.h) moves itself: the
// automatic vouchers' accounts and fetch lists, the fixed-asset and
// amortisation items, the budget rules and groups.
bool FollowedByChart(CodePlaceKind kind);

// Carries oldCode to newCode into every place of the tables, inside the
// caller's transaction: the chart follower's kinds through follower (its
// move of a code given in place of another), the rest here. Throws
// jetdb::Error.
using ChartFollowerCarry = std::function<void(jetdb::Connection&, const QString&, const QString&)>;
void CarryAccountInTables(jetdb::Connection& db, const QString& oldCode, const QString& newCode,
                          const ChartFollowerCarry& follower);

// The report definition workbook of the set whose database is DbName (in
// the system-data folder); empty when the set is not found.
QString SetDefinitionFile(const QString& DbName);

// The report definition with a code carried: prepared (read and rewritten in
// memory) before the chart changes, saved after its transaction committed.
class DefinitionCarry {
 public:
  DefinitionCarry();
  ~DefinitionCarry();
  // False with error when the workbook cannot be read; true (and nothing to
  // save) when it is missing or names no oldCode.
  bool prepare(const QString& file, const QString& oldCode, const QString& newCode, QString* error);
  // A further sub-account newCode beside its sibling (JoinSiblingInFormula).
  bool prepareJoin(const QString& file, const QString& sibling, const QString& newCode, QString* error);
  // A deleted code taken out, or given to the parent (RemoveAccountFromFormula).
  bool prepareRemoval(const QString& file, const QString& code, const QString& parent, QString* error);
  // Every formula cell through rewrite and every check marker through
  // marker (left when empty); false also when a rewritten formula would be
  // longer than a cell takes (nothing then to save).
  using FormulaRewrite = std::function<QString(const QString& cellText)>;
  using MarkerRewrite = std::function<QString(const QString& markerText)>;
  bool prepare(const QString& file, const FormulaRewrite& rewrite, const MarkerRewrite& marker,
               QString* error);
  int cellsChanged() const { return m_cells; }
  // The cells rewritten, as the messages name them ("报表定义【利润表】C20").
  const QStringList& cellsRewritten() const { return m_where; }
  // Writes the rewritten workbook over the file (temporary file, rename);
  // false with error when it could not, the file then as it was.
  bool save(QString* error);
  // The same as one unit with a chart change (reports/DefinitionCommit.h):
  // stage inside the change's open transaction on db (false with error: the
  // caller rolls back), finish after its commit (false with error: the
  // definition stays as it was). Nothing to save: both true.
  bool stage(jetdb::Connection& db, QString* error);
  bool finish(QString* error);

 private:
  struct Book;
  std::unique_ptr<Book> m_book;
  std::unique_ptr<DefinitionCommit> m_commit;
  QString m_file;
  int m_cells = 0;
  QStringList m_where;
};
