/*
 * Runs one operator command per call on the game's cloud documents, held either in a data folder's
 * cloud.sqlite or by a golf-server. Main parses the command line into a Context and passes it to
 * the function of the chosen verb. That function checks its arguments, opens the target through
 * OpenStore, which hides the difference between file and server, and sends its changes as one
 * commit. Results go to `out` and complaints to `err`, and the exit code tells a request to
 * correct from one that failed. The analytics summary of a folder reads event files instead of the
 * store.
 */
#include "tools/admin/admin.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "online/db/http_store.hpp"
#include "online/db/ids.hpp"
#include "online/db/json_values.hpp"
#include "online/db/path.hpp"
#include "online/db/sqlite_store.hpp"
#include "tools/admin/admin_levels.hpp"
#include "tools/admin/admin_ranking.hpp"

namespace golf::admin {
namespace {

namespace fs = std::filesystem;
using namespace golf::db;

constexpr int kOk = 0;
constexpr int kFailed = 1;
// For a command line, target or data that the operator has to correct; kFailed is for a
// well-formed request that could not be carried out, such as reading a document that does not
// exist.
constexpr int kUsage = 2;

// Platform tags a build reports; the version document of a build is <tag>_<version>.
constexpr std::string_view kPlatforms[] = {"Android", "IPhone", "Editor"};

// `db` and `keyFile` are bound to command line options and stay empty until Main has parsed. The
// streams are references, so the caller's must outlive this.
struct Context {
  std::string db;
  std::string keyFile;
  std::ostream& out;
  std::ostream& err;
};

// Returns the code instead of ending the process, so that a verb can report and leave in one
// return statement.
int Usage(Context& c, const std::string& message) {
  c.err << "golf-admin: " << message << "\n";
  return kUsage;
}
int Failure(Context& c, const std::string& message) {
  c.err << "golf-admin: " << message << "\n";
  return kFailed;
}

// The operator key for a server: --operator-key FILE, else GOLF_OPERATOR_KEY, else the key
// file that a golf-server on this machine made at its first start.
Result<std::string> OperatorKey(const Context& c) {
  // The variable holds the key itself, while the option names a file that contains it. A file
  // given on the command line wins, and a variable set to nothing counts as not set.
  if (c.keyFile.empty())
    if (const char* env = std::getenv("GOLF_OPERATOR_KEY"); env != nullptr && *env != '\0')
      return std::string(env);
  fs::path file = c.keyFile;
  if (file.empty()) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // With XDG_CONFIG_HOME unset and HOME at /home/op, the file is
    // /home/op/.config/orbit-golf-server/operator.key. Without HOME the search starts from the
    // current folder.
    const fs::path config = xdg != nullptr && *xdg != '\0'
                                ? fs::path(xdg)
                                : fs::path(home != nullptr ? home : ".") / ".config";
    file = config / "orbit-golf-server" / "operator.key";
  }
  std::ifstream in(file);
  std::string key;
  // Reading with >> skips white space and stops at the next, so the line end in the file does not
  // become part of the key. An empty file fails here just as one that cannot be opened.
  if (!(in >> key))
    return InvalidArgument("no operator key: give --operator-key FILE or GOLF_OPERATOR_KEY (" +
                           file.string() + " cannot be read)");
  return key;
}

// The store named by --db: a game's data folder (its cloud.sqlite; `create` makes the file when
// the folder has none yet) or a golf-server's address, signed in with the operator key.
Result<std::shared_ptr<Store>> OpenStore(Context& c, bool create, int& exitCode) {
  // The code follows the progress of the checks: kUsage while the target itself is in question,
  // kFailed once the folder is known to exist, kOk only with an open store. A server address keeps
  // kUsage until its store is open.
  exitCode = kUsage;
  if (c.db.empty()) return InvalidArgument("--db names no data folder");
  if (c.db.starts_with("http://") || c.db.starts_with("https://")) {
    auto key = OperatorKey(c);
    if (!key) return key.error();
    HttpStore::Options options;
    options.url = c.db;
    options.credentials.operatorKey = key.value();
    auto store = HttpStore::Open(std::move(options));
    if (!store) return store.error();
    exitCode = kOk;
    // Both kinds of store leave as the same base type; AnalyticsSummary casts back to HttpStore
    // for the one call that needs a server.
    return std::shared_ptr<Store>(std::move(store.value()));
  }
  const fs::path dir(c.db);
  std::error_code ec;
  // With `ec` the test does not throw; a folder that cannot be examined is reported like one that
  // is not there.
  if (!fs::is_directory(dir, ec)) return InvalidArgument("--db " + c.db + " is not a folder");
  const fs::path file = dir / "cloud.sqlite";
  exitCode = kFailed;
  // Open gets no word of `create`, so this test is what keeps a verb that needs existing data from
  // leaving a new, empty database in the folder.
  if (!create && !fs::exists(file, ec))
    return NotFound(dir.string() + " holds no cloud database yet (no cloud.sqlite)");
  auto store = SqliteStore::Open(file);
  if (!store) return store.error();
  exitCode = kOk;
  return std::shared_ptr<Store>(std::move(store.value()));
}

std::string Header(const Snapshot& s) {
  return fmt::format("{}  version {}  created {}  updated {}", s.path, s.version,
                     FormatTimestamp(s.createTime), FormatTimestamp(s.updateTime));
}

int DocGet(Context& c, const std::string& path) {
  // Checked before the store is opened, so a mistyped path ends as a usage error without touching
  // any data.
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  // Needs no starting value, as OpenStore sets it before its first return.
  int code;
  auto store = OpenStore(c, false, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  auto snap = store.value()->Get(path);
  if (!snap) return Failure(c, snap.error().message);
  // A missing document is not an error to Get: it answers with a snapshot whose `exists` is false,
  // which has to be tested apart.
  if (!snap.value().exists) return Failure(c, "no document at " + path);
  c.out << Header(snap.value()) << "\n" << FieldsToJson(snap.value().fields).dump(2) << "\n";
  return kOk;
}

// Serves set, update and delete. `json` is ignored for a delete, and only a set may create the
// database, since the other two act on what is already there.
int DocWrite(Context& c, Write::Kind kind, const std::string& path, const std::string& json) {
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  WriteFields fields;
  if (kind != Write::Kind::kDelete) {
    auto parsed = WriteFieldsFromText(json);
    if (!parsed) return Usage(c, parsed.error().message);
    fields = std::move(parsed.value());
  }
  int code;
  auto store = OpenStore(c, kind == Write::Kind::kSet, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  CommitRequest commit;
  commit.writes.push_back({kind, path, std::move(fields)});
  auto done = store.value()->Commit(commit);
  if (!done) {
    const Error& e = done.error();
    // A commit refused for its content is the operator's to correct and exits with 2; other
    // refusals exit with 1.
    return e.code == Code::kInvalidArgument ? Usage(c, e.message) : Failure(c, e.message);
  }
  if (kind == Write::Kind::kDelete) {
    c.out << "Deleted " << path << "\n";
    return kOk;
  }
  // Read back because the stored values can differ from those sent: a {"$serverTime": true} or
  // {"$increment": 1} gets its value only when the write is applied.
  auto snap = store.value()->Get(path);
  if (!snap) return Failure(c, snap.error().message);
  c.out << Header(snap.value()) << "\n" << FieldsToJson(snap.value().fields).dump(2) << "\n";
  return kOk;
}

// Taken by value because "/" is rewritten to the empty path, which is how ListCollections is asked
// for the root.
int DocList(Context& c, std::string path) {
  if (path == "/") path.clear();
  const bool root = path.empty();
  // The root has no Path, so an error result fills its place. Each use below tests `root` first;
  // calling value() on it without that test would be wrong.
  auto parsed = root ? Result<Path>(InvalidArgument("")) : Path::Parse(path);
  if (!root && !parsed) return Usage(c, parsed.error().message);
  int code;
  auto store = OpenStore(c, false, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  // The two kinds of path alternate: a document (or the root) contains collections, so their names
  // are listed, while a collection contains documents and is queried further down.
  if (root || parsed.value().IsDocument()) {
    auto names = store.value()->ListCollections(path);
    if (!names) return Failure(c, names.error().message);
    c.out << (root ? std::string("Collections") : "Collections under " + path) << " ("
          << names.value().size() << ")\n";
    for (const std::string& name : names.value())
      c.out << "  " << (root ? name : path + "/" + name) << "\n";
    return kOk;
  }
  Query q;
  q.collection = path;
  auto docs = store.value()->RunQuery(q);
  if (!docs) return Failure(c, docs.error().message);
  c.out << path << " (" << docs.value().size()
        << (docs.value().size() == 1 ? " document)\n" : " documents)\n");
  for (const Snapshot& s : docs.value())
    c.out << fmt::format("  {}  version {}  updated {}  {} fields\n", s.id(), s.version,
                         FormatTimestamp(s.updateTime), s.fields.size());
  return kOk;
}

// The defaults matter on every run: all four fields are written each time, so leaving out --block
// or --show turns it off instead of keeping the earlier setting. The message is a localisation
// term, not the text players see.
struct VersionFlags {
  bool block = false;
  bool show = false;
  bool urlButton = false;
  std::string message = "update_app";
};

int VersionSet(Context& c, const std::string& id, const VersionFlags& flags) {
  // For Editor_0.1.0 the separator is at 6 and the tag is "Editor". Without a '_' the tag is the
  // whole id, and the test for npos below refuses it; "Editor_" is refused because nothing follows
  // the separator.
  const size_t sep = id.find('_');
  const std::string_view tag = std::string_view(id).substr(0, sep);
  const bool knownTag =
      std::find(std::begin(kPlatforms), std::end(kPlatforms), tag) != std::end(kPlatforms);
  if (sep == std::string::npos || sep + 1 == id.size() || !knownTag)
    return Usage(c, "\"" + id +
                        "\" is not PLATFORM_VERSION: Android, IPhone or Editor, then '_' and the "
                        "app version (e.g. Editor_0.1.0)");
  if (flags.message.empty()) return Usage(c, "--message needs a localisation term");
  const std::string path = "Versions/" + id;
  // So far the version part is only known not to be empty; this catches one that cannot stand in a
  // document path.
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  int code;
  auto store = OpenStore(c, true, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  CommitRequest commit;
  commit.writes.push_back({Write::Kind::kSet,
                           path,
                           {{"Block", flags.block},
                            {"Show", flags.show},
                            {"Message", flags.message},
                            {"UrlButton", flags.urlButton}}});
  auto done = store.value()->Commit(commit);
  if (!done) return Failure(c, done.error().message);
  c.out << fmt::format("{}: Block {}, Show {}, Message \"{}\", UrlButton {}\n", path, flags.block,
                       flags.show, flags.message, flags.urlButton);
  return kOk;
}

// The store for a verb, or none once the failure to open it is reported (`exit` its code).
std::shared_ptr<Store> OpenFor(Context& c, bool create, int& exit) {
  int code;
  auto store = OpenStore(c, create, code);
  if (store) return store.value();
  exit = code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  return nullptr;
}

// Kept as the raw text of the options; RankingInit parses them so that each bad value gets a
// message with an example.
struct RankingFlags {
  std::string start;
  std::string end;
  std::string rewards;
};

// A new running period: the head "Ranking"/<Kind> names it, with its dates and rewards, and the
// period document under "List" exists (a daily one with no group yet).
int RankingInit(Context& c, const std::string& kind, const RankingFlags& flags) {
  if (kind != "global" && kind != "daily") return Usage(c, "ranking init takes global or daily");
  auto start = ParseTimestamp(flags.start);
  auto end = ParseTimestamp(flags.end);
  if (!start)
    return Usage(c, "--start \"" + flags.start + "\" is not a date such as 2024-01-07T00:00:00Z");
  if (!end)
    return Usage(c, "--end \"" + flags.end + "\" is not a date such as 2024-01-14T00:00:00Z");
  // Equal dates are refused too, as a period must have some length.
  if (*end <= *start) return Usage(c, "--end must come after --start");
  // The parser is told not to throw, so malformed text goes on as a discarded value and is left to
  // the array test below to refuse.
  auto rewards = ValueFromJson(nlohmann::json::parse(flags.rewards, nullptr, false), "--rewards");
  bool integers = rewards && rewards.value().is(Value::Kind::kArray);
  // One element that is not an integer spoils the table for good, because `integers` is carried
  // along: [50,"30",20] is refused. An empty array passes.
  if (integers)
    for (const Value& v : rewards.value().array())
      integers = integers && v.is(Value::Kind::kInteger);
  if (!integers) return Usage(c, "--rewards takes a JSON array of whole numbers, e.g. [50,30,20]");
  const std::string head = kind == "global" ? "Ranking/Global" : "Ranking/Daily";
  // The same new id goes into the head's Current and into the path of the period document; if they
  // differed, the head would name a period that does not exist. Both writes travel in one commit
  // for the same reason.
  const std::string id = NewDocumentId();
  CommitRequest commit;
  // The head is replaced whole, so it stops naming the earlier period, whose own document under
  // "List" is not touched.
  commit.writes.push_back(
      {Write::Kind::kSet,
       head,
       {{"Current", id}, {"StartedAt", *start}, {"EndAt", *end}, {"Rewards", rewards.value()}}});
  // A global period is written with no fields, just so that the document exists; a daily one
  // starts with "-" as its last group and no users.
  WriteFields period;
  if (kind == "daily") period = {{"LastGroup", "-"}, {"UsersCount", 0}};
  commit.writes.push_back({Write::Kind::kSet, head + "/List/" + id, std::move(period)});
  int exit = kOk;
  auto store = OpenFor(c, true, exit);
  if (!store) return exit;
  auto done = store->Commit(commit);
  if (!done) return Failure(c, done.error().message);
  c.out << fmt::format("{}: Current {}, {} to {}, Rewards {}\n", head, id, FormatTimestamp(*start),
                       FormatTimestamp(*end), ValueToJson(rewards.value()).dump());
  return kOk;
}

int CodeAdd(Context& c, const std::string& code, int64_t amount) {
  // The code is itself the document's name, so it has to be a valid path segment.
  const std::string path = "RedeemCode/" + code;
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  if (amount <= 0) return Usage(c, "a gift code grants at least 1 diamond");
  int exit = kOk;
  auto store = OpenFor(c, true, exit);
  if (!store) return exit;
  CommitRequest commit;
  commit.writes.push_back({Write::Kind::kSet, path, {{"Received", 0}, {"Amount", amount}}});
  commit.preconditions.push_back({path, 0});  // an existing code is never reset
  auto done = store->Commit(commit);
  // The one precondition asks for version 0, that of a document not yet written, so its failure is
  // reported as a duplicate code. Without it, adding a code again would put Received back to 0 and
  // open a used code.
  if (!done)
    return Failure(c, done.error().code == Code::kFailedPrecondition
                          ? "the code \"" + code + "\" exists already"
                          : done.error().message);
  c.out << fmt::format("RedeemCode/{}: Amount {}, Received 0\n", code, amount);
  return kOk;
}

int CodeList(Context& c) {
  int exit = kOk;
  auto store = OpenFor(c, false, exit);
  if (!store) return exit;
  Query q;
  q.collection = "RedeemCode";
  auto docs = store->RunQuery(q);
  if (!docs) return Failure(c, docs.error().message);
  c.out << "Gift codes (" << docs.value().size() << ")\n";
  for (const Snapshot& s : docs.value()) {
    // `doc set` can write any fields here, so neither is taken for granted: a missing Amount
    // prints as "?", and anything but the integer 1 in Received counts as open.
    auto amount = s.fields.find("Amount");
    auto received = s.fields.find("Received");
    c.out << fmt::format(
        "  {}  Amount {}  {}\n", s.id(),
        amount != s.fields.end() ? ValueToJson(amount->second).dump() : "?",
        received != s.fields.end() && received->second == Value(1) ? "redeemed" : "open");
  }
  return kOk;
}

// Marks an account as a developer's (uploads under "DevUser") or takes the mark away; the
// account's next token carries it.
int Developer(Context& c, const std::string& account, bool developer) {
  const std::string path = "Accounts/" + account;
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  int exit = kOk;
  auto store = OpenFor(c, false, exit);
  if (!store) return exit;
  CommitRequest commit;
  // An update changes this one field and keeps the rest of the account. It also fails for an
  // account that does not exist, so a mistyped id cannot create one.
  commit.writes.push_back({Write::Kind::kUpdate, path, {{"Developer", developer}}});
  auto done = store->Commit(commit);
  if (!done)
    return Failure(
        c, done.error().code == Code::kNotFound ? "no account " + account : done.error().message);
  c.out << "Account " << account << (developer ? " is a developer's\n" : " is a player's\n");
  return kOk;
}

// `day` is text in the form 2024-01-07, which sorts in calendar order without being parsed.
struct DayCount {
  std::string day;
  std::string event;
  int64_t count = 0;
};

// Counts of the event files in a data folder's "analytics" (what the game has written, sent or
// not): by day of the event's UTC time, then name; calls that are not events count under their
// kind in brackets, as on the server.
Result<std::vector<DayCount>> LocalAnalyticsCounts(const fs::path& dataDir) {
  const fs::path dir = dataDir / "analytics";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return NotFound(dataDir.string() + " holds no analytics yet");
  // The map's order is the output's order: its key is the pair of day and event, so no sort is
  // needed afterwards.
  std::map<std::pair<std::string, std::string>, int64_t> counts;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("events") || !name.ends_with(".jsonl")) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      // Each line stands alone and is parsed without throwing, so a line cut off in the middle of
      // writing is skipped and the others still count.
      const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_object() || !j.contains("time") || !j["time"].is_string() || !j.contains("kind") ||
          !j["kind"].is_string())
        continue;
      const std::string time = j["time"].get<std::string>();
      const std::string kind = j["kind"].get<std::string>();
      // The day is the first ten characters: 2024-01-07T10:15:00Z counts under 2024-01-07. A
      // shorter time holds no full day.
      if (time.size() < 10) continue;
      std::string event = "(" + kind + ")";
      if (kind == "event") {
        // The server refuses an event without a name; so is it not counted here.
        const auto name = j.find("name");
        if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
          continue;
        event = name->get<std::string>();
      }
      ++counts[{time.substr(0, 10), event}];
    }
  }
  std::vector<DayCount> out;
  for (const auto& [key, n] : counts) out.push_back({key.first, key.second, n});
  return out;
}

int AnalyticsSummary(Context& c) {
  // Starts as a successful empty list, which the server branch fills row by row and the folder
  // branch replaces; the printing below is the same for both.
  Result<std::vector<DayCount>> counts = std::vector<DayCount>{};
  if (c.db.starts_with("http://") || c.db.starts_with("https://")) {
    int exit = kOk;
    // The summary call exists only on HttpStore. OpenStore chooses by the same address prefixes,
    // so the pointer is null here only when opening has failed, and then `exit` already holds the
    // code.
    auto store = std::dynamic_pointer_cast<HttpStore>(OpenFor(c, false, exit));
    if (!store) return exit;
    auto answer = store->Call("GET", "/v1/analytics/summary", std::nullopt);
    if (!answer) return Failure(c, answer.error().message);
    const nlohmann::json& body = answer.value();
    // An answer that is no object gets end() as well, so one comparison covers both a wrong body
    // and a missing "counts".
    const auto list = body.is_object() ? body.find("counts") : body.end();
    if (list == body.end() || !list->is_array()) return Failure(c, c.db + " sent no counts");
    for (const nlohmann::json& row : *list) {
      // Unlike a bad line in a local file, a bad row from the server ends the command before
      // anything is printed, so the total never leaves rows out unnoticed.
      if (!row.is_object() || !row.contains("day") || !row["day"].is_string() ||
          !row.contains("event") || !row["event"].is_string() || !row.contains("count") ||
          !row["count"].is_number_integer())
        return Failure(c, c.db + " sent a count that is not {day, event, count}: " + row.dump());
      counts.value().push_back({row["day"].get<std::string>(), row["event"].get<std::string>(),
                                row["count"].get<int64_t>()});
    }
  } else {
    std::error_code ec;
    if (!fs::is_directory(c.db, ec)) return Usage(c, "--db " + c.db + " is not a folder");
    counts = LocalAnalyticsCounts(c.db);
    if (!counts) return Failure(c, counts.error().message);
  }
  int64_t total = 0;
  // The least width of the event column. The longest name widens it, so with names of 5 and 12
  // characters every count starts after a column of 12.
  size_t width = 5;
  for (const DayCount& d : counts.value()) {
    total += d.count;
    width = std::max(width, d.event.size());
  }
  c.out << fmt::format("Analytics events by day ({} in all)\n", total);
  for (const DayCount& d : counts.value())
    c.out << fmt::format("  {}  {:<{}}  {}\n", d.day, d.event, width, d.count);
  return kOk;
}

}  // namespace

