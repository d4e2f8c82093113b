#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/log.hpp"
#include "online/cloud.hpp"
#include "online/db/http_store.hpp"
#include "online/db/json_values.hpp"
#include "online/db/remote_client.hpp"
#include "online/task_hub.hpp"

namespace golf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The device's account on a server: <data>/server-account.json, mode 0600, written through a
// synced temporary file and a rename. It names the server it belongs to, so pointing the game
// at another server signs up there instead of sending this secret to it.
struct DeviceAccount {
  std::string account;
  std::string secret;
};

// The account kept for `url`, if any. A file that cannot be read as an account is moved to
// "<file>.damaged" for a person to look at (its secret may still be the only way to the
// player's record), with what to say about it in `warning`.
std::optional<DeviceAccount> ReadAccount(const fs::path& file, const std::string& url,
                                         std::string& warning) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  in.close();
  Json j = Json::parse(s.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("server") || !j["server"].is_string() ||
      !j.contains("account") || !j["account"].is_string() || !j.contains("secret") ||
      !j["secret"].is_string()) {
    const fs::path aside = file.string() + ".damaged";
    std::error_code ec;
    fs::rename(file, aside, ec);
    warning =
        ec ? fmt::format("{} could not be read ({})", file.string(), ec.message())
           : fmt::format("{} could not be read; it was moved to {}", file.string(), aside.string());
    return std::nullopt;
  }
  if (j["server"].get<std::string>() != url) return std::nullopt;
  return DeviceAccount{j["account"].get<std::string>(), j["secret"].get<std::string>()};
}

db::Status WriteAccount(const fs::path& file, const std::string& url, const DeviceAccount& a) {
  const std::string text =
      Json{{"server", url}, {"account", a.account}, {"secret", a.secret}}.dump(2) + "\n";
  const fs::path tmp = file.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return db::Unavailable("cannot write " + tmp.string());
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                  ::fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (!ok) {
    fs::remove(tmp, ec);
    return db::Unavailable("cannot write " + tmp.string());
  }
  fs::rename(tmp, file, ec);
  if (ec) return db::Unavailable("cannot replace " + file.string() + ": " + ec.message());
  return db::Ok();
}

class ServerAuth final : public AuthClient {
 public:
  explicit ServerAuth(std::optional<AuthAccount> account) : account_(std::move(account)) {}
  const std::optional<AuthAccount>& currentUser() const override { return account_; }
  // The account was made or restored by the start-up check; signing in hands it on.
  engine::Task<AuthAccount> SignInAnonymously() override {
    if (!account_)
      return engine::Task<AuthAccount>::FromError(
          db::Unavailable("the server account is not ready").ToString());
    return engine::Task<AuthAccount>::FromResult(*account_);
  }

 private:
  std::optional<AuthAccount> account_;
};

class RemoteCloud final : public CloudApp {
 public:
  RemoteCloud(std::string url, fs::path dir)
      : url_(std::move(url)),
        dir_(std::move(dir)),
        remoteConfig_([this] {
          std::shared_ptr<db::HttpStore> store = store_;
          return TaskHub::Get().Offload<RemoteConfigService::Values>(
              [store]() -> db::Result<RemoteConfigService::Values> {
                if (!store) return db::Unavailable("the server is not connected");
                auto values = store->RemoteConfig();
                if (!values) return values.error();
                return RemoteConfigService::Values(values.value().begin(), values.value().end());
              });
        }),
        probe_(std::make_shared<HttpHeadProbe>(url_)) {}

  std::string Describe() const override { return "server (" + url_ + ")"; }

  engine::Task<void> CheckAndFixDependencies() override {
    const std::string url = url_;
    const fs::path file = dir_ / "server-account.json";
    const fs::path dir = dir_;
    struct Opened {
      std::shared_ptr<db::HttpStore> store;
      DeviceAccount account;
      std::string warning;
    };
    // Named: g++ 12 destroys a closure written inside a co_await expression twice.
    std::function<db::Result<Opened>()> open = [url, file, dir]() -> db::Result<Opened> {
      auto store = db::HttpStore::Open({url, {}, 10});
      if (!store) return store.error();
      std::string warning;
      std::optional<DeviceAccount> account = ReadAccount(file, url, warning);
      if (!account) {
        auto made = store.value()->CreateAccount();
        if (!made) return made.error();
        account = DeviceAccount{made.value().account, made.value().secret};
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (auto s = WriteAccount(file, url, *account); !s) return s.error();
      }
      store.value()->SetCredentials({account->account, account->secret, {}});
      // Signs in once now, so that a wrong secret or an unreachable server shows at start.
      auto last = store.value()->LastCommit();
      if (!last) return last.error();
      return Opened{store.value(), *account, std::move(warning)};
    };
    Opened opened = co_await TaskHub::Get().Offload<Opened>(std::move(open));
    if (!opened.warning.empty()) engine::Log::Warning("{}", opened.warning);
    store_ = opened.store;
    client_ = std::make_unique<db::RemoteClient>(store_);
    auth_ = std::make_unique<ServerAuth>(AuthAccount{opened.account.account, ""});
  }

  db::Client* Database() override { return client_.get(); }
  AuthClient* Auth() override { return auth_.get(); }
  RemoteConfigService* RemoteConfig() override { return &remoteConfig_; }
  std::shared_ptr<ConnectivityProbe> Probe() override { return probe_; }

 private:
  std::string url_;
  fs::path dir_;
  std::shared_ptr<db::HttpStore> store_;
  std::unique_ptr<db::RemoteClient> client_;
  std::unique_ptr<ServerAuth> auth_;
  RemoteConfigService remoteConfig_;
  std::shared_ptr<ConnectivityProbe> probe_;
};

}  // namespace

std::shared_ptr<CloudApp> MakeRemoteCloud(std::string url, std::filesystem::path dataDir) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return std::make_shared<RemoteCloud>(std::move(url), std::move(dataDir));
}

}  // namespace golf
