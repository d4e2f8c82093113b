/*
 * Prints the running period of the global or daily ranking as indented text, reading from the
 * store and changing nothing. The head document names the current period, and that name builds the
 * path to everything else. Global players sit directly under the period, while daily players are
 * split into groups, each queried and printed in turn. The first failed read ends the run through
 * Fail, and whatever was printed before it stays in the output.
 */
#include "tools/admin/admin_ranking.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "online/db/json_values.hpp"

namespace golf::admin {
namespace {

using namespace golf::db;

constexpr int kOk = 0;
constexpr int kFailed = 1;

std::string Head(bool global) { return global ? "Ranking/Global" : "Ranking/Daily"; }

int Fail(std::ostream& err, int code, const std::string& message) {
  err << "golf-admin: " << message << "\n";
  return code;
}

// Makes a field of any kind printable: text as it is, timestamps formatted, the rest as JSON, so a
// medal count of 40 prints as 40. A missing field shows as "(missing)" and doesn't break the row.
std::string Text(const Snapshot& s, const char* field) {
  auto it = s.fields.find(field);
  if (it == s.fields.end()) return "(missing)";
  if (it->second.is(Value::Kind::kText)) return it->second.text();
  if (it->second.is(Value::Kind::kTimestamp)) return FormatTimestamp(it->second.timestamp());
  return ValueToJson(it->second).dump();
}

// The true asks for descending order, so the player with the most medals comes first.
Result<std::vector<Snapshot>> Standings(Store& store, const std::string& users) {
  Query q;
  q.collection = users;
  q.orderBy = Query::OrderBy{"Medals", true};
  return store.RunQuery(q);
}

// Places follow the order of the entries. Players with equal medals get successive places, not a
// shared one.
void PrintStandings(std::ostream& out, const std::vector<Snapshot>& entries,
                    const std::string& indent) {
  int place = 0;
  for (const Snapshot& e : entries)
    out << fmt::format("{}{:>4}. {:<24} {:>6} medals  avatar {}  club {}  ({})\n", indent, ++place,
                       Text(e, "UserName"), Text(e, "Medals"), Text(e, "Avatar"), Text(e, "Club"),
                       e.id());
}

}  // namespace

int RankingShow(Store& store, bool global, std::ostream& out, std::ostream& err) {
  const std::string head = Head(global);
  auto snap = store.Get(head);
  if (!snap) return Fail(err, kFailed, snap.error().message);
  // A document that isn't there is a successful Get with exists false, so it needs a test apart
  // from the store error above.
  if (!snap.value().exists)
    return Fail(err, kFailed, head + " does not exist yet: start it with ranking init");
  const Snapshot& h = snap.value();
  const std::string current = Text(h, "Current");
  out << fmt::format("{}: period {} from {} to {} (finished 3 hours before its end), rewards {}\n",
                     head, current, Text(h, "StartedAt"), Text(h, "EndAt"), Text(h, "Rewards"));
  const std::string period = head + "/List/" + current;
  if (global) {
    auto entries = Standings(store, period + "/Users");
    if (!entries) return Fail(err, kFailed, entries.error().message);
    out << fmt::format("  {} players\n", entries.value().size());
    PrintStandings(out, entries.value(), "  ");
    return kOk;
  }
  auto p = store.Get(period);
  if (!p) return Fail(err, kFailed, p.error().message);
  out << fmt::format("  newest group {}, holding {}\n", Text(p.value(), "LastGroup"),
                     Text(p.value(), "UsersCount"));
  Query groups;
  groups.collection = period + "/Groups";
  auto list = store.RunQuery(groups);
  if (!list) return Fail(err, kFailed, list.error().message);
  // Oldest group first: the order players filled them.
  std::vector<Snapshot> ordered = list.value();
  // The sort is stable, so groups with the same creation time keep the order in which the query
  // returned them.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Snapshot& a, const Snapshot& b) {
    return a.createTime < b.createTime;
  });
  out << fmt::format("  {} groups\n", ordered.size());
  for (const Snapshot& g : ordered) {
    auto entries = Standings(store, g.path + "/Users");
    if (!entries) return Fail(err, kFailed, entries.error().message);
    out << fmt::format("  group {} ({} players)\n", g.id(), entries.value().size());
    PrintStandings(out, entries.value(), "    ");
  }
  return kOk;
}

}  // namespace golf::admin
