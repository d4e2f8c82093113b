/*
 * Turns the command line into a run of the game, the level editor or one of the tools, and into
 * the process's exit code. RunMain declares the options, parses them and hands over to a tool if a
 * subcommand was given. Otherwise it checks the option values, locks the data folder, creates the
 * app, registers scenes and services, and enters the main loop. Values refused by the checks here
 * return 2; a missing display, a data folder that can't be locked or an exception returns 1. The
 * order of the setup matters, since later steps look at what earlier ones registered or started.
 */
#include "app/launcher.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>

#include "app/art_preview_scene.hpp"
#include "app/device_wiring.hpp"
#include "app/splash_scene.hpp"
#include "app/ui_preview_scene.hpp"
#include "economy/economy_install.hpp"
#include "editor/editor_entry.hpp"
#include "engine/platform/data_lock.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"
#include "menus/menu_scenes.hpp"
#include "menus/menu_seams.hpp"
#include "online/online_services.hpp"
#include "play/level_launch.hpp"
#include "ranking/ranking_install.hpp"
#include "tools/level_check.hpp"
#include "tools/level_share.hpp"
#include "tools/sim.hpp"
#include "tools/sim_replay.hpp"
#include "tools/solve.hpp"
#include "versus/battle_install.hpp"
#include "versus/versus_install.hpp"

