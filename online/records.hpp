#pragma once

// Reading the core's cloud records (core/cloud_records.hpp) from database documents.

#include <cstdint>
#include <string_view>

#include "core/cloud_records.hpp"
#include "core/packed_date.hpp"
#include "online/db/document.hpp"

namespace golf {

// Database timestamps (microseconds) and the game's dates (100 ns ticks), both UTC.
DateTime ToDateTime(db::Timestamp t);
db::Timestamp ToTimestamp(DateTime t);

// An integer field read as the game's 32-bit value; a stored value outside 32 bits fails the
// read (DbException) rather than wrapping into a wrong number.
int32_t Int32Field(const db::Snapshot& doc, std::string_view field);

// From an index document ("MatchID", "UserID", "Strokes", "CreatedAt"); a missing field or one
// of another kind throws DbException.
MatchRef MatchRefFromDocument(const db::Snapshot& doc);
// From a replay document ("UserID", "MatchData") and its player's user document ("Name",
// which may hold null); a missing field, one of another kind or a "MatchData" that is not a
// match record throws DbException.
MatchRequest MatchRequestFromDocuments(const db::Snapshot& match, const db::Snapshot& user);
// From a ranking entry ("UserName", "Medals", "Avatar", "Club"); throws DbException.
UserPointsRequest UserPointsFromDocument(const db::Snapshot& doc, std::string_view localUserId,
                                         int32_t placing);

}  // namespace golf
