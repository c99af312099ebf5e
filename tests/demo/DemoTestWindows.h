#pragma once
// The windows the demonstration's tiles open, registered as the program
// registers them, for the tests that run the whole process.
#include <QLabel>
#include <QTest>
#include <memory>

#include "accountsets/MyParams.h"
#include "accountsets/MyQtXls.h"
#include "accountsets/MyZtAdd.h"
#include "books/widgets/MyScJd2.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScMxAndFz.h"
#include "books/widgets/MyScPz2.h"
#include "books/widgets/MyScPz4.h"
#include "books/widgets/MyScRjz2.h"
#include "books/widgets/MyScZz2.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcYe3.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "reports/widgets/MyQtBB.h"
#include "reports/widgets/MyScBb.h"
#include "shell/MyMain.h"
#include "shell/TileWindows.h"
#include "spreadsheetio/MyQtExp2.h"
#include "tests/support/FileDigest.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"
#include "vouchers/widgets/MyPzSr.h"

// The column "v" of every row a statement on db gives, trimmed.
inline QStringList DemoColumn(const QString& db, const QString& sql) {
  DbQuery q;
  QStringList values;
  if (OpenQuery(q, db, sql))
    for (q->first(); !q->eof(); q->next()) values << q->fieldByName(QStringLiteral("v")).asString().trimmed();
  CloseQuery(q, true);
  return values;
}

inline void InstallDemoTestWindows() {
  ClearTileWindows();
  SetTileWindow(QStringLiteral("TfrmZtAdd"), TileWindow{[] { return new TfrmZtAdd; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmJcKjFz"),
                TileWindow{[] { return new TfrmJcKjFz; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmJcKjFz*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmJcYe3"), TileWindow{[] { return new TfrmJcYe3; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmPzSr"),
                TileWindow{[] { return new TfrmPzSr; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmPzSr*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmPzJc"),
                TileWindow{[] { return new TfrmPzJc; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmPzJc*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmPzQm"),
                TileWindow{[] { return new TfrmPzQm; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmPzQm*>(w)->HasAccountSets(); }});
  // The output group's windows, as the program registers them.
  SetTileWindow(QStringLiteral("TfrmScZz2"),
                TileWindow{[] { return new TfrmScZz2; },
                           [](QDialog* w) {
                             static_cast<TfrmScZz2*>(w)->lblTitle->setText(QStringLiteral("总分类账"));
                             ScZz2QueryName = QStringLiteral("zbzz13");
                             ScZz2AccountTable = QStringLiteral("kjkmGL");
                           },
                           [](QDialog* w) { return static_cast<TfrmScZz2*>(w)->HasAccountSets(); }});
  SetTileWindow(QStringLiteral("TfrmScPz2"), TileWindow{[] { return new TfrmScPz2; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmScPz4"), TileWindow{[] { return new TfrmScPz4; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmScJd2"), TileWindow{[] { return new TfrmScJd2; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmScJdy2"), TileWindow{[] { return new TfrmScJdy2; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmScMxAndFz"), TileWindow{[] { return new TfrmScMxAndFz; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmScRjz2"), TileWindow{[] { return new TfrmScRjz2; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmScBb"), TileWindow{[] { return new TfrmScBb; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmParams"), TileWindow{[] { return new TfrmParams; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmQtXls"), TileWindow{[] { return new TfrmQtXls; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmQtBB"), TileWindow{[] { return new TfrmQtBB; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmQtExp2"),
                TileWindow{[] { return new TfrmQtExp2; },
                           {},
                           [](QDialog* w) { return static_cast<TfrmQtExp2*>(w)->HasAccountSets(); }});
}

// A fresh installation holding the user's own set 我的账套, the tiles' windows
// registered, and an operator with no right at all: only the demonstration's
// own steps may pass the checks.
struct DemoInstallation {
  std::unique_ptr<InstallFixture> fx;
  QString userDb;

  void start() {
    fx = std::make_unique<InstallFixture>();
    QVERIFY(fx->isValid());
    StartOnInstallation(*fx);
    userDb = MakeSeedSet(QStringLiteral("我的账套"));
    QVERIFY(!userDb.isEmpty());
    InstallDemoTestWindows();
    OperatorName = QStringLiteral("张会计");
    OperatorRights = QString(RightsCatalogueSize, QLatin1Char('0'));
    TfrmMain::RemovableDriveProbe = [](const QString&) { return false; };
  }

  void stop() {
    FreeSharedPickers();
    ClearTileWindows();
    TfrmMain::RemovableDriveProbe = nullptr;
    fx.reset();
  }
};
