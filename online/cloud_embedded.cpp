/*
 * Runs the cloud interfaces on local files and implements the shared configuration classes.
 * CheckAndFixDependencies hands OpenEmbedded to the task hub, which opens the store, starts
 * missing rankings and reads the saved account; the results then become the database and
 * authentication clients. Until that succeeds, both accessors return null. Remote configuration
 * takes a separate path: its fetch function reads the JSON file, and activated values take
 * precedence over defaults.
 */
#include "online/cloud.hpp"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/log.hpp"
#include "online/db/embedded_client.hpp"
#include "online/db/ids.hpp"
#include "online/db/json_values.hpp"
#include "online/db/sqlite_store.hpp"
#include "online/task_hub.hpp"

namespace golf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Anonymous account ids, as long as the hosted services' own.
constexpr size_t kAccountIdLength = 28;

// Keeps a missing file apart from an empty one, since both have empty text.
struct ReadText {
  bool exists = false;
  std::string text;
};

// A missing file is a normal result with exists false; one that is there but cannot be opened is
// an error.
db::Result<ReadText> ReadFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return ReadText{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return db::Unavailable("cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return ReadText{true, s.str()};
}

// Written through a temporary file and a rename, synced, so a crash leaves the old or the new
// account and never half of one.
db::Status WriteFileDurably(const fs::path& file, const std::string& text) {
  // The temporary file sits beside the target, so the rename stays within one folder and can
  // replace the old file in a single step.
  const fs::path tmp = file.string() + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return db::Unavailable("cannot write " + tmp.string());
  // The order matters: fflush hands the C library's buffer to the system and fsync then asks for
  // it to reach the disk. Without the flush, fsync would miss bytes still buffered in the process.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
                       std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  std::fclose(f);
  std::error_code ec;
  // The target has not been touched yet, so dropping the temporary file leaves the earlier account
  // in place.
  if (!written) {
    fs::remove(tmp, ec);
    return db::Unavailable("cannot write " + tmp.string());
  }
  fs::rename(tmp, file, ec);
  if (ec) return db::Unavailable("cannot replace " + file.string() + ": " + ec.message());
  return db::Ok();
}

class LocalAccountAuth final : public AuthClient {
 public:
  LocalAccountAuth(fs::path file, std::optional<AuthAccount> account)
      : file_(std::move(file)), account_(std::move(account)) {}

  const std::optional<AuthAccount>& currentUser() const override { return account_; }

  // Sign-ins asked for while one runs share it: the device has one account.
  engine::Task<AuthAccount> SignInAnonymously() override {
    // A finished task, failed or not, is not reused, so a failed sign-in can be tried again. The
    // saved account is not consulted here: another call after a success makes a new id and
    // replaces the file, which is why CheckLogin looks for a current user first.
    if (signingIn_ && !signingIn_->IsDone()) return *signingIn_;
    signingIn_ = SignIn();
    return *signingIn_;
  }

 private:
  engine::Task<AuthAccount> SignIn() {
    // The closure gets its own copy of the path and touches no member, so the offloaded work does
    // not depend on this object.
    const fs::path file = file_;
    // Named: g++ 12 destroys a closure written inside a co_await expression twice.
    std::function<db::Result<AuthAccount>()> create = [file]() -> db::Result<AuthAccount> {
      AuthAccount a{db::RandomUrlSafe(kAccountIdLength), ""};
      Json j = {{"uid", a.uid}, {"createdAt", db::FormatTimestamp(Now())}};
      // The id is returned only once it is on disk. If the write fails, account_ keeps its former
      // value and no unsaved account comes into use.
      if (auto s = WriteFileDurably(file, j.dump(2) + "\n"); !s) return s.error();
      return a;
    };
    AuthAccount account = co_await TaskHub::Get().Offload<AuthAccount>(std::move(create));
    account_ = account;
    co_return account;
  }

  static db::Timestamp Now() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
  }
  fs::path file_;
  std::optional<AuthAccount> account_;
  std::optional<engine::Task<AuthAccount>> signingIn_;
};

