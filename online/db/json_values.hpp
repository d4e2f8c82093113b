#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "online/db/document.hpp"
#include "online/db/error.hpp"

namespace golf::db {

// Documents as JSON, for people (the operators' tool) and for the wire:
//   text → string, integer → integer, boolean → true/false, null → null, array → array,
//   timestamp → {"$timestamp": "2024-01-07T00:00:00.000000Z"}.
// Writes may also hold the instructions {"$serverTime": true}, {"$increment": n} and
// {"$arrayUnion": [...]}. Fractional numbers and other objects are refused: the database has
// no such kinds.
nlohmann::ordered_json ValueToJson(const Value& value);
nlohmann::ordered_json FieldsToJson(const Fields& fields);
Result<Value> ValueFromJson(const nlohmann::json& json, std::string_view where);
Result<WriteFields> WriteFieldsFromJson(const nlohmann::json& json);
// Parses text that must hold one JSON object of fields.
Result<WriteFields> WriteFieldsFromText(std::string_view text);

// RFC 3339 in UTC with microseconds: "2024-01-07T00:00:00.000000Z".
std::string FormatTimestamp(Timestamp t);
// Accepts "YYYY-MM-DDTHH:MM:SS", optional fractions of a second and "Z" or "+HH:MM"/"-HH:MM".
std::optional<Timestamp> ParseTimestamp(std::string_view text);

}  // namespace golf::db
