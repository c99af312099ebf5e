#pragma once
// The rows of the formula reference list (财务公式一览表): every formula form
// of the report language with the period it fetches, what it fetches, the
// mark of the common ones and a note. The list only documents; the language
// is MyFuns_Calc.h and its functions.

#include <QList>
#include <QString>

struct FunsListRow {
  QString formula;  // as typed into a cell, "?" and a blank first
  QString period;   // 提取时间
  QString content;  // 提取内容
  bool common = false;
  QString note;  // 备注
};

// The 141 rows in the list's order.
const QList<FunsListRow>& FormulaReferenceRows();
