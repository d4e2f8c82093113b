#include "core/json_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <simdjson.h>

namespace golf::json_io {

// Texts are checked whole by simdjson's DOM parser (structure, literals, UTF-8, depth), which
// parses every value on the way, and are then read field by field from what it made. A number
// out of range fails that check: such a text is read instead with the on-demand parser, which
// parses a number only when a field asks for it, so the error names the field that holds it.
// Both ways give the same values and, for a value of the wrong kind, the same error.
class Reader {
 public:
  simdjson::ondemand::value value;  // when the check failed on a number
  simdjson::dom::element checked;   // otherwise
  bool hasChecked = false;
};

namespace {

// Parsers keep their buffers between texts; a text much larger than usual gets parsers of its
// own so that their memory goes with it.
constexpr size_t kReusedParserBytes = size_t{256} << 10;

struct Parsers {
  simdjson::dom::parser dom;
  simdjson::ondemand::parser onDemand;
  bool busy = false;
};

bool IsValueKindError(simdjson::error_code e) {
  return e == simdjson::INCORRECT_TYPE || e == simdjson::NUMBER_ERROR ||
         e == simdjson::NUMBER_OUT_OF_RANGE;
}

[[noreturn]] void FailText(simdjson::error_code e) {
  throw ReadError(fmt::format("not valid JSON: {}", simdjson::error_message(e)));
}

// A getter's error: the value is of another kind, or the text broke off.
[[noreturn]] void FailValue(const Path& path, std::string_view expected, simdjson::error_code e) {
  if (!IsValueKindError(e)) FailText(e);
  Fail(path, expected);
}

// Doubles beyond this round to infinity as floats (FLT_MAX plus half its last step).
constexpr double kFloatLimit = 0x1.ffffffp127;

template <class Int>
void ReadInteger(Reader& in, const Path& path, Int& out, std::string_view what) {
  if constexpr (std::is_signed_v<Int>) {
    int64_t v = 0;
    if (auto e = in.hasChecked ? in.checked.get_int64().get(v) : in.value.get_int64().get(v))
      FailValue(path, what, e);
    if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max())
      Fail(path, what);
    out = static_cast<Int>(v);
  } else {
    uint64_t v = 0;
    if (auto e = in.hasChecked ? in.checked.get_uint64().get(v) : in.value.get_uint64().get(v))
      FailValue(path, what, e);
    if (v > std::numeric_limits<Int>::max()) Fail(path, what);
    out = static_cast<Int>(v);
  }
}

template <class Int>
void ReadIntegers(Reader& in, const Path& path, std::vector<Int>& out, std::string_view what) {
  std::vector<Int> items;
  Reader item;
  if (in.hasChecked) {
    simdjson::dom::array array;
    if (auto e = in.checked.get_array().get(array)) FailValue(path, "an array", e);
    // A level's grid is thousands of these: the check's number taken as it stands, and the
    // reader that names the problem only for one that does not fit.
    using Wide = std::conditional_t<std::is_signed_v<Int>, int64_t, uint64_t>;
    items.reserve(array.size());
    size_t index = 0;
    for (simdjson::dom::element element : array) {
      Wide v = 0;
      if (element.get<Wide>().get(v) || v < std::numeric_limits<Int>::min() ||
          v > std::numeric_limits<Int>::max()) {
        item.checked = element;
        item.hasChecked = true;
        Int value{};
        ReadInteger(item, path.Index(index), value, what);  // fails, naming the item
      }
      items.push_back(static_cast<Int>(v));
      ++index;
    }
  } else {
    simdjson::ondemand::array array;
    if (auto e = in.value.get_array().get(array)) FailValue(path, "an array", e);
    size_t index = 0;
    for (auto element : array) {
      if (auto e = element.get(item.value)) FailText(e);
      Int value{};
      ReadInteger(item, path.Index(index++), value, what);
      items.push_back(value);
    }
  }
  out = std::move(items);
}

// True when the text may hold the integer -0, which the check reads as a plain 0 (for a float,
// +0 instead of -0; for an unsigned integer, a value the on-demand parser refuses). Such a text
// is read the on-demand way; a "-0" inside a string only costs that.
bool MayHoldNegativeZero(std::string_view text) {
  for (size_t at = text.find('-'); at != std::string_view::npos; at = text.find('-', at + 1)) {
    if (at + 1 >= text.size() || text[at + 1] != '0') continue;
    const char after = at + 2 < text.size() ? text[at + 2] : ' ';
    if (after != '.' && after != 'e' && after != 'E') return true;
  }
  return false;
}

}  // namespace

