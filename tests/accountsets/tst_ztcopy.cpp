// Copying an account set (whole, or in part with opening balances) and
// receiving sets from a second installation, through the window as a user
// drives it, on a source set that starts in April 2024 and keeps books in
// May 2024 (tests/fixtures/accountsets/chart.sql, balances.sql, foreign.sql
// and an August voucher).

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "accountsets/MyUpgrade.h"
#include "accountsets/MyZTCopy.h"
#include "accountsets/SystemDbSource.h"
#include "accountsets/ZtCopy.h"
#include "foundation/AppClock.h"
#include "foundation/ZtCreateFiles.h"
#include "tests/accountsets/MaintFixture.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

// Drives the account-set copy and receive window with simulated clicks, key presses and
// input-method commits, then checks what it left in the system database, the set files and the
// report folders. Before every test slot the fixture is restored and prepareSource runs, so the
// source is always set 1 with file cw1.mdb and a second set exists; a new set therefore gets id 3
// and file cw3.mdb. OpeningFetchFor and PlainSetFileName are checked directly from data tables.
// Receive tests build a second installation with OtherInstall and answer the folder dialog through
// ScriptedResponder, which also records every message shown. The kill tests rerun copy and receive
// in a child process through the routines main registers, then check that the outcome is all or
// nothing.
QString s(const char* t) { return QString::fromUtf8(t); }

// kNew is the file name the third set is expected to get, because the id of a new set follows the
// two that exist.
const QString kSource = QStringLiteral("cw1.mdb");
const QString kNew = QStringLiteral("cw3.mdb");

// Reads each fixture file from the source tree and keeps only its Statement steps. If any file
// cannot be opened or parsed, the result is an empty list, and statements already gathered from
// earlier files are dropped too.
QStringList fixtureStatements(const QStringList& files) {
  QStringList statements;
  for (const QString& name : files) {
    QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/accountsets/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<SourceStep> steps;
    QString error;
    if (!ParseSqlSource(QString::fromUtf8(f.readAll()), &steps, &error)) return {};
    for (const SourceStep& step : steps)
      if (step.kind == SourceStep::Statement) statements << step.sql;
  }
  return statements;
}

// True only when the file opened for writing and every byte was written. An empty array still
// returns true and leaves a 0-byte file, which the "empty" receive case relies on.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as the marker "<missing>", so one comparison tells an absent
// file apart from any content, including an empty file.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates or opens a bare SQLite file and runs one statement, to produce databases that are not
// sets of this program. The handle is closed on both paths, because sqlite3_open can return a
// handle even when it fails.
bool plainSqliteFile(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Counts through FirstValue; a result that is not a number converts to 0.
int count(const QString& db, const QString& table) {
  return FirstValue(db, QStringLiteral("select count(*) from ") + table).toInt();
}

QStringList params(int year, int month) {
  return {QStringLiteral("0"), QStringLiteral("z"), QString::number(year), QString::number(month)};
}

// The trial balance of a month: per account and item, the year opening,
// the cumulative movements and the month-end balance; an empty figure is 0.
QStringList trialBalance(const QString& db, int year, int month) {
  // Each row is its fields in the Columns order, joined by "|".
  QStringList rows =
      QueryRows(db, QStringLiteral("select * from JDY_YM_Kmfz6 order by kjdm,fzdm1"),
                Columns("kjdm fzdm1 ncJE ncSL jfjeLJ dfjeLJ jfslLJ dfslLJ jeYE slYE"), params(year, month));
  // Only a field that is exactly "-" is rewritten. For example "1405|6|100|10|-|-|-|-|100|10"
  // becomes "1405|6|100|10|0|0|0|0|100|10", so a set that stores 0 and a set that stores nothing
  // compare equal.
  for (QString& row : rows) {
    QStringList fields = row.split(QLatin1Char('|'));
    for (QString& f : fields)
      if (f == QLatin1String("-")) f = QStringLiteral("0");
    row = fields.join(QLatin1Char('|'));
  }
  return rows;
}

// The month-end balances of a month as the opening of a later year: the
// balances become the year opening and nothing is cumulative yet.
QStringList asYearOpening(const QString& db, int year, int month) {
  // The output keeps the column order trialBalance uses, so the two can be compared directly.
  QStringList out;
  for (const QString& row : QueryRows(db, QStringLiteral("select * from JDY_YM_Kmfz6 order by kjdm,fzdm1"),
                                      Columns("kjdm fzdm1 jeYE slYE"), params(year, month))) {
    const QStringList c = row.split(QLatin1Char('|'));
    // For example a month-end row "1001|0|1692.5|0" becomes "1001|0|1692.5|0|0|0|0|0|1692.5|0":
    // the balance fills both the opening and the balance columns, and the four cumulative columns
    // are 0.
    out << QStringList{c.at(0), c.at(1), c.at(2), c.at(3), "0", "0", "0", "0", c.at(2), c.at(3)}.join('|');
  }
  return out;
}

// Fields of the set of the name, joined by "|".
QString setValue(const QString& name, const char* columns) {
  // Matches the exact name through SqlQuoted. value(0) gives an empty string when no set has the
  // name, so a missing set compares as empty.
  return QueryRows(SystemDbFile, QStringLiteral("select * from ztGL where mc=") + SqlQuoted(name),
                   Columns(columns))
      .value(0);
}

// Lists the files in the system-data folder whose names contain ".creating". Every test that ends
// a piece of work expects this list to be empty.
QStringList sysDataLeftovers() {
  return QDir(SysDataDir).entryList({QStringLiteral("*.creating*")}, QDir::Files);
}

// Keys for Latin text; Chinese comes from the input method, which commits it.
void typeInto(QLineEdit* e, const QString& text) {
  // Select-all followed by Backspace clears whatever text the window preset, so the typed value
  // replaces it instead of being added to it.
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  for (const QChar c : text) {
    // ASCII characters are sent as ordinary key clicks. Every other character is sent as its own
    // input-method commit event.
    if (c.unicode() < 128) {
      QTest::keyClicks(e, QString(c));
      continue;
    }
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    QCoreApplication::sendEvent(e, &commit);
  }
}

// Clicks 8 pixels in from the left edge at half the height. That is where a check box or radio
// button draws its indicator, and the widget's centre may fall on empty space.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

// Clicks the tab's centre so the page changes through the tab bar, as it would for a user. Page 1
// is the receive page.
void toPage(TfrmZTCopy& w, int page) {
  QTabBar* bar = w.PageControl1->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

// A second installation with sets of its own; the program stays on the first.
class OtherInstall {
 public:
  // InstallFixture switches the program folder to the new installation. The constructor saves the
  // current program folder first and puts it back afterwards, so the window under test keeps
  // working on the first installation.
  OtherInstall() {
    const QString ours = ProgramDir();
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12), s("旧电脑/澄川财务"));
    SetProgramDir(ours);
    // Creates the report and quick-report folders under the new root, for the files the receive
    // tests put there.
    for (const QString& f : {s("报表"), s("快捷报表")}) QDir(root()).mkpath(f);
  }
  bool isValid() const { return m_install->isValid(); }
  QString root() const { return m_install->dir() + QLatin1Char('/'); }
  QString sysData() const { return root() + QStringLiteral("sysdata/"); }
  // A set row; its file is the given one copied from this installation's
  // source set, or none.
  bool addSet(const QString& name, const QString& dbname, const QString& flags = QStringLiteral("0,0,'_'"),
              bool withFile = true) {
    // QFile::copy will not overwrite an existing target, so a name that is already taken makes
    // addSet return false before any row is added.
    if (withFile && !QFile::copy(SysDataDir + kSource, sysData() + dbname)) return false;
    // The row has bbMode 82. The receive test expects it raised to 95 after receiving, and the
    // refusal message treats this field as the data version. The flags string fills IsSelect,
    // pause and fax, in that order.
    return ExecSql(
        sysData() + QStringLiteral("cwSys.mdb"),
        QStringLiteral("INSERT INTO ztGL (mc,py,wb,zdLX,dbname,kjgs,beginYear,beginMonth,jzYear,jzMonth,"
                       "dwmc,eMail,bbMode,bbXls,IsSelect,pause,fax) VALUES (") +
            SqlQuoted(name) + QStringLiteral(",'','',0,") + SqlQuoted(dbname) +
            QStringLiteral(",'433333',2024,4,2024,5,'外单位','ZD=51',82,'',") + flags + QStringLiteral(")"));
  }
  int lastId() const {
    return FirstValue(sysData() + QStringLiteral("cwSys.mdb"), QStringLiteral("select max(id) from ztGL"))
        .toInt();
  }

 private:
  std::unique_ptr<InstallFixture> m_install;
};

