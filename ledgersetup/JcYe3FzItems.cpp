#include "ledgersetup/JcYe3FzItems.h"

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Transaction.h"

JcYe3FzMode JcYe3FzModeOf(int attr, bool anyForeignItem) {
  if (attr == 4 || attr == 14) return JcYe3FzMode::Quantity;
  return anyForeignItem ? JcYe3FzMode::Foreign : JcYe3FzMode::AmountOnly;
}

QString JcYe3FzWord(JcYe3FzMode mode) {
  switch (mode) {
    case JcYe3FzMode::Quantity:
      return QStringLiteral("数量");
    case JcYe3FzMode::Foreign:
      return QStringLiteral("外币");
    default:
      return {};
  }
}

namespace {
bool numberChar(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('.') || c.isDigit(); }
}  // namespace

bool JcYe3FzCleanCell(QString& text) {
  bool odd = false;
  for (int i = 0; i + 1 < text.size(); ++i) odd = odd || !numberChar(text.at(i));
  if (!odd) return false;
  QString kept;
  for (int i = 0; i + 2 < text.size(); ++i)
    if (numberChar(text.at(i))) kept += text.at(i);
  text = kept.isEmpty() ? QStringLiteral("0") : kept;
  return true;
}

double JcYe3FzReadCell(const QString& text, int index) {
  double v = 0;
  if (!jetdb::parseNumber(text.trimmed(), &v)) v = 0;
  return RoundToDecimals(v, index % 2 == 0 ? 4 : 2);
}

double JcYe3FzDifference(const JcYe3FzFigures& v, const QString& side, int startMonth, bool& quantity) {
  quantity = false;
  if (startMonth <= 1) return 0;
  double sign;
  if (side == QStringLiteral("借"))
    sign = 1;
  else if (side == QStringLiteral("贷"))
    sign = -1;
  else
    return 0;
  const double amount = RoundToDecimals(v[1] + sign * (v[3] - v[5]) - v[7], 2);
  if (amount != 0) return amount;
  quantity = true;
  return RoundToDecimals(v[0] + sign * (v[2] - v[4]) - v[6], 4);
}

bool JcYe3FzQuantitiesCount(JcYe3FzMode mode, int itemSx) {
  return mode == JcYe3FzMode::Quantity || (mode == JcYe3FzMode::Foreign && itemSx != 0);
}

JcYe3FzFigures JcYe3FzCounted(JcYe3FzFigures v, JcYe3FzMode mode, int itemSx) {
  if (!JcYe3FzQuantitiesCount(mode, itemSx))
    for (int i = 0; i < 8; i += 2) v[size_t(i)] = 0;
  return v;
}

QString JcYe3FzSuffix(bool quantity, JcYe3FzMode mode) {
  if (!quantity) return mode == JcYe3FzMode::AmountOnly ? QString() : QStringLiteral("(金额)");
  if (mode == JcYe3FzMode::Quantity) return QStringLiteral("(数量)");
  if (mode == JcYe3FzMode::Foreign) return QStringLiteral("(外币)");
  return {};
}

QString JcYe3FzDifferenceText(const JcYe3FzFigures& v, const QString& side, int startMonth,
                              JcYe3FzMode mode) {
  bool quantity = false;
  const double d = JcYe3FzDifference(v, side, startMonth, quantity);
  if (d == 0) return {};
  return jetdb::numberText(d) + JcYe3FzSuffix(quantity, mode);
}

QString JcYe3FzShownDifference(const QString& cellText) {
  const qsizetype open = cellText.indexOf(QLatin1Char('('));
  const QString number = open < 0 ? cellText : cellText.left(open);
  const QString suffix = open < 0 ? QString() : cellText.mid(open);
  const bool quantity = suffix == JcYe3FzSuffix(true, JcYe3FzMode::Quantity) ||
                        suffix == JcYe3FzSuffix(true, JcYe3FzMode::Foreign);
  return FormatAmountText(number, quantity ? 4 : 2) + suffix;
}

QString JcYe3FzIdentityText(const QString& side, int startMonth) {
  if (startMonth <= 1) return {};
  const QString p = QString::number(startMonth) + QStringLiteral("月初");
  if (side == QStringLiteral("贷"))
    return QStringLiteral("年初余额列 － ") + p + QStringLiteral("借方累计列 ＋ ") + p +
           QStringLiteral("贷方累计列 ＝ ") + p + QStringLiteral("余额列");
  return QStringLiteral("年初余额列 ＋ ") + p + QStringLiteral("借方累计列 － ") + p +
         QStringLiteral("贷方累计列 ＝ ") + p + QStringLiteral("余额列");
}

