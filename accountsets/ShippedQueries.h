#pragma once
// Saved queries of a set made by an earlier version. The queries come with the
// template copy a set is born from; a query the template ships changed today
// reaches an older set here: the set's query takes today's text when it still
// holds a text an earlier template shipped, and one the user changed stays.
// Every start runs it over the sets (from UpgradeData), so do the upgrade and
// the receiving of sets.

#include <QString>
#include <QStringList>

namespace jetdb {
class Connection;
}

// The text as compared: blanks and line breaks outside quotes and brackets
// count as one blank, and none at either end. Nothing else is changed, so a
// text that differs in anything the engine reads is another text.
QString ComparableQueryText(const QString& jetSql);

// In one set's file: each saved query holding a text an earlier template
// shipped takes the text templ holds now, all in one transaction. Returns the
// names replaced. Throws jetdb::Error.
QStringList RefreshShippedQueries(jetdb::Connection& set, const jetdb::Connection& templ);

// Every account set of cwSys.mdb from the template cwWrk.mdb. A set that cannot
// be opened or written keeps its queries (they give the same rows, only
// slower) and is tried again at the next start.
void RefreshShippedQueriesOfSets();
