#include "periodend/AutoVoucherStore.h"

#include <QPair>
#include <QSet>
#include <QVariant>
#include <algorithm>

#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "vouchers/BudgetRules.h"

namespace autovoucherstore {

namespace {

const QString kTemplatesDb = QStringLiteral("cwFrm.mdb");

DbConnection Connect(const QString& db) {
  SelectDbPassword(db);
  return jetdb::Connection::open(DbFilePath(db), DbPassword);
}

QString No(qlonglong n) { return QString::number(n); }

QString Text(jetdb::Dataset& ds, const char* name) {
  const jetdb::Field f = ds.findField(QLatin1String(name));
  return f.isValid() ? f.asString() : QString();
}

int Integer(jetdb::Dataset& ds, const char* name) {
  const jetdb::Field f = ds.findField(QLatin1String(name));
  return f.isValid() ? int(f.asInteger()) : 0;
}

// A source row held in memory, so that the source's connection is gone
// before the target's transaction begins (the two may be one file).
struct Row {
  QList<QPair<QString, QVariant>> cells;

  QVariant value(const char* name) const {
    for (const auto& c : cells)
      if (c.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return c.second;
    return {};
  }
  QString text(const char* name) const { return value(name).toString(); }
  int bh() const { return value("bh").toInt(); }
};

QList<Row> ReadRows(const DbConnection& db, const QString& sql) {
  jetdb::Dataset ds;
  ds.setConnection(db);
  ds.setSql(sql);
  ds.open();
  const QStringList names = ds.fieldNames();
  QList<Row> rows;
  for (ds.first(); !ds.eof(); ds.next()) {
    Row r;
    for (int i = 0; i < names.size(); ++i) r.cells.append({names.at(i), ds.field(i).value()});
    rows.append(r);
  }
  return rows;
}

// Every column but id and bh that the target has, where the source holds a
// text; an empty source value leaves the target's default.
void CopyCells(const Row& from, jetdb::Dataset& to) {
  for (const auto& c : from.cells) {
    if (c.first.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ||
        c.first.compare(QLatin1String("bh"), Qt::CaseInsensitive) == 0)
      continue;
    if (c.second.isNull() || c.second.toString().isEmpty()) continue;
    jetdb::Field field = to.findField(c.first);
    if (field.isValid()) field.setValue(c.second);
  }
}

void Add(QStringList& codes, const QString& code) {
  const QString c = code.trimmed();
  if (!c.isEmpty() && !codes.contains(c)) codes << c;
}

void AddList(QStringList& codes, const QString& list) {
  for (const QString& c : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) Add(codes, c);
}

// The accounts a definition names, by what its class uses.
QStringList CodesOf(const Row& head, const QList<Row>& lines, const QList<Row>& taxes) {
  QStringList codes;
  const QString lb = head.text("LB").trimmed().left(1);
  if (lb == QLatin1String("1")) {
    Add(codes, head.text("km_sp"));
    Add(codes, head.text("km_sr"));
    Add(codes, head.text("km_cb"));
  } else if (lb == QLatin1String("2")) {
    Add(codes, head.text("toKjdm"));
  } else if (lb == QLatin1String("4")) {
    Add(codes, head.text("km_sp"));
    Add(codes, head.text("toKjdm"));
  }
  for (const Row& l : lines) {
    if (lb == QLatin1String("0")) Add(codes, l.text("zdy_Kjdm"));
    if (lb == QLatin1String("2")) Add(codes, l.text("fromKjdm"));
  }
  if (lb == QLatin1String("6")) {
    for (const Row& t : taxes) {
      Add(codes, t.text("jf_Kjdm"));
      Add(codes, t.text("df_Kjdm"));
      AddList(codes, t.text("num_kjdmStr"));
      if (t.value("condi_if").toInt() != 0) AddList(codes, t.text("condi_kjdmStr"));
    }
  }
  return codes;
}

QList<Row> RowsOf(const QList<Row>& rows, int bh) {
  QList<Row> out;
  for (const Row& r : rows)
    if (r.bh() == bh) out << r;
  return out;
}

}  // namespace

bool ReadHeads(const QString& db, QList<AutoVoucherHead>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from pzAutoMcGL2 order by xh,lb,bh "), false, {}, {}, {}, {},
                 true))
    return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      jetdb::Dataset& r = *q;
      AutoVoucherHead h;
      h.xh = Integer(r, "xh");
      h.bh = Integer(r, "bh");
      h.LB = Text(r, "LB").trimmed();
      h.zy0 = Text(r, "zy0");
      h.fjs = Integer(r, "fjs");
      h.iWhere = Integer(r, "iWhere");
      h.iWhen = Integer(r, "iWhen");
      h.beginY = Integer(r, "beginY");
      h.beginM = Integer(r, "beginM");
      h.endY = Integer(r, "endY");
      h.endM = Integer(r, "endM");
      h.km_sp = Text(r, "km_sp").trimmed();
      h.km_sr = Text(r, "km_sr").trimmed();
      h.km_cb = Text(r, "km_cb").trimmed();
      h.km_cb_Fzdm1 = r.findField(QStringLiteral("km_cb_Fzdm1")).asInteger();
      h.km_dj = Integer(r, "km_dj");
      h.toKjdm = Text(r, "toKjdm").trimmed();
      h.toKjfx = Integer(r, "toKjfx");
      h.toFzdm1 = r.findField(QStringLiteral("toFzdm1")).asInteger();
      h.toUseYe = Integer(r, "toUseYe");
      h.bz = Text(r, "bz").trimmed();
      out->append(h);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(db));
    return false;
  }
  return true;
}