std::string Path::ToString() const {
  std::vector<const Path*> chain;
  for (const Path* p = this; p != nullptr && p->parent_ != nullptr; p = p->parent_)
    chain.push_back(p);
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Path& p = **it;
    if (p.index_ != kIsKey) {
      text += fmt::format("[{}]", p.index_);
    } else {
      if (!text.empty()) text += '.';
      text += p.key_;
    }
  }
  return text;
}

void Fail(const Path& path, std::string_view expected) {
  throw ReadError(fmt::format("'{}' is not {}", path.ToString(), expected));
}

void ReadValue(Reader& in, const Path& path, int32_t& out) {
  ReadInteger(in, path, out, "a 32-bit integer");
}

void ReadValue(Reader& in, const Path& path, int64_t& out) {
  ReadInteger(in, path, out, "a 64-bit integer");
}

void ReadValue(Reader& in, const Path& path, uint32_t& out) {
  ReadInteger(in, path, out, "an unsigned 32-bit integer");
}

void ReadValue(Reader& in, const Path& path, uint8_t& out) {
  ReadInteger(in, path, out, "a byte (0-255)");
}

void ReadValue(Reader& in, const Path& path, bool& out) {
  if (auto e = in.hasChecked ? in.checked.get_bool().get(out) : in.value.get_bool().get(out))
    FailValue(path, "true or false", e);
}

void ReadValue(Reader& in, const Path& path, float& out) {
  constexpr std::string_view what = "a number that fits a 32-bit float";
  double v = 0;
  if (auto e = in.hasChecked ? in.checked.get_double().get(v) : in.value.get_double().get(v))
    FailValue(path, what, e);
  if (!(std::fabs(v) < kFloatLimit)) Fail(path, what);
  out = static_cast<float>(v);
}

void ReadValue(Reader& in, const Path& path, std::string& out) {
  std::string_view v;
  if (auto e = in.hasChecked ? in.checked.get_string().get(v) : in.value.get_string().get(v))
    FailValue(path, "a string", e);
  out.assign(v);
}

void ReadValue(Reader& in, const Path& path, engine::Vector2& out) {
  ReadObject(in, path, [&](std::string_view key, Reader& value) {
    if (key == "x") ReadValue(value, path.Key("x"), out.x);
    if (key == "y") ReadValue(value, path.Key("y"), out.y);
  });
}

void ReadValue(Reader& in, const Path& path, engine::Color& out) {
  ReadObject(in, path, [&](std::string_view key, Reader& value) {
    if (key == "r") ReadValue(value, path.Key("r"), out.r);
    if (key == "g") ReadValue(value, path.Key("g"), out.g);
    if (key == "b") ReadValue(value, path.Key("b"), out.b);
    if (key == "a") ReadValue(value, path.Key("a"), out.a);
  });
}

