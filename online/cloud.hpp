#pragma once

// The cloud SDK the game is written against, as our own interfaces: one application object
// that, once its start-up check has passed, hands out the database client, the anonymous
// authentication, the remote configuration and the reachability probe of its backend.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/task.hpp"
#include "online/connectivity.hpp"
#include "online/db/client.hpp"

namespace golf {

struct AuthAccount {
  std::string uid;
  std::string displayName;  // anonymous accounts have none
};

class AuthClient {
 public:
  virtual ~AuthClient() = default;
  // The signed-in account, also one kept from an earlier run; none before the first sign-in.
  virtual const std::optional<AuthAccount>& currentUser() const = 0;
  virtual engine::Task<AuthAccount> SignInAnonymously() = 0;
};

// A configuration value as text, with where it came from.
struct ConfigValue {
  enum class Source { kDefault, kRemote };
  std::string text;
  Source source = Source::kDefault;
  std::optional<int64_t> AsLong() const;
};

// Defaults given by the game, overlaid by the values fetched and activated from the backend.
class RemoteConfigService {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;
  using Fetch = std::function<engine::Task<Values>()>;
  explicit RemoteConfigService(Fetch fetch) : fetch_(std::move(fetch)) {}

  engine::Task<void> SetDefaultsAsync(Values defaults);
  // Fetches the backend's values and makes them current; true when that changed something.
  engine::Task<bool> FetchAndActivateAsync();
  // The activated value, else the default; none for a key that has neither.
  std::optional<ConfigValue> GetValue(std::string_view key) const;

 private:
  Fetch fetch_;
  Values defaults_;
  Values active_;
};

class CloudApp {
 public:
  virtual ~CloudApp() = default;
  // "embedded (/path/cloud.sqlite)", for the log.
  virtual std::string Describe() const = 0;
  // Brings the backend up (opens the store, restores the signed-in account). A failure is
  // final for the run: the game goes on with its local data.
  virtual engine::Task<void> CheckAndFixDependencies() = 0;
  // Null until the check has passed.
  virtual db::Client* Database() = 0;
  virtual AuthClient* Auth() = 0;
  virtual RemoteConfigService* RemoteConfig() = 0;
  // Who the connectivity check asks.
  virtual std::shared_ptr<ConnectivityProbe> Probe() = 0;
};

// The default backend: everything in the data folder, so that the whole game works on one
// device with no network. <data>/cloud.sqlite holds the documents, <data>/cloud-account.json
// the device's anonymous account, and <data>/remote-config.json (optional, a JSON object of
// key → value) the remote configuration.
std::shared_ptr<CloudApp> MakeEmbeddedCloud(std::filesystem::path dataDir);

// A golf-server at `url` (http://host:port). <data>/server-account.json keeps the device's
// account on that server (its id and device secret, mode 0600); the first start signs up.
std::shared_ptr<CloudApp> MakeRemoteCloud(std::string url, std::filesystem::path dataDir);

}  // namespace golf
