#pragma once
// The account set of tests/fixtures/accountsets/formulas.sql (it starts in
// April 2023) and formulas evaluated against it for a year and month.

#include <QString>
#include <QTest>

#include "reports/FormulaContext.h"
#include "reports/MyFuns_Calc.h"
#include "tests/accountsets/TemplateSetFixture.h"

// The fixture set's settings for a month: the range from January, the
// set's start, its unit texts.
inline FormulaSettings FixtureSettings(int year, int month,
                                       const QString& dbName = QStringLiteral("cw1.mdb")) {
  FormulaSettings s;
  s.dbName = dbName;
  s.year = year;
  s.month = month;
  s.rangeFrom = 1;
  s.rangeTo = month;
  s.beginYear = 2023;
  s.beginMonth = 4;
  s.unitName = QStringLiteral("澄川商贸有限公司");
  s.taxNumber = QStringLiteral("91330100123456789X");
  s.unitHead = QStringLiteral("张三");
  s.unitAccountant = QStringLiteral("李四");
  return s;
}

// The value of a formula, or "error: " and the error text.
inline QString Evaluated(FormulaContext& ctx, const QString& formula) {
  QString value, error;
  if (!EvaluateFormula(ctx, formula, value, error)) return QStringLiteral("error: ") + error;
  return value;
}

// A context on the fixture set for the month (or the settings), every cache
// open.
class OpenContext {
 public:
  OpenContext(int year, int month) : OpenContext(FixtureSettings(year, month)) {}
  explicit OpenContext(const FormulaSettings& settings) {
    m_ctx.SetContext(settings);
    m_ctx.OpenCwCache();
    m_ctx.OpenAuxItemCache();
    m_ctx.OpenCashFlowCache();
  }
  ~OpenContext() {
    m_ctx.CloseAccountSequenceCache();
    m_ctx.CloseAuxItemCache();
    m_ctx.CloseCwCache();
    m_ctx.CloseAuxSequenceCache();
    m_ctx.CloseAuxSequence2Cache();
    m_ctx.CloseCashFlowCache();
  }
  FormulaContext& operator*() { return m_ctx; }
  FormulaContext* operator->() { return &m_ctx; }

 private:
  FormulaContext m_ctx;
};

// A table of formulas with the month they are evaluated in and their values.
inline void FormulaColumns() {
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("month");
  QTest::addColumn<QString>("formula");
  QTest::addColumn<QString>("value");
}
inline void FormulaRow(const char* name, int year, int month, const char* formula, const char* value) {
  QTest::newRow(name) << year << month << QString::fromUtf8(formula) << QString::fromUtf8(value);
}

// A test class whose cases evaluate formulas on the fixture set.
class FormulaSetTest : public TemplateSetTest {
 protected:
  bool makeFormulaSet() { return makeSet(QStringList{QStringLiteral("formulas.sql")}); }

  // The formula's value in the month, or "error: …".
  QString valueIn(int year, int month, const QString& formula) {
    OpenContext ctx(year, month);
    return Evaluated(*ctx, formula);
  }

  // The current row of a FormulaColumns table.
  void compareFormulaRow() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, formula);
    QFETCH(QString, value);
    QCOMPARE(valueIn(year, month, formula), value);
  }
};
