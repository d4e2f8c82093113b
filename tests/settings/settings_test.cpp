// The settings window in the real main menu, with the embedded cloud database: taps and typing
// go through the UI as a finger and a keyboard would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "app/launcher.hpp"
#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "menus/color_marks.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_scenes.hpp"
#include "menus/menu_seams.hpp"
#include "menus/settings_group.hpp"
#include "menus/settings_rules.hpp"
#include "online/db/sqlite_store.hpp"
#include "online/firestore_manager.hpp"
#include "online/online_services.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/base_object.hpp"
#include "play/play_seams.hpp"
#include "services/audio/audio_manager.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;
namespace Prefs = engine::PlayerPrefs;

// A player past the tutorial, named "Ana", in the menu's settings window.
class SettingsGame {
 public:
  // `before` runs when the app exists but nothing is loaded, so preferences it writes are there
  // for the first scene. Hooks it set would be lost, as they are cleared right after it.
  explicit SettingsGame(const fs::path& folder, std::function<void(engine::App&)> before = {})
      : app(Options(folder)) {
    if (before) before(app);
    // Seams and menu hooks are global, so whatever an earlier game left there is dropped before
    // this one sets its own.
    Seams() = {};
    MenuHooks() = {};
    std::vector<std::string> problems;
    auto content = LoadGameContent(app.assetsDir(), problems);
    SaveData record = content.value->initialPlayerData;
    record.currentTutorialStep = -1;
    record.playerName = "Ana";
    record.totalDiamonds = 10;
    // The seed is written only into a folder without a save. A second game on the same folder
    // therefore goes on from what the first one stored.
    if (!app.prefs().HasKey(std::string(GameManagerGod::kSavedDataKey)))
      app.prefs().SetString(std::string(GameManagerGod::kSavedDataKey), record.ToJson());
    RegisterScenes(app);
    StartOnlineServices(app, {});
    MenuHooks().creatingUser = [] { return FirestoreManager::CreatingUser(); };
    // Must come before the scene is loaded, since the menu takes its first window from here. The
    // destructor clears it, as the choice would otherwise outlive this game.
    SetFirstMenuWindow(WindowType::Settings);
    app.LoadSceneImmediate(DefaultStartScene(app));
  }
  // Static because it is called while `app` is still being constructed. The window is upright, 540
  // by 960.
  static engine::AppOptions Options(const fs::path& folder) {
    engine::AppOptions o = HeadlessOptions(folder);
    o.windowWidth = 540;
    o.windowHeight = 960;
    return o;
  }
  ~SettingsGame() {
    SetFirstMenuWindow(std::nullopt);
    // Runs in the destructor's body, while `app` is still alive, and before the hooks that the
    // work might use are cleared.
    FinishOnlineWork(app);
    Seams() = {};
    MenuHooks() = {};
  }
  // Runs frames until `done` holds. The limit is in real seconds, not game time. The condition is
  // tested first, so one that already holds costs no frame. Running out of time returns false
  // without failing the test, so the caller has to check.
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 30) {
    const double deadline = app.realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (app.realtimeSinceStartup() > deadline) return false;
      app.Frame();
    }
    return true;
  }
  // Must succeed before s() is used. It waits for the window to be visible, the database to be
  // open, the user's ID to be stored and the user's creation to be over, then for the first save
  // to reach the server. The null test comes first because the later ones read through the
  // instance.
  bool Ready() {
    const bool ready = StepUntil([] {
      return SettingsGroup::Instance != nullptr &&
             SettingsGroup::Instance->gameObject().activeInHierarchy() &&
             FirestoreManager::Initialized() && Prefs::HasKey("UserID") &&
             !FirestoreManager::CreatingUser();
    });
    if (!ready)
      ADD_FAILURE() << "settings " << (SettingsGroup::Instance != nullptr) << " scene "
                    << app.activeScene().name() << " db " << FirestoreManager::Initialized()
                    << " user " << Prefs::HasKey("UserID") << " creating "
                    << FirestoreManager::CreatingUser();
    if (ready) {
      // The user record was made from the record before the device's copy was read: the first
      // save puts the seeded player on the server too, as any progress would.
      gm().SavePlayerData();
      StepUntil([] { return !OnlineWorkPending(); });
    }
    return ready;
  }
  // Returns false at once when the control can't be pressed. Otherwise it waits for the scripted
  // input to end and gives the window two more frames to react.
  bool Tap(const std::string& control) {
    if (!engine::ui::PressControl(control)) return false;
    StepUntil([this] { return app.input().scriptIdle(); });
    app.Frame();
    app.Frame();
    return true;
  }
  // The tap comes first to give the field the focus, as scripted text names no field. A failed
  // ASSERT here leaves only this function: the test is marked as failed but carries on.
  void Type(const std::string& field, const std::string& text) {
    ASSERT_TRUE(Tap(field));
    app.input().ScriptText(text);
    StepUntil([this] { return app.input().scriptIdle(); });
    app.Frame();
  }
  // A null object counts as hidden, so EXPECT_FALSE(Shown(...)) also passes for an object that was
  // not set.
  bool Shown(const engine::GameObject* g) { return g != nullptr && g->activeInHierarchy(); }
  SettingsGroup& s() { return *SettingsGroup::Instance; }
  GameManagerGod& gm() { return *GameManagerGod::Instance; }

  engine::App app;
};

