/*
 * Converts database values to JSON and back, and timestamps to text and back. Going out,
 * FieldsToJson runs ValueToJson on each field, which recurses into arrays and hands times to
 * FormatTimestamp. Coming in, WriteFieldsFromText parses text for WriteFieldsFromJson, which
 * checks each name, picks out the write instructions and leaves other values to ValueFromJson. The
 * first bad item ends a conversion with an error, so a caller never receives a partial result. The
 * functions share no state.
 */
#include "online/db/json_values.hpp"

#include <charconv>

#include "online/db/path.hpp"

namespace golf::db {
namespace {

using Json = nlohmann::json;

// Reads a field of exactly `len` characters. from_chars alone would stop early and take 1 from
// "1:", so the end pointer is compared as well.
bool ReadInt(std::string_view text, size_t pos, size_t len, int& out) {
  if (pos + len > text.size()) return false;
  const char* begin = text.data() + pos;
  auto [ptr, ec] = std::from_chars(begin, begin + len, out);
  return ec == std::errc{} && ptr == begin + len;
}

std::string Describe(std::string_view where) {
  return where.empty() ? "a value" : "the field \"" + std::string(where) + "\"";
}

}  // namespace

std::string FormatTimestamp(Timestamp t) {
  using namespace std::chrono;
  // floor rounds towards the past, which keeps the time of day non-negative before 1970: one
  // microsecond before the epoch gives 1969-12-31 and 23:59:59.999999.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<microseconds> time{t - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%06dZ",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return buf;
}

std::optional<Timestamp> ParseTimestamp(std::string_view s) {
  int y, mo, d, h, mi, sec;
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') ||
      s[13] != ':' || s[16] != ':')
    return std::nullopt;
  if (!ReadInt(s, 0, 4, y) || !ReadInt(s, 5, 2, mo) || !ReadInt(s, 8, 2, d) ||
      !ReadInt(s, 11, 2, h) || !ReadInt(s, 14, 2, mi) || !ReadInt(s, 17, 2, sec))
    return std::nullopt;
  size_t pos = 19;
  int64_t micros = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits past the sixth are counted but dropped, so the fraction is cut, not rounded:
      // ".1234567" gives 123456.
      if (digits < 6) micros = micros * 10 + (s[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    // Scales a short fraction up to microseconds: ".5" leaves `micros` at 5 with one digit, and
    // five multiplications make it 500000.
    for (int i = digits; i < 6; ++i) micros *= 10;
  }
  int offsetMinutes = 0;
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh, om;
    // An offset must be the last six characters; testing that first keeps s[pos + 3] in range.
    if (pos + 6 != s.size() || s[pos + 3] != ':' || !ReadInt(s, pos + 1, 2, oh) ||
        !ReadInt(s, pos + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offsetMinutes = (s[pos] == '+' ? 1 : -1) * (oh * 60 + om);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)),
                           day(static_cast<unsigned>(d))};
  // ok() refuses dates the calendar lacks, such as 2023-02-29. A leap second written as :60 is
  // refused too.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  // The offset is subtracted because local time runs ahead of UTC when it is positive:
  // 02:00:00+02:00 has offsetMinutes 120 and becomes 00:00:00Z.
  return Timestamp(sys_days(ymd)) + hours(h) + minutes(mi) + seconds(sec) + microseconds(micros) -
         minutes(offsetMinutes);
}

nlohmann::ordered_json ValueToJson(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull: return nullptr;
    case Value::Kind::kBoolean: return v.boolean();
    case Value::Kind::kInteger: return v.integer();
    case Value::Kind::kText: return v.text();
    case Value::Kind::kTimestamp: return {{"$timestamp", FormatTimestamp(v.timestamp())}};
    case Value::Kind::kArray: {
      nlohmann::ordered_json a = nlohmann::ordered_json::array();
      for (const Value& item : v.array()) a.push_back(ValueToJson(item));
      return a;
    }
  }
  return nullptr;
}

