// The function windows of the program, as the main window's tiles open them.
// A window joins the program by giving its entry a create function (and,
// where its tile needs an account set, hasAccountSet); until then its tile
// says that the function is not there yet.

#include <QLabel>
#include <QStringList>

#include "accountsets/MyBackUp.h"
#include "accountsets/MyParams.h"
#include "accountsets/MyQtChk.h"
#include "accountsets/MyQtClrDB.h"
#include "accountsets/MyQtXls.h"
#include "accountsets/MyScZt.h"
#include "accountsets/MyZTCopy.h"
#include "accountsets/MyZTModiYM.h"
#include "accountsets/MyZtAdd.h"
#include "accountsets/MyZtDel.h"
#include "accountsets/MyZtModi.h"
#include "analysis/MySc12M.h"
#include "analysis/MyScAllMxz.h"
#include "analysis/MyScCrossTab.h"
#include "analysis/MyScJxc.h"
#include "analysis/MyScT_show.h"
#include "analysis/MyScTotal.h"
#include "analysis/MyScZlfx.h"
#include "books/widgets/MyScGdzc_mx.h"
#include "books/widgets/MyScGdzc_pcb.h"
#include "books/widgets/MyScJd2.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScMx3.h"
#include "books/widgets/MyScMxAndFz.h"
#include "books/widgets/MyScPz2.h"
#include "books/widgets/MyScPz4.h"
#include "books/widgets/MyScRjz2.h"
#include "books/widgets/MyScZz2.h"
#include "demo/MyDemo.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcYe3.h"
#include "periodend/widgets/MyJcAutoPz.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "reports/widgets/MyJcBb.h"
#include "reports/widgets/MyQtBB.h"
#include "reports/widgets/MyScBb.h"
#include "shell/TileWindows.h"
#include "spreadsheetio/ImportWindows.h"
#include "spreadsheetio/MyQtExp2.h"
#include "vouchers/widgets/MyPzSr.h"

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
      // basic output (TfrmScZz2's prepare sets lblTitle, ScZz2QueryName and ScZz2AccountTable)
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
  // Receiving sets needs no set here either.
  SetTileWindow(QStringLiteral("TfrmZTCopy"), TileWindow{[] { return new TfrmZTCopy; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmZtDel"), TileWindow{[] { return new TfrmZtDel; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmZTModiYM"),
                TileWindow{[] { return new TfrmZTModiYM; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmZTModiYM*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmZtModi"),
                TileWindow{[] { return new TfrmZtModi; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmZtModi*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScZt"),
                TileWindow{[] { return new TfrmScZt; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScZt*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmJcKjFz"),
                TileWindow{[] { return new TfrmJcKjFz; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmJcKjFz*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmJcAutoPz"),
                TileWindow{[] { return new TfrmJcAutoPz; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmJcAutoPz*>(w)->HasAccountSets(); }});
  // Without a set it still opens, after the set list's message, with an empty grid.
  SetTileWindow(QStringLiteral("TfrmJcYe3"), TileWindow{[] { return new TfrmJcYe3; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmPzSr"),
                TileWindow{[] { return new TfrmPzSr; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmPzSr*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScZz2"),
                TileWindow{[] { return new TfrmScZz2; },
                           [](QDialog* w) {
                             static_cast<TfrmScZz2*>(w)->lblTitle->setText(QStringLiteral("总分类账"));
                             ScZz2QueryName = QStringLiteral("zbzz13");
                             ScZz2AccountTable = QStringLiteral("kjkmGL");
                           },
                           [](QDialog* w) { return static_cast<TfrmScZz2*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScPz2"),
                TileWindow{[] { return new TfrmScPz2; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScPz2*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScPz4"),
                TileWindow{[] { return new TfrmScPz4; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScPz4*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScJd2"),
                TileWindow{[] { return new TfrmScJd2; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScJd2*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScGdzc_pcb"),
                TileWindow{[] { return new TfrmScGdzc_pcb; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScGdzc_pcb*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScGdzc_mx"),
                TileWindow{[] { return new TfrmScGdzc_mx; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScGdzc_mx*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScJdy2"),
                TileWindow{[] { return new TfrmScJdy2; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScJdy2*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScMxAndFz"),
                TileWindow{[] { return new TfrmScMxAndFz; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScMxAndFz*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScMx3"),
                TileWindow{[] { return new TfrmScMx3; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScMx3*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScRjz2"),
                TileWindow{[] { return new TfrmScRjz2; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScRjz2*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmPzJc"),
                TileWindow{[] { return new TfrmPzJc; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmPzJc*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmPzQm"),
                TileWindow{[] { return new TfrmPzQm; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmPzQm*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmBackUp"), TileWindow{[] { return new TfrmBackUp; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmQtClrDB"),
                TileWindow{[] { return new TfrmQtClrDB; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmQtClrDB*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmParams"), TileWindow{[] { return new TfrmParams; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmQtChk"), TileWindow{[] { return new TfrmQtChk; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmQtXls"), TileWindow{[] { return new TfrmQtXls; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmQtBB"),
                TileWindow{[] { return new TfrmQtBB; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmQtBB*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScBb"),
                TileWindow{[] { return new TfrmScBb; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScBb*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmJcBb"),
                TileWindow{[] { return new TfrmJcBb; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmJcBb*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmQtExp2"),
                TileWindow{[] { return new TfrmQtExp2; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmQtExp2*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmSc12M"),
                TileWindow{[] { return new TfrmSc12M; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmSc12M*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScCrossTab"),
                TileWindow{[] { return new TfrmScCrossTab; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScCrossTab*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScJxc"),
                TileWindow{[] { return new TfrmScJxc; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScJxc*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScTotal"),
                TileWindow{[] { return new TfrmScTotal; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScTotal*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScT_show"),
                TileWindow{[] { return new TfrmScT_show; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScT_show*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScZlfx"),
                TileWindow{[] { return new TfrmScZlfx; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmScZlfx*>(w)->HasAccountSets(); }});
  // Shown even without account sets.
  SetTileWindow(QStringLiteral("TfrmScAllMxz"), TileWindow{[] { return new TfrmScAllMxz; }, {}, {}});
  // The import dialogs that the voucher entry and opening-balance windows open.
  InstallImportWindows();
  // The guided demonstration.
  SetDemoWindowFactory([](QPoint home) -> QWidget* {
    auto* demo = new TfrmDemo(home);
    demo->setAttribute(Qt::WA_DeleteOnClose);
    return demo;
  });
}
