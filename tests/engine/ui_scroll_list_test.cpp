// The pooled scroll list: rows reused and hidden, dragging, gliding and springing back.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/app.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/ui_factory.hpp"
#include "tests/support/test_app.hpp"

namespace {

namespace ui = engine::ui;
using engine::Vector2;
using golf::testing::HeadlessGame;
using ui::Place;

/// A 600-unit-tall list of 100-unit rows (spacing 0, padding 0) centred on the screen; each row
/// holds a button that counts its clicks.
struct List {
  HeadlessGame game;
  ui::ScrollList* list = nullptr;
  int built = 0;
  std::vector<int> bound;
  std::vector<int> clicks = std::vector<int>(64, 0);

  List() {
    game.Load("List", [&](engine::Scene&) {
      engine::GameObject& canvas = ui::MakeCanvas("Canvas");
      list = &ui::MakeScrollList(
          canvas, "Board", Place::Center({800, 600}), 100,
          [this](engine::GameObject& row) {
            ++built;
            ui::MakeButton(row, "Open", Place::Fill(), "Open");
          },
          [this](engine::GameObject& row, int i) {
            bound.push_back(i);
            auto* b = row.transform().Find("Open")->gameObject().GetComponent<ui::Button>();
            b->onClick.SetListener([this, i] { ++clicks[i]; });
          });
      list->spacing = list->paddingTop = list->paddingBottom = 0;
    });
    game.app->Step(1);
  }
  engine::Input& input() { return game.app->input(); }
  std::set<engine::GameObject*> Rows() const {
    std::set<engine::GameObject*> rows;
    for (int i = 0; i < list->pooledCount(); ++i) rows.insert(list->Row(i));
    return rows;
  }
  int ActiveRows() const {
    int n = 0;
    for (int i = 0; i < list->pooledCount(); ++i) n += list->Row(i)->activeSelf();
    return n;
  }
  /// Drags from `from` by `dy` canvas units over `frames` frames, then lets go.
  void Drag(Vector2 from, float dy, int frames) {
    input().ScriptPress(from);
    for (int i = 1; i <= frames; ++i) input().ScriptMove(from + Vector2{0, dy * i / frames});
    input().ScriptReleaseAt(from + Vector2{0, dy});
    game.app->StepUntil([this] { return input().scriptIdle(); }, frames + 10);
  }
};

// Screen y of the list: 660 (bottom) to 1260 (top).
constexpr Vector2 kInList{540, 900};

TEST(UiScrollList, ShrinkingHidesRowsAndGrowingReusesThem) {
  List l;
  l.list->SetCount(10);
  auto tenRows = l.Rows();
  EXPECT_EQ(l.built, 10);
  EXPECT_EQ(l.ActiveRows(), 10);

  l.bound.clear();
  l.list->SetCount(3);
  l.game.app->Step(2);  // destroys, if any, would have run by now
  EXPECT_EQ(l.list->pooledCount(), 10);
  EXPECT_EQ(l.ActiveRows(), 3);
  EXPECT_EQ(l.Rows(), tenRows) << "the same ten objects, none destroyed";
  for (int i = 3; i < 10; ++i) EXPECT_FALSE(l.list->Row(i)->activeSelf()) << i;
  EXPECT_EQ(l.bound, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(l.list->maxScroll(), 0) << "three rows fit the view";
  EXPECT_EQ(l.list->scrollbar->color.a, 0) << "so no scroll handle shows";

  l.list->SetCount(12);
  EXPECT_EQ(l.built, 12) << "only the two missing rows are made";
  EXPECT_EQ(l.ActiveRows(), 12);
  EXPECT_FLOAT_EQ(l.list->maxScroll(), 1200 - 600);
  l.game.app->Step(10);
  EXPECT_GT(l.list->scrollbar->color.a, 0);
  EXPECT_FLOAT_EQ(l.list->scrollbar->GetComponent<ui::RectTransform>()->sizeDelta.y,
                  (600 - 16) * 600 / 1200.0f)
      << "the handle is the view's share of the rows";
}

TEST(UiScrollList, ATapOnARowClicksItAndADragScrollsInstead) {
  List l;
  l.list->SetCount(20);
  l.input().ScriptTap({540, 1210});  // the top row
  l.game.app->Step(6);
  EXPECT_EQ(l.clicks[0], 1);

  l.Drag({540, 1210}, 300, 6);
  EXPECT_EQ(l.clicks[0], 1) << "a drag that began on a row is no click";
  EXPECT_GT(l.list->scrollPosition(), 150);
}

TEST(UiScrollList, ReleasedListGlidesSlowsDownAndStays) {
  List l;
  l.list->SetCount(40);     // 4000 units of rows
  l.Drag(kInList, 400, 4);  // fast flick upwards
  float atRelease = l.list->scrollPosition();
  ASSERT_GT(l.list->velocity(), 0);
  l.game.app->Step(20);
  float later = l.list->scrollPosition();
  EXPECT_GT(later, atRelease + 50) << "it glides on after the finger left";
  l.game.app->Step(400);
  EXPECT_EQ(l.list->velocity(), 0) << "and comes to rest";
  float rest = l.list->scrollPosition();
  l.game.app->Step(30);
  EXPECT_EQ(l.list->scrollPosition(), rest);
  EXPECT_LE(rest, l.list->maxScroll());
}

TEST(UiScrollList, OverscrollStretchesLessThanTheFingerAndSpringsBack) {
  List l;
  l.list->SetCount(10);
  // Pull down at the top: content follows by less than the finger moved.
  l.input().ScriptPress(kInList);
  for (int i = 1; i <= 6; ++i) l.input().ScriptMove(kInList - Vector2{0, 60.0f * i});
  l.game.app->StepUntil([&] { return l.input().scriptIdle(); }, 20);
  float stretched = l.list->scrollPosition();
  EXPECT_LT(stretched, 0);
  EXPECT_GT(stretched, -(360 - ui::UiInputSystem::kDragThreshold));
  l.input().ScriptRelease();
  l.game.app->Step(120);
  EXPECT_EQ(l.list->scrollPosition(), 0) << "back at the top";

  // Paused games still scroll: motion runs on real time.
  engine::Time::SetTimeScale(0);
  l.Drag(kInList, 200, 4);
  l.game.app->Step(120);
  EXPECT_GT(l.list->scrollPosition(), 150);
  EXPECT_LE(l.list->scrollPosition(), l.list->maxScroll());
}

}  // namespace
