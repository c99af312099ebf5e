#pragma once
// Moving the stored rows along when a used account changes (an account is
// used when pzGL or yeGL rows carry its code in kjdm):
// - a new sub-account under a used account takes over the parent's rows;
// - a changed attribute of a used account rewrites kjsx of its rows, gives
//   rows without an item the chosen item, fills quantities where the new
//   attribute counts them, and moves auxiliary items to the new class;
// - whatever else a set keeps that names an account follows every chart
//   change (the places, below).
// Every change, the account row it belongs to included, is one transaction:
// a failure undoes all of it and shows "更新失败！原因如下：".

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db/Connection.h"

// The statement batch: 15 slots of three parts (verb with table, SET clause,
// WHERE clause), joined by single blanks; blank slots are skipped.
class AttributeBatch {
 public:
  static constexpr int kSlots = 15;
  void clear();
  // Fills the next free slot; false when all are taken.
  bool add(const QString& Verb, const QString& Set, const QString& Where);
  QStringList statements() const;  // the filled slots in order
  int size() const { return m_count; }

 private:
  QString m_parts[kSlots][3];
  int m_count = 0;
};

// The statement groups, code being the account's code (quoted inside).
void QueueKjsxUpdate(AttributeBatch& Batch, const QString& Code, int NewSx);
void QueueQuantityFill(AttributeBatch& Batch, const QString& Code);
void QueueClassMove(AttributeBatch& Batch, int OldSx, int NewSx);
// Attribute 4 (实物加数量) or 14 (固定资产原值).
bool IsQuantityAttribute(int Sx);

// Reports the steps of a long change or per-item loop (the progress window).
struct KmProgress {
  std::function<void(const QString& Title, int Count)> start;
  std::function<void()> step;
  std::function<void()> finish;
};

// The statements in one transaction (a savepoint inside an open one), a step
// of Progress after each; throws jetdb::Error after undoing them.
void ExecAttributeBatch(jetdb::Connection& Db, const AttributeBatch& Batch, const KmProgress& Progress = {});

// Another account than Code has an attribute of the same class as OldSx.
bool ClassSharedByOtherAccount(jetdb::Connection& Db, const QString& Code, int OldSx);
// The first other account that used one of Code's items, and that item's
// name; false when none did.
bool FindItemSharedWithOtherAccount(jetdb::Connection& Db, const QString& Code, QString& OtherCode,
                                    QString& ItemName, const KmProgress& Progress = {});
// The refusal naming the other account and the item.
QString SharedItemMessage(const QString& Code, const QString& OtherCode, const QString& ItemName);
// The distinct items of Code's rows (yeGL and pzGL) in class OldClass get
// class NewClass, one by one. Throws jetdb::Error.
void MoveUsedItemsToClass(jetdb::Connection& Db, const QString& Code, int OldClass, int NewClass,
                          const KmProgress& Progress = {});

// Rows without an item among Code's rows in yeGL or pzGL.
bool UsedRowsWithoutItem(jetdb::Connection& Db, const QString& Code);

// Everything an attribute change of a used account needs from its caller.
struct AttributeChangeRequest {
  QString Code;
  QString Name;
  int OldSx = 0;
  int NewSx = 0;
  int StartYear = 0;  // the set's opening-balance period
  int StartMonth = 0;
  // Asks for the item that takes over rows without an item (new attribute
  // from (无)); returns its id as text, "0" when none was chosen.
  std::function<QString()> ChooseTakeOverItem;
  // Writes the account row itself; runs inside the same transaction.
  std::function<void()> WriteAccount;
  KmProgress Progress;
};

// The attribute change of an account with the code kept: when the account is
// used, asks what the change asks (take-over item, confirmations, shared
// items), then in one transaction runs the rows' statements, moves the items
// and writes the account; false after a refusal, a No or a failure (nothing
// written). An account not used only writes the account row.
[[nodiscard]] bool SaveAttributeChange(jetdb::Connection& Db, const AttributeChangeRequest& Request);

// ---- The places besides the books that name an account ----
//
// Each place is a group of rows of the one table of places
// (AccountPlaceTables in reports/AccountPlaces.h, which the data check and
// the new-code carry read too), and each column names its account in one
// of these ways (formula columns are not moved here):
// - booked: the account a generated line is written on, as it stands;
// - prefix: the code stands for itself and every account below it (a
//   budget rule's financial account, an equivalent-account group);
// - list: codes separated by ",", each standing as a prefix does (a tax
//   entry's fetch lists, a budget line's amount source).
//
// What a chart change does to them (AccountMove):
// - a first sub-account under a parent, used or not: every booked place
//   naming the parent names the child; prefixes and lists keep the parent,
//   which still covers the child (ToFirstChild);
// - a further sub-account goes where the sibling it is like goes: the
//   carry-forwards that list that sibling list it too
//   (FollowNewAccountInAutoVouchers), and so do the tax entries' fetch lists
//   and the budget lines' amount sources that name it, after it, unless the
//   list covers the new code already (BesideSibling, OldCode the sibling),
//   and the sibling's equivalent-account group (FollowNewAccount); booked
//   places and other prefixes are left;
// - a deletion that leaves the parent a leaf again: every place naming the
//   deleted code or a code below it names the parent (BackToParent);
// - a code given to an account in place of another: every place naming the
//   old code itself names the new one (Renamed);
// - any other deletion asks first, naming the holders (PlacesNamingAccount);
//   the carry-forwards' lines that list the code go with the account
//   (RemoveAccountFromCarryForwards), since a gone account has nothing to
//   carry; what else stays naming a gone code is reported by the data check.
enum class AccountMove { ToFirstChild, BackToParent, Renamed, BesideSibling };

