/*
 * Turns a document's fields into one binary string and back. EncodeFields writes the format byte,
 * the field count and then each name and value; DecodeFields reads all of it into Fields, while
 * DecodeField walks the names and skips values until it meets the one asked for. Both decoders go
 * through Reader, whose position only moves forward and whose methods return false on malformed
 * input, so a caller must stop at the first false. PutValue, ValueAt and SkipValue have to agree
 * on the bytes of every tag.
 */
#include "online/db/codec.hpp"

#include <cstdint>

namespace golf::db {
namespace {

// Decoders compare this for equality, so raising it makes blobs already stored unreadable unless
// the old format is handled as well.
constexpr unsigned char kFormat = 1;
// Arrays inside arrays: deep enough for any real document, shallow enough for the stack.
constexpr int kMaxDepth = 32;

// These numbers are in stored data: renumbering one would misread existing documents. A boolean is
// carried by its tag alone, with no payload.
enum Tag : unsigned char {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInteger = 3,
  kTimestamp = 4,
  kText = 5,
  kArray = 6
};

// Seven bits a byte, lowest first, with the high bit set on each byte but the last: 300 becomes
// 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Interleaves the signs so that small negative numbers stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
// Without it -1 would take ten bytes. The right shift of a negative v yields all ones, which flips
// the bits.
uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

void PutBytes(std::string& out, std::string_view bytes) {
  PutVarint(out, bytes.size());
  out.append(bytes);
}

void PutValue(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull: out += static_cast<char>(kNull); break;
    case Value::Kind::kBoolean: out += static_cast<char>(v.boolean() ? kTrue : kFalse); break;
    case Value::Kind::kInteger:
      out += static_cast<char>(kInteger);
      PutVarint(out, ZigZag(v.integer()));
      break;
    case Value::Kind::kTimestamp:
      out += static_cast<char>(kTimestamp);
      PutVarint(out, ZigZag(v.timestamp().time_since_epoch().count()));
      break;
    case Value::Kind::kText:
      out += static_cast<char>(kText);
      PutBytes(out, v.text());
      break;
    case Value::Kind::kArray:
      out += static_cast<char>(kArray);
      PutVarint(out, v.array().size());
      for (const Value& item : v.array()) PutValue(out, item);
      break;
  }
}

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  // Accepts at most ten bytes, enough for 64 bits (the last shift is 63); a tenth byte that still
  // has its high bit set fails.
  bool Varint(uint64_t& out) {
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= data_.size()) return false;
      const auto byte = static_cast<unsigned char>(data_[pos_++]);
      out |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool Bytes(std::string& out) {
    uint64_t n = 0;
    // Compares with what is left rather than adding n to pos_, which a huge n could overflow. The
    // subtraction cannot wrap, since pos_ never passes the end.
    if (!Varint(n) || n > data_.size() - pos_) return false;
    out.assign(data_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool Byte(unsigned char& out) {
    if (pos_ >= data_.size()) return false;
    out = static_cast<unsigned char>(data_[pos_++]);
    return true;
  }
  // `depth` counts the arrays around this value; callers outside start at 0.
  bool ValueAt(Value& out, int depth) {
    unsigned char tag = 0;
    if (!Byte(tag)) return false;
    uint64_t n = 0;
    switch (tag) {
      case kNull: out = Value(); return true;
      case kFalse: out = Value(false); return true;
      case kTrue: out = Value(true); return true;
      case kInteger:
        if (!Varint(n)) return false;
        out = Value(UnZigZag(n));
        return true;
      case kTimestamp:
        if (!Varint(n)) return false;
        out = Value(Timestamp(std::chrono::microseconds(UnZigZag(n))));
        return true;
      case kText: {
        std::string s;
        if (!Bytes(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case kArray: {
        // An item takes at least its tag byte, so a count above the bytes left is damage; refusing
        // it here keeps a bad count from allocating a huge array below.
        if (depth >= kMaxDepth || !Varint(n) || n > data_.size() - pos_) return false;
        Value::Array items(n);
        for (Value& item : items)
          if (!ValueAt(item, depth + 1)) return false;
        out = Value(std::move(items));
        return true;
      }
      default: return false;
    }
  }
  // Steps over one value without building it.
  bool SkipValue(int depth) {
    unsigned char tag = 0;
    if (!Byte(tag)) return false;
    uint64_t n = 0;
    switch (tag) {
      case kNull:
      case kFalse:
      case kTrue: return true;
      case kInteger:
      case kTimestamp: return Varint(n);
      case kText:
        if (!Varint(n) || n > data_.size() - pos_) return false;
        pos_ += n;
        return true;
      case kArray:
        if (depth >= kMaxDepth || !Varint(n) || n > data_.size() - pos_) return false;
        for (uint64_t i = 0; i < n; ++i)
          if (!SkipValue(depth + 1)) return false;
        return true;
      default: return false;
    }
  }
  // The view points into the input, so comparing names copies nothing; it is valid only as long as
  // that input.
  bool Name(std::string_view& out) {
    uint64_t n = 0;
    if (!Varint(n) || n > data_.size() - pos_) return false;
    out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeFields(const Fields& fields) {
  std::string out;
  out += static_cast<char>(kFormat);
  PutVarint(out, fields.size());
  for (const auto& [name, value] : fields) {
    PutBytes(out, name);
    PutValue(out, value);
  }
  return out;
}

Result<Fields> DecodeFields(std::string_view data) {
  if (data.empty()) return Unavailable("a stored document is empty (damaged store)");
  if (static_cast<unsigned char>(data[0]) != kFormat)
    return Unavailable("a stored document has format " +
                       std::to_string(static_cast<unsigned char>(data[0])) +
                       "; this build reads format " + std::to_string(kFormat));
  Reader in(data.substr(1));
  uint64_t count = 0;
  // A loose bound that turns away absurd counts early; the reads in the loop catch the rest.
  if (!in.Varint(count) || count > data.size()) return Unavailable("a stored document is damaged");
  Fields fields;
  for (uint64_t i = 0; i < count; ++i) {
    std::string name;
    Value value;
    if (!in.Bytes(name) || !in.ValueAt(value, 0))
      return Unavailable("a stored document is damaged");
    // Names were written in the order of Fields, so the end is the right hint and each insertion
    // avoids a search.
    fields.emplace_hint(fields.end(), std::move(name), std::move(value));
  }
  if (!in.AtEnd()) return Unavailable("a stored document is damaged (trailing bytes)");
  return fields;
}

// Stops at the match, so bytes behind the field are not checked: success here does not mean that
// DecodeFields would accept the whole document.
Result<std::optional<Value>> DecodeField(std::string_view data, std::string_view name) {
  if (data.empty() || static_cast<unsigned char>(data[0]) != kFormat) {
    auto whole = DecodeFields(data);  // says what is wrong with it
    return whole ? Result<std::optional<Value>>(std::optional<Value>{}) : whole.error();
  }
  Reader in(data.substr(1));
  uint64_t count = 0;
  if (!in.Varint(count) || count > data.size()) return Unavailable("a stored document is damaged");
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view field;
    if (!in.Name(field)) return Unavailable("a stored document is damaged");
    if (field == name) {
      Value value;
      if (!in.ValueAt(value, 0)) return Unavailable("a stored document is damaged");
      return std::optional<Value>(std::move(value));
    }
    // Fields are stored in name order: past the name, it is not there.
    if (field > name) return std::optional<Value>{};
    if (!in.SkipValue(0)) return Unavailable("a stored document is damaged");
  }
  return std::optional<Value>{};
}

size_t EncodedSize(std::string_view path, const Fields& fields) {
  // Does a full encode just to measure it, so the size includes the format byte and the field
  // count.
  return path.size() + EncodeFields(fields).size();
}

}  // namespace golf::db
