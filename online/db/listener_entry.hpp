#pragma once
// One live document listener, as both clients keep it: a snapshot reaches the callback only
// when the document's existence or version moved since the last one it was given.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/db/client.hpp"

namespace golf::db {

struct ListenerEntry {
  std::string path;
  SnapshotCallback onChange;
  ErrorCallback onError;
  bool delivered = false;  // the first snapshot has gone out
  bool exists = false;
  int64_t version = 0;
  bool stopped = false;

  void Offer(const Snapshot& snap) {
    if (stopped) return;
    if (delivered && snap.exists == exists && snap.version == version) return;
    delivered = true;
    exists = snap.exists;
    version = snap.version;
    onChange(snap);
  }
};

// A copy is walked because callbacks may stop or add listeners.
inline void FailListeners(std::vector<std::shared_ptr<ListenerEntry>> entries, const Error& error) {
  for (const auto& e : entries)
    if (!e->stopped && e->onError) e->onError(error);
}

}  // namespace golf::db
