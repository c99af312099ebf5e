#include "ledgersetup/DtytSettings.h"

#include <QHash>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Transaction.h"

namespace {

struct Account {
  QString name;
  QString sx;
};
struct Item {
  QString name;
  QString sx;
};

QString numberText(double v) { return jetdb::numberText(v); }

bool isBlankOrZero(const QString& s) {
  const QString t = s.trimmed();
  return t.isEmpty() || t == QLatin1String("0");
}

int intOf(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

double moneyOf(const QString& text) {
  double v = 0;
  if (!jetdb::parseNumber(text.trimmed(), &v)) v = 0;
  return RoundToDecimals(v, 2);
}

}  // namespace

bool LoadDtytRows(const QString& dbName, QList<DtytRow>* rows) {
  rows->clear();
  DbQuery accounts, items, dtyt;
  if (!OpenQuery(accounts, dbName, QStringLiteral("select * from kjkmEndALL order by dm"))) return false;
  if (!OpenQuery(items, dbName, QStringLiteral("select id,bh,mc,sx,py from fzkmGL order by py"))) {
    CloseQuery(accounts, true);
    return false;
  }
  if (!OpenQuery(dtyt, dbName, QStringLiteral("select * from fzkmGL where (bh=9) order by f_no,mc"))) {
    CloseQuery(accounts, true);
    CloseQuery(items, true);
    return false;
  }
  bool ok = true;
  try {
    QHash<QString, Account> accountOf;
    for (accounts->first(); !accounts->eof(); accounts->next())
      accountOf.insert(accounts->fieldByName(QStringLiteral("dm")).asString().trimmed(),
                       {accounts->fieldByName(QStringLiteral("mc")).asString().trimmed(),
                        QString::number(accounts->fieldByName(QStringLiteral("sx")).asInteger())});
    QHash<qlonglong, Item> itemOf;
    for (items->first(); !items->eof(); items->next())
      itemOf.insert(items->fieldByName(QStringLiteral("id")).asInteger(),
                    {items->fieldByName(QStringLiteral("mc")).asString().trimmed(),
                     QString::number(items->fieldByName(QStringLiteral("sx")).asInteger())});
    for (dtyt->first(); !dtyt->eof(); dtyt->next()) {
      DtytRow row;
      for (int c = 0; c < DtytColumnCount; ++c) row << QString();
      row[DtytNo] = QString::number(rows->size() + 1);
      row[DtytName] = dtyt->fieldByName(QStringLiteral("mc")).asString().trimmed();
      const QString lb = dtyt->fieldByName(QStringLiteral("f_lb")).asString().trimmed();
      row[DtytCategory] = lb.isEmpty() ? DtytAmortisation() : lb;
      row[DtytNote] = dtyt->fieldByName(QStringLiteral("bz")).asString();
      row[DtytYear] = QString::number(dtyt->fieldByName(QStringLiteral("f_y1")).asInteger());
      row[DtytMonth] = QString::number(dtyt->fieldByName(QStringLiteral("f_m1")).asInteger());
      row[DtytMonthly] = numberText(dtyt->fieldByName(QStringLiteral("f_per_per")).asFloat());
      row[DtytTotal] = numberText(dtyt->fieldByName(QStringLiteral("f_resi_v")).asFloat());
      row[DtytId] = QString::number(dtyt->fieldByName(QStringLiteral("id")).asInteger());
      row[DtytItemSx] = QString::number(dtyt->fieldByName(QStringLiteral("sx")).asInteger());
      const struct {
        const char* field;
        int shown, code, sx;
      } accountCols[] = {{"f_no", DtytValueShown, DtytValueCode, DtytValueSx},
                         {"f_kjdm", DtytDebitShown, DtytDebitCode, DtytDebitSx},
                         {"f_tmp", DtytCreditShown, DtytCreditCode, DtytCreditSx}};
      for (const auto& a : accountCols) {
        // Codes are at most 20 bytes, as the account field.
        const QString code = dtyt->fieldByName(QString::fromLatin1(a.field)).asString().trimmed();
        const auto found = accountOf.constFind(code);
        if (found != accountOf.constEnd()) {
          row[a.shown] = code + QStringLiteral("  ") + found->name;
          row[a.sx] = found->sx;
        } else {
          row[a.shown] = code;
          row[a.sx] = QStringLiteral("0");
        }
        row[a.code] = code;
      }
      const struct {
        const char* field;
        int shown, id, sx;
      } itemCols[] = {{"f_fzdm1", DtytDebitItemShown, DtytDebitItem, DtytDebitItemSx},
                      {"f_fzdm0", DtytCreditItemShown, DtytCreditItem, DtytCreditItemSx}};
      for (const auto& it : itemCols) {
        const qlonglong id = dtyt->fieldByName(QString::fromLatin1(it.field)).asInteger();
        row[it.id] = QString::number(id);
        if (id <= 0) continue;
        const auto found = itemOf.constFind(id);
        if (found == itemOf.constEnd()) continue;
        row[it.shown] = found->name;
        row[it.sx] = found->sx;
      }
      rows->append(row);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    rows->clear();
    ok = false;
  }
  CloseQuery(accounts, true);
  CloseQuery(items, true);
  CloseQuery(dtyt, true);
  return ok;
}

void NormaliseDtytRows(QList<DtytRow>& rows) {
  static const int zeroIfEmpty[] = {DtytYear,    DtytMonth,    DtytMonthly, DtytTotal,     DtytValueSx,
                                    DtytDebitSx, DtytCreditSx, DtytId,      DtytDebitItem, DtytCreditItem};
  static const int codes[] = {DtytValueCode, DtytDebitCode, DtytCreditCode};
  for (DtytRow& row : rows) {
    while (row.size() < DtytColumnCount) row << QString();
    if (row[DtytName].trimmed().isEmpty()) continue;
    for (int c : zeroIfEmpty)
      if (row[c].trimmed().isEmpty()) row[c] = QStringLiteral("0");
    for (int c : codes)
      if (row[c].trimmed() == QLatin1String("0")) row[c].clear();
  }
}

QString DtytCheckMessage(const QList<DtytRow>& rows) {
  for (int i = 0; i < rows.size(); ++i) {
    const DtytRow& r = rows[i];
    const QString n = QString::number(i + 1);
    if (!isBlankOrZero(r[DtytDebitSx]) && isBlankOrZero(r[DtytDebitItem]))
      return QStringLiteral("会计科目与辅助科目不匹配！\r\r第 ") + n + QStringLiteral(" 行的借方会计科目：") +
             r[DtytDebitShown] + QStringLiteral("\r\r") + QStringLiteral("有属性，必须选择对应的辅助科目");
    if (!isBlankOrZero(r[DtytCreditSx]) && isBlankOrZero(r[DtytCreditItem]))
      return QStringLiteral("会计科目与辅助科目不匹配！\r\r第 ") + n + QStringLiteral(" 行的贷方会计科目：") +
             r[DtytCreditShown] + QStringLiteral("\r\r") + QStringLiteral("有属性，必须选择对应的辅助科目");
  }
  for (int i = 0; i < rows.size(); ++i) {
    const DtytRow& r = rows[i];
    for (int c : {DtytDebitSx, DtytCreditSx}) {
      const int sx = intOf(r[c]);
      if (sx == 1 || sx == 2 || sx == 3 || sx == 4 || sx == 13 || sx == 14)
        return QStringLiteral(
                   "借贷方科目有错！\r\r其属性不能是：户头、日记账、实物(或加数量)、固定资产\r\r请见：第 ") +
               QString::number(i + 1) + QStringLiteral(" 行");
    }
  }
  for (int i = 0; i < rows.size(); ++i) {
    const DtytRow& r = rows[i];
    if (r[DtytCategory].trimmed() == DtytAccrual() && moneyOf(r[DtytMonthly]) > moneyOf(r[DtytTotal]))
      return QStringLiteral("预提类项目，其每月提取额不能大于预提总额！\r\r请见：第 ") +
             QString::number(i + 1) + QStringLiteral(" 行");
  }
  return {};
}

bool CheckDtytSettings(bool setLoaded, QList<DtytRow>& rows) {
  if (!setLoaded) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return false;
  }
  if (rows.isEmpty() || rows[0].size() < DtytColumnCount || rows[0][DtytName].trimmed().isEmpty() ||
      rows[0][DtytId].trimmed().isEmpty())
    return false;
  NormaliseDtytRows(rows);
  const QString refusal = DtytCheckMessage(rows);
  if (refusal.isEmpty()) return true;
  ShowMessage(refusal);
  return false;
}

QString SaveDtytRows(const QString& dbName, QList<DtytRow>& rows) {
  QList<int> saved;
  try {
    SelectDbPassword(dbName);
    DbConnection db = jetdb::Connection::open(DbFilePath(dbName), DbPassword);
    jetdb::Transaction tx(*db);
    for (int i = 0; i < rows.size(); ++i) {
      const DtytRow& r = rows[i];
      if (r[DtytName].trimmed().isEmpty() || r[DtytMark] != QLatin1String("*")) continue;
      saved << i;
      bool idOk = false;
      const qlonglong id = r[DtytId].trimmed().toLongLong(&idOk);
      if (!idOk) continue;
      jetdb::Dataset q;
      q.setConnection(db);
      q.setSql(QStringLiteral("select * from fzkmGL where (bh=9) and (id = ") + QString::number(id) +
               QStringLiteral(")"));
      q.open();
      if (q.isEmpty()) continue;  // the item is gone
      auto idText = [](const QString& s) {
        return s.trimmed().isEmpty() ? QStringLiteral("0") : s.trimmed();
      };
      q.edit();
      q.fieldByName(QStringLiteral("f_no")).setAsString(r[DtytValueCode].trimmed());
      q.fieldByName(QStringLiteral("f_kjdm")).setAsString(r[DtytDebitCode].trimmed());
      q.fieldByName(QStringLiteral("f_fzdm1")).setAsInteger(idText(r[DtytDebitItem]).toLongLong());
      q.fieldByName(QStringLiteral("f_tmp")).setAsString(r[DtytCreditCode].trimmed());
      q.fieldByName(QStringLiteral("f_fzdm0")).setAsInteger(idText(r[DtytCreditItem]).toLongLong());
      q.fieldByName(QStringLiteral("f_y1")).setAsInteger(intOf(r[DtytYear]));
      q.fieldByName(QStringLiteral("f_m1")).setAsInteger(intOf(r[DtytMonth]));
      q.fieldByName(QStringLiteral("f_per_per")).setAsFloat(moneyOf(r[DtytMonthly]));
      q.fieldByName(QStringLiteral("f_resi_v")).setAsFloat(moneyOf(r[DtytTotal]));
      q.fieldByName(QStringLiteral("f_lb")).setAsString(r[DtytCategory].trimmed());
      q.fieldByName(QStringLiteral("bz")).setAsString(r[DtytNote]);
      q.post();
      q.close();
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return {};
  }
  for (int i : saved) rows[i][DtytMark].clear();
  QString message = QStringLiteral("保存完毕！");
  for (int i = 0; i < rows.size(); ++i) {
    const DtytRow& r = rows[i];
    if (r[DtytName].trimmed().isEmpty()) continue;
    if (r[DtytValueShown].trimmed().isEmpty() || r[DtytDebitCode].trimmed().isEmpty() ||
        r[DtytCreditCode].trimmed().isEmpty()) {
      message += QStringLiteral(
                     "\r\r注：\r记录原值的会计科目\r借方会计科目\r贷方会计科目\r必须选择完整！[请见：第 ") +
                 QString::number(i + 1) + QStringLiteral(" 行]") + QStringLiteral("\r\r") +
                 QStringLiteral("可以暂时不选择，但这样的项目将不予摊销、或预提");
      break;
    }
  }
  return message;
}

bool MayChangeDtytSettings() { return HasRight(30, 35) && HasRight(30, 37); }