QString ClassCaption(const QString& lb) {
  static const char* const captions[] = {"自定义类",       "商品销售成本结转类", "通用结转类", "计提折旧类",
                                         "科目余额对冲类", "摊销或预提类",       "计提税费类"};
  const QString c = lb.trimmed().left(1);
  bool ok = false;
  const int n = c.toInt(&ok);
  return ok && n >= 0 && n <= 6 ? QString::fromUtf8(captions[n]) : QString();
}

QString IntervalText(const AutoVoucherHead& h) {
  QString from, to;
  if (h.beginY != 0 || h.beginM != 0)
    from =
        QString::number(h.beginY) + QStringLiteral("年") + QString::number(h.beginM) + QStringLiteral("月");
  if (h.endY != 0 && h.endY != 9999)
    to = QString::number(h.endY) + QStringLiteral("年") + QString::number(h.endM == 0 ? 12 : h.endM) +
         QStringLiteral("月");
  if (from.isEmpty() && to.isEmpty()) return QStringLiteral("永久");
  if (from.isEmpty()) return QStringLiteral("开始→") + to;
  if (to.isEmpty()) return from + QStringLiteral("→永久");
  return from + QStringLiteral("→") + to;
}

QStringList ListRowTexts(const AutoVoucherHead& h, int bookYear, int bookMonth) {
  QStringList t;
  for (int i = 0; i < ListColumnCount; ++i) t << QString();
  t[ColXh] = QString::number(h.xh);
  t[ColClass] = ClassCaption(h.LB);
  t[ColZy] = h.zy0;
  t[ColInterval] = IntervalText(h);
  static const char* const when[] = {"每月末", "每季度末", "年末", "暂停"};
  if (h.iWhen >= 0 && h.iWhen <= 3) t[ColWhen] = QString::fromUtf8(when[h.iWhen]);
  const QChar lb = h.classCode();
  if (lb == QLatin1Char('2')) {
    QString sign;
    if (h.bz == QLatin1String("1")) sign = QStringLiteral("(大于0时)");
    if (h.bz == QLatin1String("2")) sign = QStringLiteral("(小于0时)");
    if (h.toUseYe == 0) t[ColContent] = QStringLiteral("余额") + sign;
    if (h.toUseYe == 1) t[ColContent] = QStringLiteral("发生额");
    if (h.toUseYe == 2) t[ColContent] = QStringLiteral("上月余额") + sign;
    t[ColWay] = QStringLiteral("转到 ") + h.toKjdm + QStringLiteral(" 的") +
                (h.toKjfx == 0 ? QStringLiteral("借方") : QStringLiteral("贷方"));
  } else if (lb == QLatin1Char('4')) {
    t[ColContent] = h.km_sp + QStringLiteral(", ") + h.toKjdm;
    if (h.toKjfx == 0) t[ColWay] = QStringLiteral("余额为负的一方转出");
    if (h.toKjfx == 1) t[ColWay] = QStringLiteral("余额小的的一方转出");
    if (h.toKjfx == 2) t[ColWay] = h.km_sp + QStringLiteral(" 的负数余额转到 ") + h.toKjdm;
    if (h.toKjfx == 3) t[ColWay] = h.km_sp + QStringLiteral(" 的余额转到 ") + h.toKjdm;
  }
  t[ColBh] = QString::number(h.bh);
  const bool inside = AutoVoucherDueIn(h, bookYear, bookMonth) != AutoVoucherDue::OutsideInterval;
  t[ColInBookMonth] = inside ? QStringLiteral("T") : QStringLiteral("F");
  return t;
}

