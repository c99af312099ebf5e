#pragma once
// Items reserved to one account: an item whose fzkmGL.flMC holds an account
// code is offered to that account only. The reservation dialog
// (TfrmJcKjFzFilt) lists the items of an account's class that are free or
// reserved to it and writes the ticks back here.

#include <QList>
#include <QString>

namespace jetdb {
class Dataset;
}

// The items of the attribute's class that are free or reserved to code, by name.
QString ReservedItemsSql(int attribute, const QString& code);

// An entry of the dialog's account list: the code padded with blanks to 20
// characters, then the name; and the code back from an entry.
QString ReservedAccountEntry(const QString& code, const QString& name);
QString ReservedAccountCode(const QString& entry);

// Whether the item's stored reservation is the code.
bool ReservedTo(const QString& flMC, const QString& code);

// One line of the dialog's check list.
struct ReservationLine {
  QString name;
  bool ticked = false;
};

// The lines of an open item query: one per item, ticked when reserved to code.
QList<ReservationLine> ReservationLines(jetdb::Dataset& items, const QString& code);

// Writes the ticks: for every line, every item of the query with that name
// is reserved to code when ticked and freed when not ticked and reserved to
// it; each change is posted at once. The number of items changed; database
// errors throw jetdb::Error.
int SaveReservations(jetdb::Dataset& items, const QString& code, const QList<ReservationLine>& lines);
