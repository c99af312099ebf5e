#pragma once
// The one test every writer of generated voucher lines makes before it
// writes: a line goes only on an account of the chart that is a leaf
// (kjkmGL.mj). The automatic vouchers, the voucher tools' depreciation and
// amortisation, the budget entries and the invoice wizard share it, so
// that nothing they generate lands on a parent or on a code the chart no
// longer has.

#include <QHash>
#include <QList>
#include <QString>

#include "platform/db/Connection.h"

class ChartLeaves {
 public:
  ChartLeaves() = default;
  // Reads the chart (kjkmGL) through the connection; throws jetdb::Error.
  explicit ChartLeaves(const jetdb::ConnectionPtr& db);

  // For callers that read the chart themselves.
  void add(const QString& code, const QString& name, bool leaf);

  enum class Fit { Leaf, NotLeaf, Missing };
  // Codes are compared trimmed and without regard to case.
  Fit fit(const QString& code) const;
  bool isLeaf(const QString& code) const { return fit(code) == Fit::Leaf; }
  // The account's name, empty when it is not in the chart.
  QString name(const QString& code) const;
  // Why no line may go on the code: "科目 5602003 不是末级科目"
  // or "科目 5602003 在会计科目中不存在" ("(空)" for an empty code);
  // empty for a leaf.
  QString fault(const QString& code) const;

 private:
  struct Entry {
    QString name;
    bool leaf = false;
  };
  QHash<QString, Entry> m_accounts;  // trimmed upper-case code
};