TEST(Settings, SoundLanguageAndTheTwoPlayPreferencesAreKept) {
  // Outlives both games. The inner block ends the first one before the second opens the same
  // folder, so the second can only know what was stored there.
  TempDir folder;
  {
    SettingsGame g(folder.path());
    ASSERT_TRUE(g.Ready());
    // soundOFF is the button that mutes, so it is the one on show while the sound is on; the two
    // swap places after the tap.
    EXPECT_TRUE(g.Shown(g.s().soundOFF));
    EXPECT_FALSE(g.Shown(g.s().soundOn));
    ASSERT_TRUE(g.Tap("SoundOffButton"));
    // The stored value says whether the game is muted: "True" goes with isMute being true.
    EXPECT_EQ(Prefs::GetString("Sound"), "True");
    EXPECT_TRUE(g.Shown(g.s().soundOn)) << "the turn-on button shows while muted";
    EXPECT_FALSE(g.Shown(g.s().soundOFF));
    ASSERT_NE(AudioManager::Instance, nullptr);
    EXPECT_TRUE(AudioManager::Instance->isMute);

    // Portuguese at once: the window's own texts follow.
    engine::ui::Text* redeem =
        engine::ui::FindControl("RedeemButton")->GetComponentInChildren<engine::ui::Text>();
    ASSERT_NE(redeem, nullptr);
    EXPECT_EQ(redeem->text(), "Redeem");
    // `redeem` was taken before the switch and is read again after it, so this also shows that the
    // existing text object changes, without the window being built anew.
    ASSERT_TRUE(g.Tap("PortugueseButton"));
    g.app.Frame();
    EXPECT_EQ(g.app.localization().currentLanguage(), "pt");
    EXPECT_EQ(redeem->text(), "Resgatar");
    EXPECT_EQ(g.s().buttonPt->color, g.s().active);
    EXPECT_EQ(g.s().buttonEn->color, g.s().inactive);

    // Both toggles are off in a fresh folder, so one tap each turns them on.
    ASSERT_TRUE(g.Tap("ColorMarksToggle"));
    ASSERT_TRUE(g.Tap("LeftHandedToggle"));
    EXPECT_TRUE(ColorMarksOn());
    EXPECT_TRUE(LeftHandedOn());
  }
  // The next run: muted, in Portuguese, both preferences on, the window shows them.
  SettingsGame g(folder.path());
  ASSERT_TRUE(g.Ready());
  EXPECT_EQ(g.app.localization().currentLanguage(), "pt");
  EXPECT_TRUE(g.Shown(g.s().soundOn));
  EXPECT_TRUE(AudioManager::Instance->isMute);
  EXPECT_TRUE(g.s().colorMarks->isOn());
  EXPECT_TRUE(g.s().leftHanded->isOn());
  EXPECT_EQ(g.s().buttonPt->color, g.s().active);
}

