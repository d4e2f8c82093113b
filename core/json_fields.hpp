#pragma once

// The stored records' JSON forms, driven by one field list per record.
//
// A record declares `static constexpr auto Fields()`: a tuple of json_io::Field, one per stored
// member, in the order of the stored text. That one list drives reading (keys matched by name,
// unknown keys ignored, a missing key leaves the member alone), writing (keys in list order)
// and equality (SameFields). A value of the wrong kind is an error that names its key path; the
// path is only put into words when there is an error.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.hpp"
#include "engine/render/gradient.hpp"

namespace golf {

// The result of reading a record from text (or writing one): the value, or why there is none.
template <class T>
struct ParseResult {
  std::optional<T> value;
  std::string error;

  explicit operator bool() const { return value.has_value(); }
  static ParseResult Ok(T v) { return {std::move(v), {}}; }
  static ParseResult Fail(std::string why) { return {std::nullopt, std::move(why)}; }
};

namespace json_io {

using OrderedJson = nlohmann::ordered_json;

// One stored member of a record: its key in the text and the member it fills.
template <class Record, class T>
struct Field {
  std::string_view key;
  T Record::*member;
};
template <class Record, class T>
Field(std::string_view, T Record::*) -> Field<Record, T>;

template <class T>
concept HasFields = requires {
  T::Fields();
};

// Every field of the list equal.
template <HasFields T>
bool SameFields(const T& a, const T& b) {
  return std::apply([&](const auto&... f) { return ((a.*f.member == b.*f.member) && ...); },
                    T::Fields());
}

// Where a value sits in the text: a chain of frames on the reader's stack, written out as
// "objectsData[3]._position.x" only when an error needs it.
class Path {
 public:
  Path() = default;
  Path Key(std::string_view key) const { return Path(this, key, kIsKey); }
  Path Index(size_t index) const { return Path(this, {}, index); }
  bool IsRoot() const { return parent_ == nullptr; }
  std::string ToString() const;

