#pragma once

// The JSON the game, golf-admin and golf-server exchange over HTTP. Values travel in the form of
// json_values.hpp; a commit, a query and a snapshot are plain objects around them:
//   snapshot {"path", "exists", "version", "createTime", "updateTime", "fields"}
//   commit   {"writes": [{"op": "set"|"update"|"delete", "path", "fields"}],
//             "preconditions": [{"path", "version"}]}
//   query    {"collection", "where": [{"field", "value"}], "orderBy": {"field", "descending"},
//             "limit"}
//   error    {"code": "not-found", "message": "..."}

#include <nlohmann/json.hpp>

#include "online/db/document.hpp"
#include "online/db/error.hpp"

namespace golf::db {

nlohmann::ordered_json SnapshotToJson(const Snapshot& snapshot);
Result<Snapshot> SnapshotFromJson(const nlohmann::json& json);

nlohmann::ordered_json WriteFieldsToJson(const WriteFields& fields);
nlohmann::ordered_json CommitToJson(const CommitRequest& commit);
Result<CommitRequest> CommitFromJson(const nlohmann::json& json);

nlohmann::ordered_json QueryToJson(const Query& query);
Result<Query> QueryFromJson(const nlohmann::json& json);

nlohmann::ordered_json ErrorToJson(const Error& error);
// A body that is not an error object reads as kUnavailable naming `status`.
Error ErrorFromBody(int status, const std::string& body);
// The HTTP status that carries a code.
int HttpStatusOf(Code code);

}  // namespace golf::db
