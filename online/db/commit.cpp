/*
 * Holds the rules of commits, queries and transactions apart from any storage. PlanCommit
 * validates a request, checks its preconditions against the stored versions, plays the writes in
 * order on copies in memory and returns the final state of each document touched; it stores
 * nothing itself, so an error leaves nothing half done. Matches filters the documents of a query,
 * and OrderAndLimit then sorts and cuts what passed. TransactionBuffer gathers the reads of a
 * transaction as preconditions and its writes after them, in the CommitRequest that ends up in
 * PlanCommit.
 */
#include "online/db/commit.hpp"

#include <algorithm>
#include <map>

#include "online/db/codec.hpp"
#include "online/db/path.hpp"
#include "online/db/store.hpp"

namespace golf::db {
namespace {

Status ValidateValue(const Value& v, std::string_view field, int depth = 0) {
  if (v.is(Value::Kind::kText) && !IsValidUtf8(v.text()))
    return InvalidArgument("the field \"" + std::string(field) + "\" holds text that is not UTF-8");
  if (v.is(Value::Kind::kArray)) {
    // Arrays at depths 0 to 16 pass, 17 levels in all. This has to stay below the codec's
    // kMaxDepth, or a commit could store a document that cannot be decoded.
    if (depth > 16)
      return InvalidArgument("the field \"" + std::string(field) + "\" nests arrays too deeply");
    for (const Value& item : v.array())
      if (auto s = ValidateValue(item, field, depth + 1); !s) return s;
  }
  return Ok();
}

Status ValidateWriteFields(const WriteFields& fields) {
  for (const auto& [name, fv] : fields) {
    if (auto s = ValidateFieldName(name); !s) return s;
    if (auto s = ValidateValue(fv.operand(), name); !s) return s;
  }
  return Ok();
}

// `current` is the field's value before this write, or null when the document has no such field.
Value ApplyTransform(const FieldValue& fv, const Value* current, Timestamp commitTime) {
  switch (fv.op()) {
    case FieldValue::Op::kSet: return fv.operand();
    case FieldValue::Op::kServerTimestamp: return Value(commitTime);
    case FieldValue::Op::kIncrement: {
      // A missing field or one of another kind counts as 0, so incrementing a text by 5 leaves the
      // integer 5.
      const int64_t base =
          current != nullptr && current->is(Value::Kind::kInteger) ? current->integer() : 0;
      // Wraps like the hosted databases' 64-bit integers rather than failing the commit.
      return Value(static_cast<int64_t>(static_cast<uint64_t>(base) +
                                        static_cast<uint64_t>(fv.operand().integer())));
    }
    case FieldValue::Op::kArrayUnion: {
      Value::Array items;
      if (current != nullptr && current->is(Value::Kind::kArray)) items = current->array();
      // Searches the growing list, so repeats within the operand are dropped too: [1, 2] with [2,
      // 3, 3] gives [1, 2, 3]. A current value that is not an array is replaced.
      for (const Value& add : fv.operand().array())
        if (std::find(items.begin(), items.end(), add) == items.end()) items.push_back(add);
      return Value(std::move(items));
    }
  }
  return fv.operand();
}

}  // namespace

Status ValidateCommit(const CommitRequest& commit) {
  if (commit.writes.size() > kMaxWritesPerCommit)
    return InvalidArgument("a commit holds " + std::to_string(commit.writes.size()) +
                           " writes; the limit is " + std::to_string(kMaxWritesPerCommit));
  for (const Write& w : commit.writes) {
    if (auto p = Path::Document(w.path); !p) return p.error();
    if (w.kind == Write::Kind::kDelete && !w.fields.empty())
      return InvalidArgument("a delete of " + w.path + " carries fields");
    // Only an update needs a field; a set without any is allowed and leaves an empty document.
    if (w.kind == Write::Kind::kUpdate && w.fields.empty())
      return InvalidArgument("an update of " + w.path + " names no field");
    if (auto s = ValidateWriteFields(w.fields); !s) return s;
  }
  for (const Precondition& p : commit.preconditions) {
    if (auto path = Path::Document(p.path); !path) return path.error();
    // Version 0 is valid and means that the document must not exist.
    if (p.version < 0) return InvalidArgument("a precondition on " + p.path + " has no version");
  }
  return Ok();
}

Result<std::vector<DocumentChange>> PlanCommit(const CommitRequest& commit,
                                               const StoredLookup& lookup, int64_t version,
                                               Timestamp commitTime) {
  if (auto s = ValidateCommit(commit); !s) return s.error();

  // All preconditions are judged against the stored state before any write is played, so a
  // commit's own writes cannot break them.
  for (const Precondition& p : commit.preconditions) {
    auto current = lookup(p.path);
    if (!current) return current.error();
    const int64_t now = current.value() ? current.value()->version : 0;
    if (now != p.version)
      return FailedPrecondition(p.path + " changed after it was read (version " +
                                std::to_string(p.version) + ", now " + std::to_string(now) + ")");
  }

  // The working copy of each written document, looked up once. Later writes to the same path see
  // the result of earlier ones, so a set followed by an update works even on a new document. An
  // empty optional is a missing or deleted document.
  std::map<std::string, std::optional<StoredDocument>, std::less<>> state;
  // The map sorts by path; this keeps the order in which paths were first written, which the
  // returned changes follow.
  std::vector<std::string> order;
  for (const Write& w : commit.writes) {
    auto it = state.find(w.path);
    if (it == state.end()) {
      auto current = lookup(w.path);
      if (!current) return current.error();
      it = state.emplace(w.path, std::move(current.value())).first;
      order.push_back(w.path);
    }
    std::optional<StoredDocument>& doc = it->second;
    switch (w.kind) {
      case Write::Kind::kDelete: doc.reset(); break;
      case Write::Kind::kSet:
      case Write::Kind::kUpdate: {
        if (w.kind == Write::Kind::kUpdate && !doc)
          return NotFound("no document to update at " + w.path);
        // Also taken after a delete earlier in the same commit, so the document gets a new
        // createTime. A set over an existing document keeps the old one.
        if (!doc) {
          doc = StoredDocument{};
          doc->createTime = commitTime;
        }
        // Cleared before the transforms run, so they find no earlier value: with a stored 5, an
        // increment by 2 gives 2 in a set but 7 in an update.
        if (w.kind == Write::Kind::kSet) doc->fields.clear();
        for (const auto& [name, fv] : w.fields) {
          auto field = doc->fields.find(name);
          const Value* current = field == doc->fields.end() ? nullptr : &field->second;
          Value next = ApplyTransform(fv, current, commitTime);
          if (field == doc->fields.end())
            doc->fields.emplace(name, std::move(next));
          else
            field->second = std::move(next);
        }
        doc->version = version;
        doc->updateTime = commitTime;
        break;
      }
    }
  }

  std::vector<DocumentChange> changes;
  changes.reserve(order.size());
  for (const std::string& path : order) {
    auto& doc = state.find(path)->second;
    // Size is judged on the final state only, so a document may be too large between two writes of
    // one commit. Deletions have nothing to measure.
    if (doc) {
      const size_t size = EncodedSize(path, doc->fields);
      if (size > kMaxDocumentBytes)
        return InvalidArgument(path + " would be " + std::to_string(size) +
                               " bytes; a document may hold at most " +
                               std::to_string(kMaxDocumentBytes) + " bytes");
    }
    changes.push_back({path, std::move(doc)});
  }
  return changes;
}

Status ValidateQuery(const Query& query) {
  if (auto p = Path::Collection(query.collection); !p) return p.error();
  for (const Query::Equal& e : query.equals) {
    if (auto s = ValidateFieldName(e.field); !s) return s;
    if (auto s = ValidateValue(e.value, e.field); !s) return s;
  }
  if (query.orderBy)
    if (auto s = ValidateFieldName(query.orderBy->field); !s) return s;
  if (query.limit && *query.limit <= 0)
    return InvalidArgument("a query limit must be above 0 (got " + std::to_string(*query.limit) +
                           ")");
  return Ok();
}

bool Matches(const Query& query, const Fields& fields) {
  for (const Query::Equal& e : query.equals) {
    auto it = fields.find(e.field);
    if (it == fields.end() || it->second != e.value) return false;
  }
  // Documents without the ordering field are left out of the results; OrderAndLimit depends on
  // this.
  return !query.orderBy || fields.contains(query.orderBy->field);
}

void OrderAndLimit(const Query& query, std::vector<Snapshot>& docs) {
  auto byId = [](const Snapshot& a, const Snapshot& b) { return a.path < b.path; };
  if (query.orderBy) {
    const std::string& f = query.orderBy->field;
    const bool desc = query.orderBy->descending;
    std::sort(docs.begin(), docs.end(), [&](const Snapshot& a, const Snapshot& b) {
      // Dereferences both lookups unchecked, so every document here must have passed Matches for
      // the same query.
      const auto c = a.fields.find(f)->second <=> b.fields.find(f)->second;
      // Equal values fall back to the path, ascending even when the order is descending, so a
      // limit cuts at the same place each time.
      if (c != 0) return desc ? c > 0 : c < 0;
      return a.path < b.path;
    });
  } else {
    std::sort(docs.begin(), docs.end(), byId);
  }
  // The casts need a positive limit, which ValidateQuery ensures. Cutting must come after the
  // sort, or the wrong documents would be kept.
  if (query.limit && docs.size() > static_cast<size_t>(*query.limit))
    docs.resize(static_cast<size_t>(*query.limit));
}

// A missing document fills in only the path; the other members keep their defaults.
Snapshot ToSnapshot(std::string path, std::optional<StoredDocument> doc) {
  Snapshot s;
  s.path = std::move(path);
  if (doc) {
    s.exists = true;
    s.version = doc->version;
    s.createTime = doc->createTime;
    s.updateTime = doc->updateTime;
    s.fields = std::move(doc->fields);
  }
  return s;
}

Status TransactionBuffer::CheckCanRead() const {
  if (HasWrites())
    return InvalidArgument("a transaction must do all its reads before its first write");
  return Ok();
}

Status TransactionBuffer::RecordRead(const Snapshot& snapshot) {
  if (auto s = CheckCanRead(); !s) return s;
  for (const Precondition& p : commit_.preconditions)
    if (p.path == snapshot.path) {
      // Read twice and changed in between: the commit cannot succeed, so say so now.
      if (p.version != snapshot.version)
        return FailedPrecondition(snapshot.path + " changed between two reads of a transaction");
      // The same version read again needs no second precondition.
      return Ok();
    }
  // Missing documents are recorded too, so the commit also fails if one read as absent has been
  // created since.
  commit_.preconditions.push_back({snapshot.path, snapshot.version});
  return Ok();
}

void TransactionBuffer::Set(std::string path, WriteFields fields) {
  commit_.writes.push_back({Write::Kind::kSet, std::move(path), std::move(fields)});
}
void TransactionBuffer::Update(std::string path, WriteFields fields) {
  commit_.writes.push_back({Write::Kind::kUpdate, std::move(path), std::move(fields)});
}
void TransactionBuffer::Delete(std::string path) {
  commit_.writes.push_back({Write::Kind::kDelete, std::move(path), {}});
}

// Refuses instead of committing with the check ignored.
Result<CommitResult> Store::CommitChecked(const CommitRequest&, const CommitCheck&) {
  return Unavailable("this store cannot judge a commit inside its transaction");
}

double TransactionBackoffSeconds(int attempt, double unit) {
  constexpr double kFirst = 0.01;
  // The cap doubles from the second attempt on: 0.01 s, 0.02, 0.04, up to 0.64 from the eighth.
  // Attempt 4 with a unit of 0.5 waits 0.02 s. The clamp also keeps the shift from going negative
  // on attempt 1.
  const double cap = kFirst * static_cast<double>(1 << std::clamp(attempt - 2, 0, 6));
  return cap * unit;
}

}  // namespace golf::db