nlohmann::ordered_json FieldsToJson(const Fields& fields) {
  // ordered_json keeps insertion order, so the names come out in the order `fields` iterates.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [name, value] : fields) j[name] = ValueToJson(value);
  return j;
}

Result<Value> ValueFromJson(const Json& j, std::string_view where) {
  switch (j.type()) {
    case Json::value_t::null: return Value();
    case Json::value_t::boolean: return Value(j.get<bool>());
    case Json::value_t::number_integer: return Value(j.get<int64_t>());
    // nlohmann's parser gives non-negative whole numbers this type and negative ones
    // number_integer, so the upper bound is checked here.
    case Json::value_t::number_unsigned: {
      const auto u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(INT64_MAX))
        return InvalidArgument(Describe(where) + " is larger than a 64-bit integer");
      return Value(static_cast<int64_t>(u));
    }
    case Json::value_t::number_float:
      return InvalidArgument(Describe(where) + " holds " + j.dump() +
                             ": numbers must be whole (64-bit integers)");
    case Json::value_t::string: {
      std::string s = j.get<std::string>();
      return Value(std::move(s));
    }
    case Json::value_t::array: {
      Value::Array items;
      for (const Json& item : j) {
        // `where` is passed on unchanged, so an error deep inside an array still names the field.
        auto v = ValueFromJson(item, where);
        if (!v) return v.error();
        items.push_back(std::move(v.value()));
      }
      return Value(std::move(items));
    }
    case Json::value_t::object: {
      // An object with a second key beside $timestamp falls through to the refusal below.
      if (j.size() == 1 && j.contains("$timestamp") && j["$timestamp"].is_string()) {
        auto t = ParseTimestamp(j["$timestamp"].get<std::string>());
        if (!t)
          return InvalidArgument(Describe(where) + ": \"" + j["$timestamp"].get<std::string>() +
                                 "\" is not a date such as 2024-01-07T00:00:00Z");
        return Value(*t);
      }
      return InvalidArgument(Describe(where) + " holds an object " + j.dump() +
                             "; only {\"$timestamp\": \"...\"} is a value");
    }
    default: return InvalidArgument(Describe(where) + " holds an unsupported JSON value");
  }
}

Result<WriteFields> WriteFieldsFromJson(const Json& j) {
  if (!j.is_object()) return InvalidArgument("the fields must be a JSON object, got " + j.dump());
  WriteFields out;
  for (const auto& [name, value] : j.items()) {
    if (auto s = ValidateFieldName(name); !s) return s.error();
    // An instruction must be the object's sole key. Objects that match none of the three,
    // {"$timestamp": ...} among them, go on to ValueFromJson, which accepts or refuses them.
    if (value.is_object() && value.size() == 1) {
      if (value.contains("$serverTime")) {
        if (value["$serverTime"] != true)
          return InvalidArgument("the field \"" + name + "\": write {\"$serverTime\": true}");
        out.emplace(name, FieldValue::ServerTimestamp());
        continue;
      }
      if (value.contains("$increment")) {
        const Json& by = value["$increment"];
        if (!by.is_number_integer())
          return InvalidArgument("the field \"" + name + "\": $increment takes a whole number");
        out.emplace(name, FieldValue::Increment(by.get<int64_t>()));
        continue;
      }
      if (value.contains("$arrayUnion")) {
        const Json& items = value["$arrayUnion"];
        if (!items.is_array())
          return InvalidArgument("the field \"" + name + "\": $arrayUnion takes an array");
        auto v = ValueFromJson(items, name);
        if (!v) return v.error();
        // array() fits here because ValueFromJson turns a JSON array into an array value or fails.
        out.emplace(name, FieldValue::ArrayUnion(v.value().array()));
        continue;
      }
    }
    auto v = ValueFromJson(value, name);
    if (!v) return v.error();
    out.emplace(name, FieldValue(std::move(v.value())));
  }
  return out;
}

Result<WriteFields> WriteFieldsFromText(std::string_view text) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value and
  // is tested for below.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded())
    return InvalidArgument("the fields are not valid JSON: " + std::string(text));
  return WriteFieldsFromJson(j);
}

}  // namespace golf::db