 private:
  static constexpr size_t kIsKey = static_cast<size_t>(-1);
  Path(const Path* parent, std::string_view key, size_t index)
      : parent_(parent), key_(key), index_(index) {}
  const Path* parent_ = nullptr;
  std::string_view key_;
  size_t index_ = kIsKey;
};

// Thrown inside readers and writers only; the public functions turn it into an error text.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "'objectsData[3].rotation' is not a 32-bit integer".
[[noreturn]] void Fail(const Path& path, std::string_view expected);

// A borrowed callable, for the readers' callbacks (no allocation per call).
template <class Signature>
class FunctionRef;
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
  requires std::is_invocable_r_v<R, F&, Args...> &&
      (!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
          FunctionRef(F&& f)  // NOLINT: implicit on purpose
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

// One value of the text being read; what it holds is json_fields.cpp's business.
class Reader;

// Readers of the value kinds the records use.
void ReadValue(Reader& in, const Path& path, int32_t& out);
void ReadValue(Reader& in, const Path& path, int64_t& out);
void ReadValue(Reader& in, const Path& path, uint32_t& out);
void ReadValue(Reader& in, const Path& path, uint8_t& out);
void ReadValue(Reader& in, const Path& path, bool& out);
void ReadValue(Reader& in, const Path& path, float& out);
void ReadValue(Reader& in, const Path& path, std::string& out);
void ReadValue(Reader& in, const Path& path, engine::Vector2& out);
void ReadValue(Reader& in, const Path& path, engine::Color& out);
void ReadValue(Reader& in, const Path& path, engine::Gradient& out);
// Lists of plain values are read in one loop: a level's tile words are most of its text.
void ReadValue(Reader& in, const Path& path, std::vector<uint32_t>& out);
void ReadValue(Reader& in, const Path& path, std::vector<int32_t>& out);
void ReadValue(Reader& in, const Path& path, std::vector<uint8_t>& out);
void ReadValue(Reader& in, const Path& path, std::vector<std::string>& out);

// Calls `each(key, value)` for every member of the object `in`, in text order; a value that
// `each` leaves unread is skipped.
void ReadObject(Reader& in, const Path& path,
                FunctionRef<void(std::string_view key, Reader& value)> each);
// Calls `each(index, value)` for every item of the array `in`.
void ReadArray(Reader& in, const Path& path, FunctionRef<void(size_t index, Reader& item)> each);

template <HasFields T>
void ReadValue(Reader& in, const Path& path, T& out);
template <class T>
void ReadValue(Reader& in, const Path& path, std::vector<T>& out);
template <class T>
void ReadValue(Reader& in, const Path& path, std::deque<T>& out);

// Reads `value` into the field of `out` listed under `key`; false when no field has that key.
template <HasFields T>
bool ReadField(std::string_view key, Reader& value, const Path& path, T& out) {
  return std::apply(
      [&](const auto&... f) {
        return ((key == f.key ? (ReadValue(value, path.Key(f.key), out.*f.member), true) : false) ||
                ...);
      },
      T::Fields());
}

template <HasFields T>
void ReadValue(Reader& in, const Path& path, T& out) {
  ReadObject(in, path,
             [&](std::string_view key, Reader& value) { ReadField(key, value, path, out); });
}

template <class Seq>
void ReadSequence(Reader& in, const Path& path, Seq& out) {
  Seq items;
  ReadArray(in, path, [&](size_t index, Reader& item) {
    typename Seq::value_type value{};
    ReadValue(item, path.Index(index), value);
    items.push_back(std::move(value));
  });
  out = std::move(items);
}
template <class T>
void ReadValue(Reader& in, const Path& path, std::vector<T>& out) {
  ReadSequence(in, path, out);
}
template <class T>
void ReadValue(Reader& in, const Path& path, std::deque<T>& out) {
  ReadSequence(in, path, out);
}

// Texts larger than this are refused before they are parsed.
inline constexpr size_t kMaxTextBytes = size_t{4} << 20;

// Reads `text` as one JSON object through `read`. False, with `error` saying why, when the text
// is too large, is not valid JSON, is not an object or holds a value of the wrong kind.
bool ReadObjectText(std::string_view text, FunctionRef<void(Reader& root, const Path& path)> read,
                    std::string& error);

// The record in `text`; keys the text lacks keep the values of `start`.
template <HasFields T>
ParseResult<T> ReadText(std::string_view text, T start = T{}) {
  std::string error;
  const bool ok = ReadObjectText(
      text, [&](Reader& root, const Path& path) { ReadValue(root, path, start); }, error);
  if (!ok) return ParseResult<T>::Fail(std::move(error));
  return ParseResult<T>::Ok(std::move(start));
}

// Writing. ------------------------------------------------------------------------------------

// A float as the shortest decimal that reads back to the same float, so that 0.1f is
// written "0.1" and not "0.10000000149011612".
double FloatForJson(float value);

OrderedJson WriteValue(int32_t value, const Path& path);
OrderedJson WriteValue(int64_t value, const Path& path);
OrderedJson WriteValue(uint32_t value, const Path& path);
OrderedJson WriteValue(uint8_t value, const Path& path);
OrderedJson WriteValue(bool value, const Path& path);
// A float that is not finite has no JSON form: it fails the write with its path.
OrderedJson WriteValue(float value, const Path& path);
OrderedJson WriteValue(const std::string& value, const Path& path);
OrderedJson WriteValue(const engine::Vector2& value, const Path& path);
OrderedJson WriteValue(const engine::Color& value, const Path& path);

template <HasFields T>
OrderedJson WriteValue(const T& record, const Path& path);
template <class T>
OrderedJson WriteValue(const std::vector<T>& items, const Path& path);
template <class T>
OrderedJson WriteValue(const std::deque<T>& items, const Path& path);

template <class Seq>
OrderedJson WriteSequence(const Seq& items, const Path& path) {
  OrderedJson j = OrderedJson::array();
  auto& array = j.get_ref<OrderedJson::array_t&>();
  array.reserve(items.size());
  size_t index = 0;
  for (const auto& item : items) array.push_back(WriteValue(item, path.Index(index++)));
  return j;
}
template <class T>
OrderedJson WriteValue(const std::vector<T>& items, const Path& path) {
  return WriteSequence(items, path);
}
template <class T>
OrderedJson WriteValue(const std::deque<T>& items, const Path& path) {
  return WriteSequence(items, path);
}

template <HasFields T>
OrderedJson WriteValue(const T& record, const Path& path) {
  OrderedJson j = OrderedJson::object();
  std::apply(
      [&](const auto&... f) {
        ((j[std::string(f.key)] = WriteValue(record.*f.member, path.Key(f.key))), ...);
      },
      T::Fields());
  return j;
}

// Compact text; invalid UTF-8 in strings is replaced rather than failing the save.
std::string Dump(const OrderedJson& json);

// The record as JSON, or why it has none (a number that is not finite).
template <HasFields T>
ParseResult<OrderedJson> WriteJson(const T& record) {
  try {
    return ParseResult<OrderedJson>::Ok(WriteValue(record, Path()));
  } catch (const ReadError& e) {
    return ParseResult<OrderedJson>::Fail(e.what());
  }
}

// The record as compact text, or why it has none.
template <HasFields T>
ParseResult<std::string> WriteText(const T& record) {
  auto json = WriteJson(record);
  if (!json) return ParseResult<std::string>::Fail(std::move(json.error));
  return ParseResult<std::string>::Ok(Dump(*json.value));
}

}  // namespace json_io
}  // namespace golf