QString JcYe3FzItemsSql(int attr) {
  return QStringLiteral("select * from fzkmGL  where ") + AuxClassFilter(attr) +
         QStringLiteral(" order by mc ");
}

QString JcYe3FzRowsSql(int year, int month, const QString& code) {
  return QStringLiteral("select * from yeGL where (year=") + QString::number(year) +
         QStringLiteral(") and (month=") + QString::number(month) + QStringLiteral(") and ") +
         QStringLiteral("(kjdm=") + SqlQuoted(code) + QStringLiteral(") ");
}

bool JcYe3FzSaveItems(const JcYe3FzTarget& t, const QList<JcYe3FzItemRow>& rows) {
  try {
    SelectDbPassword(t.dbName);
    DbConnection db = jetdb::Connection::open(DbFilePath(t.dbName), DbPassword);
    jetdb::Transaction tx(*db);
    const QString where = QStringLiteral(" WHERE ([year]=") + QString::number(t.year) +
                          QStringLiteral(") AND ([month]=") + QString::number(t.month) +
                          QStringLiteral(") AND (kjdm=") + SqlQuoted(t.code) +
                          QStringLiteral(") AND (fzdm1=");
    for (const JcYe3FzItemRow& r : rows) {
      JcYe3FzFigures v = r.figures;
      if (t.month == 1) {
        v[6] = v[0];
        v[7] = v[1];
      }
      for (int i = 0; i < 8; ++i) v[size_t(i)] = RoundToDecimals(v[size_t(i)], i % 2 == 0 ? 4 : 2);
      bool any = false;
      for (double x : v) any = any || x != 0;
      const QString itemWhere = where + QString::number(r.itemId) + QStringLiteral(")");

      jetdb::Dataset stored;
      stored.setConnection(db);
      stored.setSql(QStringLiteral("SELECT ID FROM yeGL") + itemWhere + QStringLiteral(" ORDER BY ID"));
      stored.open();
      QList<qint64> ids;
      for (stored.first(); !stored.eof(); stored.next())
        ids << stored.fieldByName(QStringLiteral("ID")).asInteger();
      stored.close();

      if (!any) {
        if (!ids.isEmpty()) db->execute(QStringLiteral("DELETE * FROM yeGL") + itemWhere);
        continue;
      }
      const bool withQuantity = JcYe3FzQuantitiesCount(t.mode, r.itemSx);
      QStringList names{QStringLiteral("kjdm"), QStringLiteral("kjsx"),   QStringLiteral("fzdm1"),
                        QStringLiteral("fzsx"), QStringLiteral("[year]"), QStringLiteral("[month]"),
                        QStringLiteral("ncJE"), QStringLiteral("jfjeLJ"), QStringLiteral("dfjeLJ"),
                        QStringLiteral("JE")};
      bool attrOk = false;
      const int kjsx = t.attrText.trimmed().toInt(&attrOk);
      QStringList values{SqlQuoted(t.code),         QString::number(attrOk ? kjsx : 0),
                         QString::number(r.itemId), QString::number(r.itemSx),
                         QString::number(t.year),   QString::number(t.month),
                         SqlNumber(v[1]),           SqlNumber(v[3]),
                         SqlNumber(v[5]),           SqlNumber(v[7])};
      if (withQuantity) {
        names << QStringLiteral("ncSL") << QStringLiteral("jfslLJ") << QStringLiteral("dfslLJ")
              << QStringLiteral("SL");
        values << SqlNumber(v[0]) << SqlNumber(v[2]) << SqlNumber(v[4]) << SqlNumber(v[6]);
      }
      if (ids.isEmpty()) {
        db->execute(QStringLiteral("INSERT INTO yeGL (") + names.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(")"));
      } else {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i) sets << names[i] + QStringLiteral("=") + values[i];
        db->execute(QStringLiteral("UPDATE yeGL SET ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE ID=") + QString::number(ids.first()));
        for (int i = 1; i < ids.size(); ++i)
          db->execute(QStringLiteral("DELETE * FROM yeGL WHERE ID=") + QString::number(ids[i]));
      }
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), t.dbName);
    return false;
  }
  return true;
}