// A database on this device has no operator to start the rankings, so it starts them itself
// the first time: a week from this Monday and a day from today, both from 03:00 UTC (a period
// counts as finished three hours before its end, so they settle at midnight), with small
// rewards since a player here is alone in them. Never touches heads that exist; from then on the
// game rolls the periods over as it does on a server.
void StartRankingsIfMissing(db::SqliteStore& store) {
  using namespace std::chrono;
  const auto now = floor<days>(system_clock::now());
  const year_month_weekday ymw{now};
  // Weekday subtraction in chrono gives 0 to 6 days, so the result is today or earlier: Monday
  // goes back 0 days, Thursday 3 and Sunday 6.
  const sys_days monday = now - (ymw.weekday() - Monday);
  constexpr hours kStart{3};
  struct Head {
    const char* path;
    sys_seconds start;
    sys_seconds end;
    db::Value::Array rewards;
    bool daily;
  };
  const Head heads[] = {
      {"Ranking/Global", monday + kStart, monday + days{7} + kStart, {50, 30, 20, 10}, false},
      {"Ranking/Daily", now + kStart, now + days{1} + kStart, {10, 6, 4, 2}, true},
  };
  for (const Head& head : heads) {
    // A read, so that the usual start (both heads there) takes no write lock.
    if (auto existing = store.Get(head.path); existing && existing.value().exists) continue;
    // The same id goes into the head's "Current" field and into the path of the period document.
    // Both are written in one commit, so the head cannot point to a period that was not stored.
    const std::string id = db::NewDocumentId();
    db::CommitRequest commit;
    commit.writes.push_back({db::Write::Kind::kSet,
                             head.path,
                             {{"Current", id},
                              {"StartedAt", db::Timestamp{head.start}},
                              {"EndAt", db::Timestamp{head.end}},
                              {"Rewards", head.rewards}}});
    db::WriteFields period;
    if (head.daily) period = {{"LastGroup", "-"}, {"UsersCount", 0}};
    commit.writes.push_back(
        {db::Write::Kind::kSet, std::string(head.path) + "/List/" + id, std::move(period)});
    // Guards the gap between the read above and this commit. If the head has appeared meanwhile,
    // the commit fails with kFailedPrecondition, which is passed over silently because the ranking
    // then exists.
    commit.preconditions.push_back({head.path, 0});
    auto done = store.Commit(commit);
    if (!done && done.error().code != db::Code::kFailedPrecondition)
      engine::Log::Warning(
          fmt::format("{} could not be started: {}", head.path, done.error().message));
  }
}

// Carries what the offloaded opening produced back to CheckAndFixDependencies, which logs the
// warning and builds the clients.
struct Opened {
  std::shared_ptr<db::SqliteStore> store;
  std::optional<AuthAccount> account;
  std::string warning;
};

db::Result<Opened> OpenEmbedded(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  auto store = db::SqliteStore::Open(dir / "cloud.sqlite");
  if (!store) return store.error();
  StartRankingsIfMissing(*store.value());
  Opened opened{std::move(store.value()), std::nullopt, {}};
  const fs::path accountFile = dir / "cloud-account.json";
  auto text = ReadFile(accountFile);
  // An account file that cannot be read stops the start-up, so no new account is written over it.
  // Readable but damaged content is handled below without failing.
  if (!text) return text.error();
  if (text.value().exists) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, which the next check catches.
    Json j = Json::parse(text.value().text, nullptr, false);
    if (!j.is_discarded() && j.is_object() && j.contains("uid") && j["uid"].is_string() &&
        !j["uid"].get<std::string>().empty()) {
      opened.account = AuthAccount{j["uid"].get<std::string>(), ""};
    } else {
      // Kept for a person to look at; the next sign-in makes a new account.
      const fs::path aside = accountFile.string() + ".damaged";
      fs::rename(accountFile, aside, ec);
      opened.warning = fmt::format("{} could not be read; it was moved to {}", accountFile.string(),
                                   aside.string());
    }
  }
  return opened;
}

