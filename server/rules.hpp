#pragma once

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

// Collections only the server and operators touch.
inline constexpr const char* kAccounts = "Accounts";
inline constexpr const char* kAnalytics = "Analytics";

db::Status CheckRead(const Caller& caller, const std::string& path);
db::Status CheckCommit(const Caller& caller, const db::CommitRequest& commit,
                       const db::StoredLookup& read);

}  // namespace golf::server
