/*
 * Reads fields out of a snapshot and turns a failed read into a DbException that names the
 * document and the field. The typed getters share one helper, which looks the field up, applies
 * the value's accessor and rewords its error.
 */
#include "online/db/document.hpp"

#include "online/db/error.hpp"

namespace golf::db {

// "users/ann" gives "ann"; a path without a slash is its own id.
std::string Snapshot::id() const {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Snapshot::Has(std::string_view field) const { return fields.find(field) != fields.end(); }

// The reference points into `fields`, so it lasts only as long as this snapshot keeps them.
const Value& Snapshot::Field(std::string_view field) const {
  auto it = fields.find(field);
  if (it == fields.end()) {
    throw DbException(NotFound(exists ? path + " has no field \"" + std::string(field) + "\""
                                      : "no document at " + path));
  }
  return it->second;
}

namespace {
// decltype(auto) lets Text pass on a reference instead of one to a copy. The lookup stays outside
// the try, so a missing field remains kNotFound and only accessor errors become kInvalidArgument.
template <class Get>
decltype(auto) Typed(const Snapshot& s, std::string_view field, Get get) {
  const Value& v = s.Field(field);
  try {
    return get(v);
  } catch (const DbException& e) {
    throw DbException(InvalidArgument("the field \"" + std::string(field) + "\" of " + s.path +
                                      ": " + e.error().message));
  }
}
}  // namespace

const std::string& Snapshot::Text(std::string_view field) const {
  return Typed(*this, field, [](const Value& v) -> const std::string& { return v.text(); });
}
int64_t Snapshot::Integer(std::string_view field) const {
  return Typed(*this, field, [](const Value& v) { return v.integer(); });
}
bool Snapshot::Boolean(std::string_view field) const {
  return Typed(*this, field, [](const Value& v) { return v.boolean(); });
}
Timestamp Snapshot::TimestampField(std::string_view field) const {
  return Typed(*this, field, [](const Value& v) { return v.timestamp(); });
}
std::vector<std::string> Snapshot::TextArray(std::string_view field) const {
  return Typed(*this, field, [](const Value& v) {
    std::vector<std::string> out;
    for (const Value& item : v.array()) out.push_back(item.text());
    return out;
  });
}

}  // namespace golf::db
