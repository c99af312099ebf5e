/*
 * Turns the entry window's cached accounts and open item dataset into the lookup maps the voucher
 * tools use, and passes tool-made lines back into the window's grid from the first fill row.
 */
#include "vouchers/widgets/PzSrToolFill.h"

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/widgets/MyPzSr.h"

pztools::AccountMap EntryAccounts(const TfrmPzSr* entry) {
  pztools::AccountMap map;
  // The map is keyed by account code; a repeated code keeps the last cached entry.
  for (const pzsr::CachedAccount& a : entry->Accounts) map.insert(a.dm, {a.mc, a.sx, a.lb, a.fx});
  return map;
}

pztools::ItemMap EntryItems(TfrmPzSr* entry) {
  pztools::ItemMap map;
  // With no item dataset, or a closed one, the result is empty.
  if (!entry->ItemCache || !entry->ItemCache->isOpen()) return map;
  try {
    jetdb::Dataset& q = *entry->ItemCache;
    // The filter is turned off so every item row is read. Afterwards the cursor is returned to the
    // first row.
    q.setFiltered(false);
    for (q.first(); !q.eof(); q.next())
      map.insert(
          q.fieldByName(QStringLiteral("id")).asInteger(),
          {q.fieldByName(QStringLiteral("mc")).asString(), q.fieldByName(QStringLiteral("sx")).asString()});
    q.first();
  } catch (const jetdb::Error& e) {
    // On a database error the message is shown and the items read so far are returned.
    ShowDbError(e.message(), entry->SetDbName);
  }
  return map;
}

void PutLinesIntoEntryGrid(TfrmPzSr* entry, const QList<pzsr::Line>& lines) {
  entry->PutLines(pztools::FirstFillRow(entry->LineRows()), lines);
}
