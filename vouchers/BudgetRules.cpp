/*
 * Maintains a set's budget rule tables: rule heads in pz2pzMcGL, their lines in pz2pzDyGL (joined
 * by bh, ordered by xh) and account groups in pz2pzKmGL. The read functions open through
 * OpenQuery, show a database error themselves and return false. The write functions open their own
 * connection with Connect, work inside a jetdb::Transaction committed only as their last step, and
 * hand the error text back to the caller instead of showing it. CheckRule and CheckGroups validate
 * editor rows without touching the database and are meant to run before SaveRule and SaveGroups.
 */
#include "vouchers/BudgetRules.h"

#include <algorithm>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "vouchers/PzCopyVouchers.h"

namespace budgetrules {

namespace {

// The password is selected into DbPassword before the open, so the connection always uses the
// password of the set being opened.
DbConnection Connect(const QString& db) {
  SelectDbPassword(db);
  return jetdb::Connection::open(DbFilePath(db), DbPassword);
}

// Opens at once; a query with where (1=0) gives an empty dataset that callers use only to append
// rows carrying the table's fields.
void OpenOn(jetdb::Dataset& ds, const DbConnection& conn, const QString& sql) {
  ds.setConnection(conn);
  ds.setSql(sql);
  ds.open();
}

QString Text(jetdb::Dataset& ds, const char* name) { return ds.fieldByName(QLatin1String(name)).asString(); }

void Set(jetdb::Dataset& ds, const char* name, const QVariant& v) {
  ds.fieldByName(QLatin1String(name)).setValue(v);
}

QString No(qlonglong n) { return QString::number(n); }

// The six account columns of one group row; ReadGroups and SaveGroups both index it 0..5, so a
// group's code positions match these columns.
const char* const kGroupColumns[] = {"kjdm1", "kjdm2", "kjdm3", "kjdm4", "kjdm5", "kjdm6"};

}  // namespace

// out is cleared first; a read error shows the message and returns false, leaving the heads read
// before it in out.
bool ReadRuleHeads(const QString& db, QList<RuleHead>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from pz2pzMcGL order by pause DESC,zy0"))) return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      RuleHead h;
      h.bh = int(q->fieldByName(QStringLiteral("bh")).asInteger());
      h.addMode = int(q->fieldByName(QStringLiteral("addMode")).asInteger());
      h.pause = q->fieldByName(QStringLiteral("pause")).asBoolean();
      h.zy0 = Text(*q, "zy0");
      h.py = Text(*q, "py");
      h.wb = Text(*q, "wb");
      h.zyYes1 = Text(*q, "zy_yes1");
      out->append(h);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

bool ReadRuleLines(const QString& db, int bh, QList<BudgetRuleLine>* out) {
  out->clear();
  DbQuery q;
  // bh above 0 reads one rule's lines; 0 or less reads the lines of every rule, in bh, xh order.
  const QString where = bh > 0 ? QStringLiteral(" where (bh=") + No(bh) + QStringLiteral(")") : QString();
  if (!OpenQuery(q, db,
                 QStringLiteral("select * from pz2pzDyGL") + where + QStringLiteral(" order by bh,xh")))
    return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      BudgetRuleLine l;
      l.bh = int(q->fieldByName(QStringLiteral("bh")).asInteger());
      l.xh = int(q->fieldByName(QStringLiteral("xh")).asInteger());
      // Codes and directions are trimmed here, so callers compare them without trimming again.
      l.jd = Text(*q, "jd").trimmed();
      l.kjdm = Text(*q, "kjdm").trimmed();
      l.jd2 = Text(*q, "jd2").trimmed();
      l.kjdm2 = Text(*q, "kjdm2").trimmed();
      l.fzdm1_2 = q->fieldByName(QStringLiteral("fzdm1_2")).asInteger();
      l.je2Calc = Text(*q, "je2Calc").trimmed();
      out->append(l);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

bool ReadGroups(const QString& db, QList<QStringList>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from pz2pzKmGL order by id"))) return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      QStringList codes;
      // Blank columns are kept as empty strings, so each list always has six entries aligned with
      // kGroupColumns.
      for (const char* c : kGroupColumns) codes << Text(*q, c).trimmed();
      out->append(codes);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

// The trimmed key is matched case-insensitively against the summary and its pinyin and wubi codes;
// a blank key returns every head unchanged, e.g. "  AB " matches a head whose py is "abc".
QList<RuleHead> FilterRuleHeads(const QList<RuleHead>& heads, const QString& text) {
  const QString key = text.trimmed().toLower();
  if (key.isEmpty()) return heads;
  QList<RuleHead> out;
  for (const RuleHead& h : heads)
    if (h.zy0.contains(key, Qt::CaseInsensitive) || h.py.contains(key, Qt::CaseInsensitive) ||
        h.wb.contains(key, Qt::CaseInsensitive))
      out.append(h);
  return out;
}

// Returns an empty string when the rows pass, otherwise the message of the first failed check:
// blank name, a name equal after trimming to one in otherNames, a gap between rows, an incomplete
// row, and fewer than two complete rows.
QString CheckRule(const QString& zy0, const QStringList& otherNames, const QList<EditorRow>& rows,
                  bool strict) {
  const QString name = zy0.trimmed();
  if (name.isEmpty()) return QStringLiteral("[预算分录的摘要]不能为空，请输入！");
  for (const QString& other : otherNames)
    if (other.trimmed() == name)
      return QStringLiteral("[预算分录的摘要]内容与现有内容存在重复，请重新输入！");

  auto has = [](const QString& s) { return !s.trimmed().isEmpty(); };
  // A gap exists when a used row follows the first unused one: used, empty, used gives firstEmpty
  // 1 and lastUsed 2 and is refused; used, used, empty gives lastUsed 1 before firstEmpty 2 and
  // passes. Under strict, an item name alone makes a row used.
  int firstEmpty = -1, lastUsed = -1;
  for (int i = 0; i < rows.size(); ++i) {
    const EditorRow& r = rows[i];
    const bool used = has(r.kjdm) || has(r.kjdm2) || (strict && has(r.itemName));
    if (used)
      lastUsed = i;
    else if (firstEmpty < 0)
      firstEmpty = i;
  }
  if (firstEmpty >= 0 && lastUsed > firstEmpty)
    return QStringLiteral("下方表格中，必须从第一行开始填写，不能出现中间空行！");

  // Any row with content must have both its financial direction jd and account kjdm.
  for (const EditorRow& r : rows) {
    const bool content =
        has(r.jd) || has(r.kjdm) || has(r.jd2) || has(r.kjdm2) || (strict && has(r.itemName));
    if (content && (!has(r.jd) || !has(r.kjdm)))
      return QStringLiteral("下方表格中，第") + r.label + QStringLiteral("行填写不完整，请补充!");
  }
  // Under strict, a budget account or item needs the budget direction jd2.
  if (strict) {
    for (const EditorRow& r : rows)
      if ((has(r.kjdm2) || has(r.itemName)) && !has(r.jd2))
        return QStringLiteral("下方表格中，第") + r.label + QStringLiteral("行内容不完整！");
  }
  // A complete row has both sides filled, and under strict also its amount formula je2Calc; at
  // least two such rows are required.
  int complete = 0;
  for (const EditorRow& r : rows)
    if (has(r.jd) && has(r.kjdm) && has(r.jd2) && has(r.kjdm2) && (!strict || has(r.je2Calc))) ++complete;
  if (complete < 2)
    return QStringLiteral(
        "下方表格中，至少需要两行有完整的内容!\n\n注：1)双方分录至少必须有两行\n"
        "　　2)双方分录的方向、会计科目都必须选择，\n"
        "　　　其中，预算分录的辅助科目则可以不选。\n"
        "　　3)财务分录的行数可以大于预算分录的行数");
  return {};
}

// Returns the rule's bh, or 0 with the message in error; on failure commit is never reached. State
// 1 creates a head numbered one above the present maximum bh; any other state edits head
// request.bh and fails when that head is gone.
int SaveRule(const QString& db, const SaveRequest& request, QString* error) {
  try {
    DbConnection conn = Connect(db);
    jetdb::Transaction tx(*conn);
    int bh = request.bh;
    jetdb::Dataset head;
    if (request.state == 1) {
      jetdb::Dataset top;
      OpenOn(top, conn, QStringLiteral("select max(bh) as m from pz2pzMcGL"));
      bh = int(top.fieldByName(QStringLiteral("m")).asInteger()) + 1;
      OpenOn(head, conn, QStringLiteral("select * from pz2pzMcGL where (1=0)"));
      head.append();
      Set(head, "pause", false);
    } else {
      OpenOn(head, conn, QStringLiteral("select * from pz2pzMcGL where (bh=") + No(bh) + QStringLiteral(")"));
      if (head.isEmpty()) throw jetdb::Error(QStringLiteral("要修改的规则已不存在！"));
      head.edit();
    }
    // Lines are written for a new rule, or for an edit only when linesChanged; an edit first
    // deletes all the rule's lines so the rows replace them whole.
    const bool writeLines = request.state == 1 || request.linesChanged;
    if (request.state != 1 && writeLines)
      conn->execute(QStringLiteral("DELETE FROM pz2pzDyGL WHERE (bh=") + No(bh) + QStringLiteral(")"));
    // New heads get addMode 1 and edited ones 3; CopyRules keeps exactly these two modes under
    // option 2.
    Set(head, "addMode", request.state == 1 ? 1 : 3);
    Set(head, "bh", bh);
    Set(head, "xh", 0);
    Set(head, "zy0", request.zy0);
    // The pinyin and wubi codes of zy0 are what FilterRuleHeads searches besides the summary.
    Set(head, "py", PinyinInitialsMid(request.zy0, 1, 40));
    Set(head, "wb", WubiCodesMid(request.zy0, 1, 40));
    Set(head, "zy_yes1", request.zyYes1);
    head.post();
    if (writeLines) {
      jetdb::Dataset lines;
      OpenOn(lines, conn, QStringLiteral("select * from pz2pzDyGL where (1=0)"));
      int xh = 0;
      // Rows without an account are skipped and xh counts only the kept rows from 1, so a line's
      // xh can differ from its editor row. Empty budget fields are left unset.
      for (const EditorRow& r : request.rows) {
        if (r.kjdm.trimmed().isEmpty()) continue;
        lines.append();
        Set(lines, "bh", bh);
        Set(lines, "xh", ++xh);
        Set(lines, "jd", r.jd.trimmed());
        Set(lines, "kjdm", r.kjdm.trimmed());
        if (!r.jd2.trimmed().isEmpty()) Set(lines, "jd2", r.jd2.trimmed());
        if (!r.kjdm2.trimmed().isEmpty()) Set(lines, "kjdm2", r.kjdm2.trimmed());
        if (!r.je2Calc.trimmed().isEmpty()) Set(lines, "je2Calc", r.je2Calc.trimmed());
        Set(lines, "fzdm1_2", r.itemId);
        lines.post();
      }
    }
    tx.commit();
    return bh;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return 0;
  }
}

// Lines go before their head, both in one transaction, so no head is left without its lines or
// lines without their head.
bool DeleteRule(const QString& db, int bh, QString* error) {
  try {
    DbConnection conn = Connect(db);
    jetdb::Transaction tx(*conn);
    conn->execute(QStringLiteral("DELETE FROM pz2pzDyGL WHERE (bh=") + No(bh) + QStringLiteral(")"));
    conn->execute(QStringLiteral("DELETE * FROM pz2pzMcGL WHERE (bh=") + No(bh) + QStringLiteral(")"));
    tx.commit();
    return true;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return false;
  }
}

bool SetRulePaused(const QString& db, int bh, bool paused, QString* error) {
  try {
    DbConnection conn = Connect(db);
    conn->execute(QStringLiteral("UPDATE pz2pzMcGL SET pause=") +
                  (paused ? QStringLiteral("true") : QStringLiteral("false")) +
                  QStringLiteral(" WHERE (bh=") + No(bh) + QStringLiteral(")"));
    return true;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return false;
  }
}

// Rows are scanned up to the first all-blank row; rows after it are ignored. count gets the number
// of rows checked, or on a conflict the 1-based row holding it. Two codes conflict when one is a
// prefix of the other, e.g. "1001" and "100101".
QString CheckGroups(const QList<QStringList>& rows, int* count) {
  int n = 0;
  for (const QStringList& row : rows) {
    bool blank = true;
    for (const QString& c : row)
      if (!c.trimmed().isEmpty()) blank = false;
    if (blank) break;
    ++n;
    QStringList codes;
    for (const QString& c : row)
      if (!c.trimmed().isEmpty()) codes << c.trimmed();
    for (int i = 0; i < codes.size(); ++i)
      for (int j = i + 1; j < codes.size(); ++j)
        if (codes[i].startsWith(codes[j]) || codes[j].startsWith(codes[i])) {
          if (count) *count = n;
          return QStringLiteral("对等科目不能有同一个科目（上下级也算同一个）！\n\n请见：第") + No(n) +
                 QStringLiteral("行的：") + codes[i] + QStringLiteral("、") + codes[j];
        }
  }
  if (count) *count = n;
  return {};
}

// Stored rows are reused in id order: group i overwrites the i-th id, surplus ids are deleted and
// extra groups appended. With three stored rows and two groups, the third id is deleted and the
// first two edited. A group shorter than six codes writes empty strings for the missing columns.
bool SaveGroups(const QString& db, const QList<QStringList>& groups, QString* error) {
  try {
    DbConnection conn = Connect(db);
    jetdb::Transaction tx(*conn);
    QList<qlonglong> ids;
    {
      jetdb::Dataset all;
      OpenOn(all, conn, QStringLiteral("select id from pz2pzKmGL order by id"));
      for (all.first(); !all.eof(); all.next()) ids << all.fieldByName(QStringLiteral("id")).asInteger();
    }
    for (int i = int(groups.size()); i < ids.size(); ++i)
      conn->execute(QStringLiteral("DELETE FROM pz2pzKmGL WHERE (id=") + No(ids[i]) + QStringLiteral(")"));
    for (int i = 0; i < groups.size(); ++i) {
      jetdb::Dataset row;
      if (i < ids.size()) {
        OpenOn(row, conn,
               QStringLiteral("select * from pz2pzKmGL where (id=") + No(ids[i]) + QStringLiteral(")"));
        row.edit();
      } else {
        OpenOn(row, conn, QStringLiteral("select * from pz2pzKmGL where (1=0)"));
        row.append();
      }
      for (int c = 0; c < 6; ++c) Set(row, kGroupColumns[c], groups[i].value(c).trimmed());
      row.post();
    }
    tx.commit();
    return true;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return false;
  }
}

// Only a bare set name without path separators is accepted, then checked as a set file under
// SysDataDir.
bool IsSetFileOfInstallation(const QString& db) {
  const QString name = db.trimmed();
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
  return pzcopy::IsPlainSetFile(SysDataDir, DbFilePath(name));
}

// Copies every source rule with its lines into the target under new numbers in one target
// transaction. Option 2 first removes target heads whose addMode is neither 1 nor 3, with their
// lines; option 3 empties both tables; other options keep all target rules.
CopyResult CopyRules(const CopyRequest& request, const Progress& progress) {
  CopyResult result;
  if (!IsSetFileOfInstallation(request.sourceDb)) {
    result.error = QStringLiteral("所选账套的数据文件无效！");
    return result;
  }
  try {
    DbConnection source = Connect(request.sourceDb);
    DbConnection target = Connect(request.targetDb);
    jetdb::Dataset heads, lines;
    OpenOn(heads, source, QStringLiteral("select * from pz2pzMcGL order by bh"));
    OpenOn(lines, source, QStringLiteral("select * from pz2pzDyGL order by bh,xh"));

    jetdb::Transaction tx(*target);
    int next;
    {
      jetdb::Dataset present;
      OpenOn(present, target, QStringLiteral("select id,bh,addMode from pz2pzMcGL order by bh"));
      int top = 0;
      QList<qlonglong> dropIds, dropBhs;
      for (present.first(); !present.eof(); present.next()) {
        const qlonglong bh = present.fieldByName(QStringLiteral("bh")).asInteger();
        top = std::max(top, int(bh));
        const qlonglong mode = present.fieldByName(QStringLiteral("addMode")).asInteger();
        if (mode != 1 && mode != 3) {
          dropIds << present.fieldByName(QStringLiteral("id")).asInteger();
          dropBhs << bh;
        }
      }
      // Numbering continues past the largest bh the target had before any deletion, even under
      // option 3: with a target maximum of 7, two copied rules become 8 and 9.
      next = top;
      if (request.option == 2) {
        // A rule goes with its lines: no head is left without them.
        for (qlonglong bh : dropBhs)
          target->execute(QStringLiteral("DELETE FROM pz2pzDyGL WHERE (bh=") + No(bh) + QStringLiteral(")"));
        for (qlonglong id : dropIds)
          target->execute(QStringLiteral("DELETE FROM pz2pzMcGL WHERE (id=") + No(id) + QStringLiteral(")"));
      } else if (request.option == 3) {
        target->execute(QStringLiteral("DELETE FROM pz2pzDyGL"));
        target->execute(QStringLiteral("DELETE FROM pz2pzMcGL"));
      }
    }

    jetdb::Dataset newHeads, newLines;
    OpenOn(newHeads, target, QStringLiteral("select * from pz2pzMcGL where (1=0)"));
    OpenOn(newLines, target, QStringLiteral("select * from pz2pzDyGL where (1=0)"));
    // Every field but id is copied by name; fields the target table lacks are skipped.
    auto copyRow = [](jetdb::Dataset& from, jetdb::Dataset& to) {
      for (const QString& f : from.fieldNames()) {
        if (f.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) continue;
        jetdb::Field field = to.findField(f);
        if (field.isValid()) field.setValue(from.fieldByName(f).value());
      }
    };
    const int total = heads.recordCount();
    int done = 0;
    if (progress) progress(0, total);
    for (heads.first(); !heads.eof(); heads.next()) {
      const QString oldBh = No(heads.fieldByName(QStringLiteral("bh")).asInteger());
      const int n = ++next;
      newHeads.append();
      copyRow(heads, newHeads);
      Set(newHeads, "bh", n);
      // The copied head's xh is set to its new bh as well.
      Set(newHeads, "xh", n);
      newHeads.post();
      // The source lines are filtered to the head's old bh and the filter is removed again before
      // the next head.
      lines.setFilter(QStringLiteral("(bh=") + oldBh + QStringLiteral(")"));
      lines.setFiltered(true);
      for (lines.first(); !lines.eof(); lines.next()) {
        newLines.append();
        copyRow(lines, newLines);
        Set(newLines, "bh", n);
        newLines.post();
      }
      lines.setFiltered(false);
      ++done;
      if (progress) progress(done, total);
    }
    tx.commit();
    result.ok = true;
    result.copied = done;
  } catch (const jetdb::Error& e) {
    result.error = e.message();
  }
  return result;
}

// Replaces the leading four characters of every budget account kjdm2 that starts with from by to,
// keeping the rest and capping at 20 characters: from "5001" and to "6001" turn "500101" into
// "600101". Both codes must be four characters after trimming and differ.
SwitchResult SwitchIndustry(const QString& db, const QString& from, const QString& to, int* changed,
                            QString* error, const Progress& progress) {
  if (changed) *changed = 0;
  const QString a = from.trimmed(), b = to.trimmed();
  if (a.size() != 4 || b.size() != 4) return SwitchResult::BadLength;
  if (a == b) return SwitchResult::SameCodes;
  try {
    DbConnection conn = Connect(db);
    jetdb::Transaction tx(*conn);
    jetdb::Dataset lines;
    OpenOn(lines, conn, QStringLiteral("select * from pz2pzDyGL order by bh,xh"));
    if (lines.isEmpty()) return SwitchResult::NoLines;
    const int total = lines.recordCount();
    int done = 0, n = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
      const QString code = Text(lines, "kjdm2");
      if (code.size() > 3 && code.startsWith(a)) {
        lines.edit();
        Set(lines, "kjdm2", QString(b + code.mid(4)).left(20));
        // A blank bz records the old prefix of a changed line; a bz already set is kept.
        if (Text(lines, "bz").trimmed().isEmpty()) Set(lines, "bz", a);
        lines.post();
        ++n;
      }
      // Progress counts every line read, changed or not, against the table's record count.
      if (progress) progress(++done, total);
    }
    tx.commit();
    if (changed) *changed = n;
    return SwitchResult::Switched;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return SwitchResult::Failed;
  }
}

}  // namespace budgetrules
