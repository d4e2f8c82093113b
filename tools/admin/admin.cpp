#include "tools/admin/admin.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

#include "online/db/json_values.hpp"
#include "online/db/path.hpp"
#include "online/db/sqlite_store.hpp"
#include "tools/admin/admin_levels.hpp"

namespace golf::admin {
namespace {

namespace fs = std::filesystem;
using namespace golf::db;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Platform tags a build reports; the version document of a build is <tag>_<version>.
constexpr std::string_view kPlatforms[] = {"Android", "IPhone", "Editor"};

struct Context {
  std::string db;
  std::ostream& out;
  std::ostream& err;
};

int Usage(Context& c, const std::string& message) {
  c.err << "golf-admin: " << message << "\n";
  return kUsage;
}
int Failure(Context& c, const std::string& message) {
  c.err << "golf-admin: " << message << "\n";
  return kFailed;
}

// The store named by --db; `create` makes the file when the data folder has none yet.
Result<std::shared_ptr<Store>> OpenStore(Context& c, bool create, int& exitCode) {
  exitCode = kUsage;
  if (c.db.empty()) return InvalidArgument("--db names no data folder");
  if (c.db.starts_with("http://") || c.db.starts_with("https://"))
    return InvalidArgument("--db " + c.db +
                           ": reaching a server is not available in this build yet; give the "
                           "game's data folder instead");
  const fs::path dir(c.db);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return InvalidArgument("--db " + c.db + " is not a folder");
  const fs::path file = dir / "cloud.sqlite";
  exitCode = kFailed;
  if (!create && !fs::exists(file, ec))
    return NotFound(dir.string() + " holds no cloud database yet (no cloud.sqlite)");
  auto store = SqliteStore::Open(file);
  if (!store) return store.error();
  exitCode = kOk;
  return std::shared_ptr<Store>(std::move(store.value()));
}

std::string Header(const Snapshot& s) {
  return fmt::format("{}  version {}  created {}  updated {}", s.path, s.version,
                     FormatTimestamp(s.createTime), FormatTimestamp(s.updateTime));
}

int DocGet(Context& c, const std::string& path) {
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  int code;
  auto store = OpenStore(c, false, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  auto snap = store.value()->Get(path);
  if (!snap) return Failure(c, snap.error().message);
  if (!snap.value().exists) return Failure(c, "no document at " + path);
  c.out << Header(snap.value()) << "\n" << FieldsToJson(snap.value().fields).dump(2) << "\n";
  return kOk;
}

int DocWrite(Context& c, Write::Kind kind, const std::string& path, const std::string& json) {
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  WriteFields fields;
  if (kind != Write::Kind::kDelete) {
    auto parsed = WriteFieldsFromText(json);
    if (!parsed) return Usage(c, parsed.error().message);
    fields = std::move(parsed.value());
  }
  int code;
  auto store = OpenStore(c, kind == Write::Kind::kSet, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  CommitRequest commit;
  commit.writes.push_back({kind, path, std::move(fields)});
  auto done = store.value()->Commit(commit);
  if (!done) {
    const Error& e = done.error();
    return e.code == Code::kInvalidArgument ? Usage(c, e.message) : Failure(c, e.message);
  }
  if (kind == Write::Kind::kDelete) {
    c.out << "Deleted " << path << "\n";
    return kOk;
  }
  auto snap = store.value()->Get(path);
  if (!snap) return Failure(c, snap.error().message);
  c.out << Header(snap.value()) << "\n" << FieldsToJson(snap.value().fields).dump(2) << "\n";
  return kOk;
}

int DocList(Context& c, std::string path) {
  if (path == "/") path.clear();
  const bool root = path.empty();
  auto parsed = root ? Result<Path>(InvalidArgument("")) : Path::Parse(path);
  if (!root && !parsed) return Usage(c, parsed.error().message);
  int code;
  auto store = OpenStore(c, false, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  if (root || parsed.value().IsDocument()) {
    auto names = store.value()->ListCollections(path);
    if (!names) return Failure(c, names.error().message);
    c.out << (root ? std::string("Collections") : "Collections under " + path) << " ("
          << names.value().size() << ")\n";
    for (const std::string& name : names.value())
      c.out << "  " << (root ? name : path + "/" + name) << "\n";
    return kOk;
  }
  Query q;
  q.collection = path;
  auto docs = store.value()->RunQuery(q);
  if (!docs) return Failure(c, docs.error().message);
  c.out << path << " (" << docs.value().size()
        << (docs.value().size() == 1 ? " document)\n" : " documents)\n");
  for (const Snapshot& s : docs.value())
    c.out << fmt::format("  {}  version {}  updated {}  {} fields\n", s.id(), s.version,
                         FormatTimestamp(s.updateTime), s.fields.size());
  return kOk;
}

struct VersionFlags {
  bool block = false;
  bool show = false;
  bool urlButton = false;
  std::string message = "update_app";
};

int VersionSet(Context& c, const std::string& id, const VersionFlags& flags) {
  const size_t sep = id.find('_');
  const std::string_view tag = std::string_view(id).substr(0, sep);
  const bool knownTag =
      std::find(std::begin(kPlatforms), std::end(kPlatforms), tag) != std::end(kPlatforms);
  if (sep == std::string::npos || sep + 1 == id.size() || !knownTag)
    return Usage(c, "\"" + id +
                        "\" is not PLATFORM_VERSION: Android, IPhone or Editor, then '_' and the "
                        "app version (e.g. Editor_0.1.0)");
  if (flags.message.empty()) return Usage(c, "--message needs a localisation term");
  const std::string path = "Versions/" + id;
  if (auto p = Path::Document(path); !p) return Usage(c, p.error().message);
  int code;
  auto store = OpenStore(c, true, code);
  if (!store)
    return code == kUsage ? Usage(c, store.error().message) : Failure(c, store.error().message);
  CommitRequest commit;
  commit.writes.push_back({Write::Kind::kSet,
                           path,
                           {{"Block", flags.block},
                            {"Show", flags.show},
                            {"Message", flags.message},
                            {"UrlButton", flags.urlButton}}});
  auto done = store.value()->Commit(commit);
  if (!done) return Failure(c, done.error().message);
  c.out << fmt::format("{}: Block {}, Show {}, Message \"{}\", UrlButton {}\n", path, flags.block,
                       flags.show, flags.message, flags.urlButton);
  return kOk;
}

}  // namespace

int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App cli{"golf-admin: the operators' tool for Orbit Golf's cloud documents"};
  cli.require_subcommand(1);
  Context c{{}, out, err};
  cli.add_option("--db", c.db, "The game's data folder (its cloud.sqlite)")->required();

  auto* doc = cli.add_subcommand("doc", "Read and write documents by path")->require_subcommand(1);
  std::string path, json;
  auto* get = doc->add_subcommand("get", "Print a document");
  get->add_option("path", path, "Document path, e.g. Users/<id>")->required();
  auto* set = doc->add_subcommand("set", "Replace a document with the given JSON fields");
  auto* update = doc->add_subcommand("update", "Change fields of an existing document");
  for (CLI::App* cmd : {set, update}) {
    cmd->add_option("path", path, "Document path")->required();
    cmd->add_option("json", json,
                    "Fields as a JSON object; {\"$timestamp\": \"...\"}, {\"$serverTime\": true}, "
                    "{\"$increment\": n}, {\"$arrayUnion\": [...]}")
        ->required();
  }
  auto* del = doc->add_subcommand("delete", "Delete a document");
  del->add_option("path", path, "Document path")->required();
  auto* list = doc->add_subcommand("list",
                                   "List a collection's documents or a document's "
                                   "collections (\"/\" lists the root)");
  list->add_option("path", path, "Collection or document path")->required();

  auto* version =
      cli.add_subcommand("version", "The alert shown to one app build")->require_subcommand(1);
  VersionFlags flags;
  std::string versionId;
  auto* vset = version->add_subcommand("set", "Write Versions/PLATFORM_VERSION");
  vset->add_option("platform_version", versionId, "e.g. Editor_0.1.0, Android_1.4.2")->required();
  vset->add_flag("--block", flags.block, "Block the build: the alert cannot be closed");
  vset->add_flag("--show", flags.show, "Show the alert");
  vset->add_option("--message", flags.message, "Localisation term of the alert text")
      ->capture_default_str();
  vset->add_flag("--url-button", flags.urlButton, "Show the button to the store page");

  auto* levels = cli.add_subcommand("levels", "Review uploaded levels")->require_subcommand(1);
  std::string thumbnails = ".";
  int world = 0;
  std::string levelId;
  auto* pending = levels->add_subcommand("pending", "List the uploads waiting for review");
  auto* show = levels->add_subcommand("show", "Show one upload and check it");
  auto* approve = levels->add_subcommand("approve", "Approve an upload: players can play it");
  auto* reject = levels->add_subcommand("reject", "Reject an upload");
  for (CLI::App* cmd : {pending, show, approve, reject})
    cmd->add_option("--thumbnails", thumbnails, "Folder for the thumbnails' PNG files")
        ->capture_default_str();
  for (CLI::App* cmd : {show, approve, reject}) {
    cmd->add_option("world", world, "World number (the listing's World_N)")->required();
    cmd->add_option("level", levelId, "Level id")->required();
  }

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    cli.exit(e, out, err);
    return kUsage;
  }

  if (get->parsed()) return DocGet(c, path);
  if (set->parsed()) return DocWrite(c, Write::Kind::kSet, path, json);
  if (update->parsed()) return DocWrite(c, Write::Kind::kUpdate, path, json);
  if (del->parsed()) return DocWrite(c, Write::Kind::kDelete, path, {});
  if (list->parsed()) return DocList(c, path);
  if (vset->parsed()) return VersionSet(c, versionId, flags);
  const LevelReview review{c.db, thumbnails, out, err};
  if (pending->parsed()) return LevelsPending(review);
  if (show->parsed()) return LevelsShow(review, world, levelId);
  if (approve->parsed()) return LevelsApprove(review, world, levelId);
  if (reject->parsed()) return LevelsReject(review, world, levelId);
  return Usage(c, "nothing to do");
}

}  // namespace golf::admin
