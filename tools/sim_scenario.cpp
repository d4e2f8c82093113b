// Reading golf sim scenarios: every key is known, every value checked, and an error names the
// place ("shots[2].force must be a number").
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "core/content_loader.hpp"
#include "tools/sim.hpp"

namespace golf::sim {

namespace {

using Json = nlohmann::json;

// Carries the first error out of the nested readers. ParseScenario catches it and turns it into a
// failed result, so it does not reach the caller.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The path and the text are joined by a space, so `what` starts with a verb: "level.world" and
// "must not be negative". Being noreturn lets ReadStep end in a call to it without returning a
// value.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw Bad(fmt::format("{} {}", path, what));
}

// The caller must already know that `object` is a JSON object. An empty path stands for the top
// level of the scenario.
void OnlyKeys(const Json& object, const std::string& path,
              std::initializer_list<const char*> keys) {
  // A sorted set, so the message lists the known keys alphabetically, whatever order the caller
  // gave them in.
  std::set<std::string> allowed(keys.begin(), keys.end());
  for (const auto& [key, value] : object.items()) {
    (void)value;
    if (!allowed.count(key))
      Fail(path.empty() ? "the scenario" : path,
           fmt::format("has an unknown key '{}' (known: {})", key, fmt::join(allowed, ", ")));
  }
}

double Number(const Json& j, const std::string& path) {
  if (!j.is_number()) Fail(path, "must be a number");
  double v = j.get<double>();
  if (!std::isfinite(v)) Fail(path, "must be a finite number");
  return v;
}

int32_t Integer(const Json& j, const std::string& path) {
  // The parser keeps 3.0 as a floating-point number, so it is refused here although its value is
  // whole.
  if (!j.is_number_integer()) Fail(path, "must be a whole number");
  const auto v = j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) Fail(path, "is out of range");
  return static_cast<int32_t>(v);
}

bool Boolean(const Json& j, const std::string& path) {
  if (!j.is_boolean()) Fail(path, "must be true or false");
  return j.get<bool>();
}

std::string Text(const Json& j, const std::string& path) {
  if (!j.is_string()) Fail(path, "must be a text");
  return j.get<std::string>();
}

// Each coordinate gets a path of its own, so a bad y is reported as, say, "shots[0].press[1]".
engine::Vector2 Point(const Json& j, const std::string& path) {
  if (!j.is_array() || j.size() != 2) Fail(path, "must be a pair of numbers [x, y]");
  return {static_cast<float>(Number(j[0], path + "[0]")),
          static_cast<float>(Number(j[1], path + "[1]"))};
}

// The first telling key decides the kind of step: `use`, then `press`, then `direction` or
// `force`. OnlyKeys then refuses keys of another kind, so {"use", "press"} fails on 'press'
// instead of dropping half the step.
Step ReadStep(const Json& j, const std::string& path) {
  if (!j.is_object()) Fail(path, "must be an object");
  if (j.contains("use")) {
    OnlyKeys(j, path, {"use"});
    std::string what = Text(j["use"], path + ".use");
    if (what != "rewinder" && what != "trajectory")
      Fail(path + ".use", fmt::format("must be \"rewinder\" or \"trajectory\" (got \"{}\")", what));
    return PowerupUse{what};
  }
  if (j.contains("press")) {
    OnlyKeys(j, path, {"press", "drag", "release"});
    GestureShot g;
    g.press = Point(j["press"], path + ".press");
    if (j.contains("drag")) {
      const Json& drag = j["drag"];
      if (!drag.is_array()) Fail(path + ".drag", "must be a list of points");
      for (size_t i = 0; i < drag.size(); ++i)
        g.drag.push_back(Point(drag[i], fmt::format("{}.drag[{}]", path, i)));
    }
    // `drag` may be left out, giving a gesture with no points in between, but `release` may not.
    if (!j.contains("release")) Fail(path, "needs a 'release' point");
    g.release = Point(j["release"], path + ".release");
    return g;
  }
  // Either key is enough to recognise a shot, so one without the other is told exactly what it
  // lacks rather than getting the general message at the end.
  if (j.contains("direction") || j.contains("force")) {
    OnlyKeys(j, path, {"direction", "force"});
    if (!j.contains("direction")) Fail(path, "needs a 'direction'");
    if (!j.contains("force")) Fail(path, "needs a 'force'");
    DirectShot s;
    s.direction = Point(j["direction"], path + ".direction");
    if (s.direction.SqrMagnitude() == 0) Fail(path + ".direction", "must not be [0, 0]");
    const double force = Number(j["force"], path + ".force");
    // Tested as a double, before narrowing: 0 is refused and 10 is accepted.
    if (!(force > 0 && force <= 10)) Fail(path + ".force", "must be above 0 and at most 10");
    s.force = static_cast<float>(force);
    return s;
  }
  Fail(path,
       "must be a shot ({\"direction\", \"force\"}), a gesture ({\"press\", \"drag\", "
       "\"release\"}) or a power-up use ({\"use\"})");
}

}  // namespace

