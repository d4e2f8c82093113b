/*
 * Opens SQLite stores on a file inside a temporary folder and gives tests short ways to write and
 * read one document. StoreDir fixes the path, so repeated Open calls reach the same data. SetOne
 * and UpdateOne build one-write requests, which the caller commits itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online/db/sqlite_store.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {

// A fresh SQLite store in its own folder.
struct StoreDir {
  TempDir dir;
  // Built from dir, so it must stay declared after it.
  std::filesystem::path file = dir.path() / "cloud.sqlite";

  // A failed open is recorded without stopping the test, and the caller gets null.
  std::shared_ptr<db::SqliteStore> Open(db::SqliteStore::Options options = {}) const {
    auto store = db::SqliteStore::Open(file, std::move(options));
    EXPECT_TRUE(store) << (store ? "" : store.error().ToString());
    return store ? store.value() : nullptr;
  }
};

inline db::CommitRequest SetOne(std::string path, db::WriteFields fields) {
  db::CommitRequest c;
  c.writes.push_back({db::Write::Kind::kSet, std::move(path), std::move(fields)});
  return c;
}

inline db::CommitRequest UpdateOne(std::string path, db::WriteFields fields) {
  db::CommitRequest c;
  c.writes.push_back({db::Write::Kind::kUpdate, std::move(path), std::move(fields)});
  return c;
}

// The snapshot at `path`, failing the test when the read fails.
inline db::Snapshot Read(db::Store& store, const std::string& path) {
  auto snap = store.Get(path);
  EXPECT_TRUE(snap) << (snap ? "" : snap.error().ToString());
  return snap ? snap.value() : db::Snapshot{};
}

}  // namespace golf::testing
