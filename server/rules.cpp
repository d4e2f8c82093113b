#include "server/rules.hpp"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "online/db/commit.hpp"
#include "online/db/path.hpp"

namespace golf::server {
namespace {

using namespace golf::db;

struct Context {
  const Caller& caller;
  const CommitRequest& commit;
  const StoredLookup& read;
  Timestamp now;
  std::map<std::string, Snapshot> cache;

  Result<Snapshot> Current(const std::string& path) {
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto doc = read(path);
    if (!doc) return doc.error();
    return cache.emplace(path, ToSnapshot(path, std::move(doc.value()))).first->second;
  }

  // The caller's own player record: "Users"/{userId} whose "AuthID" is the caller's account.
  Result<bool> OwnsUser(const std::string& userId) {
    if (userId == "DevUser") return caller.developer();
    auto doc = Current("Users/" + userId);
    if (!doc) return doc.error();
    const Snapshot& s = doc.value();
    auto it = s.fields.find("AuthID");
    return s.exists && it != s.fields.end() && it->second.is(Value::Kind::kText) &&
           it->second.text() == caller.account;
  }
};

Error Deny(const Write& w, const std::string& why) {
  return PermissionDenied("writing " + w.path + " is not allowed: " + why);
}

const Value* PlainField(const WriteFields& fields, std::string_view name) {
  auto it = fields.find(name);
  if (it == fields.end() || it->second.op() != FieldValue::Op::kSet) return nullptr;
  return &it->second.operand();
}

bool Names(const WriteFields& fields, std::string_view name) { return fields.contains(name); }

// The text a document's owner field will hold after the write, or the stored one.
std::optional<std::string> OwnerAfter(const Write& w, const Snapshot& before,
                                      std::string_view field) {
  if (w.kind != Write::Kind::kDelete && Names(w.fields, field)) {
    const Value* v = PlainField(w.fields, field);
    if (v == nullptr || !v->is(Value::Kind::kText)) return std::nullopt;
    return v->text();
  }
  if (w.kind == Write::Kind::kSet) return std::nullopt;
  auto it = before.fields.find(field);
  if (!before.exists || it == before.fields.end() || !it->second.is(Value::Kind::kText))
    return std::nullopt;
  return it->second.text();
}

// A document owned through a field naming a user id ("UserID"): the stored owner, when there
// is one, and the written one must both be the caller's.
Status OwnedByField(Context& c, const Write& w, std::string_view field) {
  auto before = c.Current(w.path);
  if (!before) return before.error();
  if (before.value().exists) {
    auto it = before.value().fields.find(field);
    if (it != before.value().fields.end() && it->second.is(Value::Kind::kText)) {
      auto own = c.OwnsUser(it->second.text());
      if (!own) return own.error();
      if (!own.value()) return Deny(w, "it belongs to another player");
    }
  }
  if (w.kind == Write::Kind::kDelete) return Ok();
  auto owner = OwnerAfter(w, before.value(), field);
  if (!owner) return Deny(w, fmt::format("\"{}\" must name your user as text", field));
  auto own = c.OwnsUser(*owner);
  if (!own) return own.error();
  if (!own.value()) return Deny(w, fmt::format("\"{}\" names another player", field));
  return Ok();
}

Status UserRecord(Context& c, const Write& w) {
  auto before = c.Current(w.path);
  if (!before) return before.error();
  const Snapshot& b = before.value();
  if (b.exists) {
    auto it = b.fields.find("AuthID");
    if (it == b.fields.end() || !it->second.is(Value::Kind::kText) ||
        it->second.text() != c.caller.account)
      return Deny(w, "it belongs to another player");
  }
  if (w.kind == Write::Kind::kDelete) return Ok();
  if (w.kind == Write::Kind::kSet || Names(w.fields, "AuthID")) {
    const Value* auth = PlainField(w.fields, "AuthID");
    if (auth == nullptr || !auth->is(Value::Kind::kText) || auth->text() != c.caller.account)
      return Deny(w, "\"AuthID\" must be your account");
  }
  return Ok();
}

// The entry's id is the player's user id; "Medals" starts at 0 and moves only by increments
// a battle can give.
Status RankingEntry(Context& c, const Write& w, const std::string& userId) {
  auto own = c.OwnsUser(userId);
  if (!own) return own.error();
  if (!own.value()) return Deny(w, "a ranking entry may only be your own");
  if (w.kind == Write::Kind::kDelete) return Ok();
  auto before = c.Current(w.path);
  if (!before) return before.error();
  auto it = w.fields.find("Medals");
  if (it == w.fields.end()) {
    if (w.kind == Write::Kind::kSet && before.value().exists)
      return Deny(w, "a full write must keep \"Medals\"");
    return Ok();
  }
  const FieldValue& fv = it->second;
  if (fv.op() == FieldValue::Op::kIncrement) {
    const int64_t by = fv.operand().integer();
    if (by < -kMaxMedalStep || by > kMaxMedalStep)
      return Deny(w, "\"Medals\" may move by at most " + std::to_string(kMaxMedalStep));
    return Ok();
  }
  if (fv.op() == FieldValue::Op::kSet && fv.operand().is(Value::Kind::kInteger)) {
    const Snapshot& b = before.value();
    auto old = b.fields.find("Medals");
    const int64_t kept = b.exists && old != b.fields.end() && old->second.is(Value::Kind::kInteger)
                             ? old->second.integer()
                             : 0;
    if (fv.operand().integer() == kept) return Ok();
  }
  return Deny(w, "\"Medals\" starts at 0 and changes only by increments");
}

// The written value of a field when it is a plain value of `kind`.
const Value* PlainOf(const WriteFields& fields, std::string_view name, Value::Kind kind) {
  const Value* v = PlainField(fields, name);
  return v != nullptr && v->is(kind) ? v : nullptr;
}

// One path segment that names a document: what a period or group id must be.
bool IsDocumentId(const std::string& id) {
  return id.find('/') == std::string::npos && Path::Document("Ranking/" + id).ok();
}

// Whether the commit creates `path` (a full write of a document that is not stored yet).
Result<bool> CreatesHere(Context& c, const std::string& path) {
  bool written = false;
  for (const Write& w : c.commit.writes)
    if (w.path == path) written = w.kind == Write::Kind::kSet;
  if (!written) return false;
  auto before = c.Current(path);
  if (!before) return before.error();
  return !before.value().exists;
}

// A period head: players roll a finished period over to the next one, as the game's own
// roll-over computes it, and never touch "Rewards".
Status PeriodHead(Context& c, const Write& w, bool daily) {
  if (w.kind == Write::Kind::kDelete) return Deny(w, "period heads are operators' documents");
  auto before = c.Current(w.path);
  if (!before) return before.error();
  const Snapshot& b = before.value();
  if (!b.exists) return Deny(w, "period heads are created by operators");
  for (const auto& [name, value] : w.fields)
    if (name != "Current" && name != "StartedAt" && name != "EndAt" && name != "Rewards")
      return Deny(w, fmt::format("a roll-over writes no \"{}\"", name));
  auto rewards = w.fields.find("Rewards");
  auto oldRewards = b.fields.find("Rewards");
  if (w.kind == Write::Kind::kSet || rewards != w.fields.end()) {
    const bool same = rewards != w.fields.end() && rewards->second.op() == FieldValue::Op::kSet &&
                      oldRewards != b.fields.end() &&
                      rewards->second.operand() == oldRewards->second;
    if (!same) return Deny(w, "\"Rewards\" are set by operators");
  }

  auto oldEnd = b.fields.find("EndAt");
  auto oldCurrent = b.fields.find("Current");
  if (oldEnd == b.fields.end() || !oldEnd->second.is(Value::Kind::kTimestamp) ||
      oldCurrent == b.fields.end() || !oldCurrent->second.is(Value::Kind::kText))
    return Deny(w, "the stored period has no \"Current\" and \"EndAt\" to roll over");
  const Timestamp end = oldEnd->second.timestamp();
  if (end - kRankingEarlyEnd > c.now + kRankingClockSkew)
    return Deny(w, "the running period has not finished");

  const Value* current = PlainOf(w.fields, "Current", Value::Kind::kText);
  const Value* startedAt = PlainOf(w.fields, "StartedAt", Value::Kind::kTimestamp);
  const Value* endAt = PlainOf(w.fields, "EndAt", Value::Kind::kTimestamp);
  if (current == nullptr || startedAt == nullptr || endAt == nullptr)
    return Deny(w,
                "a roll-over writes \"Current\" as text and \"StartedAt\" and \"EndAt\" as "
                "timestamps");
  if (current->text() == oldCurrent->second.text())
    return Deny(w, "a roll-over names a new period in \"Current\"");
  if (!IsDocumentId(current->text())) return Deny(w, "\"Current\" is not a document id");
  const std::string period = w.path + "/List/" + current->text();
  auto stored = c.Current(period);
  if (!stored) return stored.error();
  if (!stored.value().exists) {
    auto created = CreatesHere(c, period);
    if (!created) return created.error();
    if (!created.value()) return Deny(w, "the new period " + period + " does not exist");
  }

  const Timestamp nextStart = startedAt->timestamp(), nextEnd = endAt->timestamp();
  const std::chrono::days length = daily ? kDailyPeriodLength : kGlobalPeriodLength;
  if (nextStart > c.now + std::chrono::days(1) + kRankingClockSkew)
    return Deny(w, "the new period starts more than a day from now");
  if (nextEnd <= c.now - kRankingClockSkew) return Deny(w, "the new period has already ended");
  if (nextEnd > c.now + length + std::chrono::days(1) + kRankingClockSkew)
    return Deny(w, fmt::format("the new period ends more than {} days from now",
                               (length + std::chrono::days(1)).count()));
  // Each roll-over moves the end on by a whole period at least, so that a period made to end
  // at once cannot be rolled over again and again.
  if (nextEnd < end + length - kRankingClockSkew)
    return Deny(w, std::string("the new period ends less than ") + (daily ? "a day" : "a week") +
                       " after the last one");
  return Ok();
}

// A global period's document is only a parent of its entries: written empty, never deleted.
Status GlobalPeriod(const Write& w) {
  if (w.kind == Write::Kind::kDelete) return Deny(w, "ranking periods are not deleted by players");
  if (!w.fields.empty()) return Deny(w, "a global period's document stays empty");
  return Ok();
}

// A daily period's counters of its newest group: a new period starts with no group, or with
// the group its first player opens in the same commit; later a player takes a seat in the newest
// group while it holds fewer than kDailyGroupSize, or opens the next one.
Status DailyPeriod(Context& c, const Write& w) {
  if (w.kind == Write::Kind::kDelete) return Deny(w, "ranking periods are not deleted by players");
  auto before = c.Current(w.path);
  if (!before) return before.error();
  const Snapshot& b = before.value();
  if (w.kind == Write::Kind::kSet && b.exists)
    return Deny(w, "a daily period's counters are not written over");

  auto count = w.fields.find("UsersCount");
  if (w.kind == Write::Kind::kUpdate && w.fields.size() == 1 && count != w.fields.end() &&
      count->second.op() == FieldValue::Op::kIncrement) {
    auto old = b.fields.find("UsersCount");
    if (count->second.operand().integer() != 1)
      return Deny(w, "\"UsersCount\" moves by one player at a time");
    if (old == b.fields.end() || !old->second.is(Value::Kind::kInteger))
      return Deny(w, "the period holds no \"UsersCount\" to count on");
    if (old->second.integer() >= kDailyGroupSize)
      return Deny(w, fmt::format("the newest group already holds {} players", kDailyGroupSize));
    return Ok();
  }

  const Value* last = PlainOf(w.fields, "LastGroup", Value::Kind::kText);
  const Value* users = PlainOf(w.fields, "UsersCount", Value::Kind::kInteger);
  if (w.fields.size() != 2 || last == nullptr || users == nullptr)
    return Deny(w,
                "\"UsersCount\" moves by an increment of 1, or \"LastGroup\" and \"UsersCount\" "
                "are set together");
  if (last->text() == "-") {
    if (w.kind == Write::Kind::kSet && users->integer() == 0) return Ok();
    return Deny(w, "a period starts with no group (\"-\") and \"UsersCount\" 0");
  }
  if (users->integer() != 1) return Deny(w, "a new group starts \"UsersCount\" at 1");
  if (!IsDocumentId(last->text())) return Deny(w, "\"LastGroup\" is not a document id");
  const std::string group = w.path + "/Groups/" + last->text();
  auto created = CreatesHere(c, group);
  if (!created) return created.error();
  if (!created.value())
    return Deny(w, "\"LastGroup\" names a group that this commit does not create");
  return Ok();
}

// A gift code: "Received" from 0 to 1, with who took it ("ReceivedBy", the caller's own user)
// and when ("ReceivedAt", the commit's time), in a transaction that read the code.
Status GiftCode(Context& c, const Write& w) {
  if (w.kind != Write::Kind::kUpdate) return Deny(w, "gift codes are operators' documents");
  const Value* received = PlainField(w.fields, "Received");
  if (received == nullptr || *received != Value(1))
    return Deny(w, "\"Received\" may only become 1");
  for (const auto& [name, value] : w.fields) {
    if (name == "Received") continue;
    if (name == "ReceivedAt" && value.op() == FieldValue::Op::kServerTimestamp) continue;
    if (name == "ReceivedBy") {
      const Value* by = PlainField(w.fields, name);
      if (by == nullptr || !by->is(Value::Kind::kText))
        return Deny(w, "\"ReceivedBy\" must name your user as text");
      auto own = c.OwnsUser(by->text());
      if (!own) return own.error();
      if (!own.value()) return Deny(w, "\"ReceivedBy\" names another player");
      continue;
    }
    return Deny(w,
                "only \"Received\", \"ReceivedBy\" and \"ReceivedAt\" (the commit's time) "
                "may change");
  }
  auto before = c.Current(w.path);
  if (!before) return before.error();
  const Snapshot& b = before.value();
  auto old = b.fields.find("Received");
  if (!b.exists || old == b.fields.end() || old->second != Value(0))
    return Deny(w, "the code was already redeemed");
  bool read = false;
  for (const Precondition& p : c.commit.preconditions)
    if (p.path == w.path && p.version == b.version) read = true;
  if (!read) return Deny(w, "a code is redeemed inside a transaction that read it");
  return Ok();
}

// An author's copy of an upload: their own, and no larger than the game sends.
Status UploadCopy(Context& c, const Write& w) {
  if (auto s = OwnedByField(c, w, "UserID"); !s) return s;
  auto data = w.fields.find("LevelData");
  if (w.kind != Write::Kind::kDelete && data != w.fields.end() &&
      data->second.op() == FieldValue::Op::kSet && data->second.operand().is(Value::Kind::kText) &&
      data->second.operand().text().size() > kMaxLevelDataBytes)
    return Deny(w, fmt::format("\"LevelData\" is over {} bytes", kMaxLevelDataBytes));
  return Ok();
}

// A world's listing of an upload: the author's, and every upload waits for the operators'
// review again.
Status ListingEntry(Context& c, const Write& w) {
  if (auto s = OwnedByField(c, w, "UserID"); !s) return s;
  if (w.kind == Write::Kind::kDelete) return Ok();
  if (w.kind == Write::Kind::kSet || Names(w.fields, "Review")) {
    const Value* review = PlainField(w.fields, "Review");
    if (review == nullptr || *review != Value(kReviewPending))
      return Deny(w, "\"Review\" is \"pending\" until the operators review the level");
  }
  return Ok();
}

// A match index entry under a listed level: the match's player writes it; the level's author
// may also delete it (a re-upload or a deletion clears the level's matches).
Status ListedLevelMatch(Context& c, const Write& w, const std::string& listing) {
  if (w.kind == Write::Kind::kDelete) {
    auto level = c.Current(listing);
    if (!level) return level.error();
    auto it = level.value().fields.find("UserID");
    if (level.value().exists && it != level.value().fields.end() &&
        it->second.is(Value::Kind::kText)) {
      auto own = c.OwnsUser(it->second.text());
      if (!own) return own.error();
      if (own.value()) return Ok();
    }
  }
  return OwnedByField(c, w, "UserID");
}

// An approved level is copied out by the operators; its author may only take it down.
Status CommunityLevel(Context& c, const Write& w) {
  if (w.kind != Write::Kind::kDelete) return Deny(w, "levels are approved by operators");
  return OwnedByField(c, w, "UserID");
}

Status Container(const Write& w) {
  if (w.kind == Write::Kind::kDelete) return Deny(w, "containers are not deleted by players");
  return Ok();
}

Status CheckWrite(Context& c, const Write& w) {
  auto p = Path::Document(w.path);
  if (!p) return p.error();
  const std::vector<std::string>& s = p.value().segments();
  const size_t n = s.size();
  if (s[0] == "Users" && n == 2) return UserRecord(c, w);
  if (s[0] == "Matches" && n == 2) return OwnedByField(c, w, "UserID");
  if (s[0] == "Levels" && n == 4 && s[2] == "Matches") return OwnedByField(c, w, "UserID");
  if (s[0] == "Ranking" && (s[1] == "Global" || s[1] == "Daily")) {
    const bool daily = s[1] == "Daily";
    if (n == 2) return PeriodHead(c, w, daily);
    if (n == 4 && s[2] == "List") return daily ? DailyPeriod(c, w) : GlobalPeriod(w);
    if (s[1] == "Global" && n == 6 && s[2] == "List" && s[4] == "Users")
      return RankingEntry(c, w, s[5]);
    if (s[1] == "Daily" && n == 6 && s[2] == "List" && s[4] == "Groups") return Container(w);
    if (s[1] == "Daily" && n == 8 && s[2] == "List" && s[4] == "Groups" && s[6] == "Users")
      return RankingEntry(c, w, s[7]);
  }
  if (s[0] == "UsersLevels" && (n == 2 || (n == 4 && s[2] == "Levels"))) {
    auto own = c.OwnsUser(s[1]);
    if (!own) return own.error();
    if (!own.value())
      return Deny(w, s[1] == "DevUser" ? "\"DevUser\" is for developer accounts"
                                       : "uploads go under your own user id");
    return n == 2 ? Container(w) : UploadCopy(c, w);
  }
  if (s[0] == "CustomLevelsInfo") {
    if (n == 2) return Container(w);
    if (n == 4 && s[2] == "Levels") return ListingEntry(c, w);
    if (n == 6 && s[2] == "Levels" && s[4] == "MatchesRef")
      return ListedLevelMatch(c, w, s[0] + "/" + s[1] + "/" + s[2] + "/" + s[3]);
  }
  if (s[0] == "CommunityLevels" && n == 2) return CommunityLevel(c, w);
  if (s[0] == "RedeemCode" && n == 2) return GiftCode(c, w);
  return Deny(w, "only operators write there");
}

}  // namespace

Status CheckRead(const Caller& caller, const std::string& path) {
  if (caller.operatorRole()) return Ok();
  const std::string top = path.substr(0, path.find('/'));
  if (top == kAccounts || top == kAnalytics)
    return PermissionDenied("reading " + path + " is not allowed: only operators read there");
  return Ok();
}

Status CheckCommit(const Caller& caller, const CommitRequest& commit, const StoredLookup& read,
                   Timestamp now) {
  if (caller.operatorRole()) return Ok();
  if (auto s = ValidateCommit(commit); !s) return s;
  // Each rule judges one write against the stored document; a second write of the same ranking
  // document would be judged against the same state and could step past a bound (a medal step,
  // a group's seats).
  std::set<std::string_view> ranking;
  for (const Write& w : commit.writes)
    if (w.path.starts_with("Ranking/") && !ranking.insert(w.path).second)
      return Deny(w, "a commit writes each ranking document once");
  Context c{caller, commit, read, now, {}};
  // A transaction whose reads are stale fails its commit anyway: say so first, so that it runs
  // again on fresh reads instead of being judged on documents it never saw.
  for (const Precondition& p : commit.preconditions) {
    auto now = c.Current(p.path);
    if (!now) return now.error();
    if (now.value().version != p.version)
      return FailedPrecondition(p.path + " changed after it was read");
  }
  for (const Write& w : commit.writes)
    if (auto s = CheckWrite(c, w); !s) return s;
  return Ok();
}

}  // namespace golf::server
