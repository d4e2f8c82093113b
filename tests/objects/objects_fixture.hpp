#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/obstacle_common.hpp"
#include "tests/play/play_fixture.hpp"

namespace golf::testing {

// Kind ids as stored in levels.
namespace kind {
inline constexpr int32_t Vortex = 2, Oven = 3, Cannon = 4, Shooter = 5, Door = 6, Key = 7,
                         Lever = 8, FloorLightSwitch = 9, Portal = 10, LaserRay = 11,
                         RunningMachine = 12, TriangleBlock = 13, TwoStatesBlock = 14, Spikes = 15,
                         BrakebleBlock = 16, MovingBlock = 17, Coin = 18;
}

inline ObjectData Obj(int32_t id, int32_t color = 0, bool isActive = false, int32_t rotation = 0,
                      int32_t velocity = 0) {
  ObjectData o;
  o._id = id;
  o.color = color;
  o.isActive = isActive;
  o.rotation = rotation;
  o.velocity = velocity;
  return o;
}

// A course as Course() draws it, with an object on every cell whose letter the legend names.
inline LevelData CourseWith(const std::vector<std::string>& rows,
                            const std::map<char, ObjectData>& legend, int32_t par = 3,
                            int32_t strokes = 9) {
  LevelData level = Course(rows, par, strokes);
  const int32_t height = static_cast<int32_t>(rows.size());
  for (int32_t row = 0; row < height; ++row) {
    const std::string& line = rows[static_cast<size_t>(row)];
    for (int32_t x = 0; x < static_cast<int32_t>(line.size()); ++x) {
      auto it = legend.find(line[static_cast<size_t>(x)]);
      if (it == legend.end()) continue;
      ObjectData o = it->second;
      o._position = {x + 0.5f, height - 1 - row + 0.5f};
      level.objectsData.push_back(o);
    }
  }
  return level;
}

// The level objects of one side with a component T, in placing order.
template <class T>
std::vector<T*> SideObjects(InGameSceneManager& manager, bool remote = false) {
  std::vector<T*> out;
  for (engine::Transform* child : manager.placeholdersFather->transform().children()) {
    engine::GameObject& object = child->gameObject();
    if (object.destroyed() || obstacles::IsRemoteSide(object) != remote) continue;
    if (T* component = object.GetComponent<T>()) out.push_back(component);
  }
  return out;
}

// A play game already shot once (so hazards have a point to send the ball back to) and a
// few helpers to put the ball where a test needs it.
class ObjectsGame : public PlayGame {
 public:
  std::vector<std::string> sounds;

  ObjectsGame() {
    Seams().playSound = [this](std::string_view s) { sounds.emplace_back(s); };
  }

  // Builds the level and waits until the ball can be shot.
  void Play(const LevelData& level, GameModes mode = GameModes::ExploreMode) {
    Start(level, mode);
    EXPECT_TRUE(StepUntilReady());
  }

  // Puts `b` at `at` with velocity `v`, as if a shot from where it stands had sent it.
  static void Launch(Ball& b, engine::Vector2 at, engine::Vector2 v = {}) {
    b.lastShootPoint = b.position();
    b.ballState = Ball::BallState::Moving;
    b.canBeShooted = false;
    b.transform().SetPosition({at.x, at.y, 0});
    b.SetVelocity(v);
  }
  void StepSeconds(double seconds) { Step(static_cast<long>(seconds * 60)); }

  int CountSound(std::string_view name) const {
    int n = 0;
    for (const std::string& s : sounds) n += s == name;
    return n;
  }
};

}  // namespace golf::testing