// Ticks the other installation's sets of the names, by keyboard.
void tick(TfrmZTCopy& w, const QStringList& names) {
  // Visits every row, makes it current and presses Space only where its check state differs from
  // the wanted one. The result is the same whatever was ticked before; receive calls btnAllYes
  // first and then keeps just two sets.
  QListWidget* list = w.chkLstOtherZT;
  list->setFocus();
  for (int i = 0; i < list->count(); ++i) {
    list->setCurrentRow(i);
    const bool want = names.contains(list->item(i)->text());
    if (want != (list->item(i)->checkState() == Qt::Checked)) QTest::keyClick(list, Qt::Key_Space);
  }
}

// Child routines; args: the data root, the report folder, the quick-report
// folder and, for receiving, the other installation's root.
void useFolders(const QStringList& args) {
  // Sets the child process's folder globals from the arguments. The system-data folder always sits
  // in "sysdata/" under the data root. A missing argument becomes an empty string.
  DataRoot = args.value(0);
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
  ReportDir = args.value(1);
  QuickReportDir = args.value(2);
}

// Exit code 2 if set 1 cannot be queried, 1 on any outcome other than Copied, 0 on success. The
// start month, 6, is the month copyKilledAtEveryStep compares trial balances at.
int copyRoutine(const QStringList& args) {
  useFolders(args);
  DbQuery sets;
  if (!OpenQuery(sets, SystemDbFile, QStringLiteral("select * from ztGL where id=1"))) return 2;
  const CopySource source = ReadCopySource(*sets);
  CloseQuery(sets, true);
  CopyOptions o;
  o.beginYear = 2024;
  o.beginMonth = 6;
  return CopyAccountSet(source, QString::fromUtf8("复制_源账套"), o).outcome == CopyOutcome::Copied ? 0 : 1;
}

// The fourth argument is the other installation's root. Every set ReadOtherSets returns is
// received; the exit code is 0 only when the outcome is Received.
int receiveRoutine(const QStringList& args) {
  useFolders(args);
  const OtherInstallation other{args.value(3), args.value(3) + QStringLiteral("sysdata/")};
  return ReceiveAccountSets(other, ReadOtherSets(other)).outcome == ReceiveOutcome::Received ? 0 : 1;
}

// Killed at every step and started again (start-up's recovery), a piece of
// work leaves the state before it or the whole state after it. The routine
// runs once; what a kill would leave at each step is taken from copies of the
// data folders it writes.
template <typename Check>
void killedAtEveryStep(const QString& routine, const QStringList& args, const std::function<void()>& reset,
                       const Check& check) {
  // These are the three folders the copies are taken from.
  const QStringList folders{SysDataDir, ReportDir, QuickReportDir};
  CheckEveryStepFromCopies(routine, args, folders, 100, reset,
                           [&check](const ChildEnd& end, const QString& where) {
                             // A crashed child can leave interrupted work behind, so the recovery
                             // that start-up would run is run before checking. After it, no
                             // ".creating" file may remain; a failure names the step and the files
                             // left over.
                             if (end.crashed) RecoverInterruptedWork();
                             QVERIFY2(sysDataLeftovers().isEmpty(),
                                      qPrintable(where + QLatin1Char(' ') + sysDataLeftovers().join(' ')));
                             check(where);
                           });
}

}  // namespace

// m_fx is built once for the whole run and restored in init before each slot, so no test sees
// another test's sets, files or rights.
class TstZTCopy : public QObject {
  Q_OBJECT

  std::unique_ptr<MaintFixture> m_fx;