// Works in three steps: declare subcommands and the variables bound to them, parse, then run the
// subcommand that was given. The options write into these locals by reference, so the locals have
// to live until the parse is done.
int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App cli{"golf-admin: the operators' tool for Orbit Golf's cloud documents"};
  // Exactly one subcommand is required here and again in each group, so after a successful parse a
  // single verb is marked as parsed.
  cli.require_subcommand(1);
  Context c{{}, {}, out, err};
  cli.add_option("--db", c.db,
                 "The game's data folder (its cloud.sqlite) or a server, http://host:port")
      ->required();
  cli.add_option("--operator-key", c.keyFile,
                 "With a server: the file of its operator key (default GOLF_OPERATOR_KEY, then "
                 "$XDG_CONFIG_HOME/orbit-golf-server/operator.key)");

  auto* doc = cli.add_subcommand("doc", "Read and write documents by path")->require_subcommand(1);
  // Shared by all the `doc` verbs, which is harmless because only one of them can be given in a
  // call.
  std::string path, json;
  auto* get = doc->add_subcommand("get", "Print a document");
  get->add_option("path", path, "Document path, e.g. Users/<id>")->required();
  auto* set = doc->add_subcommand("set", "Replace a document with the given JSON fields");
  auto* update = doc->add_subcommand("update", "Change fields of an existing document");
  for (CLI::App* cmd : {set, update}) {
    cmd->add_option("path", path, "Document path")->required();
    cmd->add_option("json", json,
                    "Fields as a JSON object; {\"$timestamp\": \"...\"}, {\"$serverTime\": true}, "
                    "{\"$increment\": n}, {\"$arrayUnion\": [...]}")
        ->required();
  }
  auto* del = doc->add_subcommand("delete", "Delete a document");
  del->add_option("path", path, "Document path")->required();
  auto* list = doc->add_subcommand("list",
                                   "List a collection's documents or a document's "
                                   "collections (\"/\" lists the root)");
  list->add_option("path", path, "Collection or document path")->required();

  auto* version =
      cli.add_subcommand("version", "The alert shown to one app build")->require_subcommand(1);
  VersionFlags flags;
  std::string versionId;
  auto* vset = version->add_subcommand("set", "Write Versions/PLATFORM_VERSION");
  vset->add_option("platform_version", versionId, "e.g. Editor_0.1.0, Android_1.4.2")->required();
  vset->add_flag("--block", flags.block, "Block the build: the alert cannot be closed");
  vset->add_flag("--show", flags.show, "Show the alert");
  vset->add_option("--message", flags.message, "Localisation term of the alert text")
      ->capture_default_str();
  vset->add_flag("--url-button", flags.urlButton, "Show the button to the store page");

  auto* ranking =
      cli.add_subcommand("ranking", "The global and daily rankings")->require_subcommand(1);
  auto* rinit = ranking->add_subcommand("init", "Start a new period: ranking init global|daily");
  // Shared by init and show. RankingInit checks the word itself, while show has the parser check
  // it, because its call below only compares with "global".
  std::string rankingKind;
  RankingFlags rflags;
  rinit->add_option("kind", rankingKind, "global or daily")->required();
  rinit->add_option("--start", rflags.start, "Start, e.g. 2024-01-07T00:00:00Z")->required();
  rinit->add_option("--end", rflags.end, "End, e.g. 2024-01-14T00:00:00Z")->required();
  rinit->add_option("--rewards", rflags.rewards, "Reward table, a JSON array: [50,30,20]")
      ->required();
  auto* rshow =
      ranking->add_subcommand("show", "Print the running period, its groups and standings");
  rshow->add_option("kind", rankingKind, "global or daily")
      ->required()
      ->check(CLI::IsMember({"global", "daily"}));

  auto* codes = cli.add_subcommand("code", "Gift codes")->require_subcommand(1);
  std::string codeText;
  int64_t amount = 0;
  auto* cadd = codes->add_subcommand("add", "Add a gift code: code add CODE AMOUNT");
  cadd->add_option("code", codeText, "The code as players type it")->required();
  cadd->add_option("amount", amount, "Diamonds it grants")->required();
  auto* clist = codes->add_subcommand("list", "List the gift codes");

  auto* dev = cli.add_subcommand("dev", "Developer accounts")->require_subcommand(1);
  std::string account;
  auto* dadd = dev->add_subcommand("add", "Mark an account as a developer's");
  auto* dremove = dev->add_subcommand("remove", "Take the developer mark away");
  for (CLI::App* cmd : {dadd, dremove})
    cmd->add_option("account", account, "The account id")->required();
  auto* levels = cli.add_subcommand("levels", "Review uploaded levels")->require_subcommand(1);
  std::string thumbnails = ".";
  int world = 0;
  std::string levelId;
  auto* pending = levels->add_subcommand("pending", "List the uploads waiting for review");
  auto* show = levels->add_subcommand("show", "Show one upload and check it");
  auto* approve = levels->add_subcommand("approve", "Approve an upload: players can play it");
  auto* reject = levels->add_subcommand("reject", "Reject an upload");
  // Only `pending` offers this flag, so the other review verbs run with false.
  bool solveLevels = false;
  pending->add_flag("--solve", solveLevels,
                    "Also search each valid level for a holing line (golf level check --solve)");
  for (CLI::App* cmd : {pending, show, approve, reject})
    cmd->add_option("--thumbnails", thumbnails, "Folder for the thumbnails' PNG files")
        ->capture_default_str();
  for (CLI::App* cmd : {show, approve, reject}) {
    cmd->add_option("world", world, "World number (the listing's World_N)")->required();
    cmd->add_option("level", levelId, "Level id")->required();
  }

  auto* analytics =
      cli.add_subcommand("analytics", "The games' analytics events")->require_subcommand(1);
  auto* asummary = analytics->add_subcommand(
      "summary", "Events per name and day (a server's uploads, or a data folder's files)");

  // CLI11 reports a request for help by throwing, and its help types derive from ParseError. They
  // must be caught first, or --help would end as a usage error instead of with the library's
  // success code.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; the library's own error number is dropped so that a bad
    // command line exits with 2, like the other usage errors.
    cli.exit(e, out, err);
    return kUsage;
  }

  if (get->parsed()) return DocGet(c, path);
  if (set->parsed()) return DocWrite(c, Write::Kind::kSet, path, json);
  if (update->parsed()) return DocWrite(c, Write::Kind::kUpdate, path, json);
  // A delete has no fields to send, and DocWrite does not look at the empty text.
  if (del->parsed()) return DocWrite(c, Write::Kind::kDelete, path, {});
  if (list->parsed()) return DocList(c, path);
  if (vset->parsed()) return VersionSet(c, versionId, flags);
  if (rinit->parsed()) return RankingInit(c, rankingKind, rflags);
  if (rshow->parsed()) {
    // The listing takes an open store, so this verb opens it here, while the other store verbs do
    // so in their own functions.
    int exit = kOk;
    auto store = OpenFor(c, false, exit);
    if (!store) return exit;
    return RankingShow(*store, rankingKind == "global", out, err);
  }
  if (cadd->parsed()) return CodeAdd(c, codeText, amount);
  if (clist->parsed()) return CodeList(c);
  if (dadd->parsed()) return Developer(c, account, true);
  if (dremove->parsed()) return Developer(c, account, false);
  // The review verbs receive the --db text rather than an open store, together with the folder for
  // the thumbnails.
  const LevelReview review{c.db, thumbnails, out, err, solveLevels};
  if (pending->parsed()) return LevelsPending(review);
  if (show->parsed()) return LevelsShow(review, world, levelId);
  if (approve->parsed()) return LevelsApprove(review, world, levelId);
  if (reject->parsed()) return LevelsReject(review, world, levelId);
  if (asummary->parsed()) return AnalyticsSummary(c);
  // Each subcommand above has its line in this chain, so this is reached only if one is added to
  // the parser without a line here.
  return Usage(c, "nothing to do");
}

}  // namespace golf::admin
