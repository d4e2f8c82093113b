/*
 * Translates snapshots, commits, queries and errors between their in-memory form and the JSON
 * exchanged by client and server. Writers build ordered_json, so keys keep the order in which they
 * are added. Parsers test that a key is present and has the right type before they read it, and
 * stop at the first problem. A malformed document from the server is reported as unavailable,
 * while a malformed commit or query is an invalid argument. Parsers check shape, and leave the
 * rules of commits and queries to the store.
 */
#include "online/db/wire.hpp"

#include "online/db/json_values.hpp"

namespace golf::db {
namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// Tells an absent or non-text time from text that does not parse, with a separate message for
// each.
Result<Timestamp> TimeFrom(const Json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string()) return InvalidArgument(std::string("no ") + key);
  auto t = ParseTimestamp(j[key].get<std::string>());
  if (!t) return InvalidArgument(std::string(key) + " is not a date");
  return *t;
}

// The presence test has to come first: operator[] on a const json object with a missing key is
// undefined behaviour.
bool IsText(const Json& j, const char* key) { return j.contains(key) && j[key].is_string(); }
// A number written with a fraction, such as 3.0, is a float to the JSON library and fails this
// test.
bool IsInteger(const Json& j, const char* key) {
  return j.contains(key) && j[key].is_number_integer();
}

}  // namespace

OJson SnapshotToJson(const Snapshot& s) {
  OJson j = {{"path", s.path}, {"exists", s.exists}, {"version", s.version}};
  // A missing document is sent with its path, exists and version alone, and SnapshotFromJson asks
  // for no more in that case.
  if (s.exists) {
    j["createTime"] = FormatTimestamp(s.createTime);
    j["updateTime"] = FormatTimestamp(s.updateTime);
    j["fields"] = FieldsToJson(s.fields);
  }
  return j;
}

Result<Snapshot> SnapshotFromJson(const Json& j) {
  if (!j.is_object() || !IsText(j, "path") || !j.contains("exists") || !j["exists"].is_boolean() ||
      !IsInteger(j, "version"))
    return Unavailable("the server sent a document in an unknown form");
  Snapshot s;
  s.path = j["path"].get<std::string>();
  s.exists = j["exists"].get<bool>();
  s.version = j["version"].get<int64_t>();
  // The times and fields keep their defaults, even if the JSON carries some.
  if (!s.exists) return s;
  auto created = TimeFrom(j, "createTime");
  auto updated = TimeFrom(j, "updateTime");
  // The errors from TimeFrom are replaced here, since invalid argument would blame the caller for
  // what the server sent.
  if (!created || !updated || !j.contains("fields") || !j["fields"].is_object())
    return Unavailable("the server sent " + s.path + " without its times or fields");
  s.createTime = created.value();
  s.updateTime = updated.value();
  for (const auto& [name, value] : j["fields"].items()) {
    auto v = ValueFromJson(value, name);
    if (!v) return Unavailable(s.path + ": " + v.error().message);
    s.fields.emplace(name, std::move(v.value()));
  }
  return s;
}

// A plain value is written as ValueToJson gives it, and an instruction becomes an object with a
// single key starting with "$". Increment(-2) on field "n" gives {"n": {"$increment": -2}}.
OJson WriteFieldsToJson(const WriteFields& fields) {
  OJson j = OJson::object();
  for (const auto& [name, fv] : fields) {
    switch (fv.op()) {
      case FieldValue::Op::kSet: j[name] = ValueToJson(fv.operand()); break;
      case FieldValue::Op::kServerTimestamp: j[name] = {{"$serverTime", true}}; break;
      case FieldValue::Op::kIncrement: j[name] = {{"$increment", fv.operand().integer()}}; break;
      case FieldValue::Op::kArrayUnion:
        j[name] = {{"$arrayUnion", ValueToJson(fv.operand())}};
        break;
    }
  }
  return j;
}

OJson CommitToJson(const CommitRequest& c) {
  OJson writes = OJson::array();
  for (const Write& w : c.writes) {
    const char* op = w.kind == Write::Kind::kSet      ? "set"
                     : w.kind == Write::Kind::kUpdate ? "update"
                                                      : "delete";
    OJson jw = {{"op", op}, {"path", w.path}};
    // The key is left out entirely for a delete, because CommitFromJson refuses a delete that has
    // it, whatever its value.
    if (w.kind != Write::Kind::kDelete) jw["fields"] = WriteFieldsToJson(w.fields);
    writes.push_back(std::move(jw));
  }
  // Written even when empty, although CommitFromJson also accepts a commit without this key.
  OJson pre = OJson::array();
  for (const Precondition& p : c.preconditions)
    pre.push_back({{"path", p.path}, {"version", p.version}});
  return {{"writes", std::move(writes)}, {"preconditions", std::move(pre)}};
}