enum class AccountPlace {
  AutoVouchers,  // pzAutoMcGL2, pzAutoDyGL2, pzAutoMcGL2_1
  AssetItems,    // fzkmGL of classes 13 and 14: f_kjdm
  AmortItems,    // fzkmGL of class 9: f_no, f_kjdm, f_tmp
  BudgetRules,   // pz2pzDyGL (kjdm, kjdm2, je2Calc), pz2pzKmGL
};
inline constexpr AccountPlace kAccountPlaces[] = {AccountPlace::AutoVouchers, AccountPlace::AssetItems,
                                                  AccountPlace::AmortItems, AccountPlace::BudgetRules};

// Where the user finds the place, and the word for its holders, as the
// deletion question names them.
QString AccountPlaceCaption(AccountPlace Place);
QString AccountPlaceHolders(AccountPlace Place);

// The place's columns that name OldCode name NewCode as Move says. A set
// from before a table or column lacks it. Throws jetdb::Error.
void MoveAccountInPlace(jetdb::Connection& Db, AccountPlace Place, const QString& OldCode,
                        const QString& NewCode, AccountMove Move);
// The names of the place's holders (definitions, items, rules) that name
// Code or a code below it, each once, in the order their window lists them.
// Throws jetdb::Error.
QStringList PlaceNamingAccount(jetdb::Connection& Db, AccountPlace Place, const QString& Code);

// The same for one place each. The automatic-voucher definitions' accounts
// are the heads', the detail lines', the tax entries' debit and credit
// accounts and fetch lists.
void MoveAutoVoucherAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                            AccountMove Move);
void MoveAssetItemAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                          AccountMove Move);
void MoveAmortItemAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                          AccountMove Move);
void MoveBudgetRuleAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                           AccountMove Move);
QStringList AutoVouchersNamingAccount(jetdb::Connection& Db, const QString& Code);
QStringList AssetItemsNamingAccount(jetdb::Connection& Db, const QString& Code);
QStringList AmortItemsNamingAccount(jetdb::Connection& Db, const QString& Code);
QStringList BudgetRulesNamingAccount(jetdb::Connection& Db, const QString& Code);

// Every place at once, in one transaction. Throws jetdb::Error.
void MoveAccountEverywhere(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode,
                           AccountMove Move);
// The places that name Code or a code below it, with their holders; the
// places naming nothing are left out. With CarryForwardLinesApart a
// carry-forward's line listing it is left out (a holder naming it only there
// is not named): a deletion removes those lines and names their holders
// apart (CarryForwardsListingAccount).
struct PlaceNaming {
  AccountPlace place;
  QStringList holders;
};
QList<PlaceNaming> PlacesNamingAccount(jetdb::Connection& Db, const QString& Code,
                                       bool CarryForwardLinesApart = false);
// The carry-forwards (class 2) with a line listing Code or a code below it,
// each once, in the order their window lists them. Throws jetdb::Error.
QStringList CarryForwardsListingAccount(jetdb::Connection& Db, const QString& Code);
// Those lines deleted, in one transaction (the account is deleted and no
// parent takes its place); the definitions' other lines stay. Throws
// jetdb::Error.
void RemoveAccountFromCarryForwards(jetdb::Connection& Db, const QString& Code);

// The parent's rows (yeGL, pzGL) move to the new child, and so does every
// place that books on the parent (MoveAccountEverywhere, ToFirstChild); then
// WriteChild adds the child, all in one transaction. Returns 2 when moved, 1
// after a failure (message shown, nothing written). Progress hears of the
// lines' months (ledgersetup/LineHandOver.h), and finish before any message.
int HandOverParentRows(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                       const std::function<void()>& WriteChild, const KmProgress& Progress = {});

// The definitions follow a new sub-account NewCode of ParentCode: the first
// child takes every place that books on the parent (MoveAutoVoucherAccount),
// whether the parent was used or not, since a parent is booked on by no
// definition; a further child goes where Sibling goes: each carry-forward
// (class 2) that lists Sibling lists it on Sibling's side, unless some
// carry-forward lists it already (a new code carried), and each tax entry's
// fetch list naming Sibling names it beside; with no Sibling it joins
// nothing. Throws jetdb::Error.
void FollowNewAccountInAutoVouchers(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                                    bool FirstChild, const QString& Sibling = {});
// Every place follows a new sub-account: the definitions as above; a first
// child takes its parent's place in the items and budget rules too, a
// further one joins Sibling in the budget lines' amount sources and in its
// equivalent-account group (a new group pairing them when rules name the
// sibling and no group holds it), so that every rule matching the sibling
// matches it too. Throws jetdb::Error.
void FollowNewAccount(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                      bool FirstChild, const QString& Sibling = {});
// The places of the set's tables that a further sub-account NewCode joins
// beside Sibling, as the messages name them; the budget rules only with
// Budget (a government set). With CarriedFrom, NewCode is a new code carried
// into CarriedFrom's places first: a list naming it then takes no second
// one, nor does a carry-forward join when one carries it. Throws
// jetdb::Error.
QStringList PlacesJoiningSibling(jetdb::Connection& Db, const QString& Sibling, const QString& NewCode,
                                 bool Budget, const QString& CarriedFrom = {});