// Stops at the first problem. Optional keys that are absent leave the defaults of Scenario in
// place, and relative paths are taken from `baseDir`, not from the working directory.
ParseResult<Scenario> ParseScenario(std::string_view text, const std::filesystem::path& baseDir) {
  Scenario s;
  try {
    Json j;
    // The library's own exceptions are turned into Bad here, since the outer handler catches
    // nothing else.
    try {
      j = Json::parse(text);
    } catch (const Json::exception& e) {  // a syntax error, or a number out of range (1e999)
      throw Bad(fmt::format("the scenario is not JSON: {}", e.what()));
    }
    if (!j.is_object()) throw Bad("the scenario must be a JSON object");
    // Done before any value is read, so a misspelt optional key such as "timelimit" is an error
    // and not a silently kept default.
    OnlyKeys(j, "",
             {"level", "mode", "save", "club", "shots", "timeLimit", "positions", "fast", "seed"});

    if (!j.contains("level")) throw Bad("the scenario needs a 'level'");
    const Json& level = j["level"];
    if (!level.is_object())
      Fail("level", "must be an object: {\"world\", \"index\"} or {\"file\"}");
    OnlyKeys(level, "level", {"world", "index", "file"});
    // Read ahead of the choice below, so `world` is accepted beside a `file` as well as beside an
    // `index`.
    if (level.contains("world")) s.world = Integer(level["world"], "level.world");
    if (level.contains("file")) {
      if (level.contains("index")) Fail("level", "takes a 'file' or an 'index', not both");
      std::filesystem::path file = Text(level["file"], "level.file");
      s.levelFile = file.is_absolute() ? file : baseDir / file;
    } else if (level.contains("index")) {
      s.levelIndex = Integer(level["index"], "level.index");
    } else {
      Fail("level", "needs an 'index' (with 'world') or a 'file'");
    }
    // Only the lower bound can be checked here: how many worlds and levels there are is not known
    // until the content is loaded.
    if (s.world < 0) Fail("level.world", "must not be negative");
    if (s.levelIndex < 0) Fail("level.index", "must not be negative");

    if (j.contains("mode")) {
      const std::string mode = Text(j["mode"], "mode");
      if (mode == "explore")
        s.mode = Mode::Explore;
      else if (mode == "versus")
        s.mode = Mode::Versus;
      else if (mode == "test")
        s.mode = Mode::Test;
      else
        Fail("mode", fmt::format("must be \"explore\", \"versus\" or \"test\" (got \"{}\")", mode));
    }

    if (j.contains("save")) {
      const Json& save = j["save"];
      std::string saveText;
      // The name used if the record does not parse: "save" for an inline object, the file's path
      // when it came from a file.
      std::string where = "save";
      if (save.is_string()) {
        std::filesystem::path file = save.get<std::string>();
        if (!file.is_absolute()) file = baseDir / file;
        auto read = ReadTextFile(file);
        if (!read) Fail("save", fmt::format("names a file that cannot be read: {}", file.string()));
        saveText = *read;
        where = file.string();
      } else if (save.is_object()) {
        // Turned back into text so that inline and file records go through the same SaveData
        // parser.
        saveText = save.dump();
      } else {
        Fail("save", "must be a save record (an object) or the path of one");
      }
      auto parsed = SaveData::FromJson(saveText);
      if (!parsed) Fail(where, fmt::format("is not a save record: {}", parsed.error));
      s.save = std::move(*parsed.value);
    }

    if (j.contains("club")) s.club = Integer(j["club"], "club");
    if (j.contains("timeLimit")) {
      s.timeLimit = Number(j["timeLimit"], "timeLimit");
      if (!(s.timeLimit > 0 && s.timeLimit <= 3600))
        Fail("timeLimit", "must be above 0 and at most 3600 seconds");
    }
    if (j.contains("positions")) s.recordPositions = Boolean(j["positions"], "positions");
    if (j.contains("fast")) s.fast = Boolean(j["fast"], "fast");
    if (j.contains("seed")) {
      // The parser stores whole numbers from 0 up as unsigned, so 7 passes while -1 and 7.0 do
      // not. Integer would not do here, as it stops at 2147483647 and a seed may use all 64 bits.
      if (!j["seed"].is_number_unsigned()) Fail("seed", "must be a whole number 0 or above");
      s.seed = j["seed"].get<uint64_t>();
    }
    if (j.contains("shots")) {
      const Json& shots = j["shots"];
      if (!shots.is_array()) Fail("shots", "must be a list");
      for (size_t i = 0; i < shots.size(); ++i)
        s.steps.push_back(ReadStep(shots[i], fmt::format("shots[{}]", i)));
    }
    // Has to wait until both `fast` and the steps are read. Direct shots and power-up uses are
    // still allowed in fast mode.
    if (s.fast)
      for (size_t i = 0; i < s.steps.size(); ++i)
        if (std::holds_alternative<GestureShot>(s.steps[i]))
          Fail(fmt::format("shots[{}]", i), "is a gesture, but aiming is off in fast mode");
  } catch (const Bad& e) {
    // The partly filled scenario is dropped; the caller gets only the message.
    return ParseResult<Scenario>::Fail(e.what());
  }
  return ParseResult<Scenario>::Ok(std::move(s));
}

}  // namespace golf::sim
