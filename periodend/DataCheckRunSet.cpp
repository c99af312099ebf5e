#include "periodend/DataCheckRunSet.h"

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyZtUtils.h"
#include "periodend/DataCheckStages.h"
#include "periodend/SetReportTemplate.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

const QList<DataCheckStageEntry>& DataCheckStageTable() {
  static const QList<DataCheckStageEntry> table = {
      {QStringLiteral("→账套概况"), DataCheckStage1, true},
      {QStringLiteral("→规范数据"), DataCheckStage2, true},
      {QStringLiteral("→会计科目"), DataCheckStage3, true},
      {QStringLiteral("→辅助科目"), DataCheckStage4, true},
      {QStringLiteral("→属性一致"), DataCheckStage5, true},
      {QStringLiteral("→固定资产"), DataCheckStage6, true},
      {QStringLiteral("→摊销预提"), DataCheckStage7, true},
      {QStringLiteral("→年初数据"), DataCheckStage8, true},
      {QStringLiteral("→自动凭证"), DataCheckStage9, true},
      {QStringLiteral("→报表"), DataCheckStage10, true},
      {QStringLiteral("→收支科目"), DataCheckStage11, true},
      {QStringLiteral("→借贷余"), DataCheckStage12, true},
      {QStringLiteral("→共用辅助"), DataCheckStage13, true},
      {QStringLiteral("→凭证"), DataCheckStage14, true},
      {QStringLiteral("→自定义"), DataCheckStage15, true},
      {QStringLiteral("→业务逻辑"), DataCheckStage16, true},
      {QStringLiteral("→重排凭证"), DataCheckStage17, false},
      {QStringLiteral("→最后凭证"), DataCheckStage18, true},
  };
  return table;
}

QStringList DataCheckIntroLines() {
  return {QString(),
          QString(),
          QStringLiteral("●本功能将检查并自动修复很多错误。"),
          QString(),
          QStringLiteral("●任何时候均可执行；建议经常运行检查。"),
          QString(),
          QStringLiteral("●检查后，若无▲、△标记，则表示未查出错误；否则应按提示修改。"),
          QString(),
          QStringLiteral("●检查－－按提示修改－－检查、、、应多次运行直至无误为止。")};
}

QStringList DataCheckRunHeadLines() {
  return {QString(),
          QStringLiteral("△提示：在本界面的 [设置、查看检查内容] 中可以选择检查、或不检查某些项目"),
          QStringLiteral("　　　　但建议检查全部项目，以便检查出可能的错误。"),
          QString(),
          QStringLiteral("　　　　下面有▲标记的表示错误，必须更正！"),
          QStringLiteral("　　　　下面有△标记的只是提示，可以根据实际情况更改。")};
}

QStringList DataCheckInconsistencyLines() {
  return {QString(), QStringLiteral("　▲错误：存在更改属性引起的数据不一致现象。"),
          QStringLiteral("　　请点击本界面右上角的 [设置、查看检查内容] ，"),
          QStringLiteral("　　点击选项 [清理因改变科目属性引起的数据不一致问题]对应的 [说明] 按钮，"),
          QStringLiteral("　　认真查看里面的说明，并根据具体情况作出决定！")};
}

QString DataCheckElapsedLine(qint64 milliseconds) {
  return QStringLiteral("---------- 本次检查共耗时：") + QString::number(milliseconds / 1000) +
         QStringLiteral(" 秒 ----------");
}

