#pragma once

#include <chrono>
#include <compare>
#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace golf::db {

// Commit times and stored dates: microseconds since 1970-01-01T00:00:00Z.
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;

// One field value of a document.
class Value {
 public:
  // In query order: values of different kinds sort by kind first.
  enum class Kind : uint8_t { kNull, kBoolean, kInteger, kTimestamp, kText, kArray };
  using Array = std::vector<Value>;

  Value() = default;
  Value(std::nullptr_t) {}  // NOLINT: implicit on purpose
  Value(bool b) : v_(b) {}  // NOLINT
  template <std::integral I>
  requires(!std::same_as<I, bool>) Value(I i) : v_(static_cast<int64_t>(i)) {}  // NOLINT
  Value(std::string s) : v_(std::move(s)) {}                                    // NOLINT
  Value(std::string_view s) : v_(std::string(s)) {}                             // NOLINT
  Value(const char* s) : v_(std::string(s)) {}                                  // NOLINT
  Value(Timestamp t) : v_(t) {}                                                 // NOLINT
  Value(Array a) : v_(std::move(a)) {}                                          // NOLINT
  static Value TextArray(const std::vector<std::string>& items);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is(Kind k) const { return kind() == k; }

  // Reading as another kind throws DbException (invalid argument) naming both kinds.
  bool boolean() const;
  int64_t integer() const;
  Timestamp timestamp() const;
  const std::string& text() const;
  const Array& array() const;

  bool operator==(const Value&) const = default;
  // Query order: kind, then value (text bytewise, arrays element by element).
  std::strong_ordering operator<=>(const Value& other) const;

 private:
  std::variant<std::monostate, bool, int64_t, Timestamp, std::string, Array> v_;
};

std::string_view KindName(Value::Kind kind);

// A document's fields, by name.
using Fields = std::map<std::string, Value, std::less<>>;

// A value to write: a plain value or an instruction that the store carries out at commit.
class FieldValue {
 public:
  enum class Op : uint8_t { kSet, kServerTimestamp, kIncrement, kArrayUnion };

  FieldValue(Value v) : value_(std::move(v)) {}  // NOLINT: implicit on purpose
  template <class T>
  requires std::constructible_from<Value, T> FieldValue(T&& v)  // NOLINT
      : value_(Value(std::forward<T>(v))) {}

  // The commit time of the write.
  static FieldValue ServerTimestamp();
  // Adds `by` (which may be negative) to an integer field; a missing or non-integer field
  // counts as 0.
  static FieldValue Increment(int64_t by);
  // Appends each element not already present, in order; a missing or non-array field counts
  // as empty.
  static FieldValue ArrayUnion(Value::Array elements);

  Op op() const { return op_; }
  // The plain value, the increment (as an integer) or the elements to add (as an array).
  const Value& operand() const { return value_; }
  bool operator==(const FieldValue&) const = default;

 private:
  FieldValue(Op op, Value v) : op_(op), value_(std::move(v)) {}
  Op op_ = Op::kSet;
  Value value_;
};

using WriteFields = std::map<std::string, FieldValue, std::less<>>;

}  // namespace golf::db
