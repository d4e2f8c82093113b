/*
 * Keeps the player in a running global and a running daily ranking and reads and adds medals
 * there. A check compares the copy stored on the device with the clock, hands a finished period
 * over for its prize and joins a running one, opening the next period if the old has ended. The
 * medal and standings calls run a check first, so their paths refer to a period the player belongs
 * to. Joins are transactions on shared documents, repeated while players collide; the device's own
 * effects go through the optional callbacks in device_.
 */
#include "online/rankings.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/platform/log.hpp"
#include "online/records.hpp"
#include "online/task_hub.hpp"

namespace golf {

namespace chr = std::chrono;
using db::FieldValue;

namespace ranking_paths {
// The path helpers build on one another, so a change here moves the entries below it too.
std::string GlobalPeriod(std::string_view period) {
  return std::string(kGlobalHead) + "/List/" + std::string(period);
}
std::string GlobalEntry(std::string_view period, std::string_view user) {
  return GlobalPeriod(period) + "/Users/" + std::string(user);
}
std::string DailyPeriod(std::string_view period) {
  return std::string(kDailyHead) + "/List/" + std::string(period);
}
std::string DailyGroup(std::string_view period, std::string_view group) {
  return DailyPeriod(period) + "/Groups/" + std::string(group);
}
// For period p, group g and user u this is kDailyHead followed by "/List/p/Groups/g/Users/u". The
// global counterpart has no group level.
std::string DailyEntry(std::string_view period, std::string_view group, std::string_view user) {
  return DailyGroup(period, group) + "/Users/" + std::string(user);
}
}  // namespace ranking_paths

namespace {

using namespace ranking_paths;

// `day`'s date at `timeOf`'s time of day.
DateTime OnDayAt(DateTime day, DateTime timeOf) {
  // Subtracting the midnight of `timeOf` leaves its time of day. The 10th at 18:30 with a `timeOf`
  // of the 3rd at 06:00 gives the 10th at 06:00.
  const auto timeOfDay = timeOf - chr::floor<chr::days>(timeOf);
  return chr::floor<chr::days>(day) + timeOfDay;
}

// The weekday and the date are taken from whole days, so two moments on one day compare equal
// whatever their hours.
chr::weekday WeekdayOf(DateTime t) { return chr::weekday(chr::floor<chr::days>(t)); }
chr::month_day MonthDayOf(DateTime t) {
  const chr::year_month_day ymd(chr::floor<chr::days>(t));
  return {ymd.month(), ymd.day()};
}

// Unpacks a date and throws, naming the field through `what`, when the text is not a packed date.
// Period arithmetic therefore does not run on a made-up time.
DateTime Required(const std::string& packed, const char* what) {
  auto t = UnpackDateText(packed);
  if (!t)
    throw db::DbException(db::InvalidArgument(std::string("the ranking's ") + what + " \"" +
                                              packed + "\" is not a packed date"));
  return *t;
}

Period PeriodOf(const RankingInfo& info) {
  return {Required(info.startedAt, "start"), Required(info.endAt, "end")};
}

// Ranking joins are read-modify-writes of a few shared documents (the head at a roll-over, the
// daily period on every join), so many players arriving together keep colliding. The client's
// own retries are few and quick; these rounds go on, with longer random pauses, until the join
// lands, and only a collision that never clears fails the check.
constexpr int kContendedRounds = 12;

// Runs the transaction in up to kContendedRounds rounds. Only a failed precondition, the sign of a
// collision, leads to another round; other errors, and a collision in the last round, are thrown
// to the caller. The body may run many times, so it must not move from its captures or act outside
// the transaction.
template <class T>
engine::Task<T> RunContended(db::Client& client,
                             std::function<engine::Task<T>(db::Transaction&)> body) {
  for (int round = 1;; ++round) {
    // Empty after a collision. The pause has to follow the try block, because co_await is not
    // allowed inside a catch handler.
    std::optional<T> result;
    try {
      result.emplace(co_await client.RunTransaction<T>(body));
    } catch (const engine::TaskError& e) {
      if (round == kContendedRounds || !db::Is(e, db::Code::kFailedPrecondition)) throw;
    }
    if (result) co_return std::move(*result);
    // The cap doubles per round and stops at 1: 0.1, 0.2, 0.4, 0.8, then 1.0 from round 5 on (0.05
    // * 32 = 1.6, cut to 1). The pause is a random part between half the cap and the cap, so
    // players who collided do not return in step.
    const double cap = std::min(1.0, 0.05 * static_cast<double>(1 << std::min(round, 5)));
    co_await TaskHub::Get().Delay(cap * (0.5 + 0.5 * db::RandomUnit()));
  }
}

}  // namespace

// Time until the ranking counts as over, which is kRankingEarlyEnd before its stored end. If that
// were 5 minutes, a ranking ending at 12:00 would have 5 minutes left at 11:50. Negative once
// past.
Ticks RankingTimeLeft(const RankingInfo& info, DateTime now) {
  return chr::duration_cast<Ticks>(Required(info.endAt, "end") - now - kRankingEarlyEnd);
}

// Zero time left already counts as finished, the same border as the `remaining > Ticks::zero()`
// tests in the checks.
bool RankingFinished(const RankingInfo& info, DateTime now) {
  return RankingTimeLeft(info, now) <= Ticks::zero();
}

// Derives the next global period from the weekdays and times of the last one, so the rhythm set by
// the first period carries on without a stored schedule.
Period NextGlobalPeriod(Period last, DateTime now) {
  // Goes forward from today to the last end's weekday, passing over the last end's own date. If
  // the last period ended on Monday the 8th and now is Wednesday the 10th, the new end is Monday
  // the 15th; a roll-over on the 8th itself also gives the 15th, not the 8th again.
  DateTime end = OnDayAt(now, last.end);
  while (WeekdayOf(end) != WeekdayOf(last.end) || MonthDayOf(end) == MonthDayOf(last.end))
    end += chr::days(1);
  // Goes backward instead: with a Monday start, a roll-over on Wednesday the 10th starts the
  // period on Monday the 8th.
  DateTime start = OnDayAt(now, last.start);
  while (WeekdayOf(start) != WeekdayOf(last.start)) start -= chr::days(1);
  return {start, end};
}

// From today at the last start's time to tomorrow at the last end's time. If both times are 00:00,
// a roll-over on the 5th at 09:00 gives the 5th 00:00 to the 6th 00:00; days on which nobody
// played are skipped.
Period NextDailyPeriod(Period last, DateTime now) {
  return {OnDayAt(now, last.start), OnDayAt(now, last.end) + chr::days(1)};
}

// Builds the ranking from the head document, which names the current period. The group is not set
// here, since the head knows none; JoinDaily fills it in.
RankingInfo RankingFromHead(const db::Snapshot& head) {
  if (!head.exists)
    throw db::DbException(db::NotFound(head.path + " does not exist: an operator starts the "
                                                   "ranking with its first period"));
  RankingInfo info;
  info.id = head.Text("Current");
  info.startedAt = PackDateText(ToDateTime(head.TimestampField("StartedAt")));
  info.endAt = PackDateText(ToDateTime(head.TimestampField("EndAt")));
  // The range is tested on the 64-bit value before it is narrowed, so a negative or oversized
  // reward throws instead of turning into another number.
  for (const db::Value& v : head.Field("Rewards").array()) {
    const int64_t r = v.integer();
    if (r < 0 || r > std::numeric_limits<int32_t>::max())
      throw db::DbException(
          db::InvalidArgument(head.path + " has a reward of " + std::to_string(r) + " diamonds"));
    info.rewards.push_back(static_cast<int32_t>(r));
  }
  return info;
}

// Numbers the entries from 1 in the order given, so the query must already have sorted them.
// Entries with equal medals still get different placings.
std::vector<UserPointsRequest> Standings(const std::vector<db::Snapshot>& entries,
                                         std::string_view userId) {
  std::vector<UserPointsRequest> list;
  list.reserve(entries.size());
  int32_t placing = 0;
  for (const db::Snapshot& e : entries)
    list.push_back(UserPointsFromDocument(e, userId, ++placing));
  return list;
}

// The device. ---------------------------------------------------------------------------------

RankingInfo Rankings::Mirror(std::string_view key) const {
  // No reader, an empty text, "-" and a text that does not parse all give a default RankingInfo.
  // The checks test its id for "-" and then join as if for the first time.
  const std::string stored = device_.readMirror ? device_.readMirror(key) : "-";
  if (stored.empty() || stored == "-") return {};
  auto parsed = RankingInfo::FromJson(stored);
  if (!parsed) {
    engine::Log::Warning("The stored ranking {} does not read ({}); joining again", key,
                         parsed.error);
    return {};
  }
  return *parsed.value;
}

// Fails early when no player or user id is known; an empty id would otherwise end up as an empty
// segment in the document paths.
RankingPlayer Rankings::Player() const {
  if (!device_.player) throw db::DbException(db::Unavailable("no player for the rankings"));
  RankingPlayer p = device_.player();
  if (p.userId.empty()) throw db::DbException(db::Unavailable("the player has no user id yet"));
  return p;
}

// The device's clock is used when one is given, so the period logic can run on a supplied time.
DateTime Rankings::Now() const { return device_.now ? device_.now() : golf::Now(); }

// The medals come in as a FieldValue, so the same fields serve a new entry (0) and an addition (an
// increment). Each addition also refreshes the name, avatar and club shown in the standings.
db::WriteFields Rankings::EntryFields(const RankingPlayer& player, FieldValue medals) const {
  return {{"UserName", player.name},
          {"Avatar", player.avatar},
          {"Club", player.club},
          {"Medals", std::move(medals)}};
}

// The global ranking. ---------------------------------------------------------------------

engine::Task<RankingInfo> Rankings::CheckGlobal() {
  // While a check is running, further callers get its task, so calls at the same time do not hand
  // over a prize twice or join side by side. A finished check is not reused, because the period
  // may have ended since.
  if (globalCheck_ && !globalCheck_->IsDone()) return *globalCheck_;
  globalCheck_ = RunCheckGlobal();
  return *globalCheck_;
}

// Decides between keeping the stored period and joining. A period still running is compared with
// the server's head; a finished one is handed over first. A new join is then stored on the device
// and sent to the user record.
engine::Task<RankingInfo> Rankings::RunCheckGlobal() {
  RankingInfo last = Mirror(kGlobalKey);
  bool needNew = last.id == "-";
  if (!needNew) {
    const Ticks remaining = RankingTimeLeft(last, Now());
    engine::Log::Warning("Time to end last ranking: {}",
                         chr::duration<double, chr::minutes::period>(remaining).count());
    if (remaining > Ticks::zero()) {
      const db::Snapshot head = co_await client_.Get(kGlobalHead);
      const RankingInfo current = RankingFromHead(head);
      if (current.id == last.id) {
        // The same period, but the head's dates and rewards are the ones returned and used for the
        // notification below.
        last = current;
      } else {
        // The head moved on while the player's period still runs: stay in it when the player
        // has an entry in the new one (joined from another device), else join the new one.
        const db::Snapshot entry = co_await client_.Get(GlobalEntry(current.id, Player().userId));
        needNew = !entry.exists;
      }
    } else {
      engine::Log::Warning("Vai receber o premio!");
      if (device_.handOver) device_.handOver(true, last);
      needNew = true;
      // Cleared before the join is awaited: if the join fails, the next check finds "-" and does
      // not hand the same prize over again.
      if (device_.writeMirror) device_.writeMirror(kGlobalKey, "-");
    }
  }
  if (!needNew) {
    // Set for the moment RankingTimeLeft reaches zero, not for the stored end.
    if (device_.notifyAt) device_.notifyAt(Required(last.endAt, "end") - kRankingEarlyEnd);
    co_return last;
  }
  // Read once, so each repeated run of the join judges the period by the same time.
  const DateTime now = Now();
  engine::Log::Warning("Procurando ranking...");
  const RankingInfo info = co_await JoinGlobal(now, Player());
  const std::string json = info.ToJson();
  if (device_.writeUserField) {
    // Not awaited: the player has joined already, and a failure of this write is only logged. The
    // callback holds a copy of the task so that it can read its state and error.
    engine::Task<bool> update = device_.writeUserField(kGlobalKey, json);
    update.OnDone([update] {
      if (update.IsFailed())
        engine::Log::Warning("The user record keeps its old global ranking: {}", update.Error());
    });
  }
  engine::Log::Message("Ranking encontrado: \n {}", json);
  if (device_.writeMirror) device_.writeMirror(kGlobalKey, json);
  if (device_.notifyAt) device_.notifyAt(Required(info.endAt, "end") - kRankingEarlyEnd);
  co_return info;
}

// Puts the player into the current global period in one transaction and returns that period. If
// the period has ended by `now`, the same commit opens the next one; of several players racing to
// do so, those who collide run again and read the new head.
engine::Task<RankingInfo> Rankings::JoinGlobal(DateTime now, RankingPlayer player) {
  std::function<engine::Task<RankingInfo>(db::Transaction&)> body =
      [this, now, player](db::Transaction& tx) -> engine::Task<RankingInfo> {
    const db::Snapshot head = co_await tx.Get(kGlobalHead);
    RankingInfo current = RankingFromHead(head);
    if (!RankingFinished(current, now)) {
      const db::Snapshot entry = co_await tx.Get(GlobalEntry(current.id, player.userId));
      // An existing entry is left alone; the Set further down would put its medals back to 0.
      if (entry.exists) co_return current;
    } else {
      // The new dates come from the head's period, not from the device's copy, and the rewards are
      // carried over unchanged.
      const Period next = NextGlobalPeriod(PeriodOf(current), now);
      RankingInfo fresh;
      fresh.id = db::NewDocumentId();
      fresh.startedAt = PackDateText(next.start);
      fresh.endAt = PackDateText(next.end);
      fresh.rewards = current.rewards;
      // Written without fields so that the period exists as a document of its own above its users.
      tx.Set(GlobalPeriod(fresh.id), {});
      tx.Update(kGlobalHead, {{"StartedAt", ToTimestamp(next.start)},
                              {"EndAt", ToTimestamp(next.end)},
                              {"Current", fresh.id}});
      current = std::move(fresh);
    }
    // Reached only for a period just opened or one in which the player has no entry, so starting
    // at 0 loses no medals.
    tx.Set(GlobalEntry(current.id, player.userId), EntryFields(player, 0));
    co_return current;
  };
  const RankingInfo joined = co_await RunContended<RankingInfo>(client_, std::move(body));
  co_return joined;
}

// The daily ranking. ----------------------------------------------------------------------

engine::Task<RankingInfo> Rankings::CheckDaily() {
  // Shares a running check among callers in the same way as CheckGlobal.
  if (dailyCheck_ && !dailyCheck_->IsDone()) return *dailyCheck_;
  dailyCheck_ = RunCheckDaily();
  return *dailyCheck_;
}

// Trusts the stored period while it runs and returns it without asking the server, unlike the
// global check. Once it is over, the prize is handed over and a new group is joined.
engine::Task<RankingInfo> Rankings::RunCheckDaily() {
  const RankingInfo info = Mirror(kDailyKey);
  if (info.id != "-") {
    const Ticks remaining = RankingTimeLeft(info, Now());
    engine::Log::Warning("Time to end last ranking: {}",
                         chr::duration<double, chr::minutes::period>(remaining).count());
    if (remaining > Ticks::zero()) co_return info;
    engine::Log::Warning("Vai receber o premio!");
    // Handed over while `info` still names the old period and group, which Result needs to read
    // the daily standings; the stored copy is cleared right after, before the join can fail.
    if (device_.handOver) device_.handOver(false, info);
    if (device_.writeMirror) device_.writeMirror(kDailyKey, "-");
  }
  engine::Log::Warning("Procurando ranking...");
  const RankingPlayer player = Player();
  const RankingInfo rnk = co_await JoinDaily(Now(), player);
  const std::string json = rnk.ToJson();
  // The user record took the same JSON in the join's own commit.
  if (device_.writeMirror) device_.writeMirror(kDailyKey, json);
  co_return rnk;
}

// The roll-over, the group choice and the entry commit together: a run that collides and runs
// again has written nothing, so however many players race there is one new period, every
// player sits in exactly one group, and no group passes kDailyGroupSize. A player whose user
// record already names a group of the running period (a join whose answer was lost) gets that
// group back instead of a second seat; the record learns the group in the same commit.
engine::Task<RankingInfo> Rankings::JoinDaily(DateTime now, RankingPlayer player) {
  std::function<engine::Task<RankingInfo>(db::Transaction&)> body =
      [this, now, player](db::Transaction& tx) -> engine::Task<RankingInfo> {
    const db::Snapshot head = co_await tx.Get(kDailyHead);
    RankingInfo current = RankingFromHead(head);
    // Read before the branches because a Firestore transaction wants its reads ahead of its
    // writes; the result is used again at the end.
    const db::Snapshot user = co_await tx.Get("Users/" + player.userId);
    std::string group;
    if (!RankingFinished(current, now)) {
      if (user.exists && user.Has(kDailyKey) && user.Field(kDailyKey).is(db::Value::Kind::kText)) {
        auto known = RankingInfo::FromJson(user.Text(kDailyKey));
        // The record may name an older period or carry no group; both are passed over. Even a
        // matching one counts only if the entry itself exists, as read next.
        if (known && known.value->id == current.id && !known.value->group.empty()) {
          const db::Snapshot seat =
              co_await tx.Get(DailyEntry(current.id, known.value->group, player.userId));
          if (seat.exists) {
            current.group = known.value->group;
            co_return current;
          }
        }
      }
      const db::Snapshot period = co_await tx.Get(DailyPeriod(current.id));
      const std::string last =
          period.exists && period.Has("LastGroup") ? period.Text("LastGroup") : std::string("-");
      // A period without a count is treated as full, which leads to a new group instead of a place
      // in one of unknown size.
      const int64_t count = period.exists && period.Has("UsersCount") ? period.Integer("UsersCount")
                                                                      : int64_t{kDailyGroupSize};
      // With one place left the player joins the last group and the count reaches kDailyGroupSize;
      // the next player then fails this test and opens a new group with a count of 1.
      if (last != "-" && count < kDailyGroupSize) {
        group = last;
        tx.Update(DailyPeriod(current.id), {{"UsersCount", FieldValue::Increment(1)}});
      } else {
        group = db::NewDocumentId();
        tx.Set(DailyGroup(current.id, group), {});
        // Update changes just the two fields of an existing period document, but it needs the
        // document to be there; a period without one is created with Set.
        if (period.exists)
          tx.Update(DailyPeriod(current.id), {{"LastGroup", group}, {"UsersCount", 1}});
        else
          tx.Set(DailyPeriod(current.id), {{"LastGroup", group}, {"UsersCount", 1}});
      }
    } else {
      // The player who rolls the period over also opens its first group and sits in it, so
      // UsersCount starts at 1 and not at 0.
      const Period next = NextDailyPeriod(PeriodOf(current), now);
      RankingInfo fresh;
      fresh.id = db::NewDocumentId();
      fresh.startedAt = PackDateText(next.start);
      fresh.endAt = PackDateText(next.end);
      fresh.rewards = current.rewards;
      group = db::NewDocumentId();
      tx.Set(DailyPeriod(fresh.id), {{"LastGroup", group}, {"UsersCount", 1}});
      tx.Set(DailyGroup(fresh.id, group), {});
      tx.Update(kDailyHead, {{"StartedAt", ToTimestamp(next.start)},
                             {"EndAt", ToTimestamp(next.end)},
                             {"Current", fresh.id}});
      current = std::move(fresh);
    }
    // Set before ToJson below, so the user record learns the group as well as the period.
    current.group = group;
    tx.Set(DailyEntry(current.id, group, player.userId), EntryFields(player, 0));
    // A player without a user record still gets the seat; there is then no record to name the
    // group in.
    if (user.exists)
      tx.Update(user.path,
                {{kDailyKey, current.ToJson()}, {"LastSync", FieldValue::ServerTimestamp()}});
    co_return current;
  };
  const RankingInfo joined = co_await RunContended<RankingInfo>(client_, std::move(body));
  co_return joined;
}

// Medals and standings. -------------------------------------------------------------------

engine::Task<int32_t> Rankings::GlobalPoints() {
  // The check may join the player first, so a newcomer reads 0 medals and not an error.
  const RankingInfo info = co_await CheckGlobal();
  const db::Snapshot entry = co_await client_.Get(GlobalEntry(info.id, Player().userId));
  if (!entry.exists) throw db::DbException(db::NotFound(entry.path + " does not exist"));
  co_return Int32Field(entry, "Medals");
}

// Like GlobalPoints, but the entry's path also needs the group that the daily check returned.
engine::Task<int32_t> Rankings::DailyPoints() {
  const RankingInfo info = co_await CheckDaily();
  engine::Log::Warning("Recuperando pontos do ranking diario: \n{}", info.ToJson());
  const db::Snapshot entry = co_await client_.Get(DailyEntry(info.id, info.group, Player().userId));
  if (!entry.exists) throw db::DbException(db::NotFound(entry.path + " does not exist"));
  co_return Int32Field(entry, "Medals");
}

engine::Task<std::vector<UserPointsRequest>> Rankings::GlobalStandings() {
  engine::Log::Warning("requisitando ranking...");
  const RankingInfo info = co_await CheckGlobal();
  // The limit applies after the sorting by medals, so a player placed beyond kGlobalStandingsSize
  // is missing from the list.
  const std::vector<db::Snapshot> entries =
      co_await client_.Collection(GlobalPeriod(info.id) + "/Users")
          .OrderBy("Medals", true)
          .Limit(kGlobalStandingsSize)
          .Get();
  co_return Standings(entries, Player().userId);
}

engine::Task<std::vector<UserPointsRequest>> Rankings::DailyStandings() {
  engine::Log::Warning("requisitando ranking...");
  const RankingInfo info = co_await CheckDaily();
  // Needs no limit, because JoinDaily keeps a group within kDailyGroupSize.
  const std::vector<db::Snapshot> entries =
      co_await client_.Collection(DailyGroup(info.id, info.group) + "/Users")
          .OrderBy("Medals", true)
          .Get();
  co_return Standings(entries, Player().userId);
}

// Adds to both rankings in a single batch. Update needs existing entries, and the two checks
// before it see to the joining. A second call adds the medals a second time; AddBattleMedals
// guards against that.
engine::Task<bool> Rankings::AddMedals(int32_t globalMedals, int32_t dailyMedals) {
  const RankingPlayer player = Player();
  const RankingInfo global = co_await CheckGlobal();
  const RankingInfo daily = co_await CheckDaily();
  db::WriteBatch batch = client_.Batch();
  batch.Update(GlobalEntry(global.id, player.userId),
               EntryFields(player, FieldValue::Increment(globalMedals)));
  batch.Update(DailyEntry(daily.id, daily.group, player.userId),
               EntryFields(player, FieldValue::Increment(dailyMedals)));
  co_await batch.Commit();
  co_return true;
}

// Adds a battle's medals to both rankings once, even if the call is repeated. For battle b1 worth
// 30, the first call adds 30 and marks the entry with b1; a repeat finds the mark, writes nothing
// and returns false. Only the latest battle is remembered, so a repeat after another battle is not
// recognised.
engine::Task<bool> Rankings::AddBattleMedals(std::string battleId, int32_t medals) {
  const RankingPlayer player = Player();
  const RankingInfo global = co_await CheckGlobal();
  const RankingInfo daily = co_await CheckDaily();
  std::function<engine::Task<bool>(db::Transaction&)> body =
      [this, player, global, daily, battleId, medals](db::Transaction& tx) -> engine::Task<bool> {
    const std::string globalEntry = GlobalEntry(global.id, player.userId);
    // Reading the global entry is enough: both entries get the medals and the mark in the same
    // commit. The read also makes a parallel call for the same battle collide and run again, and
    // it then sees the mark.
    const db::Snapshot entry = co_await tx.Get(globalEntry);
    if (entry.Has(kLastBattleField) && entry.Field(kLastBattleField).is(db::Value::Kind::kText) &&
        entry.Text(kLastBattleField) == battleId)
      co_return false;
    db::WriteFields fields = EntryFields(player, FieldValue::Increment(medals));
    fields.emplace(kLastBattleField, battleId);
    tx.Update(globalEntry, fields);
    tx.Update(DailyEntry(daily.id, daily.group, player.userId), fields);
    co_return true;
  };
  const bool counted = co_await RunContended<bool>(client_, std::move(body));
  co_return counted;
}

// Reads the standings of the period named by the caller, without a check, so asking for a finished
// ranking does not join a new one. `groupId` matters only for a daily ranking.
engine::Task<std::vector<UserPointsRequest>> Rankings::Result(bool isGlobal, std::string rankingId,
                                                              std::string groupId) {
  // Taken before the query, so a missing player fails without a request being sent.
  const std::string userId = Player().userId;
  std::vector<db::Snapshot> entries;
  if (isGlobal)
    entries = co_await client_.Collection(GlobalPeriod(rankingId) + "/Users")
                  .OrderBy("Medals", true)
                  .Limit(kGlobalResultSize)
                  .Get();
  else
    entries = co_await client_.Collection(DailyGroup(rankingId, groupId) + "/Users")
                  .OrderBy("Medals", true)
                  .Get();
  co_return Standings(entries, userId);
}

}  // namespace golf
