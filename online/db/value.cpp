/*
 * Gives Value its checked reads and its query order, and builds the write instructions of
 * FieldValue. Each typed accessor tests the kind first and throws through one shared helper on a
 * mismatch. The comparison reads the variant directly, since equal kinds have already been
 * established there.
 */
#include "online/db/value.hpp"

#include "online/db/error.hpp"

namespace golf::db {
namespace {

// Declared noreturn because the accessors go straight on to std::get after calling it.
[[noreturn]] void WrongKind(Value::Kind want, Value::Kind have) {
  throw DbException(InvalidArgument("the value is " + std::string(KindName(have)) + ", not " +
                                    std::string(KindName(want))));
}

}  // namespace

std::string_view KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::kNull: return "null";
    case Value::Kind::kBoolean: return "a boolean";
    case Value::Kind::kInteger: return "an integer";
    case Value::Kind::kTimestamp: return "a timestamp";
    case Value::Kind::kText: return "text";
    case Value::Kind::kArray: return "an array";
  }
  return "unknown";
}

Value Value::TextArray(const std::vector<std::string>& items) {
  Array a;
  a.reserve(items.size());
  for (const std::string& s : items) a.emplace_back(s);
  return Value(std::move(a));
}

bool Value::boolean() const {
  if (!is(Kind::kBoolean)) WrongKind(Kind::kBoolean, kind());
  return std::get<bool>(v_);
}
int64_t Value::integer() const {
  if (!is(Kind::kInteger)) WrongKind(Kind::kInteger, kind());
  return std::get<int64_t>(v_);
}
Timestamp Value::timestamp() const {
  if (!is(Kind::kTimestamp)) WrongKind(Kind::kTimestamp, kind());
  return std::get<Timestamp>(v_);
}
const std::string& Value::text() const {
  if (!is(Kind::kText)) WrongKind(Kind::kText, kind());
  return std::get<std::string>(v_);
}
const Value::Array& Value::array() const {
  if (!is(Kind::kArray)) WrongKind(Kind::kArray, kind());
  return std::get<Array>(v_);
}

std::strong_ordering Value::operator<=>(const Value& other) const {
  // A kind is the variant's index, so the enumerators of Kind must stay in the order of the
  // variant's alternatives. Integer 5 sorts before text "1" because kInteger precedes kText.
  if (kind() != other.kind()) return kind() <=> other.kind();
  switch (kind()) {
    case Kind::kNull: return std::strong_ordering::equal;
    case Kind::kBoolean: return std::get<bool>(v_) <=> std::get<bool>(other.v_);
    case Kind::kInteger: return std::get<int64_t>(v_) <=> std::get<int64_t>(other.v_);
    case Kind::kTimestamp: return std::get<Timestamp>(v_) <=> std::get<Timestamp>(other.v_);
    case Kind::kText: {
      // The sign alone counts. A prefix sorts first: "ab" comes before "abc".
      const int c = std::get<std::string>(v_).compare(std::get<std::string>(other.v_));
      return c < 0 ? std::strong_ordering::less
                   : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    case Kind::kArray: {
      const Array& a = std::get<Array>(v_);
      const Array& b = std::get<Array>(other.v_);
      // The first unequal pair decides: [1, 9] sorts before [2, 0]. If one array is a prefix of
      // the other, the shorter is less: [1] before [1, 0].
      for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (auto c = a[i] <=> b[i]; c != 0) return c;
      return a.size() <=> b.size();
    }
  }
  return std::strong_ordering::equal;
}

// The operand is a null placeholder, because the time is known only at commit.
FieldValue FieldValue::ServerTimestamp() { return FieldValue(Op::kServerTimestamp, Value()); }
// Stored as an integer Value, which lets readers of the operand call integer() without a kind
// check.
FieldValue FieldValue::Increment(int64_t by) { return FieldValue(Op::kIncrement, Value(by)); }
FieldValue FieldValue::ArrayUnion(Value::Array elements) {
  return FieldValue(Op::kArrayUnion, Value(std::move(elements)));
}

}  // namespace golf::db
