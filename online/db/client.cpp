/*
 * Reads, writes and listeners made through references, batches and transactions all end here in
 * the virtual Get, RunQuery, Commit and Listen of Client. References only hold a path or a Query
 * and pass it on, and a batch gathers its writes in one CommitRequest. A Transaction gathers in a
 * shared TransactionBuffer instead, which RunTransaction commits after the body has finished.
 */
#include "online/db/client.hpp"

namespace golf::db {

Error ErrorOf(const engine::TaskError& e) { return Error::Parse(e.what()); }

void ListenerRegistration::Stop() {
  // Copies of a registration share one function object, so stopping one copy makes the others
  // inactive too.
  if (!stop_ || !*stop_) return;
  // Emptied before the call, so a Stop made from inside the callback returns at the check above;
  // the local keeps the function alive while it runs.
  auto stop = std::move(*stop_);
  *stop_ = nullptr;
  stop();
}

engine::Task<Snapshot> Transaction::Get(std::string path) {
  // The coroutine holds its own share of the buffer, so after the co_await it needs no member of
  // the Transaction.
  std::shared_ptr<TransactionBuffer> buffer = buffer_;
  if (auto s = buffer->CheckCanRead(); !s) throw DbException(s.error());
  Snapshot snap = co_await client_.Get(std::move(path));
  // Checks for writes again, since one may have been buffered while the read was in flight.
  if (auto s = buffer->RecordRead(snap); !s) throw DbException(s.error());
  co_return snap;
}

WriteBatch& WriteBatch::Set(std::string path, WriteFields fields) {
  commit_.writes.push_back({Write::Kind::kSet, std::move(path), std::move(fields)});
  return *this;
}
WriteBatch& WriteBatch::Update(std::string path, WriteFields fields) {
  commit_.writes.push_back({Write::Kind::kUpdate, std::move(path), std::move(fields)});
  return *this;
}
WriteBatch& WriteBatch::Delete(std::string path) {
  commit_.writes.push_back({Write::Kind::kDelete, std::move(path), {}});
  return *this;
}
// Passes a copy: the batch keeps its writes, and a second Commit sends them again.
engine::Task<CommitResult> WriteBatch::Commit() { return client_.Commit(commit_); }

std::string DocumentReference::id() const {
  const size_t slash = path_.rfind('/');
  // "CommunityLevels/abc" gives "abc"; a path without a slash is returned whole.
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}
CollectionReference DocumentReference::Collection(std::string_view name) const {
  return {*client_, path_ + "/" + std::string(name)};
}
engine::Task<Snapshot> DocumentReference::Get() const { return client_->Get(path_); }
engine::Task<CommitResult> DocumentReference::Set(WriteFields fields) const {
  return client_->Set(path_, std::move(fields));
}
engine::Task<CommitResult> DocumentReference::Update(WriteFields fields) const {
  return client_->Update(path_, std::move(fields));
}
engine::Task<CommitResult> DocumentReference::Delete() const { return client_->Delete(path_); }
ListenerRegistration DocumentReference::Listen(SnapshotCallback onChange,
                                               ErrorCallback onError) const {
  return client_->Listen(path_, std::move(onChange), std::move(onError));
}

DocumentReference CollectionReference::Document(std::string_view id) const {
  return {*client_, query_.collection + "/" + std::string(id)};
}
CollectionReference CollectionReference::WhereEqualTo(std::string field, Value value) const {
  // Changing a copy leaves the base reference reusable. Filters add up, while a later OrderBy or
  // Limit replaces the earlier one.
  CollectionReference next = *this;
  next.query_.equals.push_back({std::move(field), std::move(value)});
  return next;
}
CollectionReference CollectionReference::OrderBy(std::string field, bool descending) const {
  CollectionReference next = *this;
  next.query_.orderBy = Query::OrderBy{std::move(field), descending};
  return next;
}
CollectionReference CollectionReference::Limit(int64_t count) const {
  CollectionReference next = *this;
  next.query_.limit = count;
  return next;
}
engine::Task<std::vector<Snapshot>> CollectionReference::Get() const {
  return client_->RunQuery(query_);
}

engine::Task<CommitResult> Client::Set(std::string path, WriteFields fields) {
  CommitRequest c;
  c.writes.push_back({Write::Kind::kSet, std::move(path), std::move(fields)});
  return Commit(std::move(c));
}
engine::Task<CommitResult> Client::Update(std::string path, WriteFields fields) {
  CommitRequest c;
  c.writes.push_back({Write::Kind::kUpdate, std::move(path), std::move(fields)});
  return Commit(std::move(c));
}
engine::Task<CommitResult> Client::Delete(std::string path) {
  CommitRequest c;
  c.writes.push_back({Write::Kind::kDelete, std::move(path), {}});
  return Commit(std::move(c));
}

}  // namespace golf::db
