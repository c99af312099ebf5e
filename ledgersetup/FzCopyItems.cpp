#include "ledgersetup/FzCopyItems.h"

#include <QSet>

#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

namespace {

QString ItemKey(qlonglong bh, const QString& mc) { return QString::number(bh) + QLatin1Char('\t') + mc; }

// The rows of a statement on an open connection.
void OpenOn(jetdb::Dataset& ds, const DbConnection& conn, const QString& sql,
            const QStringList& params = {}) {
  ds.setConnection(conn);
  ds.setSql(sql);
  ds.setParameterValues(params);
  ds.open();
}

}  // namespace

FzCopyResult CopyAuxItems(const FzCopyRequest& request, const std::function<void(int, int)>& progress) {
  FzCopyResult result;
  try {
    SelectDbPassword(request.sourceDb);
    DbConnection source = jetdb::Connection::open(DbFilePath(request.sourceDb), DbPassword);
    SelectDbPassword(request.targetDb);
    DbConnection target = jetdb::Connection::open(DbFilePath(request.targetDb), DbPassword);

    QSet<QString> present;
    {
      jetdb::Dataset items;
      OpenOn(items, target, QStringLiteral("select id,bh,mc from fzkmGL"));
      for (items.first(); !items.eof(); items.next())
        present.insert(ItemKey(items.fieldByName(QStringLiteral("bh")).asInteger(),
                               items.fieldByName(QStringLiteral("mc")).asString()));
    }
    QSet<QString> accounts;
    {
      jetdb::Dataset chart;
      OpenOn(chart, target, QStringLiteral("select dm from kjkmGL"));
      for (chart.first(); !chart.eof(); chart.next())
        accounts.insert(chart.fieldByName(QStringLiteral("dm")).asString().trimmed());
    }
    QSet<qlonglong> withBalance;
    if (request.onlyWithBalance) {
      jetdb::Dataset balances;
      OpenOn(balances, source, QStringLiteral("select year,month,kjdm,fzdm1,slYE,jeYE from jdy_ym_kmfz5"),
             {QStringLiteral("0"), QStringLiteral("z"), QString::number(request.year),
              QString::number(request.month)});
      for (balances.first(); !balances.eof(); balances.next())
        if (balances.fieldByName(QStringLiteral("slYE")).asFloat() != 0 ||
            balances.fieldByName(QStringLiteral("jeYE")).asFloat() != 0)
          withBalance.insert(balances.fieldByName(QStringLiteral("fzdm1")).asInteger());
    }

    jetdb::Dataset items;
    OpenOn(items, source, QStringLiteral("select * from fzkmGL"));
    const int total = items.recordCount();
    const QStringList fields = items.fieldNames();

    jetdb::Transaction tx(*target);
    jetdb::Dataset added;
    OpenOn(added, target, QStringLiteral("select * from fzkmGL where false"));
    int done = 0;
    for (items.first(); !items.eof(); items.next()) {
      const qlonglong id = items.fieldByName(QStringLiteral("id")).asInteger();
      const bool copy = !present.contains(ItemKey(items.fieldByName(QStringLiteral("bh")).asInteger(),
                                                  items.fieldByName(QStringLiteral("mc")).asString())) &&
                        (!request.onlyWithBalance || withBalance.contains(id));
      if (copy) {
        added.append();
        for (const QString& name : fields) {
          if (name.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0) continue;
          jetdb::Field to = added.findField(name);
          jetdb::Field from = items.fieldByName(name);
          if (!to.isValid() || from.isNull()) continue;
          to.setValue(from.value());
        }
        jetdb::Field reserved = added.findField(QStringLiteral("flMC"));
        if (reserved.isValid() && !reserved.asString().trimmed().isEmpty() &&
            !accounts.contains(reserved.asString().trimmed()))
          reserved.setAsString(QString());
        added.post();
        ++result.copied;
      }
      ++done;
      if (progress) progress(done, total);
    }
    tx.commit();
    result.ok = true;
  } catch (const jetdb::Error& e) {
    result.ok = false;
    result.copied = 0;
    result.error = e.message();
  }
  return result;
}
