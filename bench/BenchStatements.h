#pragma once
// The bare side of the window benchmarks: the statements a window runs,
// each opened afresh through the data layer and every value of every row read.

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "foundation/MyDBUtils.h"

struct Statement {
  QString db, sql;
  QStringList params;
};

inline qint64 runBare(const QList<Statement>& statements) {
  qint64 values = 0;
  for (const Statement& s : statements) {
    DbQuery q;
    if (!OpenQuery(q, s.db, s.sql, false, s.params.value(0), s.params.value(1), s.params.value(2),
                   s.params.value(3), true)) {
      std::fprintf(stderr, "cannot open: %s\n", qPrintable(s.sql));
      std::abort();
    }
    const int n = q->fieldCount();
    for (q->first(); !q->eof(); q->next())
      for (int c = 0; c < n; ++c) values += q->field(c).value().isValid() ? 1 : 0;
    CloseQuery(q, true);
  }
  return values;
}