// Builds the request in the order of the JSON arrays, and returns an error instead of a partial
// request when one entry is bad. An empty "writes" array passes here.
Result<CommitRequest> CommitFromJson(const Json& j) {
  if (!j.is_object() || !j.contains("writes") || !j["writes"].is_array())
    return InvalidArgument("a commit is an object with a \"writes\" array");
  CommitRequest c;
  for (const Json& jw : j["writes"]) {
    if (!jw.is_object() || !IsText(jw, "op") || !IsText(jw, "path"))
      return InvalidArgument("every write needs an \"op\" and a \"path\"");
    const std::string op = jw["op"].get<std::string>();
    Write w;
    w.path = jw["path"].get<std::string>();
    if (op == "set")
      w.kind = Write::Kind::kSet;
    else if (op == "update")
      w.kind = Write::Kind::kUpdate;
    else if (op == "delete")
      w.kind = Write::Kind::kDelete;
    else
      return InvalidArgument("\"" + op + "\" is not a write: set, update or delete");
    // "set" and "update" must have the key, so a caller with no fields to give has to say so
    // explicitly.
    if (w.kind != Write::Kind::kDelete) {
      if (!jw.contains("fields"))
        return InvalidArgument("the write of " + w.path + " has no fields");
      auto fields = WriteFieldsFromJson(jw["fields"]);
      if (!fields) return fields.error();
      w.fields = std::move(fields.value());
    } else if (jw.contains("fields")) {
      return InvalidArgument("a delete of " + w.path + " carries fields");
    }
    c.writes.push_back(std::move(w));
  }
  // An absent key leaves the list empty, which makes the commit unconditional. An explicit null
  // counts as present and is refused, as it is not an array.
  if (j.contains("preconditions")) {
    if (!j["preconditions"].is_array())
      return InvalidArgument("\"preconditions\" must be an array");
    for (const Json& jp : j["preconditions"]) {
      if (!jp.is_object() || !IsText(jp, "path") || !IsInteger(jp, "version"))
        return InvalidArgument("every precondition needs a \"path\" and a whole \"version\"");
      c.preconditions.push_back({jp["path"].get<std::string>(), jp["version"].get<int64_t>()});
    }
  }
  return c;
}

OJson QueryToJson(const Query& q) {
  OJson j = {{"collection", q.collection}};
  OJson where = OJson::array();
  for (const Query::Equal& e : q.equals)
    where.push_back({{"field", e.field}, {"value", ValueToJson(e.value)}});
  j["where"] = std::move(where);
  if (q.orderBy)
    j["orderBy"] = {{"field", q.orderBy->field}, {"descending", q.orderBy->descending}};
  // Tests whether a limit was given, not its number, so a limit of 0 is still written.
  if (q.limit) j["limit"] = *q.limit;
  return j;
}

Result<Query> QueryFromJson(const Json& j) {
  if (!j.is_object() || !IsText(j, "collection"))
    return InvalidArgument("a query is an object with a \"collection\"");
  Query q;
  q.collection = j["collection"].get<std::string>();
  // "where", "orderBy" and "limit" are optional: without them the query keeps its defaults and
  // names just a collection.
  if (j.contains("where")) {
    if (!j["where"].is_array()) return InvalidArgument("\"where\" must be an array");
    for (const Json& e : j["where"]) {
      if (!e.is_object() || !IsText(e, "field") || !e.contains("value"))
        return InvalidArgument("every filter needs a \"field\" and a \"value\"");
      auto v = ValueFromJson(e["value"], e["field"].get<std::string>());
      if (!v) return v.error();
      q.equals.push_back({e["field"].get<std::string>(), std::move(v.value())});
    }
  }
  if (j.contains("orderBy")) {
    const Json& o = j["orderBy"];
    if (!o.is_object() || !IsText(o, "field"))
      return InvalidArgument("\"orderBy\" needs a \"field\"");
    // Only a JSON true sorts downwards. An absent key, false, 1 or the text "true" all give
    // ascending order.
    q.orderBy = Query::OrderBy{o["field"].get<std::string>(),
                               o.contains("descending") && o["descending"] == true};
  }
  if (j.contains("limit")) {
    if (!j["limit"].is_number_integer()) return InvalidArgument("\"limit\" must be a whole number");
    q.limit = j["limit"].get<int64_t>();
  }
  return q;
}

// The two keys here are the ones ErrorFromBody looks for.
OJson ErrorToJson(const Error& e) {
  return {{"code", std::string(CodeName(e.code))}, {"message", e.message}};
}

// Rebuilds the server's error by joining code and message as "code: message" for Error::Parse. The
// HTTP status is used only when the body is not such an object: a 502 with an HTML page becomes
// unavailable with "the server answered HTTP 502".
Error ErrorFromBody(int status, const std::string& body) {
  // The false turns off exceptions, so a body that is not JSON comes back as a discarded value.
  Json j = Json::parse(body, nullptr, false);
  if (!j.is_discarded() && j.is_object() && IsText(j, "code") && IsText(j, "message")) {
    Error e = Error::Parse(j["code"].get<std::string>() + ": " + j["message"].get<std::string>());
    return e;
  }
  return Unavailable("the server answered HTTP " + std::to_string(status));
}

int HttpStatusOf(Code code) {
  switch (code) {
    case Code::kNotFound: return 404;
    case Code::kFailedPrecondition: return 409;
    case Code::kInvalidArgument: return 400;
    case Code::kPermissionDenied: return 403;
    case Code::kUnavailable: return 503;
    case Code::kDeadlineExceeded: return 504;
  }
  // A code that matches no case above is answered as a general server error.
  return 500;
}

}  // namespace golf::db