namespace golf {

// Has to run before anything asks HasScene: both DefaultStartScene and the check of --scene go by
// the names registered here.
void RegisterScenes(engine::App& app) {
  app.RegisterScene("Splash", BuildSplashScene);
  app.RegisterScene("art-preview", BuildArtPreviewScene);
  app.RegisterScene("ui-preview", BuildUiPreviewScene);
  RegisterInGameScene(app);
  RegisterMenuScenes(app);
  RegisterEconomy(app);
  RegisterRanking(app);
  InstallVersus(app);
  InstallBattle(app);
}

// The first listed name that is registered wins. "Splash" is the fallback because RegisterScenes
// adds it itself, whatever the menus register.
std::string DefaultStartScene(const engine::App& app) {
  for (const char* name : {"InitialScene"})
    if (app.HasScene(name)) return name;
  return "Splash";
}

namespace {
// The store page that the version alert's update button opens.
constexpr const char* kStoreUrlAndroid =
    "https://play.google.com/store/apps/details?id=com.orbitgolf.game";

// A variable that is set but empty counts as missing. Only the environment is read and no
// connection is tried, so a stale DISPLAY passes here and opening the window can still fail later.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

void PrintNoDisplayHelp() {
  std::cerr
      << "golf: there is no display to open the game window on.\n"
         "  Run it headless:       build/bin/golf --headless --frames 600\n"
         "  Screenshot headless:   build/bin/golf --headless --screenshot shot.png --frames 30\n"
         "  Or in a virtual X:     xvfb-run -a build/bin/golf --screenshot shot.png --frames 30\n";
}

// Splits at the first 'x', so "540x960" gives 540 and 960. Widths from 90 and heights from 160 are
// taken, both up to 8192. w and h may already be overwritten when this returns false, as with
// "50x960", so the caller must not go on with them.
bool ParseWindowSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  // std::stoi throws when it finds no digits or the number does not fit an int, so "x960" and
  // "540x" end as false.
  try {
    w = std::stoi(text.substr(0, x));
    h = std::stoi(text.substr(x + 1));
  } catch (...) {
    return false;
  }
  return w >= 90 && h >= 160 && w <= 8192 && h <= 8192;
}

// A decimal whole number that fits the random numbers' 64-bit seed; nothing else, so that
// "-1" or a number too large is not silently turned into another seed.
std::optional<uint64_t> ParseSeed(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return std::nullopt;
  // from_chars reports a number that is too large instead of wrapping it: 18446744073709551615 is
  // taken, one more gives nullopt. Leading zeros are fine, so "007" is 7.
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Empty when `db` names a cloud database the game can use: "embedded", or "http://host:port"
// with a host and a port from 1 to 65535 (an optional "/" after it); else why not.
std::string CheckDb(const std::string& db) {
  constexpr std::string_view kScheme = "http://";
  if (db == "embedded") return {};
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for the prefix.
  if (db.rfind(kScheme, 0) != 0) return "takes embedded or http://host:port";
  std::string_view rest = std::string_view(db).substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // The last colon comes before the port, unless it belongs to an IPv6 address. In "[::1]:8080"
  // the colon is at 5, after the bracket at 4, so the host is "[::1]"; in "[::1]" the last colon
  // is at 2, inside the brackets, so the port is missing.
  const size_t colon = rest.rfind(':');
  const size_t bracket = rest.rfind(']');
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
    return "needs a port: http://host:port";
  const std::string_view host = rest.substr(0, colon);
  const std::string_view port = rest.substr(colon + 1);
  // A name or IPv4 address, or an IPv6 address in brackets.
  const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
  const std::string_view inside = bracketed ? host.substr(1, host.size() - 2) : host;
  const bool hostOk = !inside.empty() && std::all_of(inside.begin(), inside.end(), [&](char c) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes above 127.
    const auto u = static_cast<unsigned char>(c);
    // Colons are allowed only between brackets, so "::1:8080" is refused: its host would be "::1".
    return bracketed ? std::isxdigit(u) || c == ':' || c == '.'
                     : std::isalnum(u) || c == '-' || c == '.';
  });
  if (!hostOk) return "needs a host name or address: http://host:port";
  unsigned value = 0;
  // from_chars stops at the first character that is not a digit, so "80a" converts to 80 but
  // leaves `at` short of the end and is refused.
  const auto [at, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (port.empty() || error != std::errc() || at != port.data() + port.size() || value < 1 ||
      value > 65535)
    return "needs a port from 1 to 65535";
  return {};
}
}  // namespace

int RunMain(int argc, char** argv) {
  CLI::App cli{"Orbit Golf — a mini-golf puzzle game in orbit"};
  engine::AppOptions options;
  // The parser keeps references to these variables and writes to them in cli.parse, so they must
  // stay in scope until then. Their starting values are what an option that was not given leaves
  // behind.
  std::string window, dataDir, scene, lang, db = "embedded";
  std::string screenshot;
  long frames = 0;
  std::string seed;
  cli.add_flag("--headless", options.headless,
               "Run with no window and no audio on a fixed frame step");
  cli.add_option("--frames", frames, "Run this many frames, then exit")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", screenshot, "Write the last frame as a PNG");
  cli.add_option("--window", window, "Window size WxH (default 540x960)");
  cli.add_flag("--fullscreen", options.fullscreen, "Fill the screen");
  cli.add_option("--data-dir", dataDir, "App data folder (default $XDG_DATA_HOME/orbit-golf)");
  cli.add_option("--db", db, "Cloud database: embedded or http://host:port");
  cli.add_option("--lang", lang, "Language: en or pt");
  cli.add_option("--scene", scene, "Scene to open first");
  // Read as text so that ParseSeed can judge it. The option's pointer is kept to tell whether a
  // seed was given, since 0 is a valid one.
  auto* seedOpt =
      cli.add_option("--seed", seed, "Seed of the random numbers (a whole number, 0 or more)");
  std::string level;
  cli.add_option("--level", level, "Play level LEVEL of solo world WORLD (WORLD:LEVEL, from 0)");
  std::string menuWindow;
  cli.add_option("--menu", menuWindow,
                 "Open the main menu on WINDOW: shop, customize, explore, versus, leaderboards "
                 "or settings");
  bool editor = false, authoring = false;
  cli.add_flag("--editor", editor, "Open the level editor");
  cli.add_flag("--authoring", authoring,
               "With --editor: edit the shipped worlds' levels (the authoring host)");
  sim::MainOptions simOptions;
  auto* sim = cli.add_subcommand(
      "sim", "Play scripted scenarios headless and print their JSON results (docs/sim.md)");
  sim->add_option("scenario", simOptions.scenarios,
                  "Scenario files, played in turn; with --replay, the level file");
  sim->add_flag("--positions", simOptions.positions,
                "Also print the ball's position at each physics step");
  sim->add_option("--repeat", simOptions.repeat,
                  "Play each scenario N times in this process; every play must give the same "
                  "result")
      ->check(CLI::PositiveNumber);
  std::string replayFile;
  sim->add_option("--replay", replayFile,
                  "Replay this match record on the level file and print its end state");

  solve::MainOptions solveOptions;
  auto* solveCmd = cli.add_subcommand(
      "solve", "Search a level's shots for the fewest strokes and print a holing golf sim line");
  solveCmd->add_option("level", solveOptions.levelFile, "Level file")->required();
  solveCmd->add_option("--record", solveOptions.grades,
                       "Record a bot match per grade (best, par, par+N; comma-separated)");
  solveCmd->add_option("--out", solveOptions.outDir, "Folder for the recordings");
  solveCmd->add_option("--threads", solveOptions.search.threads, "Games at once (0: every core)");
  solveCmd->add_option("--max-strokes", solveOptions.search.maxStrokes,
                       "Stroke limit to search to (0: the level's)");
  solveCmd->add_option("--seed", solveOptions.seed, "Seed of the recordings' pauses");

  std::vector<std::filesystem::path> checkFiles;
  level_check::Options checkOptions;
  auto* levelCmd = cli.add_subcommand("level", "Level files: checks and share codes");
  // "golf level" alone is a parse error, so once it has parsed, one of check, export and import
  // was chosen.
  levelCmd->require_subcommand(1);
  auto* checkCmd = levelCmd->add_subcommand("check", "Check level files; one line per problem");
  checkCmd->add_option("files", checkFiles, "Level files")->required();
  checkCmd->add_flag("--solve", checkOptions.solve,
                     "Also prove the hole can be reached within the stroke limit");
  checkCmd->add_option("--threads", checkOptions.threads, "Games at once with --solve");
  std::string levelFile, shareCode, importOut;
  auto* exportCmd = levelCmd->add_subcommand("export", "Print the share code of a level file");
  exportCmd->add_option("file", levelFile, "Level file (or an editor save)")->required();
  auto* importCmd = levelCmd->add_subcommand("import", "Write the level file a share code holds");
  importCmd->add_option("code", shareCode, "The share code")->required();
  importCmd->add_option("--out,-o", importOut, "File to write (default: <level id>.json)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for --help also arrives here as an exception; exit prints the help or the error and
    // gives the matching code.
    return cli.exit(e);
  }
  // The tools leave before the display check and the data folder's lock, so neither a missing
  // display nor a running game stops them at this level.
  if (sim->parsed()) {
    // The positional is not marked as required, so it is checked here. It has two uses: a list of
    // scenarios, or with --replay the one level file.
    if (simOptions.scenarios.empty()) {
      std::cerr << "golf sim: a scenario file is needed (with --replay, the level file)\n";
      return 2;
    }
    if (!replayFile.empty()) {
      if (simOptions.scenarios.size() != 1) {
        std::cerr << "golf sim: --replay takes one level file\n";
        return 2;
      }
      return sim::ReplayMain(replayFile, simOptions.scenarios.front(), std::cout, std::cerr);
    }
    return sim::Main(simOptions, std::cout, std::cerr);
  }
  if (solveCmd->parsed()) return solve::Main(solveOptions, std::cout, std::cerr);
  if (checkCmd->parsed()) return level_check::Main(checkFiles, checkOptions, std::cout, std::cerr);
  if (exportCmd->parsed()) return level_share::Export(levelFile, std::cout, std::cerr);
  if (importCmd->parsed()) return level_share::Import(shareCode, importOut, std::cout, std::cerr);

  // An empty text means the option was not given, and the sizes already in `options` stay.
  if (!window.empty() && !ParseWindowSize(window, options.windowWidth, options.windowHeight)) {
    std::cerr << "golf: --window takes WxH, e.g. 540x960 (got '" << window << "')\n";
    return 2;
  }
  if (const std::string problem = CheckDb(db); !problem.empty()) {
    std::cerr << "golf: --db " << problem << " (got '" << db << "')\n";
    return 2;
  }
  if (*seedOpt) {
    const std::optional<uint64_t> value = ParseSeed(seed);
    if (!value) {
      std::cerr << "golf: --seed takes a whole number from 0 to "
                << std::numeric_limits<uint64_t>::max() << " (got '" << seed << "')\n";
      return 2;
    }
    options.seed = *value;
  }
  // Said once on the console; the run goes on without the cloud database.
  const std::string offline = DatabaseUnavailable(db);
  if (!offline.empty()) std::cerr << "golf: " << offline << "\n";
  // --screenshot alone still opens a window; only --headless does without a display.
  if (!options.headless && !HasDisplay()) {
    PrintNoDisplayHelp();
    return 1;
  }
  options.screenshot = screenshot;
  // The picture is of the last frame, so the run needs an end. Without --frames, or with --frames
  // 0, it stops after 30.
  if (!screenshot.empty() && frames == 0) frames = 30;
  options.frames = frames;
  options.dataDir = dataDir;
  options.language = lang;

  // One game per data folder: a second one would overwrite the first one's progress.
  std::string lockError;
  // Declared outside the try block, so the lock outlives the app: the app is destroyed first, and
  // only then can another game take the folder.
  const auto dataLock = engine::DataFolderLock::Acquire(
      dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(dataDir), &lockError);
  if (!dataLock) {
    std::cerr << "golf: " << lockError << "\n";
    return 1;
  }

  try {
    engine::App app(options);
    RegisterScenes(app);
    // `offline` is empty when the database can be used. Otherwise no online service is started,
    // and InstallDeviceServices below sees that in the missing FirebaseManager.
    if (offline.empty()) {
      OnlineOptions online;
      online.db = db;
      online.firestore.update_Url_Android = kStoreUrlAndroid;
      StartOnlineServices(app, std::move(online));
      MenuHooks().creatingUser = [] { return FirestoreManager::CreatingUser(); };
    } else {
      engine::Log::Warning(offline);
    }
    std::string start = scene.empty() ? DefaultStartScene(app) : scene;
    // After StartOnlineServices, because it looks for FirebaseManager to choose its hooks, and
    // before any scene is loaded, because scenes may use the hooks.
    InstallDeviceServices(app);
    // This sets only the window the menu opens on; `start` stays as it was.
    if (!menuWindow.empty()) {
      const auto window = WindowNamed(menuWindow);
      if (!window) {
        std::cerr << "golf: --menu takes shop, customize, explore, versus, leaderboards or "
                     "settings (got '"
                  << menuWindow << "')\n";
        return 2;
      }
      SetFirstMenuWindow(*window);
    }
    // Replaces the scene chosen by --scene. The level is prepared before the scene loads, and a
    // bad WORLD:LEVEL ends the run with the reason.
    if (!level.empty()) {
      std::string problem = PrepareLevelLaunch(level);
      if (!problem.empty()) {
        std::cerr << "golf: --level " << level << ": " << problem << "\n";
        return 2;
      }
      start = "InGameScene";
    }
    // --authoring is enough to open the editor. `start` is not used on this path, but a wrong
    // --menu or --level has already ended the run above.
    if (editor || authoring) {
      OpenLevelEditor(app, authoring, true);
      const int code = app.Run();
      FinishOnlineWork(app);
      return code;
    }
    // Catches a misspelt --scene before the loop starts.
    if (!app.HasScene(start)) {
      std::cerr << "golf: no scene named '" << start << "'\n";
      return 2;
    }
    app.LoadSceneImmediate(start);
    const int code = app.Run();
    // Saves and the user's creation that were under way land before the game closes.
    if (!FinishOnlineWork(app)) engine::Log::Warning("Closing with database work still under way");
    return code;
  } catch (const std::exception& e) {
    // A window that could not be opened can end up here, because HasDisplay reads only the
    // environment; so the display help is printed again for a run that was not headless.
    std::cerr << "golf: " << e.what() << "\n";
    if (!options.headless) PrintNoDisplayHelp();
    return 1;
  }
}

}  // namespace golf
