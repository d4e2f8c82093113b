#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "online/db/document.hpp"
#include "online/db/error.hpp"
#include "online/db/store.hpp"
#include "server/keys.hpp"

namespace golf::server {

// The access rules of the server (the table in docs/server.md). Operators may do anything;
// players are held to the rules below, checked against the documents as the commit's own
// transaction reads them (`read`, from Store::CommitChecked), so that nothing they judged can
// change before the writes land. Every refusal is kPermissionDenied naming the document and the
// rule.

// Most a ranking entry's medals may move in one write: a battle gives at most 8 + 2 per world
// index and takes at most 8 + the world index, so 64 covers every world the game can ship.
inline constexpr int64_t kMaxMedalStep = 64;

// The largest level file (with its thumbnail) an upload may carry: the game's own limit.
inline constexpr size_t kMaxLevelDataBytes = 256 * 1024;
// What a player's upload sets its listing's "Review" to; the operators move it on.
inline constexpr const char* kReviewPending = "pending";

// The ranking periods, which the players' games roll over (there is no job on the server). The
// game counts a period finished three hours before its "EndAt"; the server judges that on its own
// clock, allowing a device's corrected clock to run this far ahead of it.
inline constexpr std::chrono::hours kRankingEarlyEnd{3};
inline constexpr std::chrono::minutes kRankingClockSkew{10};
// The game's next end is the old end's time of day on one of the next 7 (global) or 2 (daily)
// days from now, so no roll-over of its own ends further ahead than a period and a day.
inline constexpr std::chrono::days kGlobalPeriodLength{7};
inline constexpr std::chrono::days kDailyPeriodLength{1};
inline constexpr int64_t kDailyGroupSize = 10;

// Collections only the server and operators touch.
inline constexpr const char* kAccounts = "Accounts";
inline constexpr const char* kAnalytics = "Analytics";

db::Status CheckRead(const Caller& caller, const std::string& path);
// `now` is the server's clock, against which the ranking periods' roll-overs are judged.
db::Status CheckCommit(const Caller& caller, const db::CommitRequest& commit,
                       const db::StoredLookup& read, db::Timestamp now);

}  // namespace golf::server
