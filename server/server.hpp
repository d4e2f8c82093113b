#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "online/db/error.hpp"
#include "online/db/store.hpp"
#include "server/analytics_store.hpp"
#include "server/keys.hpp"

namespace golf::server {

class HttpServer;

struct ServerOptions {
  std::string store;             // "sqlite:FILE" or "postgresql://..."
  std::filesystem::path keyDir;  // empty: DefaultKeyDir()
  std::string listen = "127.0.0.1";
  int port = 0;                     // 0: any free port
  int threads = 96;                 // long-polls hold one each while they wait
  size_t maxBodyBytes = 24u << 20;  // a full batch of large documents fits
  // The time the access rules judge the ranking periods' roll-overs by; empty: the system clock.
  std::function<db::Timestamp()> clock;
};

// Opens the store named by "sqlite:FILE" or "postgresql://..." (schema created or migrated).
db::Result<std::shared_ptr<db::Store>> OpenStore(const std::string& spec,
                                                 std::function<void()> onCommit);

// golf-server: the game's database over HTTP/1.1 and JSON (docs/server.md).
class Server {
 public:
  static db::Result<std::unique_ptr<Server>> Open(ServerOptions options);
  ~Server();

  // Binds the address and port; the port actually bound (useful with port 0).
  db::Result<int> Bind();
  // Serves until Stop(); returns false when serving failed.
  bool Run();
  void Stop();

  db::Store& store() { return *store_; }
  AnalyticsStore& analytics() { return *analytics_; }
  const Keys& keys() const { return keys_; }

 private:
  Server(ServerOptions options, Keys keys);
  void Routes();
  void Wake();
  int64_t Generation();
  bool Stopping();
  db::Timestamp Clock() const;
  // Waits until the generation moves past `seen` or `seconds` pass.
  void WaitForCommit(int64_t seen, double seconds);

  ServerOptions options_;
  Keys keys_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t generation_ = 0;
  double recheckSeconds_ = 1.0;
  bool stopping_ = false;  // waiting long-polls answer at once
  // Last, so that they go first: the store's listener thread still wakes the members above.
  std::shared_ptr<db::Store> store_;
  std::unique_ptr<AnalyticsStore> analytics_;
  std::unique_ptr<HttpServer> http_;
};

}  // namespace golf::server