TEST(Settings, TheNameKeepsItsLimitsAndAnEmptyOneChangesNothing) {
  TempDir folder;
  SettingsGame g(folder.path());
  ASSERT_TRUE(g.Ready());
  // The current name is shown as the placeholder while the field itself stays empty, which is why
  // cancelling is later expected to leave "" in the field.
  EXPECT_EQ(g.s().placeholderField->text(), "Ana");
  EXPECT_TRUE(g.Shown(g.s().edit));
  EXPECT_FALSE(g.Shown(g.s().confirmNewName));

  g.Type("NameField", "   ");
  EXPECT_TRUE(g.Shown(g.s().confirmNewName)) << "typing offers confirm and cancel";
  EXPECT_TRUE(g.Shown(g.s().cancel));
  ASSERT_TRUE(g.Tap("ConfirmNameButton"));
  EXPECT_EQ(g.gm().playerName(), "Ana") << "a blank name is refused";
  EXPECT_TRUE(g.Shown(g.s().edit));

  g.Type("NameField", "Bea");
  ASSERT_TRUE(g.Tap("CancelNameButton"));
  EXPECT_EQ(g.gm().playerName(), "Ana");
  EXPECT_EQ(g.s().nameField->text(), "");

  // Counting the spaces, "Maria Clara de " is 15 characters, so the S of "Souza" is the 16th and
  // last one kept.
  g.Type("NameField", "Maria Clara de Souza Lima");
  ASSERT_TRUE(g.Tap("ConfirmNameButton"));
  EXPECT_EQ(g.gm().playerName(), "Maria Clara de S") << "the field takes 16 characters";
  EXPECT_EQ(g.s().placeholderField->text(), "Maria Clara de S");
}

