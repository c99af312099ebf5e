// A set made by the creation wizard from any seeded accounting system passes
// the whole data check: no ▲ and no "错误" in the memo, and its
// automatic-voucher definitions come out as they went in.

#include <QDir>
#include <QFile>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "periodend/DataCheckRunSet.h"
#include "platform/db/Dataset.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// One CSV field list; the seed's system list quotes no comma inside a field.
QStringList Fields(const QString& line) {
  QStringList out = line.split(u',');
  for (QString& f : out)
    if (f.size() >= 2 && f.startsWith(u'"') && f.endsWith(u'"')) f = f.mid(1, f.size() - 2);
  return out;
}

struct SeedSystem {
  int zdbh = 0;
  QString mc, kjgs, bbXls;
  int zdLX = 0;
};

// The systems of data/seed/zdGL0.csv that have a chart in data/seed/kjkm/.
QList<SeedSystem> SeededSystems() {
  const QString seed = QStringLiteral(LEDGERLY_SOURCE_DIR "/data/seed/");
  QFile f(seed + QStringLiteral("zdGL0.csv"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<SeedSystem> out;
  QStringList header;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = Fields(line.trimmed());
    if (header.isEmpty()) {
      header = fields;
      continue;
    }
    auto at = [&](const char* name) { return fields.value(int(header.indexOf(QLatin1String(name)))); };
    SeedSystem sys{at("zdbh").toInt(), at("mc"), at("kjgs"), at("bbXls"), at("zdLX").toInt()};
    if (QFile::exists(seed + QStringLiteral("kjkm/%1.csv").arg(sys.zdbh))) out << sys;
  }
  return out;
}

}  // namespace

class TstDataCheckFresh : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void freshSetPasses_data() {
    QTest::addColumn<int>("zdbh");
    QTest::addColumn<QString>("kjgs");
    QTest::addColumn<int>("zdLX");
    QTest::addColumn<QString>("bbXls");
    const QList<SeedSystem> systems = SeededSystems();
    QCOMPARE(int(systems.size()), int(QDir(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/seed/kjkm"))
                                          .entryList({QStringLiteral("*.csv")}, QDir::Files)
                                          .size()));
    for (const SeedSystem& sys : systems)
      QTest::newRow(qPrintable(QString::number(sys.zdbh))) << sys.zdbh << sys.kjgs << sys.zdLX << sys.bbXls;
  }
  void freshSetPasses() {
    QFETCH(int, zdbh);
    QFETCH(QString, kjgs);
    QFETCH(int, zdLX);
    QFETCH(QString, bbXls);
    InstallFixture install(QDate(2026, 3, 15));
    QVERIFY(install.isValid());
    ScriptedResponder responder;
    StartOnInstallation(install);
    const QString reports = install.path(QStringLiteral("报表"));
    QVERIFY(QDir().mkpath(reports));
    ReportDir = reports + QLatin1Char('/');
    NewAccountSet input = SeedSetInput(s("新账套"), kjgs);
    input.zdbh = zdbh;
    input.zdLX = zdLX;
    input.systemEntry = QString::number(zdbh);
    input.templateFile = bbXls;
    const CreateResult created = CreateAccountSet(input);
    QVERIFY2(created.outcome == CreateOutcome::Created, qPrintable(created.message));

    const QString path = DbFilePath(created.dbname);
    auto definitions = [&] {
      StageRun r(created.dbname);
      QStringList rows;
      for (const char* t : {"pzAutoMcGL2", "pzAutoDyGL2", "pzAutoMcGL2_1"})
        rows << r.rows(QStringLiteral("select * from ") + QLatin1String(t) + QStringLiteral(" order by id"));
      r.run.db->close();
      return rows;
    };
    const QStringList before = definitions();
    QVERIFY(!before.isEmpty() || zdbh == 22);

    QStringList memo;
    DataCheckRun run;
    {
      DbQuery sets;
      QVERIFY(OpenQuery(sets, SystemDbFile,
                        QStringLiteral("select * from ztGL where id=") + QString::number(created.id)));
      QVERIFY(!sets->eof());
      run.set = DataCheckSetFromRow(*sets);
      CloseQuery(sets, true);
    }
    run.Y = 2026;
    run.M1 = 1;
    run.M2 = 12;
    run.memo = [&memo](const QString& line) { memo << line; };
    RunDataCheckSet(run);

    // Each error, or hint that speaks of one, with the lines that follow it,
    // so that a failure shows them.
    QStringList errors;
    for (qsizetype i = 0; i < memo.size(); ++i)
      if (memo[i].contains(u'▲') || memo[i].contains(QStringLiteral("错误")))
        errors << memo.mid(i, 4).join(u'|');
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QVERIFY2(memo.filter(QStringLiteral("☆")).isEmpty(),
             qPrintable(memo.filter(QStringLiteral("☆")).join(u'\n')));
    QVERIFY(QFile::exists(path));
    QCOMPARE(definitions(), before);
  }
};

QTEST_MAIN(TstDataCheckFresh)
#include "tst_datacheckfresh.moc"
