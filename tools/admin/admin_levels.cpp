// The operators' review of uploaded levels. A listing whose "Review" is "pending" (or that has
// none, from before the review existed) waits; approving checks the level and copies it to
// "CommunityLevels", the collection of the levels cleared for players, which the explore
// window's Community world lists.
#include "tools/admin/admin_levels.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <ostream>

#include "core/level_check.hpp"
#include "core/level_editor_file_data.hpp"
#include "online/custom_levels.hpp"
#include "online/db/path.hpp"
#include "online/db/sqlite_store.hpp"

namespace golf::admin {

namespace fs = std::filesystem;
namespace cl = custom_levels;
using namespace golf::db;

namespace {

// Main in admin.hpp documents these exit codes. A verb below returns kOk or kFailed once its
// arguments have been accepted.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// author and review come through TextField, so each is empty when the stored field is missing or
// is not text. An empty review counts as pending, and an empty author stops ReadUpload.
struct Listed {
  int world = 0;
  std::string id;
  std::string author;
  std::string review;
};

// Reports its own failure to r.err, so a caller only has to turn null into kFailed. A data folder
// without a database gets a message of its own, apart from one whose database fails to open.
std::shared_ptr<Store> Open(const LevelReview& r) {
  std::error_code ec;
  const fs::path file = r.dataDir / "cloud.sqlite";
  if (!fs::exists(file, ec)) {
    r.err << "golf-admin: " << r.dataDir.string() << " holds no cloud database yet\n";
    return nullptr;
  }
  auto store = SqliteStore::Open(file);
  if (!store) {
    r.err << "golf-admin: " << store.error().message << "\n";
    return nullptr;
  }
  return std::shared_ptr<Store>(std::move(store.value()));
}

// The kind is tested before Text is called, so a number or timestamp under this name reads as
// empty, the same as a missing field.
std::string TextField(const Snapshot& s, std::string_view field) {
  return s.Has(field) && s.Field(field).is(Value::Kind::kText) ? s.Text(field) : std::string();
}

// Every listing of every world, in store order.
Result<std::vector<Listed>> Listings(Store& store) {
  // Two levels of query: the world documents first, then the Levels collection under each. One
  // failed query drops the whole list, so a partial list is not taken for a complete one.
  Query worlds;
  worlds.collection = "CustomLevelsInfo";
  auto docs = store.RunQuery(worlds);
  if (!docs) return docs.error();
  std::vector<Listed> all;
  for (const Snapshot& world : docs.value()) {
    const std::string name = world.id();
    if (!name.starts_with("World_")) continue;
    int number = 0;
    try {
      // The 6 skips "World_", so "World_12" gives 12. std::stoi throws on "World_x" and on a
      // number too large for int, and such documents are passed over.
      number = std::stoi(name.substr(6));
    } catch (...) {
      continue;
    }
    Query levels;
    levels.collection = world.path + "/Levels";
    auto entries = store.RunQuery(levels);
    if (!entries) return entries.error();
    for (const Snapshot& e : entries.value())
      all.push_back({number, e.id(), TextField(e, "UserID"), TextField(e, "Review")});
  }
  return all;
}

// An empty problems list means the level passed its checks. When the level data cannot be read out
// of the file, level stays default and problems holds that error, so look at problems before
// relying on level. The file is kept for its thumbnail and for the JSON that approval stores.
struct Upload {
  LevelEditorFileData file;
  LevelData level;
  std::vector<std::string> problems;
};

// The author's copy of a listed level, read and checked.
std::optional<Upload> ReadUpload(const LevelReview& r, Store& store, const Listed& l) {
  // The author is data from the listing, so the path built from it is checked before the store is
  // asked for it.
  if (l.author.empty() || !Path::Document(cl::AuthorLevel(l.author, l.id)).ok()) {
    r.err << "golf-admin: the listing of " << l.id << " names no author\n";
    return std::nullopt;
  }
  auto copy = store.Get(cl::AuthorLevel(l.author, l.id));
  if (!copy || !copy.value().exists) {
    r.err << "golf-admin: no author's copy at " << cl::AuthorLevel(l.author, l.id) << "\n";
    return std::nullopt;
  }
  auto file = LevelEditorFileData::FromJson(TextField(copy.value(), "LevelData"));
  if (!file) {
    r.err << "golf-admin: " << l.id << " is not a level file: " << file.error << "\n";
    return std::nullopt;
  }
  // From here on a bad level is a result and not a failure: its problems travel in the Upload, so
  // that pending and show can print them and approve can refuse.
  Upload u{*file.value, {}, {}};
  auto level = u.file.GetLevelData();
  if (level) {
    u.level = *level.value;
    u.problems = LevelProblems(u.level);
  } else {
    u.problems.push_back(level.error);
  }
  return u;
}

// Writes the thumbnail as <thumbnails>/<level id>.png; the path, or empty when there is none.
std::string WriteThumbnail(const LevelReview& r, const Upload& u, const std::string& id) {
  auto png = u.file.GetThumbnailTexture();
  if (!png || png->empty()) return {};
  // A folder that cannot be created is not reported here. The stream then fails to open, the
  // function returns empty and the callers print "none".
  std::error_code ec;
  fs::create_directories(r.thumbnails, ec);
  const fs::path file = r.thumbnails / (id + ".png");
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return out ? file.string() : std::string();
}

// Any other text in the field, approved and rejected included, takes the listing out of the queue.
bool Pending(const Listed& l) { return l.review.empty() || l.review == cl::kReviewPending; }

std::string Verdict(const Upload& u) {
  return u.problems.empty() ? "valid" : "refused: " + JoinProblems(u.problems);
}

// The id is typed by the operator, so the path made from it is checked first, which gives a
// malformed id its own message. On success the caller gets the same Listed that Listings would
// have built for this entry.
std::optional<Listed> Find(const LevelReview& r, Store& store, int world, const std::string& id) {
  if (!Path::Document(cl::ListingLevel(world, id)).ok()) {
    r.err << "golf-admin: \"" << id << "\" is not a level id\n";
    return std::nullopt;
  }
  auto entry = store.Get(cl::ListingLevel(world, id));
  if (!entry || !entry.value().exists) {
    r.err << "golf-admin: no uploaded level " << id << " in world " << world << "\n";
    return std::nullopt;
  }
  return Listed{world, id, TextField(entry.value(), "UserID"), TextField(entry.value(), "Review")};
}

// Runs `golf level check --solve` on the level (the game's own search, which this program does
// not link) and says whether it holes within its limit. No shell: the arguments go as they are.
std::string SolveVerdict(const LevelData& level, const std::string& id) {
  std::error_code ec;
  // The link names the running program itself, so golf is looked for beside it whatever the
  // working directory is.
  const fs::path golf = fs::read_symlink("/proc/self/exe", ec).parent_path() / "golf";
  // ec must be tested first: the call to exists would overwrite the error left by read_symlink.
  if (ec || !fs::exists(golf, ec)) return "not searched (no golf program beside golf-admin)";
  auto text = level.ToJson();
  if (!text) return "not searched: " + text.error;
  // The process id keeps two reviews running at once from writing the same file.
  const fs::path file = fs::temp_directory_path(ec) /
                        fmt::format("golf-review-{}-{}.json", id, static_cast<long>(getpid()));
  {
    // The inner block ends the stream's life before the child starts, which flushes and closes the
    // file the child is going to read.
    std::ofstream f(file);
    f << *text.value;
    if (!f) return "not searched: " + file.string() + " could not be written";
  }
  std::array<int, 2> pipe{};
  if (::pipe(pipe.data()) != 0) return "not searched: no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output and errors share one pipe, so the reason is found whichever stream the checker used.
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  const std::string program = golf.string(), path = file.string();
  // posix_spawn wants pointers to non-const char, hence the casts. They point into program and
  // path, which must outlive the call, and the null marks the end of the list.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("level"),
                          const_cast<char*>("check"),         const_cast<char*>("--solve"),
                          const_cast<char*>(path.c_str()),    nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end before reading. While it stayed open the pipe would
  // still have a writer, and the read loop would never see the end of the output.
  close(pipe[1]);
  std::string output;
  char buffer[4096];
  // The pipe is drained before waitpid. The other way round, a child that filled the pipe would
  // block on writing while this process waited for it to exit.
  for (ssize_t n; (n = read(pipe[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<size_t>(n));
  close(pipe[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  // The file can go only now that the child has finished with it; this also covers a child that
  // never started.
  fs::remove(file, ec);
  if (spawned != 0) return "not searched: " + program + " could not be started";
  // The checker exits with 0 only when the file has no problems and, under --solve, a way into the
  // hole was found.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "holes within its limit";
  // The checker names the file first; the reason is what follows it.
  while (!output.empty() && output.back() == '\n') output.pop_back();
  // Takes the last line. With a single line rfind returns npos, and npos + 1 wraps to 0, so the
  // whole text is kept. From "/tmp/a.json: the hole cannot be reached within 5 strokes", removing
  // the path and then the leading colon and space leaves "the hole cannot be reached within 5
  // strokes".
  std::string reason = output.substr(output.rfind('\n') + 1);
  if (reason.starts_with(path)) reason = reason.substr(path.size());
  while (!reason.empty() && (reason.front() == ':' || reason.front() == ' ')) reason.erase(0, 1);
  return "does not hole: " + (reason.empty() ? std::string("the search failed") : reason);
}

}  // namespace

// A level that cannot be read does not stop the list: ReadUpload reports it, the loop goes on and
// the exit code is still kOk.
int LevelsPending(const LevelReview& r) {
  auto store = Open(r);
  if (!store) return kFailed;
  auto listed = Listings(*store);
  if (!listed) {
    r.err << "golf-admin: " << listed.error().message << "\n";
    return kFailed;
  }
  int count = 0;
  for (const Listed& l : listed.value()) {
    if (!Pending(l)) continue;
    // Counted before the upload is read, so the total includes waiting levels that print no line
    // of their own.
    ++count;
    auto u = ReadUpload(r, *store, l);
    if (!u) continue;
    const std::string thumb = WriteThumbnail(r, *u, l.id);
    std::string verdict = Verdict(*u);
    // Only a level without problems is searched, since otherwise u->level may be just the default
    // one.
    if (r.solve && u->problems.empty()) verdict += ", " + SolveVerdict(u->level, l.id);
    r.out << fmt::format("World_{}  {}  \"{}\"  by {}  {}  thumbnail {}\n", l.world, l.id,
                         u->level.name, l.author, verdict, thumb.empty() ? "none" : thumb);
  }
  r.out << fmt::format("{} level{} waiting for review\n", count, count == 1 ? "" : "s");
  return kOk;
}

// Works for a listing in any review state and changes nothing in the store. An invalid level is
// still shown, with its problems on the check line, and counts as success. The solve option has no
// effect here.
int LevelsShow(const LevelReview& r, int world, const std::string& id) {
  auto store = Open(r);
  if (!store) return kFailed;
  auto l = Find(r, *store, world, id);
  if (!l) return kFailed;
  auto u = ReadUpload(r, *store, *l);
  if (!u) return kFailed;
  const std::string thumb = WriteThumbnail(r, *u, id);
  r.out << fmt::format(
      "World_{}/{}\n  name \"{}\"\n  author {}\n  review {}\n  par {}, stroke limit {}, {} "
      "objects\n  check: {}\n  thumbnail {}\n",
      world, id, u->level.name, l->author, l->review.empty() ? cl::kReviewPending : l->review,
      u->level.par, u->level.strokes, u->level.objectsData.size(), Verdict(*u),
      thumb.empty() ? "none" : thumb);
  return kOk;
}

// The level is read and checked again here, so approval doesn't depend on an earlier pending or
// show. The present review state is not consulted: a rejected level can be approved later.
int LevelsApprove(const LevelReview& r, int world, const std::string& id) {
  auto store = Open(r);
  if (!store) return kFailed;
  auto l = Find(r, *store, world, id);
  if (!l) return kFailed;
  auto u = ReadUpload(r, *store, *l);
  if (!u) return kFailed;
  if (!u->problems.empty()) {
    r.err << "golf-admin: " << id << " cannot be approved: " << JoinProblems(u->problems) << "\n";
    return kFailed;
  }
  // The name players see in the Community list: the author's player name as it is now.
  std::string authorName = l->author;
  // The user id stays as the name when the user document is missing or its Name is missing, empty
  // or not text.
  if (Path::Document("Users/" + l->author).ok()) {
    auto user = store->Get("Users/" + l->author);
    if (user && user.value().exists && !TextField(user.value(), "Name").empty())
      authorName = TextField(user.value(), "Name");
  }
  CommitRequest commit;
  commit.writes.push_back(
      {Write::Kind::kUpdate, cl::ListingLevel(world, id), {{"Review", cl::kReviewApproved}}});
  // The community copy is keyed by the level id alone, so its world is kept as a field. LevelData
  // is written from the file that was just checked, into a document separate from the author's
  // copy.
  commit.writes.push_back({Write::Kind::kSet,
                           cl::CommunityLevel(id),
                           {{"UserID", l->author},
                            {"AuthorName", authorName},
                            {"World", static_cast<int64_t>(world)},
                            {"LevelData", u->file.ToJson()},
                            {"ApprovedAt", FieldValue::ServerTimestamp()}}});
  auto done = store->Commit(commit);
  if (!done) {
    r.err << "golf-admin: " << done.error().message << "\n";
    return kFailed;
  }
  r.out << fmt::format("Approved {} (\"{}\"): listed in {}\n", id, u->level.name,
                       cl::CommunityLevel(id));
  return kOk;
}

// The author's copy is not read, so a level whose upload is broken or gone can still be rejected.
int LevelsReject(const LevelReview& r, int world, const std::string& id) {
  auto store = Open(r);
  if (!store) return kFailed;
  auto l = Find(r, *store, world, id);
  if (!l) return kFailed;
  CommitRequest commit;
  commit.writes.push_back(
      {Write::Kind::kUpdate, cl::ListingLevel(world, id), {{"Review", cl::kReviewRejected}}});
  // Rejecting also withdraws a level approved earlier. The delete is sent whatever the review
  // state was.
  commit.writes.push_back({Write::Kind::kDelete, cl::CommunityLevel(id), {}});
  auto done = store->Commit(commit);
  if (!done) {
    r.err << "golf-admin: " << done.error().message << "\n";
    return kFailed;
  }
  r.out << "Rejected " << id << "\n";
  return kOk;
}

}  // namespace golf::admin