void ReadValue(Reader& in, const Path& path, engine::Gradient& out) {
  ReadObject(in, path, [&](std::string_view key, Reader& value) {
    if (key != "keys") return;
    const Path keysPath = path.Key("keys");
    std::vector<engine::Gradient::Key> keys;
    ReadArray(value, keysPath, [&](size_t index, Reader& item) {
      const Path itemPath = keysPath.Index(index);
      engine::Gradient::Key k;
      ReadObject(item, itemPath, [&](std::string_view name, Reader& v) {
        if (name == "time") ReadValue(v, itemPath.Key("time"), k.time);
        if (name == "color") ReadValue(v, itemPath.Key("color"), k.color);
      });
      keys.push_back(k);
    });
    out.keys = std::move(keys);
  });
  std::stable_sort(out.keys.begin(), out.keys.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
}

void ReadValue(Reader& in, const Path& path, std::vector<uint32_t>& out) {
  ReadIntegers(in, path, out, "an unsigned 32-bit integer");
}

void ReadValue(Reader& in, const Path& path, std::vector<int32_t>& out) {
  ReadIntegers(in, path, out, "a 32-bit integer");
}

void ReadValue(Reader& in, const Path& path, std::vector<uint8_t>& out) {
  ReadIntegers(in, path, out, "a byte (0-255)");
}

void ReadValue(Reader& in, const Path& path, std::vector<std::string>& out) {
  std::vector<std::string> items;
  ReadArray(in, path, [&](size_t index, Reader& item) {
    ReadValue(item, path.Index(index), items.emplace_back());
  });
  out = std::move(items);
}

void ReadObject(Reader& in, const Path& path,
                FunctionRef<void(std::string_view key, Reader& value)> each) {
  Reader value;
  if (in.hasChecked) {
    simdjson::dom::object object;
    if (auto e = in.checked.get_object().get(object)) FailValue(path, "an object", e);
    value.hasChecked = true;
    for (const simdjson::dom::key_value_pair field : object) {
      value.checked = field.value;
      each(field.key, value);
    }
    return;
  }
  simdjson::ondemand::object object;
  if (auto e = in.value.get_object().get(object)) FailValue(path, "an object", e);
  for (auto field : object) {
    std::string_view key;
    if (auto e = field.unescaped_key().get(key)) FailText(e);
    if (auto e = field.value().get(value.value)) FailText(e);
    each(key, value);
  }
}

void ReadArray(Reader& in, const Path& path, FunctionRef<void(size_t index, Reader& item)> each) {
  size_t index = 0;
  Reader item;
  if (in.hasChecked) {
    simdjson::dom::array array;
    if (auto e = in.checked.get_array().get(array)) FailValue(path, "an array", e);
    item.hasChecked = true;
    for (simdjson::dom::element element : array) {
      item.checked = element;
      each(index++, item);
    }
    return;
  }
  simdjson::ondemand::array array;
  if (auto e = in.value.get_array().get(array)) FailValue(path, "an array", e);
  for (auto element : array) {
    if (auto e = element.get(item.value)) FailText(e);
    each(index++, item);
  }
}

bool ReadObjectText(std::string_view text, FunctionRef<void(Reader& root, const Path& path)> read,
                    std::string& error) {
  if (text.size() > kMaxTextBytes) {
    error = fmt::format("the text is {} bytes; at most {} are read", text.size(), kMaxTextBytes);
    return false;
  }
  thread_local Parsers shared;
  std::unique_ptr<Parsers> own;
  Parsers* parsers = &shared;
  if (shared.busy || text.size() > kReusedParserBytes) {
    own = std::make_unique<Parsers>();
    parsers = own.get();
  }
  parsers->busy = true;
  struct Release {
    Parsers* p;
    ~Release() { p->busy = false; }
  } release{parsers};

  const simdjson::padded_string padded(text);
  try {
    // A number out of range is left to the on-demand reading, where the field that holds it
    // names itself.
    simdjson::dom::element checked;
    const auto whole = parsers->dom.parse(padded).get(checked);
    if (whole && !IsValueKindError(whole)) FailText(whole);
    if (!whole && !checked.is_object()) throw ReadError("not a JSON object");
    const Path path;
    if (!whole && !MayHoldNegativeZero(text)) {
      Reader root;
      root.checked = checked;
      root.hasChecked = true;
      read(root, path);
      return true;
    }

    simdjson::ondemand::document doc;
    if (auto e = parsers->onDemand.iterate(padded).get(doc)) FailText(e);
    Reader root;
    if (auto e = doc.get_value().get(root.value)) {
      if (IsValueKindError(e) || e == simdjson::SCALAR_DOCUMENT_AS_VALUE)
        throw ReadError("not a JSON object");
      FailText(e);
    }
    simdjson::ondemand::json_type type;
    if (auto e = root.value.type().get(type)) FailText(e);
    if (type != simdjson::ondemand::json_type::object) throw ReadError("not a JSON object");
    read(root, path);
    if (auto end = doc.current_location(); !end.error()) {
      throw ReadError("not valid JSON: more text after the object");
    }
  } catch (const ReadError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Writing. ------------------------------------------------------------------------------------

double FloatForJson(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  if (ec != std::errc{}) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

std::string Dump(const OrderedJson& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

OrderedJson WriteValue(int32_t value, const Path&) { return value; }
OrderedJson WriteValue(int64_t value, const Path&) { return value; }
OrderedJson WriteValue(uint32_t value, const Path&) { return value; }
OrderedJson WriteValue(uint8_t value, const Path&) { return value; }
OrderedJson WriteValue(bool value, const Path&) { return value; }

OrderedJson WriteValue(float value, const Path& path) {
  if (!std::isfinite(value)) {
    throw ReadError(
        fmt::format("'{}' is {}: only finite numbers can be written", path.ToString(), value));
  }
  return FloatForJson(value);
}

OrderedJson WriteValue(const std::string& value, const Path&) { return value; }

OrderedJson WriteValue(const engine::Vector2& v, const Path& path) {
  OrderedJson j = OrderedJson::object();
  j["x"] = WriteValue(v.x, path.Key("x"));
  j["y"] = WriteValue(v.y, path.Key("y"));
  return j;
}

OrderedJson WriteValue(const engine::Color& c, const Path& path) {
  OrderedJson j = OrderedJson::object();
  j["r"] = WriteValue(c.r, path.Key("r"));
  j["g"] = WriteValue(c.g, path.Key("g"));
  j["b"] = WriteValue(c.b, path.Key("b"));
  j["a"] = WriteValue(c.a, path.Key("a"));
  return j;
}

}  // namespace golf::json_io
