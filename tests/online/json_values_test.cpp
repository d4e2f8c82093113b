// Documents as JSON: what the operators' tool reads and prints.
#include <gtest/gtest.h>

#include "online/db/json_values.hpp"

namespace golf::testing {
namespace {

using db::Code;
using db::FieldValue;
using db::Value;

TEST(DocJson, ReadsEveryKindAndEveryInstruction) {
  // The integer has magnitude 2^53 + 1, which a double cannot hold, so a reader that passed it
  // through floating point would fail the check below. An object with a single $ key is read as a
  // timestamp or a write instruction, not as a map.
  auto fields = db::WriteFieldsFromText(R"({
    "text": "ação", "int": -9007199254740993, "yes": true, "none": null,
    "list": ["a", 1, [false]], "when": {"$timestamp": "2024-01-07T00:00:00Z"},
    "now": {"$serverTime": true}, "more": {"$increment": -2}, "add": {"$arrayUnion": ["x"]}
  })");
  ASSERT_TRUE(fields) << fields.error().ToString();
  const auto& f = fields.value();
  EXPECT_EQ(f.at("text"), FieldValue(Value("ação")));
  EXPECT_EQ(f.at("int"), FieldValue(Value(int64_t{-9007199254740993})));
  EXPECT_EQ(f.at("yes"), FieldValue(Value(true)));
  EXPECT_EQ(f.at("none"), FieldValue(Value()));
  EXPECT_EQ(f.at("list"), FieldValue(Value(Value::Array{"a", 1, Value(Value::Array{false})})));
  EXPECT_EQ(f.at("when").operand().timestamp().time_since_epoch(),
            std::chrono::seconds(1704585600));
  EXPECT_EQ(f.at("now"), FieldValue::ServerTimestamp());
  EXPECT_EQ(f.at("more"), FieldValue::Increment(-2));
  EXPECT_EQ(f.at("add"), FieldValue::ArrayUnion({"x"}));
}

TEST(DocJson, RefusesWhatTheDatabaseCannotHold) {
  // 18446744073709551615 is 2^64 - 1: it fits an unsigned 64-bit integer but not the int64_t that
  // values hold. February 30 has the right shape for a date, so the day must be checked against
  // its month as well.
  const char* bad[] = {
      R"([1, 2])",                              // not an object
      R"({"n": 1.5})",                          // fractions
      R"({"n": 18446744073709551615})",         // beyond 64 bits
      R"({"m": {"a": 1}})",                     // maps
      R"({"t": {"$timestamp": "yesterday"}})",  // not a date
      R"({"t": {"$timestamp": "2023-02-30T00:00:00Z"}})",
      R"({"s": {"$serverTime": false}})",
      R"({"i": {"$increment": "1"}})",
      R"({"a": {"$arrayUnion": 3}})",
      R"({"": 1})",  // empty field name
      R"({"n": 1)",  // not JSON
  };
  for (const char* text : bad) {
    auto r = db::WriteFieldsFromText(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().code, Code::kInvalidArgument) << text;
    EXPECT_FALSE(r.error().message.empty());
  }
}

TEST(DocJson, TimestampsRoundTripWithZonesAndFractions) {
  struct Case {
    const char* text;
    int64_t micros;
  };
  // Both offsets land on the same instant: 21:00 plus three hours, and 01:30 less one and a half,
  // are midnight UTC on January 7. Digits past the microsecond are cut, not rounded: .1234567
  // gives 123456, where rounding would give 123457. The last case is one microsecond before the
  // epoch, so its count is negative.
  const Case cases[] = {
      {"2024-01-07T00:00:00Z", 1704585600000000},
      {"2024-01-07T00:00:00.5Z", 1704585600500000},
      {"2024-01-07T00:00:00.1234567Z", 1704585600123456},
      {"2024-01-06T21:00:00-03:00", 1704585600000000},
      {"2024-01-07T01:30:00+01:30", 1704585600000000},
      {"1969-12-31T23:59:59.999999Z", -1},
  };
  for (const Case& c : cases) {
    auto t = db::ParseTimestamp(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->time_since_epoch().count(), c.micros) << c.text;
    // Compares instants, not texts: the printed form is in UTC with six decimals, so it can differ
    // from the input.
    EXPECT_EQ(db::ParseTimestamp(db::FormatTimestamp(*t)), t) << c.text;
  }
  // In turn: no time, no zone, month 13, hour 24, an offset of 25 hours, and text after the zone.
  for (const char* bad :
       {"2024-01-07", "2024-01-07T00:00:00", "2024-13-01T00:00:00Z", "2024-01-07T24:00:00Z",
        "2024-01-07T00:00:00+25:00", "2024-01-07T00:00:00Zx"})
    EXPECT_FALSE(db::ParseTimestamp(bad)) << bad;
  EXPECT_EQ(db::FormatTimestamp(*db::ParseTimestamp("2024-01-07T00:00:00Z")),
            "2024-01-07T00:00:00.000000Z");
}

TEST(DocJson, PrintsWhatItReads) {
  const db::Fields fields{{"a", Value(Value::Array{1, "two", Value()})},
                          {"t", Value(*db::ParseTimestamp("2024-01-07T00:00:00Z"))}};
  const std::string text = db::FieldsToJson(fields).dump();
  EXPECT_EQ(text, R"({"a":[1,"two",null],"t":{"$timestamp":"2024-01-07T00:00:00.000000Z"}})");
  auto back = db::WriteFieldsFromText(text);
  ASSERT_TRUE(back);
  // Reading gives write fields, so the plain value to compare is the operand.
  EXPECT_EQ(back.value().at("t").operand(), fields.at("t"));
  EXPECT_EQ(back.value().at("a").operand(), fields.at("a"));
}

}  // namespace
}  // namespace golf::testing