bool SaveOrder(const QString& db, const QList<int>& bhs, QString* error) {
  try {
    DbConnection conn = Connect(db);
    jetdb::Transaction tx(*conn);
    for (int i = 0; i < bhs.size(); ++i)
      conn->execute(QStringLiteral("update pzAutoMcGL2 set xh=") + No(i + 1) + QStringLiteral(" where bh=") +
                    No(bhs.at(i)));
    tx.commit();
    return true;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return false;
  }
}

bool DeleteDefinition(const QString& db, int bh, bool* found, QString* error) {
  if (found) *found = false;
  try {
    DbConnection conn = Connect(db);
    jetdb::Transaction tx(*conn);
    qlonglong id = 0;
    bool there = false;
    {
      jetdb::Dataset q;
      q.setConnection(conn);
      q.setSql(QStringLiteral("select id from pzAutoMcGL2 where bh=") + No(bh) +
               QStringLiteral(" order by xh,lb,id"));
      q.open();
      q.first();
      if (!q.eof()) {
        there = true;
        id = q.fieldByName(QStringLiteral("id")).asInteger();
      }
    }
    if (there) {
      conn->execute(QStringLiteral("DELETE FROM pzAutoMcGL2 WHERE id=") + No(id));
      conn->execute(QStringLiteral("DELETE FROM pzAutoDyGL2   WHERE bh=") + No(bh));
      conn->execute(QStringLiteral("DELETE FROM pzAutoMcGL2_1 WHERE bh=") + No(bh));
    }
    tx.commit();
    if (found) *found = there;
    return true;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return false;
  }
}

bool ReadTemplateSystems(QList<TemplateSystem>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, kTemplatesDb, QStringLiteral("select * from zdGL0 order by xh"), false, {}, {}, {}, {},
                 true))
    return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      TemplateSystem s;
      s.zdbh = Integer(*q, "zdbh");
      s.mc = Text(*q, "mc");
      s.kjgs = Text(*q, "kjgs").trimmed();
      out->append(s);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(kTemplatesDb));
    return false;
  }
  return true;
}

bool ReadSourceHeads(const CopySource& source, QList<SourceHead>* out) {
  out->clear();
  const QString db = source.fromTemplate ? kTemplatesDb : source.setDb;
  const QString sql = source.fromTemplate ? QStringLiteral("select * from pzAutoMcGL2_0 where (zdbh=") +
                                                No(source.zdbh) + QStringLiteral(") order by xh")
                                          : QStringLiteral("select * from pzAutoMcGL2 order by xh");
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, {}, {}, {}, {}, true)) return false;
  try {
    for (q->first(); !q->eof(); q->next()) out->append({Integer(*q, "bh"), Text(*q, "zy0")});
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(db));
    return false;
  }
  return true;
}

QString SourceItemText(const SourceHead& head) {
  return QString::number(head.bh).leftJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + head.zy0;
}

int SourceItemBh(const QString& text) {
  bool ok = false;
  const int bh = text.left(10).trimmed().toInt(&ok);
  return ok ? bh : -1;
}

