#pragma once

#include <memory>

#include "online/db/client.hpp"
#include "online/db/http_store.hpp"

namespace golf::db {

// The client over a golf-server: every operation is an HTTP request on the engine's worker
// pool that settles on the main thread. Live listeners share one long-poll held by a thread of
// the client's own; each poll names the version last delivered of every watched document, so
// after a dropped connection or a server restart the listeners resume where they were and hear
// every change since.
class RemoteClient final : public Client {
 public:
  // Longest wait of one poll; the server answers at once when something changed.
  static constexpr double kPollSeconds = 20;
  // Pause after a failed poll before the next one.
  static constexpr double kRetrySeconds = 1;

  explicit RemoteClient(std::shared_ptr<HttpStore> store);
  ~RemoteClient() override;

  engine::Task<Snapshot> Get(std::string path) override;
  engine::Task<std::vector<Snapshot>> RunQuery(Query query) override;
  engine::Task<CommitResult> Commit(CommitRequest commit) override;
  ListenerRegistration Listen(std::string path, SnapshotCallback onChange,
                              ErrorCallback onError) override;

  const std::shared_ptr<HttpStore>& store() const { return store_; }

 private:
  struct Listeners;
  std::shared_ptr<HttpStore> store_;
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace golf::db
