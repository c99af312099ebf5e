#pragma once
// The elements of the auxiliary sequences (辅助科目名称序列, 备注序列,
// 计量单位序列, 金额序列, 数量序列, 单价序列, each also 横向 and with the
// suffix 2): one value of one auxiliary item, and the classes the sequences
// list. A call that cannot be answered throws FormulaCallError.

#include <QString>
#include <QStringList>

#include "reports/MyFuns_1Fz.h"

// The item class of a class word: 户头 1, 实物 3, 项目 5, 部门 6, 单位 7,
// 摊销或预提 (also 待摊或预提, 摊提项目, 摊提项) 9, 固定资产 13; 0 for any
// other word.
int AuxClassOfWord(const QString& word);

// The item class of the first leaf account with an attribute (by attribute,
// then code) whose code begins with one of the prefixes: its attribute, with
// journal read as holder (2 to 1), goods with quantity as goods (4 to 3) and
// fixed-asset cost as fixed asset (14 to 13); 0 when there is none.
int AuxClassOfAccount(FormulaContext& ctx, const QStringList& prefixes);

enum class AuxTextKind { Name, Note, Unit };

// The item's name, note or unit of goods; empty for an unknown id.
QString AuxItemText(FormulaContext& ctx, const QString& id, AuxTextKind kind);

// The item's amount, quantity or price under the account (a code matched
// as a prefix) for a fetch code of the sequences, in the context month.
double AuxSequenceAmount(FormulaContext& ctx, const QString& id, const QString& account,
                         const QString& fetchCode, AuxKind kind);

// The same for the second auxiliary sequences: the fetch codes and month
// argument of 辅助金额, and the account "z" for every account.
double AuxSequence2Amount(FormulaContext& ctx, const QString& id, const QString& account,
                          const QString& fetchCode, const QString& month, AuxKind kind);
