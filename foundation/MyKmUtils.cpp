#include "foundation/MyKmUtils.h"

#include "foundation/MyDBUtils.h"

namespace {

// A rule's digit; the rule holds digits only, anything else adds nothing.
int RuleDigit(QChar c) { return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0; }

QString QuoteSql(const QString& text) {
  QString q = text;
  q.replace(u'\'', QStringLiteral("''"));
  return u'\'' + q + u'\'';
}

// Whole months counted from year 0, month 1; floor division keeps negative
// spans right.
int MonthIndex(int year, int month) { return year * 12 + (month - 1); }
int YearOfIndex(int index) { return index >= 0 ? index / 12 : -((-index + 11) / 12); }
int MonthOfIndex(int index) { return index - YearOfIndex(index) * 12 + 1; }

}  // namespace

int QuarterEndMonth(int Month, int Default) {
  if (Month >= 1 && Month <= 12) return ((Month - 1) / 3 + 1) * 3;
  return Default;
}

QString AuxClassName(int Class, bool BlankForNone) {
  switch (Class) {
    case 0:
      return BlankForNone ? QString() : QStringLiteral("(无)");
    case 1:
    case 2:
      return QStringLiteral("户头");
    case 3:
    case 4:
      return QStringLiteral("实物");
    case 5:
      return QStringLiteral("项目");
    case 6:
      return QStringLiteral("部门");
    case 7:
      return QStringLiteral("单位");
    case 9:
      return QStringLiteral("摊销或预提");
    case 13:
    case 14:
      return QStringLiteral("固定资产");
    default:
      return QStringLiteral("(非法)");
  }
}

QString AttributeName(int Attribute, bool BlankForNone) {
  switch (Attribute) {
    case 0:
      return BlankForNone ? QString() : QStringLiteral("(无)");
    case 1:
      return QStringLiteral("户头");
    case 2:
      return QStringLiteral("日记账");
    case 3:
      return QStringLiteral("实物");
    case 4:
      return QStringLiteral("实物加数量");
    case 5:
      return QStringLiteral("项目");
    case 6:
      return QStringLiteral("部门");
    case 7:
      return QStringLiteral("单位");
    case 9:
      return QStringLiteral("摊销或预提");
    case 13:
      return QStringLiteral("固定资产折旧");
    case 14:
      return QStringLiteral("固定资产原值");
    default:
      return QStringLiteral("(非法)");
  }
}

int AuxClassOfAttribute(int Attribute) {
  switch (Attribute) {
    case 2:
      return 1;
    case 4:
      return 3;
    case 14:
      return 13;
    default:
      return Attribute;
  }
}

QString AuxClassFilter(int Class) {
  switch (Class) {
    case 1:
    case 2:
      return QStringLiteral(" ((bh = 1) or (bh = 2)) ");
    case 3:
    case 4:
      return QStringLiteral(" ((bh = 3) or (bh = 4)) ");
    case 5:
      return QStringLiteral("  (bh = 5) ");
    case 6:
      return QStringLiteral("  (bh = 6) ");
    case 7:
      return QStringLiteral("  (bh = 7) ");
    case 9:
      return QStringLiteral("  (bh = 9) ");
    case 13:
    case 14:
      return QStringLiteral(" ((bh =13) or (bh =14)) ");
    default:
      return QStringLiteral("  (bh = 0) ");
  }
}

bool AttributesCompatible(int Attr1, int Attr2, int Mode) {
  if (Mode == 0) return Attr1 == Attr2;
  if (Mode == 1) return AuxClassOfAttribute(Attr1) == AuxClassOfAttribute(Attr2);
  if (Attr1 == 0 || Attr1 == Attr2) return true;
  // Goods with quantity may stand where plain goods are asked for, not the
  // other way round; holder and journal serve each other.
  return (Attr1 == 3 && Attr2 == 4) || (Attr1 == 1 && Attr2 == 2) || (Attr1 == 2 && Attr2 == 1);
}

QString LikeLiteral(const QString& Text) {
  QString out;
  out.reserve(Text.size());
  for (QChar c : Text) {
    if (c == u'%' || c == u'*' || c == u'[') {
      out += u'[';
      out += c;
      out += u']';
    } else {
      out += c;
    }
  }
  return out;
}

