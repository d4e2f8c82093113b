#pragma once

#include <memory>

#include "online/db/client.hpp"
#include "online/db/store.hpp"

namespace golf::db {

// The client over a store on this device: every operation runs on the engine's worker pool
// and settles on the main thread. Live listeners notice commits made through this client at
// once and commits of other connections (another process on the same file) within
// kListenerPollSeconds.
class EmbeddedClient final : public Client {
 public:
  static constexpr double kListenerPollSeconds = 0.25;

  explicit EmbeddedClient(std::shared_ptr<Store> store);
  ~EmbeddedClient() override;

  engine::Task<Snapshot> Get(std::string path) override;
  engine::Task<std::vector<Snapshot>> RunQuery(Query query) override;
  engine::Task<CommitResult> Commit(CommitRequest commit) override;
  ListenerRegistration Listen(std::string path, SnapshotCallback onChange,
                              ErrorCallback onError) override;

  const std::shared_ptr<Store>& store() const { return store_; }

 private:
  struct Listeners;
  std::shared_ptr<Store> store_;
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace golf::db