// The name rule on its own: what players paste into a name field.
TEST(Settings, PlayerNamesAreTidiedAndCut) {
  // A name as typed and what CleanPlayerName should make of it. Runs of spaces shrink to one,
  // control characters and broken UTF-8 bytes vanish without leaving a space, and the cut comes at
  // 16 characters. Trimming follows the cut: 15 letters and a space fill the 16, then the space
  // goes and 15 remain.
  struct Case {
    std::string typed, kept;
  };
  const Case cases[] = {
      {"", ""},
      {" \t ", ""},
      {"Ana", "Ana"},
      {"  Ana  Lua ", "Ana Lua"},
      {"A\nna\x01", "Ana"},
      {"João Ñandú", "João Ñandú"},
      {"Bad\xff\xfeUTF", "BadUTF"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},
      {"abcdefghijklmno pqr", "abcdefghijklmno"},  // no lone space at the end
      {"ééééééééééééééééé", "éééééééééééééééé"},   // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPlayerName(c.typed), c.kept) << c.typed;
}

TEST(Settings, GiftCodesSayWhetherTheyWereGrantedUsedOrUnknown) {
  TempDir folder;
  SettingsGame g(folder.path());
  ASSERT_TRUE(g.Ready());
  {
    // Puts the gift code straight into the database file in the game's folder. Ready() has passed,
    // so the game has already opened its database, and the block closes this second connection
    // before any code is redeemed.
    auto store = db::SqliteStore::Open(folder.path() / "cloud.sqlite");
    ASSERT_TRUE(store);
    db::CommitRequest c;
    c.writes.push_back(
        {db::Write::Kind::kSet, "RedeemCode/GIFT50", {{"Received", 0}, {"Amount", 50}}});
    ASSERT_TRUE(store.value()->Commit(c));
  }
  // Reads the pointer afresh at each call instead of keeping one from the start.
  auto feedback = [&] { return g.s().redeemFeedback; };
  // Waits for the server's answer to be handled; false means it did not come in time.
  auto settle = [&] { return g.StepUntil([&] { return !g.s().redeeming(); }); };

  ASSERT_TRUE(g.Tap("RedeemButton"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(feedback()->text(), engine::Loc::Get("redeemError")) << "an empty field";
  EXPECT_EQ(feedback()->color, SettingsGroup::kErrorColor);

  g.Type("RedeemField", "NOPE");
  ASSERT_TRUE(g.Tap("RedeemButton"));
  // Looked at before settle(), so it relies on the answer still being on its way after the frames
  // that Tap runs.
  EXPECT_TRUE(InitialSceneManager::Instance->blockOverlay->gameObject().activeSelf())
      << "the menu is blocked while the server answers";
  ASSERT_TRUE(settle());
  EXPECT_EQ(feedback()->text(), engine::Loc::Get("redeemUnknown"));
  EXPECT_FALSE(InitialSceneManager::Instance->blockOverlay->gameObject().activeSelf());
  EXPECT_EQ(g.gm().totalDiamonds(), 10);

  // Sets the whole text at once, so it doesn't matter whether "NOPE" is still in the field.
  g.s().redeemField->SetText("GIFT50");
  ASSERT_TRUE(g.Tap("RedeemButton"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(feedback()->text(), engine::Loc::Get("redeemSuccess"));
  // The seeded 10 plus the code's Amount of 50.
  EXPECT_EQ(g.gm().totalDiamonds(), 60);
  EXPECT_EQ(g.s().redeemField->text(), "") << "the field is emptied";
  EXPECT_FALSE(Prefs::HasKey(kPendingRedeemKey));
  // The balance is already 60 here, but the label catches up over later frames, so it is waited
  // for.
  ASSERT_TRUE(g.StepUntil([] {
    return InitialSceneManager::Instance->diamondsLabel->text() == "60";
  })) << "the diamonds fly into the counter";

  g.s().redeemField->SetText("GIFT50");
  ASSERT_TRUE(g.Tap("RedeemButton"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(feedback()->text(), engine::Loc::Get("redeemUsed"));
  EXPECT_EQ(g.gm().totalDiamonds(), 60) << "a used code grants nothing";
}

// With both play preferences on, a course's coloured objects carry their colour's shape and the
// in-game controls sit on the left. With GOLF_SCREENSHOT_DIR set, the course is kept as a picture.
TEST(Settings, ColourMarksAndTheLeftHandedLayoutReachPlay) {
  TempDir folder;
  // Written before the first scene loads, as a player's choices from an earlier run would be.
  SettingsGame g(folder.path(), [](engine::App& app) {
    app.prefs().SetInt(kColorMarksKey, 1);
    app.prefs().SetInt(kLeftHandedKey, 1);
  });
  ASSERT_TRUE(g.Ready());
  const char* shots = std::getenv("GOLF_SCREENSHOT_DIR");
  // The game is headless, so a renderer is asked for only when a picture is wanted; without the
  // variable the test needs none.
  if (shots != nullptr) g.app.EnsureRenderer();
  // Mode, world, level and target scene are all set before the loading scene starts, because it is
  // what leads on to the course they describe.
  g.gm().gameMode = GameModes::ExploreMode;
  g.gm().CurrentWorldIndex(0);
  g.gm().currentLevelInSequence() = 9;  // a door and two keys
  g.gm().sceneToLoad = "InGameScene";
  g.app.LoadScene("LoadingScene");
  // Waits for the camera as well, so the checks begin on a course that has come to rest.
  ASSERT_TRUE(g.StepUntil([] {
    return InGameSceneManager::Instance != nullptr && InGameSceneManager::Instance->sceneReady() &&
           !InGameSceneManager::Instance->cameraMoving();
  }));
  std::map<int32_t, int> marked;
  for (engine::GameObject* object : g.app.activeScene().Objects()) {
    auto* base = object->GetComponent<BaseObject>();
    if (base == nullptr) continue;
    engine::Transform* mark = object->transform().Find(ColorMarks::kMarkName);
    // Kind 6 is the door and 7 the key. Comparing the two booleans checks both directions: these
    // kinds must have a mark, and other kinds must have none.
    const bool coloured = base->objectData._id == 6 || base->objectData._id == 7;
    EXPECT_EQ(mark != nullptr, coloured) << "kind " << base->objectData._id;
    if (mark == nullptr) continue;
    ++marked[base->objectData._id];
    const auto* renderer = mark->gameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    // MarkSprite gives an empty result for a kind without colour, such as 15 below. Reading
    // through it relies on the check above, which ties marks to kinds 6 and 7.
    EXPECT_EQ(renderer->sprite.assetPath,
              *ColorMarks::MarkSprite(base->objectData._id, base->objectData.color));
  }
  EXPECT_EQ(marked[6], 1);
  EXPECT_EQ(marked[7], 2);
  EXPECT_EQ(ColorMarks::MarkSprite(7, 0), "art/objects/marks/mark_cyan.png");
  EXPECT_NE(ColorMarks::MarkSprite(7, 1), ColorMarks::MarkSprite(7, 2));
  EXPECT_FALSE(ColorMarks::MarkSprite(15, 0)) << "spikes have no colour";

  const auto* pause =
      CanvasManager::Instance->pauseButton->GetComponent<engine::ui::RectTransform>();
  const auto* powerups =
      CanvasManager::Instance->powerupsGroup->GetComponent<engine::ui::RectTransform>();
  // Anchors run from 0 at the parent's left edge to 1 at its right, so a right-hand anchor below
  // 0.5 puts the whole anchor range in the left half.
  EXPECT_LT(pause->anchorMax.x, 0.5f) << "the pause button is on the left";
  EXPECT_LT(powerups->anchorMax.x, 0.5f) << "the power-ups are on the left";
  if (shots != nullptr) {
    // These frames run after all the checks, so asking for a picture can't change their outcome.
    for (int i = 0; i < 200; ++i) g.app.Frame();
    g.app.SaveScreenshot(fs::path(shots) / "settings_in_play.png");
  }
}

}  // namespace
}  // namespace golf::testing