QString BuildSearchFilter(const QString& Column1, const QString& Column2, const QString& Column3,
                          const QString& Column4, const QString& Text) {
  const QString text = Text.trimmed();
  if (text.isEmpty()) return {};
  // 做 (GBK D7F6) sorts after ASCII and the common Chinese characters, so
  // Text + 做 bounds everything that begins with Text.
  const QString q = QuoteSql(text);
  const QString q2 = QuoteSql(text + QStringLiteral("做"));
  const QString q3 = QuoteSql(u'%' + LikeLiteral(text) + u'%');
  auto term = [&](const QString& column) -> QString {
    return QStringLiteral("( ") + column + QStringLiteral(" >= ") + q + QStringLiteral(" and ") + column +
           QStringLiteral(" <= ") + q2 + QStringLiteral(") or ( ") + column + QStringLiteral(" like ") + q3;
  };
  QString filter;
  for (const QString* column : {&Column1, &Column2, &Column3}) {
    if (!column->trimmed().isEmpty()) filter += term(*column) + QStringLiteral(") or ");
  }
  if (!Column4.trimmed().isEmpty()) {
    filter += term(Column4) + QStringLiteral(")    ");
  } else if (filter.endsWith(QStringLiteral(" or "))) {
    // Without the last column the final "or" would leave the filter unfinished.
    filter.chop(4);
  }
  return filter;
}

int CodeLevel(const QString& CodeRule, const QString& Code) {
  const QString rule = CodeRule.trimmed();
  const qsizetype length = Code.trimmed().size();
  if (rule.isEmpty() || length == 0) return 0;
  int sum = 0;
  for (qsizetype i = 0; i < rule.size(); ++i) {
    sum += RuleDigit(rule.at(i));
    if (sum == length) return int(i + 1);
  }
  return 0;
}

int ChildCodeLength(const QString& CodeRule, int Level) {
  const QString rule = CodeRule.trimmed();
  if (rule.isEmpty() || Level < 1 || Level >= rule.size()) return 0;
  int sum = 0;
  for (int i = 0; i <= Level; ++i) sum += RuleDigit(rule.at(i));
  return sum;
}

int MaxAccountCodeLength(const QString& DbName, int Default) {
  DbQuery query;
  int result = Default;
  if (OpenQuery(query, DbName, QStringLiteral("SELECT max(len([dm])) AS maxLen FROM kjkmGL"))) {
    if (!query->isEmpty()) {
      query->first();
      const qlonglong longest = query->fieldByName(QStringLiteral("maxLen")).asInteger();
      if (longest > 0) result = int(longest);
    }
  }
  CloseQuery(query, true);
  return result;
}

void PreviousPeriod(int FloorYear, int FloorMonth, int Year, int Month, int& OutYear, int& OutMonth,
                    bool Clamp) {
  if (Month <= 1) {
    OutYear = Year - 1;
    OutMonth = 12;
  } else {
    OutYear = Year;
    OutMonth = Month - 1;
  }
  if (Clamp && ComparePeriods(OutYear, OutMonth, FloorYear, FloorMonth, false) > 0) {
    OutYear = FloorYear;
    OutMonth = FloorMonth;
  }
}

int ComparePeriods(int Year1, int Month1, int Year2, int Month2, bool AsDifference) {
  const int difference = (Year2 - Year1) * 12 + (Month2 - Month1);
  if (AsDifference) return difference;
  if (Year1 != Year2) return Year1 < Year2 ? 1 : -1;
  if (Month1 != Month2) return Month1 < Month2 ? 1 : -1;
  return 0;
}

// The span's first month lies Months - 1 months before (Year, Month). Counting
// in whole months keeps a span of 0 months ending in December in the next
// year (January) instead of giving a month 13.
int SpanStartYear(int Year, int Month, int Months, int Mode) {
  if (Mode != -1) return Year;
  return YearOfIndex(MonthIndex(Year, Month) - (Months - 1));
}

int SpanStartMonth(int Year, int Month, int Months, int Mode) {
  if (Mode != -1) return Month;
  return MonthOfIndex(MonthIndex(Year, Month) - (Months - 1));
}