CopyResult CopyDefinitions(const CopyRequest& request) {
  CopyResult result;
  if (!budgetrules::IsSetFileOfInstallation(request.targetDb) ||
      (!request.source.fromTemplate && !budgetrules::IsSetFileOfInstallation(request.source.setDb))) {
    result.error = QStringLiteral("所选账套的数据文件无效！");
    return result;
  }
  try {
    QList<Row> heads, lines, taxes;
    {
      const bool t = request.source.fromTemplate;
      const QString where = QStringLiteral(" where (zdbh=") + No(request.source.zdbh) + QStringLiteral(") ");
      DbConnection source = Connect(t ? kTemplatesDb : request.source.setDb);
      heads = ReadRows(
          source, t ? QStringLiteral("select * from pzAutoMcGL2_0") + where + QStringLiteral("order by xh")
                    : QStringLiteral("select * from pzAutoMcGL2 order by xh"));
      taxes = ReadRows(
          source, t ? QStringLiteral("select * from pzAutoMcGL2_1_0") + where + QStringLiteral(" order by bh")
                    : QStringLiteral("select * from pzAutoMcGL2_1 order by bh,xh,id"));
      lines = ReadRows(
          source, t ? QStringLiteral("select * from pzAutoDyGL2_0  ") + where + QStringLiteral(" order by bh")
                    : QStringLiteral("select * from pzAutoDyGL2   order by bh,id"));
      source->close();
    }

    DbConnection target = Connect(request.targetDb);
    QSet<QString> chart;
    for (const Row& r : ReadRows(target, QStringLiteral("select dm from kjkmGL")))
      chart.insert(r.text("dm").trimmed());

    // Each requested definition's head (the first with its bh), checked
    // against the target's chart before anything is written.
    QList<const Row*> chosen;
    for (int bh : request.bhs) {
      const auto it = std::find_if(heads.cbegin(), heads.cend(), [bh](const Row& r) { return r.bh() == bh; });
      if (it == heads.cend()) continue;
      chosen << &*it;
      for (const QString& code : CodesOf(*it, RowsOf(lines, bh), RowsOf(taxes, bh))) {
        if (chart.contains(code)) continue;
        const QString line = code + QStringLiteral("　（") + it->text("zy0").trimmed() + QStringLiteral("）");
        if (!std::any_of(result.missing.cbegin(), result.missing.cend(),
                         [&code](const QString& m) { return m.startsWith(code + QStringLiteral("　")); }))
          result.missing << line;
      }
    }
    if (!result.missing.isEmpty()) {
      result.outcome = CopyResult::Outcome::MissingAccounts;
      return result;
    }

    jetdb::Transaction tx(*target);
    int next = 0;
    for (const Row& r : ReadRows(target, QStringLiteral("select bh from pzAutoMcGL2")))
      next = std::max(next, r.bh());
    jetdb::Dataset newHeads, newLines, newTaxes;
    for (auto [ds, table] : {std::pair{&newHeads, "pzAutoMcGL2"}, std::pair{&newLines, "pzAutoDyGL2"},
                             std::pair{&newTaxes, "pzAutoMcGL2_1"}}) {
      ds->setConnection(target);
      ds->setSql(QStringLiteral("select * from ") + QLatin1String(table) + QStringLiteral(" where (1=0)"));
      ds->open();
    }
    for (const Row* head : chosen) {
      const int from = head->bh();
      const int n = ++next;
      newHeads.append();
      CopyCells(*head, newHeads);
      newHeads.fieldByName(QStringLiteral("bh")).setAsInteger(n);
      newHeads.fieldByName(QStringLiteral("xh")).setAsInteger(0);
      newHeads.fieldByName(QStringLiteral("zy0")).setAsString(QStringLiteral("复制_") + head->text("zy0"));
      newHeads.post();
      for (const Row& l : RowsOf(lines, from)) {
        newLines.append();
        CopyCells(l, newLines);
        newLines.fieldByName(QStringLiteral("bh")).setAsInteger(n);
        newLines.post();
      }
      for (const Row& t : RowsOf(taxes, from)) {
        newTaxes.append();
        CopyCells(t, newTaxes);
        newTaxes.fieldByName(QStringLiteral("bh")).setAsInteger(n);
        newTaxes.post();
      }
      result.newBhs << n;
    }
    tx.commit();
    result.outcome = CopyResult::Outcome::Copied;
  } catch (const jetdb::Error& e) {
    result.newBhs.clear();
    result.error = e.message();
  }
  return result;
}

QString MissingAccountsMessage(const QStringList& missing) {
  return QStringLiteral("以下会计科目在本账套中不存在，无法复制：\r\n\r\n") +
         missing.join(QStringLiteral("\r\n")) +
         QStringLiteral("\r\n\r\n请先增加这些科目，或不勾选用到它们的项目。");
}

}  // namespace autovoucherstore