// Brings accepted values to text: 5 becomes "5" and true becomes "true". A missing file gives an
// empty set, while one value of another kind, such as 1.5 or a list, rejects the whole file.
db::Result<RemoteConfigService::Values> ReadRemoteConfig(const fs::path& file) {
  auto text = ReadFile(file);
  if (!text) return text.error();
  RemoteConfigService::Values values;
  if (!text.value().exists) return values;
  Json j = Json::parse(text.value().text, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return db::InvalidArgument(file.string() + " is not a JSON object of key → value");
  for (const auto& [key, value] : j.items()) {
    if (value.is_string())
      values[key] = value.get<std::string>();
    else if (value.is_number_integer() || value.is_boolean())
      values[key] = value.dump();
    else
      return db::InvalidArgument(file.string() + ": \"" + key +
                                 "\" must be text, a whole number or true/false");
  }
  return values;
}

class EmbeddedCloud final : public CloudApp {
 public:
  explicit EmbeddedCloud(fs::path dir)
      : dir_(std::move(dir)),
        remoteConfig_([file = dir_ / "remote-config.json"] {
          return TaskHub::Get().Offload<RemoteConfigService::Values>(
              [file] { return ReadRemoteConfig(file); });
        }),
        probe_(std::make_shared<DeviceClockProbe>()) {}

  std::string Describe() const override {
    return "embedded (" + (dir_ / "cloud.sqlite").string() + ")";
  }

  // The clients are created after the await, so a failed opening leaves Database() and Auth()
  // null.
  engine::Task<void> CheckAndFixDependencies() override {
    const fs::path dir = dir_;
    std::function<db::Result<Opened>()> open = [dir] { return OpenEmbedded(dir); };
    Opened opened = co_await TaskHub::Get().Offload<Opened>(std::move(open));
    if (!opened.warning.empty()) engine::Log::Warning(opened.warning);
    client_ = std::make_unique<db::EmbeddedClient>(std::move(opened.store));
    auth_ = std::make_unique<LocalAccountAuth>(dir / "cloud-account.json", opened.account);
  }

  db::Client* Database() override { return client_.get(); }
  AuthClient* Auth() override { return auth_.get(); }
  RemoteConfigService* RemoteConfig() override { return &remoteConfig_; }
  std::shared_ptr<ConnectivityProbe> Probe() override { return probe_; }

 private:
  // Must stay declared before remoteConfig_: members are initialised in declaration order, and the
  // fetch function's capture reads dir_.
  fs::path dir_;
  std::unique_ptr<db::EmbeddedClient> client_;
  std::unique_ptr<LocalAccountAuth> auth_;
  RemoteConfigService remoteConfig_;
  std::shared_ptr<ConnectivityProbe> probe_;
};

}  // namespace

// The whole text must be one number in range: "42" gives 42 and "-7" gives -7, while "42 ", "4x",
// "true", an empty text or an overflowing number gives none.
std::optional<int64_t> ConfigValue::AsLong() const {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || p != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

engine::Task<void> RemoteConfigService::SetDefaultsAsync(Values defaults) {
  defaults_ = std::move(defaults);
  return engine::Task<void>::FromResult();
}

// The new set replaces the old one instead of being merged, so a key dropped from the file falls
// back to its default. If the fetch throws, the active values remain as they were.
engine::Task<bool> RemoteConfigService::FetchAndActivateAsync() {
  Values fetched = co_await fetch_();
  const bool changed = fetched != active_;
  active_ = std::move(fetched);
  co_return changed;
}

// The source tells which map held the key, so an activated value equal to its default still counts
// as remote.
std::optional<ConfigValue> RemoteConfigService::GetValue(std::string_view key) const {
  if (auto it = active_.find(key); it != active_.end())
    return ConfigValue{it->second, ConfigValue::Source::kRemote};
  if (auto it = defaults_.find(key); it != defaults_.end())
    return ConfigValue{it->second, ConfigValue::Source::kDefault};
  return std::nullopt;
}

// Opens nothing yet; files are first touched by CheckAndFixDependencies or a configuration fetch.
std::shared_ptr<CloudApp> MakeEmbeddedCloud(std::filesystem::path dataDir) {
  return std::make_shared<EmbeddedCloud>(std::move(dataDir));
}

}  // namespace golf
