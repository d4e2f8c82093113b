#include "server/rules.hpp"

#include <fmt/format.h>

#include <functional>
#include <map>

#include "online/db/commit.hpp"
#include "online/db/path.hpp"

namespace golf::server {
namespace {

using namespace golf::db;

struct Context {
  const Caller& caller;
  const CommitRequest& commit;
  const StoredLookup& read;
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

// Players roll the periods over but never change their rewards.
Status PeriodHead(Context& c, const Write& w) {
  if (w.kind == Write::Kind::kDelete) return Deny(w, "period heads are operators' documents");
  auto before = c.Current(w.path);
  if (!before) return before.error();
  if (!before.value().exists) return Deny(w, "period heads are created by operators");
  auto rewards = w.fields.find("Rewards");
  if (w.kind == Write::Kind::kUpdate && rewards == w.fields.end()) return Ok();
  auto old = before.value().fields.find("Rewards");
  const bool same = rewards != w.fields.end() && rewards->second.op() == FieldValue::Op::kSet &&
                    old != before.value().fields.end() && rewards->second.operand() == old->second;
  if (!same) return Deny(w, "\"Rewards\" are set by operators");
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
    if (n == 2) return PeriodHead(c, w);
    if (n == 4 && s[2] == "List") return Container(w);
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

Status CheckCommit(const Caller& caller, const CommitRequest& commit, const StoredLookup& read) {
  if (caller.operatorRole()) return Ok();
  if (auto s = ValidateCommit(commit); !s) return s;
  Context c{caller, commit, read, {}};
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
