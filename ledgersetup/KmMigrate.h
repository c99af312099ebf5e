#pragma once
// Moving the stored rows along when a used account changes (an account is
// used when pzGL or yeGL rows carry its code in kjdm):
// - a new sub-account under a used account takes over the parent's rows;
// - a changed attribute of a used account rewrites kjsx of its rows, gives
//   rows without an item the chosen item, fills quantities where the new
//   attribute counts them, and moves auxiliary items to the new class.
// Every change, the account row it belongs to included, is one transaction:
// a failure undoes all of it and shows "更新失败！原因如下：".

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

// The statements in one transaction (a savepoint inside an open one); throws
// jetdb::Error after undoing them.
void ExecAttributeBatch(jetdb::Connection& Db, const AttributeBatch& Batch);

// Reports the steps of a long per-item loop (the progress window).
struct KmProgress {
  std::function<void(const QString& Title, int Count)> start;
  std::function<void()> step;
  std::function<void()> finish;
};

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

// The parent's rows (yeGL, pzGL) move to the new child, and so do the
// automatic-voucher definitions that book on the parent or read it by its
// code (MoveAutoVoucherAccount); then WriteChild adds the child, all in one
// transaction. Returns 2 when moved, 1 after a failure (message shown,
// nothing written).
// The automatic-voucher definitions' accounts (heads, detail lines, tax
// entries' debit and credit accounts) that name OldCode name NewCode. A tax
// entry's fetch list keeps its code: there a parent stands for all its
// children, which still takes in the moved rows. Throws jetdb::Error.
void MoveAutoVoucherAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode);

int HandOverParentRows(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                       const std::function<void()>& WriteChild);

// The definitions follow a new sub-account NewCode of ParentCode: the first
// child takes every place that names the parent (MoveAutoVoucherAccount),
// whether the parent was used or not, since a parent is booked on by no
// definition; a further child joins each carry-forward (class 2) that lists
// one of its siblings. Throws jetdb::Error.
void FollowNewAccountInAutoVouchers(jetdb::Connection& Db, const QString& ParentCode, const QString& NewCode,
                                    bool FirstChild);

// The summaries (zy0) of the definitions that name Code or an account below
// it: a head's accounts, a custom or carry-forward line, a tax entry's
// accounts or fetch lists; each once, in generation order. Throws jetdb::Error.
QStringList AutoVouchersNamingAccount(jetdb::Connection& Db, const QString& Code);
