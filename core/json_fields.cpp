#include "core/json_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace golf::json_io {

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

Json ParseObject(std::string_view text) {
  Json j;
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    throw ReadError(fmt::format("not valid JSON: {}", e.what()));
  }
  if (!j.is_object()) throw ReadError("not a JSON object");
  return j;
}

void Fail(std::string_view path, std::string_view expected) {
  throw ReadError(fmt::format("'{}' is not {}", path, expected));
}

std::string Child(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

std::string Child(std::string_view path, size_t index) {
  return fmt::format("{}[{}]", path, index);
}

namespace {

template <class Int>
void ReadInteger(const Json& j, std::string_view path, Int& out, std::string_view what) {
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) {
      out = static_cast<Int>(v);
      return;
    }
  } else if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v >= static_cast<int64_t>(std::numeric_limits<Int>::min()) &&
        v <= static_cast<int64_t>(std::numeric_limits<Int>::max())) {
      out = static_cast<Int>(v);
      return;
    }
  }
  Fail(path, what);
}

}  // namespace

void ReadValue(const Json& j, std::string_view path, int32_t& out) {
  ReadInteger(j, path, out, "a 32-bit integer");
}

void ReadValue(const Json& j, std::string_view path, uint32_t& out) {
  ReadInteger(j, path, out, "an unsigned 32-bit integer");
}

void ReadValue(const Json& j, std::string_view path, uint8_t& out) {
  ReadInteger(j, path, out, "a byte (0-255)");
}

void ReadValue(const Json& j, std::string_view path, bool& out) {
  if (!j.is_boolean()) Fail(path, "true or false");
  out = j.get<bool>();
}

void ReadValue(const Json& j, std::string_view path, float& out) {
  if (!j.is_number()) Fail(path, "a number");
  out = j.get<float>();
}

void ReadValue(const Json& j, std::string_view path, std::string& out) {
  if (!j.is_string()) Fail(path, "a string");
  out = j.get<std::string>();
}

void ReadValue(const Json& j, std::string_view path, engine::Vector2& out) {
  if (!j.is_object()) Fail(path, "an object");
  ReadField(j, path, "x", out.x);
  ReadField(j, path, "y", out.y);
}

void ReadValue(const Json& j, std::string_view path, engine::Color& out) {
  if (!j.is_object()) Fail(path, "an object");
  ReadField(j, path, "r", out.r);
  ReadField(j, path, "g", out.g);
  ReadField(j, path, "b", out.b);
  ReadField(j, path, "a", out.a);
}

void ReadValue(const Json& j, std::string_view path, engine::Gradient::Key& out) {
  if (!j.is_object()) Fail(path, "an object");
  ReadField(j, path, "time", out.time);
  ReadField(j, path, "color", out.color);
}

void ReadValue(const Json& j, std::string_view path, engine::Gradient& out) {
  if (!j.is_object()) Fail(path, "an object");
  ReadField(j, path, "keys", out.keys);
  std::stable_sort(out.keys.begin(), out.keys.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
}

OrderedJson WriteValue(const engine::Vector2& v) {
  OrderedJson j = OrderedJson::object();
  j["x"] = FloatForJson(v.x);
  j["y"] = FloatForJson(v.y);
  return j;
}

OrderedJson WriteValue(const engine::Color& c) {
  OrderedJson j = OrderedJson::object();
  j["r"] = FloatForJson(c.r);
  j["g"] = FloatForJson(c.g);
  j["b"] = FloatForJson(c.b);
  j["a"] = FloatForJson(c.a);
  return j;
}

}  // namespace golf::json_io