DataCheckSet DataCheckSetFromRow(jetdb::Dataset& sets) {
  auto text = [&](const char* name) { return sets.fieldByName(QString::fromLatin1(name)).asString(); };
  auto number = [&](const char* name) {
    return int(sets.fieldByName(QString::fromLatin1(name)).asInteger());
  };
  DataCheckSet s;
  s.id = number("id");
  s.dbName = text("dbname").trimmed();
  s.kjgs = text("kjgs").trimmed();
  s.mc = text("mc");
  s.dwmc = text("dwmc");
  s.dwzg = text("dwzg");
  s.dwkj = text("dwkj");
  s.dwjz = text("dwjz");
  s.dwsh = text("dwsh");
  s.beginYear = number("beginYear");
  s.beginMonth = number("beginMonth");
  s.jzYear = number("jzYear");
  s.jzMonth = number("jzMonth");
  // Sets of older data versions may lack the column.
  const jetdb::Field zdLX = sets.findField(QStringLiteral("zdLX"));
  s.zdLX = zdLX.isValid() ? int(zdLX.asInteger()) : 0;
  // The creation notes the chosen system's list entry ("ZD=51    小企业…").
  const jetdb::Field eMail = sets.findField(QStringLiteral("eMail"));
  s.zdbh = eMail.isValid() ? SetSystemNumber(eMail.asString()) : 0;
  return s;
}

bool DataCheckMendBookkeepingMonth(jetdb::Dataset& sets, DataCheckSet& set) {
  if (ComparePeriods(set.beginYear, set.beginMonth, set.jzYear, set.jzMonth, false) >= 0) return true;
  try {
    sets.edit();
    sets.fieldByName(QStringLiteral("jzYear")).setAsInteger(set.beginYear);
    sets.fieldByName(QStringLiteral("jzMonth")).setAsInteger(set.beginMonth);
    sets.post();
  } catch (const jetdb::Error& e) {
    if (sets.isOpen()) sets.cancel();
    ShowDbError(e.message(), SystemDbFile);
    return false;
  }
  set.jzYear = set.beginYear;
  set.jzMonth = set.beginMonth;
  return true;
}

QList<int> DataCheckRightItems(const DataCheckSet& set, int Y, int M1, int M2) {
  int jzYear = set.jzYear, jzMonth = set.jzMonth;
  if (ComparePeriods(set.beginYear, set.beginMonth, jzYear, jzMonth, false) < 0) {
    jzYear = set.beginYear;
    jzMonth = set.beginMonth;
  }
  bool open = false, closed = false;
  for (int m = M1; m <= M2; ++m) {
    if (ComparePeriods(Y, m, jzYear, jzMonth, false) > 0)
      closed = true;
    else
      open = true;
  }
  QList<int> items;
  if (open) items << 58 << 60;
  if (closed) items << 59 << 61;
  return items;
}

bool DataCheckGate(const DataCheckSet& set, const std::function<void(const QString&)>& memo) {
  auto say = [&](const QString& line) {
    if (memo) memo(line);
  };
  say(QString());
  say(QStringLiteral("●账套之：") + set.mc);
  say(QString());
  if (set.dbName.isEmpty()) {
    say(QStringLiteral("　▲严重错误：账套没有对应的数据库！"));
    say(QStringLiteral("　　处理方法：（严重！无法处理）！"));
    return false;
  }
  if (!AccountSetDbExists(set.dbName, false)) {
    say(QStringLiteral("　▲严重错误：账套对应的数据库不存在！"));
    say(QStringLiteral("　　产生原因：可能是手工移动软件时没有完整移动导致丢失。"));
    return false;
  }
  return true;
}

void RunDataCheckSet(DataCheckRun& run, const std::function<void(int)>& progress) {
  auto at = [&](int n) {
    if (progress) progress(n);
  };
  run.inconsistent = false;
  run.levels.build(run.set.kjgs);
  at(0);
  if (!DataCheckGate(run.set, run.memo)) return;
  const QString path = DbFilePath(run.set.dbName);
  try {
    SelectDbPassword(path);
    run.db = jetdb::Connection::open(path, DbPassword);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), path);
    return;
  }
  for (const DataCheckStageEntry& stage : DataCheckStageTable()) {
    if (run.stageLabel) run.stageLabel(stage.label);
    try {
      stage.run(run);
    } catch (const jetdb::Error& e) {
      // A stage that meets a database error is shown it; the next one runs.
      ShowDbError(e.message(), path);
    }
    if (stage.stepAfter) run.Step();
  }
  if (run.stageLabel) run.stageLabel(QStringLiteral("　完成"));
  at(DataCheckProgressMax);
  run.db.reset();
  if (run.inconsistent) run.Memo(DataCheckInconsistencyLines());
}
