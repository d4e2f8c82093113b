#pragma once

// Reading and writing helpers shared by the records' JSON forms. Reading matches keys by
// name, ignores unknown keys and leaves a field alone when its key is missing; a value of
// the wrong kind is an error that names the key path.

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.hpp"
#include "engine/render/gradient.hpp"

namespace golf {

// The result of reading a record from text: the record, or why it is not one.
template <class T>
struct ParseResult {
  std::optional<T> value;
  std::string error;

  explicit operator bool() const { return value.has_value(); }
  static ParseResult Ok(T v) { return {std::move(v), {}}; }
  static ParseResult Fail(std::string why) { return {std::nullopt, std::move(why)}; }
};

namespace json_io {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Thrown inside the readers only; the public FromJson functions turn it into an error text.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A float as the shortest decimal that reads back to the same float, so that 0.1f is
// written "0.1" and not "0.10000000149011612".
double FloatForJson(float value);

// Compact text; invalid UTF-8 in strings is replaced rather than failing the save.
std::string Dump(const OrderedJson& json);

// Parses text into a JSON object or throws ReadError with the parser's reason.
Json ParseObject(std::string_view text);

[[noreturn]] void Fail(std::string_view path, std::string_view expected);
std::string Child(std::string_view path, std::string_view key);
std::string Child(std::string_view path, size_t index);

void ReadValue(const Json& j, std::string_view path, int32_t& out);
void ReadValue(const Json& j, std::string_view path, uint32_t& out);
void ReadValue(const Json& j, std::string_view path, uint8_t& out);
void ReadValue(const Json& j, std::string_view path, bool& out);
void ReadValue(const Json& j, std::string_view path, float& out);
void ReadValue(const Json& j, std::string_view path, std::string& out);
void ReadValue(const Json& j, std::string_view path, engine::Vector2& out);
void ReadValue(const Json& j, std::string_view path, engine::Color& out);
void ReadValue(const Json& j, std::string_view path, engine::Gradient::Key& out);
void ReadValue(const Json& j, std::string_view path, engine::Gradient& out);

OrderedJson WriteValue(const engine::Vector2& v);
OrderedJson WriteValue(const engine::Color& c);

// Records provide `void ReadJson(const Json&, std::string_view path, Record&)`, found by
// argument-dependent lookup.
template <class T>
auto ReadValue(const Json& j, std::string_view path, T& out) -> decltype(ReadJson(j, path, out)) {
  if (!j.is_object()) Fail(path, "an object");
  ReadJson(j, path, out);
}

template <class Seq>
void ReadSequence(const Json& j, std::string_view path, Seq& out) {
  if (!j.is_array()) Fail(path, "an array");
  Seq items;
  size_t index = 0;
  for (const Json& item : j) {
    typename Seq::value_type value{};
    ReadValue(item, Child(path, index++), value);
    items.push_back(std::move(value));
  }
  out = std::move(items);
}

template <class T>
void ReadValue(const Json& j, std::string_view path, std::vector<T>& out) {
  ReadSequence(j, path, out);
}
template <class T>
void ReadValue(const Json& j, std::string_view path, std::deque<T>& out) {
  ReadSequence(j, path, out);
}

// Reads object[key] into out when the key is present.
template <class T>
void ReadField(const Json& object, std::string_view path, const char* key, T& out) {
  auto it = object.find(key);
  if (it != object.end()) ReadValue(*it, Child(path, key), out);
}

// Runs a reader and turns a ReadError (or a parse failure) into a failed result.
template <class T, class Reader>
ParseResult<T> ParseText(std::string_view text, Reader&& read) {
  try {
    return ParseResult<T>::Ok(read(ParseObject(text)));
  } catch (const ReadError& e) {
    return ParseResult<T>::Fail(e.what());
  }
}

}  // namespace json_io
}  // namespace golf