  // The source: the fixture chart, balances and vouchers, an August voucher
  // after its bookkeeping month, a hidden second set, a report output.
  void prepareSource() {
    // The restored tables are emptied first, so the fixture rows replace them rather than being
    // added to them.
    QStringList statements{QStringLiteral("DELETE * FROM kjkmGL"), QStringLiteral("DELETE * FROM fzkmGL"),
                           QStringLiteral("DELETE * FROM yeGL"), QStringLiteral("DELETE * FROM pzGL")};
    statements << fixtureStatements({"chart.sql", "balances.sql", "foreign.sql"});
    // The two August lines are balanced: 40 debited to 1001 and 40 credited to 100201. They lie
    // after the bookkeeping month, so only a whole copy, or a start after the bookkeeping year,
    // brings them over.
    statements << QStringLiteral(
                      "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, jfJE) "
                      "VALUES (2024, 8, 1, 1, 1, '八月', '1001', 2, 0, 40)")
               << QStringLiteral(
                      "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, dfJE) "
                      "VALUES (2024, 8, 1, 1, 2, '八月', '100201', 2, 0, 40)");
    QVERIFY(ExecSqlBatch(kSource, statements, {}, QStringLiteral("fixture failed")));
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET beginYear=2024, beginMonth=4, jzYear=2024, "
                                                 "jzMonth=5, dwzg='张主管' WHERE id=1")));
    // With IsSelect true, set 2 does not appear in the source combo. offeredName clears the flag
    // to make that set reachable.
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET IsSelect=true WHERE id=2")));
    // The report files carry set number 1. The "2021_1" output has a year that ends in the set's
    // number, so the tests can tell that only the set number is renamed.
    QVERIFY(writeFile(SysDataDir + s("报表定义_帐套1.xlsx"), "definition"));
    QVERIFY(writeFile(ReportDir + s("报表_帐套1_2024_11.xlsx"), "report"));
    QVERIFY(writeFile(ReportDir + s("报表_帐套1_2021_1.xlsx"), "report 2021"));
  }

  // Chooses the source by keyboard; the name and the start come preset.
  void chooseSource(TfrmZTCopy& w) {
    // One Down arrow from an empty choice selects the first set listed. The hidden set cannot be
    // reached this way.
    w.cmbZT->setFocus();
    QTest::keyClick(w.cmbZT, Qt::Key_Down);
    QCOMPARE(w.cmbZT->currentText(), s("源账套"));
  }

  // On the receive page: the other installation chosen, every set ticked
  // and 开始接收 pressed; whether the window stayed open.
  bool receiveAll(ScriptedResponder& r, const OtherInstall& other) {
    // Returns whether the window stayed open. A refusal leaves it open; a successful receive, or
    // another installation whose system database cannot be read, closes it.
    TfrmZTCopy w;
    w.show();
    toPage(w, 1);
    // The path is queued before btnOtherDir is clicked, so the folder dialog gets it as its
    // answer.
    r.answerPath(other.root());
    QTest::mouseClick(w.btnOtherDir, Qt::LeftButton);
    QTest::mouseClick(w.btnAllYes, Qt::LeftButton);
    QTest::mouseClick(w.btnAccept, Qt::LeftButton);
    return w.isVisible();
  }

  // Checks the offered name and the label showing the source's bookkeeping month, types the start
  // year and month, and requires the success message. Tab moves focus out of the month field
  // before the copy button is pressed, as a user would.
  void copyPartly(ScriptedResponder& r, int year, int month) {
    TfrmZTCopy w;
    w.show();
    chooseSource(w);
    QCOMPARE(w.edtZtmc0->text(), s("复制_源账套"));
    QCOMPARE(w.lblJzYM1->text(), s("记账年月：2024年5月"));
    typeInto(w.edtBeginY0, QString::number(year));
    typeInto(w.edtBeginM0, QString::number(month));
    QTest::keyClick(w.edtBeginM0, Qt::Key_Tab);
    QTest::mouseClick(w.btnCopy, Qt::LeftButton);
    QCOMPARE(r.last(), s("复制完毕！"));
  }

 private Q_SLOTS:
  void initTestCase() {
    // The first name becomes set 1, the source; "Hidden Set" becomes set 2.
    m_fx = std::make_unique<MaintFixture>(QStringList{s("源账套"), QStringLiteral("Hidden Set")});
    QVERIFY(m_fx->isValid());
  }
  void init() {
    QVERIFY(m_fx->restore());
    prepareSource();
  }
  void cleanupTestCase() { m_fx.reset(); }

  void openingFetch_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("fetch");
    // The source starts in month 9 of 2007 and books up to month 5 of 2008. A start that is not
    // after the source's start takes the source's own opening at its start month. A later start
    // fetches the month before, but never past the bookkeeping month. A January start fetches
    // January itself. Any start after the bookkeeping year fetches December of that year as a new
    // year's opening.
    QTest::newRow("before the source's start") << 2006 << 6 << "own 2007.9";
    QTest::newRow("a start month earlier") << 2007 << 5 << "own 2007.9";
    QTest::newRow("the source's start") << 2007 << 9 << "own 2007.9";
    QTest::newRow("the month after it") << 2007 << 10 << "2007.9";
    QTest::newRow("within the bookkeeping year") << 2008 << 3 << "2008.2";
    QTest::newRow("the bookkeeping month") << 2008 << 5 << "2008.4";
    QTest::newRow("the month after it") << 2008 << 6 << "2008.5";
    QTest::newRow("later in that year") << 2008 << 11 << "2008.5";
    QTest::newRow("January of that year") << 2008 << 1 << "2008.1";
    QTest::newRow("January after that year") << 2009 << 1 << "year 2008.12";
    QTest::newRow("years after") << 2011 << 3 << "year 2008.12";
  }
  void openingFetch() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, fetch);
    AccountSetRow source;
    source.beginYear = 2007;
    source.beginMonth = 9;
    source.jzYear = 2008;
    source.jzMonth = 5;
    const OpeningFetch f = OpeningFetchFor(year, month, source);
    // "own " marks ownOpening and otherwise "year " marks newYear. For example newYear with 2008
    // and 12 prints "year 2008.12".
    const QString kind = f.ownOpening ? QStringLiteral("own ")
                         : f.newYear  ? QStringLiteral("year ")
                                      : QString();
    QCOMPARE(kind + QString::number(f.year) + QLatin1Char('.') + QString::number(f.month), fetch);
  }

  void plainFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    // Only bare names such as cw1.mdb or CW12.MDB are plain. Any folder part, with either kind of
    // separator, trailing text, the system file name or an empty name is refused.
    QTest::newRow("plain") << "cw1.mdb" << true;
    QTest::newRow("upper case") << "CW12.MDB" << true;
    QTest::newRow("parent folder") << "../cw1.mdb" << false;
    QTest::newRow("absolute") << "/tmp/cw1.mdb" << false;
    QTest::newRow("sub-folder") << "sub/cw1.mdb" << false;
    QTest::newRow("Windows folder") << "..\\cw1.mdb" << false;
    QTest::newRow("not a set's name") << "cwSys.mdb" << false;
    QTest::newRow("trailing line break") << "cw1.mdb\n" << false;
    QTest::newRow("more after it") << "cw1.mdb/../../x" << false;
    QTest::newRow("empty") << "" << false;
  }
  void plainFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(PlainSetFileName(name), plain);
  }

  // A set copied with its opening balances shows, at its new start, the
  // trial balance the source shows there.
  void partialCopyKeepsTheTrialBalance() {
    // The new set gets id 3 and file cw3.mdb. Its start and bookkeeping months are both the chosen
    // start, and the unit head comes from the source. The report definition is renamed to number
    // 3, but report outputs are not copied.
    ScriptedResponder r;
    copyPartly(r, 2024, 6);
    QCOMPARE(setValue(s("复制_源账套"), "id dbname beginYear beginMonth jzYear jzMonth dwzg bbXls"),
             s("3|cw3.mdb|2024|6|2024|6|张主管|报表定义_帐套3.xlsx"));
    const QStringList source = trialBalance(kSource, 2024, 6);
    // More than five rows means the equality on the next line compares real balances, not two
    // empty lists.
    QVERIFY(source.size() > 5);
    QCOMPARE(trialBalance(kNew, 2024, 6), source);
    // A partial copy takes no vouchers: the opening balances carry the trial balance. All item
    // rows come over.
    QCOMPARE(count(kNew, QStringLiteral("pzGL")), 0);
    QCOMPARE(count(kNew, QStringLiteral("fzkmGL")), count(kSource, QStringLiteral("fzkmGL")));
    QVERIFY(QFile::exists(SysDataDir + s("报表定义_帐套3.xlsx")));
    QVERIFY(!QFile::exists(ReportDir + s("报表_帐套3_2024_11.xlsx")));
    QCOMPARE(sysDataLeftovers(), QStringList());
  }

  // Starting after the source's bookkeeping year takes that year's closing
  // balances, August included, as the new year's opening.
  void partialCopyAfterTheBookkeepingYear_data() {
    QTest::addColumn<int>("month");
    QTest::newRow("January") << 1;
    QTest::newRow("March") << 3;
  }
  void partialCopyAfterTheBookkeepingYear() {
    QFETCH(int, month);
    ScriptedResponder r;
    copyPartly(r, 2025, month);
    // The closing rows come from the source's December, which is past the bookkeeping month, so
    // the August voucher counts. January and March of the next year both expect these same rows,
    // because nothing is cumulative yet.
    const QStringList closing = asYearOpening(kSource, 2024, 12);
    QCOMPARE(trialBalance(kNew, 2025, month), closing);
    // Cash: 1000 opening, +300 −100 before April, +500 −50.5 −7 +10 in
    // April and May, +40 in August.
    QVERIFY2(closing.contains(QStringLiteral("1001|0|1692.5|0|0|0|0|0|1692.5|0")),
             qPrintable(closing.join(' ')));
  }

  // A start not after the source's own takes its opening rows; in January
  // the year opening is the month opening.
  void partialCopyBeforeTheSourceStart() {
    ScriptedResponder r;
    copyPartly(r, 2024, 1);
    // Every row is dated in the chosen month, has its year opening equal to its month opening and
    // zero cumulatives. Quantities such as 100 on item 5 of 100202 come along.
    QCOMPARE(QueryRows(kNew, QStringLiteral("select * from yeGL order by kjdm,fzdm1"),
                       Columns("year month kjdm fzdm1 kjsx ncJE JE jfjeLJ dfjeLJ ncSL SL")),
             QStringList({"2024|1|1001|0|2|1000|1000|0|0|0|0", "2024|1|100201|0|2|5000|5000|0|0|0|0",
                          "2024|1|100202|5|1|700|700|0|0|100|100", "2024|1|11220101|1|7|800|800|0|0|0|0",
                          "2024|1|11220101|2|7|200.25|200.25|0|0|0|0", "2024|1|112202|0|0|150|150|0|0|0|0",
                          "2024|1|1405|6|4|100|100|0|0|10|10", "2024|1|2202|0|0|600|600|0|0|0|0",
                          "2024|1|9999|0|0|10|10|0|0|0|0"}));
  }

  // A whole copy keeps everything but the name, months included whatever
  // the start fields hold; report outputs follow under the new number.
  void wholeCopy() {
    ScriptedResponder r;
    TfrmZTCopy w;
    w.show();
    chooseSource(w);
    // The year 2030 is typed before rdoCopy1 is chosen. A whole copy must ignore it, and the row
    // below keeps the source's own start and bookkeeping months.
    typeInto(w.edtBeginY0, QStringLiteral("2030"));
    click(w.rdoCopy1);
    // Choosing the whole copy hides both panels of partial-copy options.
    QVERIFY(!w.Panel1->isVisible() && !w.Panel2->isVisible());
    typeInto(w.edtZtmc0, s("整套副本"));
    QTest::mouseClick(w.btnCopy, Qt::LeftButton);
    QCOMPARE(r.last(), s("复制完毕！"));
    QCOMPARE(setValue(s("整套副本"), "beginYear beginMonth jzYear jzMonth"), QStringLiteral("2024|4|2024|5"));
    // Equal counts in four tables, and an equal trial balance in August, show that vouchers past
    // the bookkeeping month came over too.
    for (const QString& table : {QStringLiteral("pzGL"), QStringLiteral("yeGL"), QStringLiteral("fzkmGL"),
                                 QStringLiteral("pzAutoMcGL2")})
      QCOMPARE(count(kNew, table), count(kSource, table));
    QCOMPARE(trialBalance(kNew, 2024, 8), trialBalance(kSource, 2024, 8));
    // Unlike a partial copy, a whole copy carries report outputs over, renamed to set 3 with
    // unchanged content.
    QCOMPARE(readFile(ReportDir + s("报表_帐套3_2024_11.xlsx")), QByteArray("report"));
    // Only the set's number changes, not a year that happens to end in it.
    QCOMPARE(readFile(ReportDir + s("报表_帐套3_2021_1.xlsx")), QByteArray("report 2021"));
  }

  void partialCopyParts_data() {
    QTest::addColumn<QStringList>("boxes");  // clicked in this order
    QTest::addColumn<QString>("check");      // "db|sql" or "sys|columns"
    QTest::addColumn<QString>("expected");
    // Clearing chkCsye and chkFzkm leaves no items. chkFzkm_NoYeNoCopy keeps only the 4 items that
    // have a balance. Clearing chkQmpz copies no period-end definitions. A click on chkKjkm leaves
    // the box ticked, so all 18 accounts of the chart come over.
    QTest::newRow("no items, no balances")
        << QStringList{"chkCsye", "chkFzkm"} << "db|select count(*) from fzkmGL"
        << "0";
    QTest::newRow("items without balance dropped")
        << QStringList{"chkFzkm_NoYeNoCopy"} << "db|select count(*) from fzkmGL"
        << "4";
    QTest::newRow("no period-end definitions")
        << QStringList{"chkQmpz"} << "db|select count(*) from pzAutoMcGL2"
        << "0";
    QTest::newRow("no unit data") << QStringList{"chkBase"} << "sys|dwmc dwzg" << s("(单位名称)|-");
    QTest::newRow("the chart stays") << QStringList{"chkKjkm"} << "db|select count(*) from kjkmGL"
                                     << "18";
  }
  void partialCopyParts() {
    QFETCH(QStringList, boxes);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    ScriptedResponder r;
    {
      TfrmZTCopy w;
      w.show();
      chooseSource(w);
      typeInto(w.edtBeginM0, QStringLiteral("6"));
      // Each box is found by its object name and clicked once, in the listed order.
      for (const QString& box : boxes) click(w.findChild<QCheckBox*>(box));
      QVERIFY(w.chkKjkm->isChecked());
      QTest::mouseClick(w.btnCopy, Qt::LeftButton);
      QCOMPARE(r.last(), s("复制完毕！"));
    }
    // section splits at the first "|" only: "db|select count(*) from fzkmGL" gives "db" and the
    // SQL. "db" queries the new file; anything else reads the new set's row through setValue.
    const QString where = check.section('|', 0, 0);
    const QString what = check.section('|', 1);
    const QString got = where == QLatin1String("db") ? FirstValue(kNew, what)
                                                     : setValue(s("复制_源账套"), what.toUtf8().constData());
    QCOMPARE(got, expected);
    // For this row, the ids of the surviving items are checked as well as their number.
    if (boxes == QStringList{"chkFzkm_NoYeNoCopy"})
      QCOMPARE(QueryRows(kNew, QStringLiteral("select id from fzkmGL order by id"), Columns("id")),
               QStringList({"1", "2", "5", "6"}));
  }

  void copyRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // The month column is typed into the start field; an empty string leaves the field empty. The
    // expected message is matched as a fragment, so a row can give just the start of a longer
    // text.
    QTest::newRow("a hidden set's name in other letter case")
        << "hidden SET"
        << "6" << QString() << s("已存在同名账套!\r\r请另起一个账套名称。");
    QTest::newRow("name too short") << "A"
                                    << "6" << QString() << s("新账套的名称");
    QTest::newRow("no start month") << s("新账套") << QString() << QString() << s("请输入新账套的启用年月！");
    QTest::newRow("month 13") << s("新账套") << "13" << QString() << s("新账套的启用月");
    QTest::newRow("no right to copy") << s("新账套") << "6"
                                      << "rights" << s("对不起！你没有");
    QTest::newRow("source file missing") << s("新账套") << "6"
                                         << "missing" << s("源账套所对应的数据库不存在，无法复制！");
    QTest::newRow("source file named with a path") << s("新账套") << "6"
                                                   << "path" << s("源账套所对应的数据库不存在，无法复制！");
  }
  void copyRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, month);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    // Each setup runs before the window opens. "rights" removes right 13, "missing" deletes the
    // source's file, and "path" gives the source a relative path, which is refused the same way as
    // a missing file.
    if (setup == QLatin1String("rights")) OperatorRights = RightsWithout({13});
    if (setup == QLatin1String("missing")) QVERIFY(QFile::remove(SysDataDir + kSource));
    if (setup == QLatin1String("path"))
      QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET dbname=") +
                                        SqlQuoted(QStringLiteral("../sysdata/cw1.mdb")) +
                                        QStringLiteral(" WHERE id=1")));
    ScriptedResponder r;
    {
      TfrmZTCopy w;
      w.show();
      chooseSource(w);
      typeInto(w.edtZtmc0, name);
      typeInto(w.edtBeginM0, month);
      QTest::mouseClick(w.btnCopy, Qt::LeftButton);
      // The fragment is searched in every message shown, not only the last one.
      QVERIFY2(r.shown().join('|').contains(message), qPrintable(r.shown().join('|')));
      QVERIFY(!r.shown().contains(s("复制完毕！")));
    }
    // A refusal leaves just the two sets and no cw3.mdb file.
    QCOMPARE(count(SystemDbFile, QStringLiteral("ztGL")), 2);
    QVERIFY(!QFile::exists(SysDataDir + kNew));
  }

  // With no source chosen, the copy is refused even though a name and a start were typed.
  void noSourceChosen() {
    ScriptedResponder r;
    TfrmZTCopy w;
    w.show();
    typeInto(w.edtZtmc0, s("新账套"));
    typeInto(w.edtBeginY0, QStringLiteral("2024"));
    typeInto(w.edtBeginM0, QStringLiteral("6"));
    QTest::mouseClick(w.btnCopy, Qt::LeftButton);
    QCOMPARE(r.last(), s("请选择一个源账套！"));
  }

  // The offered name follows the source; a typed one stays.
  void offeredName() {
    // Once set 2 has IsSelect cleared, a second Down arrow reaches it, and the offered name
    // becomes the copy prefix plus that set's name.
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET IsSelect=false WHERE id=2")));
    ScriptedResponder r;
    TfrmZTCopy w;
    w.show();
    chooseSource(w);
    QTest::keyClick(w.cmbZT, Qt::Key_Down);
    QCOMPARE(w.edtZtmc0->text(), QStringLiteral("复制_Hidden Set"));
    typeInto(w.edtZtmc0, s("我的名字"));
    // Going back to the first set does not overwrite a name the user typed.
    QTest::keyClick(w.cmbZT, Qt::Key_Up);
    QCOMPARE(w.edtZtmc0->text(), s("我的名字"));
  }

  // Nothing of a copy stays when it fails: neither the row nor a file.
  void failedCopyLeavesNothing_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("the new file name is taken")
        << "taken" << s("系统要产生的文件：cw3.mdb已存在同名文件，无法创建！");
    QTest::newRow("a table missing halfway") << "table" << s("复制失败！");
    QTest::newRow("the source is no database")
        << "garbage" << s("源账套的数据库文件（cw1.mdb）不是数据库文件，或文件已经损坏，无法复制！");
  }
  void failedCopyLeavesNothing() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    // "taken" plants a file of our own as cw3.mdb. "table" drops a table from the source, so the
    // copy fails partway through. "garbage" overwrites the source with 4096 bytes of 'x'.
    if (setup == QLatin1String("taken")) QVERIFY(writeFile(SysDataDir + kNew, "not ours"));
    if (setup == QLatin1String("table")) QVERIFY(ExecSql(kSource, QStringLiteral("DROP TABLE pzAutoDyGL2")));
    if (setup == QLatin1String("garbage")) QVERIFY(writeFile(SysDataDir + kSource, QByteArray(4096, 'x')));
    ScriptedResponder r;
    {
      TfrmZTCopy w;
      w.show();
      chooseSource(w);
      typeInto(w.edtBeginM0, QStringLiteral("6"));
      click(w.chkQmpz);
      QTest::mouseClick(w.btnCopy, Qt::LeftButton);
      QCOMPARE(r.last(), message);
    }
    QCOMPARE(count(SystemDbFile, QStringLiteral("ztGL")), 2);
    // The planted file must survive byte for byte. In every other case no cw3.mdb may exist at
    // all.
    QCOMPARE(readFile(SysDataDir + kNew),
             setup == QLatin1String("taken") ? QByteArray("not ours") : "<missing>");
    QVERIFY(!QFile::exists(SysDataDir + s("报表定义_帐套3.xlsx")));
    QCOMPARE(sysDataLeftovers(), QStringList());
  }

  // Sets come over with their flags and files, are brought to the current
  // data version, and their report files follow under their new numbers.
  void receive() {
    OtherInstall other;
    QVERIFY(other.isValid());
    // The three sets use file names of different case; received files are renamed to "cw", the new
    // id and ".mdb" whatever their old name was.
    QVERIFY(other.addSet(s("外单位甲"), QStringLiteral("cw1.mdb")));
    QVERIFY(other.addSet(s("外单位乙"), QStringLiteral("CW2.MDB"), QStringLiteral("true,true,'default'")));
    QVERIFY(other.addSet(s("外单位丙"), QStringLiteral("cw3.mdb")));
    QVERIFY(writeFile(other.sysData() + s("报表定义_帐套1.xls"), "old xls"));
    QVERIFY(writeFile(other.sysData() + s("报表定义_帐套1.xlsx"), "new xlsx"));
    QVERIFY(writeFile(other.root() + s("报表/报表_帐套1_2024_11.xls"), "output"));
    QVERIFY(writeFile(other.root() + s("快捷报表/快捷表_利润.xlsx"), "quick"));
    ScriptedResponder r;
    TfrmZTCopy w;
    w.show();
    toPage(w, 1);
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    // Only one current set is listed; the hidden set 2 is not shown.
    QCOMPARE(w.lstCurZT->count(), 1);
    r.answerPath(other.root());
    QTest::mouseClick(w.btnOtherDir, Qt::LeftButton);
    QVERIFY(w.pnlOtherZT->isVisible());
    QCOMPARE(w.chkLstOtherZT->count(), 3);
    // All sets are ticked first, and then tick unticks 外单位丙, so exactly two are received.
    QTest::mouseClick(w.btnAllYes, Qt::LeftButton);
    tick(w, {s("外单位甲"), s("外单位乙")});
    QTest::mouseClick(w.btnAccept, Qt::LeftButton);
    QCOMPARE(r.last(), s("接收完毕！"));
    QVERIFY(!w.isVisible());

    // Two received sets on top of the two existing ones make 4.
    QCOMPARE(count(SystemDbFile, QStringLiteral("ztGL")), 4);
    // The flags given as "true,true,'default'" arrive as IsSelect True, pause True and fax
    // default. bbMode goes from 82 to 95, the current data version.
    QCOMPARE(setValue(s("外单位乙"), "IsSelect pause fax bbMode"), QStringLiteral("True|True|default|95"));
    QCOMPARE(setValue(s("外单位甲"), "IsSelect pause TID dwmc bbMode"), s("False|False|0|外单位|95"));
    const QString first = setValue(s("外单位甲"), "id");
    const QString second = setValue(s("外单位乙"), "id");
    for (const QString& id : {first, second}) {
      const QString db = QStringLiteral("cw") + id + QStringLiteral(".mdb");
      QCOMPARE(FirstValue(SystemDbFile, QStringLiteral("select dbname from ztGL where id=") + id), db);
      QCOMPARE(count(db, QStringLiteral("pzGL")), count(kSource, QStringLiteral("pzGL")));
    }
    // Both an .xls and an .xlsx definition exist for set 1. The received .xlsx holds the .xls
    // contents, so the .xls is the one taken and renamed to the new number.
    QCOMPARE(readFile(SysDataDir + s("报表定义_帐套") + first + QStringLiteral(".xlsx")),
             QByteArray("old xls"));
    // The .xls report output arrives as .xlsx under the new set number. The quick report keeps its
    // name.
    QCOMPARE(readFile(ReportDir + s("报表_帐套") + first + QStringLiteral("_2024_11.xlsx")),
             QByteArray("output"));
    QCOMPARE(readFile(QuickReportDir + s("快捷表_利润.xlsx")), QByteArray("quick"));
    QCOMPARE(sysDataLeftovers(), QStringList());
  }

  // Refusals before anything is received.
  void receiveRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dbname");
    QTest::addColumn<QString>("message");
    // A name clash counts regardless of letter case and includes hidden sets. Bad file names are
    // refused even when a real database is there. "<abs>" is replaced with a temporary path when
    // the test runs.
    QTest::newRow("a hidden set's name in other letter case")
        << "hidden SET"
        << "cw2.mdb"
        << s("所要接收的账套：【hidden set】与目前系统中重名。\n\n请先更改其中一方的该账套名称。");
    QTest::newRow("a visible set's name")
        << s("源账套") << "cw2.mdb" << s("所要接收的账套：【源账套】与目前系统中重名。");
    QTest::newRow("a file in the parent folder")
        << s("外单位乙") << "../outside/cw2.mdb"
        << s("所要接收的账套：【外单位乙】的数据库文件名不正确，无法接收！");
    QTest::newRow("an absolute path")
        << s("外单位乙") << "<abs>" << s("所要接收的账套：【外单位乙】的数据库文件名不正确，无法接收！");
    QTest::newRow("another file of the folder")
        << s("外单位乙") << "cwSys.mdb" << s("所要接收的账套：【外单位乙】的数据库文件名不正确，无法接收！");
  }
  void receiveRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, dbname);
    QFETCH(QString, message);
    OtherInstall other;
    QVERIFY(other.isValid());
    // A real database is placed where "../outside/cw2.mdb" points from the system-data folder, so
    // the refusal has to come from the name check and not from a missing file.
    QVERIFY(QDir(other.root()).mkpath(QStringLiteral("outside")));
    QVERIFY(QFile::copy(SysDataDir + kSource, other.root() + QStringLiteral("outside/cw2.mdb")));
    // A short absolute name, to fit the field: a database outside both installations.
    const QString outside = QDir::tempPath() + QStringLiteral("/ztcopy_cw2.mdb");
    // Removes anything an earlier run left at the temporary path.
    QFile::remove(outside);
    if (dbname == QLatin1String("<abs>")) {
      QVERIFY(QFile::copy(SysDataDir + kSource, outside));
      dbname = outside;
    }
    QVERIFY(other.addSet(s("外单位甲"), QStringLiteral("cw1.mdb")));
    // withFile is false, so the row names the given file without copying anything into the other
    // system-data folder.
    QVERIFY(other.addSet(name, dbname, QStringLiteral("0,0,'_'"), false));
    ScriptedResponder r;
    QVERIFY(receiveAll(r, other));
    QVERIFY2(r.last().startsWith(message), qPrintable(r.last()));
    QFile::remove(outside);
    // Even the valid set 外单位甲 is not received once another set is refused.
    QCOMPARE(count(SystemDbFile, QStringLiteral("ztGL")), 2);
    QVERIFY(!QFile::exists(SysDataDir + kNew));
    QCOMPARE(sysDataLeftovers(), QStringList());
  }

  // A file that is no set of this program (what a cut-short backup or copy
  // leaves, another program's database) or a set of a newer data version is
  // refused before anything is received, with the reason.
  void receiveRefusesWhatIsNoSet_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString head = s("所要接收的账套：【外单位乙】的数据库文件（cw2.mdb）");
    // Each case expects the shared prefix naming the set and its file, followed by the reason.
    QTest::newRow("0 bytes") << "empty"
                             << head + s("文件是空的（0 字节），可能是备份或复制没有完成，无法接收！");
    QTest::newRow("no tables") << "tableless"
                               << head + s("数据库里没有任何数据表，可能是备份或复制没有完成，无法接收！");
    QTest::newRow("another program's database") << "foreign" << head + s("不是本软件的数据文件，无法接收！");
    QTest::newRow("the other system database") << "system" << head + s("不是本软件的账套数据，无法接收！");
    QTest::newRow("a set under another password")
        << "password" << head + s("不是本软件的账套数据（不是有效的密码。），无法接收！");
    QTest::newRow("a newer data version")
        << "newer"
        << s("所要接收的账套：【外单位乙】的数据版本（96）比本软件的数据版本（95）新，无法接收！\n\n"
             "请先将本软件升级到最新版本，再接收。");
  }
  void receiveRefusesWhatIsNoSet() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    OtherInstall other;
    QVERIFY(other.isValid());
    QVERIFY(other.addSet(s("外单位甲"), QStringLiteral("cw1.mdb")));
    const QString bad = other.sysData() + QStringLiteral("cw2.mdb");
    // Only the "newer" case copies a real set file. Every other case writes its own content to
    // cw2.mdb below.
    QVERIFY(other.addSet(s("外单位乙"), QStringLiteral("cw2.mdb"), QStringLiteral("0,0,'_'"),
                         kind == QLatin1String("newer")));
    if (kind == QLatin1String("empty")) QVERIFY(writeFile(bad, {}));
    // A database whose tables never came, and another program's database.
    if (kind == QLatin1String("tableless")) QVERIFY(plainSqliteFile(bad, "PRAGMA user_version=1"));
    if (kind == QLatin1String("foreign")) QVERIFY(plainSqliteFile(bad, "create table notes (a text)"));
    // cwFrm.mdb from the other installation is a database of this program but holds no set.
    if (kind == QLatin1String("system"))
      QVERIFY(QFile::copy(other.sysData() + QStringLiteral("cwFrm.mdb"), bad));
    // Creates a database under a different password with the four set tables, so only the password
    // is wrong.
    if (kind == QLatin1String("password")) {
      jetdb::Connection::create(bad, QStringLiteral("another"));
      auto c = jetdb::Connection::open(bad, QStringLiteral("another"));
      for (const char* t : {"kjkmGL", "fzkmGL", "yeGL", "pzGL"})
        c->execute(QStringLiteral("create table ") + QLatin1String(t) + QStringLiteral(" (ID counter)"));
    }
    // Raises the set's version to 96, one above the 95 the program reports in the message.
    if (kind == QLatin1String("newer"))
      QVERIFY(ExecSql(
          other.sysData() + QStringLiteral("cwSys.mdb"),
          QStringLiteral("update ztGL set bbMode=96 where mc='") + s("外单位乙") + QStringLiteral("'")));
    // The refused file must still be byte for byte the same afterwards, so checking it must not
    // change it.
    const QByteArray before = readFile(bad);
    ScriptedResponder r;
    QVERIFY(receiveAll(r, other));
    QCOMPARE(r.last(), message);
    QVERIFY(!r.shown().contains(s("接收完毕！")));
    QCOMPARE(count(SystemDbFile, QStringLiteral("ztGL")), 2);
    // No cw3 or cw4 file of any suffix may exist.
    QCOMPARE(QDir(SysDataDir).entryList({QStringLiteral("cw3*"), QStringLiteral("cw4*")}), QStringList());
    QCOMPARE(sysDataLeftovers(), QStringList());
    QCOMPARE(readFile(bad), before);
  }

  // One set that cannot come undoes the others.
  void receiveAllOrNothing() {
    OtherInstall other;
    QVERIFY(other.isValid());
    // The first set is valid and the second is 4096 bytes of 'x'. The definition for set 1 would
    // be renamed if anything were received.
    QVERIFY(other.addSet(s("外单位甲"), QStringLiteral("cw1.mdb")));
    QVERIFY(other.addSet(s("外单位乙"), QStringLiteral("cw2.mdb"), QStringLiteral("0,0,'_'"), false));
    QVERIFY(writeFile(other.sysData() + QStringLiteral("cw2.mdb"), QByteArray(4096, 'x')));
    QVERIFY(writeFile(other.sysData() + s("报表定义_帐套1.xlsx"), "definition"));
    ScriptedResponder r;
    receiveAll(r, other);
    // The file that is no database is found before anything is written.
    QVERIFY2(r.last().startsWith(s("所要接收的账套：【外单位乙】的数据库文件（cw2.mdb）不是数据库文件")),
             qPrintable(r.last()));
    QCOMPARE(count(SystemDbFile, QStringLiteral("ztGL")), 2);
    // Neither a set file nor a definition under number 3 or 4 may exist.
    QStringList made = QDir(SysDataDir)
                           .entryList({QStringLiteral("cw3*"), QStringLiteral("cw4*"), s("报表定义_帐套3*"),
                                       s("报表定义_帐套4*")});
    QCOMPARE(made, QStringList());
  }

  void chooseOtherFolder_data() {
    QTest::addColumn<QString>("folder");   // below the other root, or "<ours>"
    QTest::addColumn<QString>("message");  // empty: the sets are listed
    // "<ours>" answers with this installation's own data root. Any other value is a path below the
    // other root; the report folder is refused, while the root and its sysdata folder both list
    // the sets.
    QTest::newRow("this installation") << "<ours>" << s("不能从当前的澄川系统中接收！");
    QTest::newRow("a folder below it") << s("报表") << s("你所选择的另一澄川系统的文件夹：");
    QTest::newRow("its system-data folder") << "sysdata" << QString();
    QTest::newRow("its root") << "" << QString();
  }
  void chooseOtherFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    OtherInstall other;
    QVERIFY(other.isValid());
    QVERIFY(other.addSet(s("外单位甲"), QStringLiteral("cw1.mdb")));
    ScriptedResponder r;
    TfrmZTCopy w;
    w.show();
    toPage(w, 1);
    r.answerPath(folder == QLatin1String("<ours>") ? DataRoot : other.root() + folder);
    QTest::mouseClick(w.btnOtherDir, Qt::LeftButton);
    if (message.isEmpty()) {
      QCOMPARE(w.chkLstOtherZT->count(), 1);
      // root() already ends in "/", so the label adds a slash only after a sub-folder. Choosing
      // the root shows the root itself.
      QCOMPARE(w.lblOtherDir->text(), other.root() + folder + (folder.isEmpty() ? "" : "/"));
      return;
    }
    QVERIFY2(r.last().startsWith(message), qPrintable(r.last()));
    QVERIFY(w.lblOtherDir->text().isEmpty());
    QCOMPARE(w.chkLstOtherZT->count(), 0);
  }

  // One window is used throughout. An installation with no sets draws the "no sets" message. After
  // a set is added and the folder chosen again, Accept with nothing ticked asks for a tick, so
  // listed sets start unticked. Without right 14, the refusal about rights is shown.
  void receiveListChecks() {
    OtherInstall other;
    QVERIFY(other.isValid());
    ScriptedResponder r;
    TfrmZTCopy w;
    w.show();
    toPage(w, 1);
    r.answerPath(other.root());
    QTest::mouseClick(w.btnOtherDir, Qt::LeftButton);
    QTest::mouseClick(w.btnAccept, Qt::LeftButton);
    QCOMPARE(r.last(), s("另一澄川系统里没有账套，请重新选择！"));
    QVERIFY(other.addSet(s("外单位甲"), QStringLiteral("cw1.mdb")));
    r.answerPath(other.root());
    QTest::mouseClick(w.btnOtherDir, Qt::LeftButton);
    QTest::mouseClick(w.btnAccept, Qt::LeftButton);
    QCOMPARE(r.last(), s("请勾选要接收的账套！"));
    OperatorRights = RightsWithout({14});
    QTest::mouseClick(w.btnAccept, Qt::LeftButton);
    QVERIFY(r.last().startsWith(s("对不起！你没有")));
    QCOMPARE(count(SystemDbFile, QStringLiteral("ztGL")), 2);
  }

  // A copy cut short anywhere leaves no set, or the whole one.
  void copyKilledAtEveryStep() {
    // The source's trial balance is taken once, before any child runs, and every complete copy
    // must match it.
    const QStringList source = trialBalance(kSource, 2024, 6);
    killedAtEveryStep(
        QStringLiteral("copy"), {DataRoot, ReportDir, QuickReportDir},
        [this] {
          QVERIFY(m_fx->restore());
          prepareSource();
        },
        [&source](const QString& where) {
          // A kill may leave 2 sets or 3. The cw3.mdb file exists exactly when the third row does.
          const int sets = count(SystemDbFile, QStringLiteral("ztGL"));
          QVERIFY2(sets == 2 || sets == 3, qPrintable(where));
          QVERIFY2(QFile::exists(SysDataDir + kNew) == (sets == 3), qPrintable(where));
          if (sets == 3) QCOMPARE(trialBalance(kNew, 2024, 6), source);
        });
  }

  // So is a receive of two sets: neither comes, or both.
  void receiveKilledAtEveryStep() {
    // The other root is among the copied folders, beside this installation's three. reset restores
    // only this installation; the other one is left as it is.
    OtherInstall other;
    QVERIFY(other.isValid());
    QVERIFY(other.addSet(s("外单位甲"), QStringLiteral("cw1.mdb")));
    QVERIFY(other.addSet(s("外单位乙"), QStringLiteral("cw2.mdb")));
    const int vouchers = count(kSource, QStringLiteral("pzGL"));
    killedAtEveryStep(
        QStringLiteral("receive"), {DataRoot, ReportDir, QuickReportDir, other.root()},
        [this] { QVERIFY(m_fx->restore()); },
        [vouchers](const QString& where) {
          // Either both sets arrived or neither did. Both files exist exactly when there are 4
          // sets, and each holds as many vouchers as the source.
          const int sets = count(SystemDbFile, QStringLiteral("ztGL"));
          QVERIFY2(sets == 2 || sets == 4, qPrintable(where));
          for (const QString& db : {QStringLiteral("cw3.mdb"), QStringLiteral("cw4.mdb")}) {
            QVERIFY2(QFile::exists(SysDataDir + db) == (sets == 4), qPrintable(where));
            if (sets == 4) QCOMPARE(count(db, QStringLiteral("pzGL")), vouchers);
          }
        });
  }

  // A system database that cannot be read ends the window.
  void brokenOtherSystemDatabase() {
    OtherInstall other;
    QVERIFY(other.isValid());
    // The other installation's system database is replaced by 4096 bytes of 'x', so it cannot be
    // opened as a database.
    QVERIFY(QFile::remove(other.sysData() + QStringLiteral("cwSys.mdb")));
    QVERIFY(writeFile(other.sysData() + QStringLiteral("cwSys.mdb"), QByteArray(4096, 'x')));
    ScriptedResponder r;
    TfrmZTCopy w;
    w.show();
    toPage(w, 1);
    r.answerPath(other.root());
    QTest::mouseClick(w.btnOtherDir, Qt::LeftButton);
    QCOMPARE(r.last(), s("另一澄川系统的数据不正确，无法接收！"));
    QVERIFY(!w.isVisible());
  }
};

int main(int argc, char** argv) {
  // The routine names here are the names the kill tests pass when they start a child.
  const QHash<QString, ChildRoutine> routines{{QStringLiteral("copy"), &copyRoutine},
                                              {QStringLiteral("receive"), &receiveRoutine}};
  // RunIfChild returns a non-negative code when this process was started as a child for a named
  // routine, and that code becomes the exit code. Otherwise the tests run as usual. This check
  // comes before QApplication is created, so a child never builds one.
  if (const int rc = RunIfChild(argc, argv, routines); rc >= 0) return rc;
  QApplication app(argc, argv);
  TstZTCopy t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_ztcopy.moc"
