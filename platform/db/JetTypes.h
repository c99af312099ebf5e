#pragma once
// The data types of Jet: the type words a column or parameter declaration may
// use, the SQLite declaration each type is stored under and the range of the
// whole-number types. Table definitions, parameter declarations, the fields of
// a dataset, the integer conversions and the system-database builder all read
// this one table.

#include <QString>
#include <cstdint>
#include <optional>

namespace jetdb {

enum class JetType : std::uint8_t {
  Text,  // text(n), string, varchar …
  Memo,  // text without a width, memo, longtext …
  Byte,
  Short,
  Long,
  Counter,  // autonumber: a long filled in by the engine
  Single,
  Double,
  Currency,
  Boolean,
  DateTime,
  Binary,
  Guid,
};

// The type a Jet type word names, in any letter case: "short", "smallint",
// "integer2" … all name Short. "text" names Text when a width follows it and
// Memo otherwise. nullopt for a word Jet does not know.
std::optional<JetType> jetTypeFromName(const QString& word, bool hasWidth = false);

// The width of a text column without one.
constexpr int kDefaultTextWidth = 255;

// The SQLite declaration a column of the type is made with, e.g.
// "TEXT(20) COLLATE JETGBK" or "SMALLINT". width counts for Text only
// (kDefaultTextWidth when not positive).
QString sqliteDeclaration(JetType type, int width = 0);

// The type of a column from its declared SQLite type: the declarations above,
// and SQLite's own words for tables it made itself (CREATE TABLE … AS).
// *width is a text column's width, 0 for the others. nullopt when unknown.
std::optional<JetType> jetTypeFromDeclaration(const QString& declaration, int* width = nullptr);

struct IntegerRange {
  qint64 lo;
  qint64 hi;
  bool contains(double v) const { return v >= double(lo) && v <= double(hi); }
};

// The values a whole-number type holds (Byte, Short, Long, Counter); nullopt
// for the other types.
std::optional<IntegerRange> integerRange(JetType type);

}  // namespace jetdb
