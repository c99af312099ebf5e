// The function windows of the program, as the main window's tiles open them.
// A window joins the program by giving its entry a create function (and,
// where its tile needs an account set, hasAccountSet); until then its tile
// says that the function is not there yet.

#include <QStringList>

#include "accountsets/MyZtAdd.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcYe3.h"
#include "shell/TileWindows.h"
#include "vouchers/MyPzSr.h"

void InstallTileWindows() {
  const QStringList windows{
      // account sets
      QStringLiteral("TfrmZtAdd"),
      QStringLiteral("TfrmZTCopy"),
      QStringLiteral("TfrmZtDel"),
      QStringLiteral("TfrmZTModiYM"),
      QStringLiteral("TfrmZtModi"),
      // basic settings
      QStringLiteral("TfrmJcKjFz"),
      QStringLiteral("TfrmJcYe3"),
      QStringLiteral("TfrmJcAutoPz"),
      QStringLiteral("TfrmJcBb"),
      // daily work
      QStringLiteral("TfrmPzSr"),
      QStringLiteral("TfrmPzJc"),
      QStringLiteral("TfrmPzQm"),
      // basic output (TfrmScZz2's prepare sets lblTitle, GeneralLedgerQuery and GeneralLedgerTable)
      QStringLiteral("TfrmScPz2"),
      QStringLiteral("TfrmScPz4"),
      QStringLiteral("TfrmScJd2"),
      QStringLiteral("TfrmScJdy2"),
      QStringLiteral("TfrmScZz2"),
      QStringLiteral("TfrmScMxAndFz"),
      QStringLiteral("TfrmScMx3"),
      QStringLiteral("TfrmScRjz2"),
      QStringLiteral("TfrmScGdzc_pcb"),
      QStringLiteral("TfrmScGdzc_mx"),
      QStringLiteral("TfrmScBb"),
      QStringLiteral("TfrmQtExp2"),
      // enhanced output
      QStringLiteral("TfrmSc12M"),
      QStringLiteral("TfrmScCrossTab"),
      QStringLiteral("TfrmScTotal"),
      QStringLiteral("TfrmScT_show"),
      QStringLiteral("TfrmScJxc"),
      QStringLiteral("TfrmScAllMxz"),
      QStringLiteral("TfrmQtBB"),
      QStringLiteral("TfrmScZlfx"),
      // other functions
      QStringLiteral("TfrmScZt"),
      QStringLiteral("TfrmParams"),
      QStringLiteral("TfrmBackUp"),
      QStringLiteral("TfrmQtXls"),
      QStringLiteral("TfrmQtChk"),
      QStringLiteral("TfrmQtClrDB"),
  };
  for (const QString& w : windows) SetTileWindow(w, TileWindow{});
  // Creating a set needs no set to work on.
  SetTileWindow(QStringLiteral("TfrmZtAdd"), TileWindow{[] { return new TfrmZtAdd; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmJcKjFz"),
                TileWindow{[] { return new TfrmJcKjFz; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmJcKjFz*>(w)->HasAccountSets(); }});
  // Without a set it still opens, after the set list's message, with an empty grid.
  SetTileWindow(QStringLiteral("TfrmJcYe3"), TileWindow{[] { return new TfrmJcYe3; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmPzSr"),
                TileWindow{[] { return new TfrmPzSr; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmPzSr*>(w)->HasAccountSets(); }});
  // The guided demonstration: SetDemoWindowFactory once it exists.
}
