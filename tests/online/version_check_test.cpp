// The version check: the alert of this build's "Versions" document, read at start and then
// followed live, and the gate it puts on database operations.
#include <gtest/gtest.h>

#include "engine/platform/device.hpp"
#include "engine/platform/localization.hpp"
#include "tests/online/online_fixture.hpp"

namespace golf::testing {
namespace {

const std::string kVersionPath = "Versions/Editor_" + engine::Device::appVersion();

db::WriteFields Alert(bool block, bool show, bool urlButton, const char* message = "update_app") {
  return {{"Block", block}, {"Show", show}, {"Message", message}, {"UrlButton", urlButton}};
}

class VersionCheckTest : public ::testing::Test {
 protected:
  std::unique_ptr<OnlineGame> game;

  void Start(std::function<void(db::Store&)> before = {}) {
    OnlineGame::Options o;
    game = std::make_unique<OnlineGame>(std::move(o));
    if (before) before(*game->store);
  }
  const VersionAlert& alert() { return FirestoreManager::Instance->alert(); }
  // The first read is done and the panel settings applied.
  bool Checked() {
    return game->StepUntil(
        [this] { return FirestoreManager::Initialized() && alert().revision > 0; });
  }
  // Game time passes (the routine polls every 2 s of it) while listener refreshes come in.
  void PassSeconds(double gameSeconds) {
    const long frames = static_cast<long>(gameSeconds * 60);
    for (long i = 0; i < frames; ++i) game->app().Frame();
  }
  bool Within2s(const std::function<bool()>& condition) {
    // Listener refreshes take wall-clock time on the worker; the routine's 2 s are game time.
    return game->StepUntil([&] { return condition(); }, 10);
  }
  void OperatorSets(db::WriteFields fields) {
    ASSERT_TRUE(game->Operator()->Commit(SetOne(kVersionPath, std::move(fields))));
  }
};

TEST_F(VersionCheckTest, ABlockingAlertHasNoCloseButtonYetLetsDatabaseWorkRun) {
  Start([](db::Store& s) {
    ASSERT_TRUE(s.Commit(SetOne(kVersionPath, Alert(true, true, true, "update_required"))));
  });
  ASSERT_TRUE(Checked());
  EXPECT_TRUE(alert().panelShown);
  EXPECT_FALSE(alert().closeButton);
  EXPECT_TRUE(alert().updateButton);
  EXPECT_EQ(alert().text, engine::Loc::Get("update_required"));
  EXPECT_NE(alert().text, "update_required") << "the term is translated";
  EXPECT_TRUE(FirestoreManager::VersionChecked());
  EXPECT_EQ(engine::PlayerPrefs::GetInt(FirestoreManager::kReceivedVersionKey), 1);

  // The listener's first notification repeats the read: it clears the mark and changes nothing.
  const uint64_t revision = alert().revision;
  ASSERT_TRUE(game->StepUntil(
      [] { return !engine::PlayerPrefs::HasKey(FirestoreManager::kReceivedVersionKey); }));
  EXPECT_EQ(alert().revision, revision);
  EXPECT_TRUE(FirestoreManager::VersionChecked());
}

TEST_F(VersionCheckTest, AnOperatorsLiveChangesReachThePanelAndTheGate) {
  Start(
      [](db::Store& s) { ASSERT_TRUE(s.Commit(SetOne(kVersionPath, Alert(true, true, false)))); });
  ASSERT_TRUE(Checked());
  ASSERT_TRUE(game->StepUntil(
      [] { return !engine::PlayerPrefs::HasKey(FirestoreManager::kReceivedVersionKey); }));

  OperatorSets(Alert(false, true, false));
  ASSERT_TRUE(Within2s([this] { return alert().closeButton; }));
  EXPECT_TRUE(FirestoreManager::VersionChecked());

  // Blocked while running: new database operations wait at the gate until it opens again.
  OperatorSets(Alert(true, true, false));
  ASSERT_TRUE(Within2s([] { return !FirestoreManager::VersionChecked(); }));
  EXPECT_FALSE(alert().closeButton);
  engine::PlayerPrefs::SetString(FirestoreManager::kUserIdKey, "nobody");
  auto waiting = FirestoreManager::Instance->UpdateUserFields("Name", "Ana");
  PassSeconds(3);
  game->StepUntil([] { return false; }, 0.3);
  EXPECT_FALSE(waiting.IsDone());
  EXPECT_FALSE(game->logs.Has("Usuario sincronizando...")) << "it has not passed the gate";

  OperatorSets(Alert(false, false, false));
  ASSERT_TRUE(game->Settle(waiting));
  EXPECT_TRUE(FirestoreManager::VersionChecked());
  EXPECT_FALSE(alert().panelShown);
  EXPECT_FALSE(waiting.Result()) << "the user record does not exist";
}

TEST_F(VersionCheckTest, NoDocumentMeansNoAlertAndNoListener) {
  Start();
  ASSERT_TRUE(Checked());
  EXPECT_FALSE(alert().panelShown);
  EXPECT_TRUE(FirestoreManager::VersionChecked());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(FirestoreManager::kReceivedVersionKey));
  // A document that appears later is not followed: nothing listens.
  OperatorSets(Alert(true, true, false));
  PassSeconds(5);
  game->StepUntil([] { return false; }, 0.6);
  EXPECT_FALSE(alert().panelShown);
  EXPECT_TRUE(FirestoreManager::VersionChecked());
}

TEST_F(VersionCheckTest, AFailedReadIsTriedAgainAfterSixtySecondsWithThePanelHidden) {
  Start(
      [](db::Store& s) { ASSERT_TRUE(s.Commit(SetOne(kVersionPath, Alert(false, true, false)))); });
  game->store->failGets = 1;  // offline at start, with no copy of the document
  ASSERT_TRUE(game->StepUntil([this] { return game->logs.Has("could not read Versions/"); }));
  PassSeconds(59);
  EXPECT_FALSE(alert().panelShown) << "no second read before 60 s";
  EXPECT_TRUE(FirestoreManager::VersionChecked());
  PassSeconds(1.5);
  ASSERT_TRUE(game->StepUntil([this] { return alert().panelShown; }));
  EXPECT_TRUE(alert().closeButton);
}

TEST_F(VersionCheckTest, ADocumentMissingAFieldStopsTheCheckAndKeepsTheGate) {
  Start([](db::Store& s) {
    ASSERT_TRUE(s.Commit(
        SetOne(kVersionPath, {{"Block", true}, {"Message", "update_app"}, {"UrlButton", true}})));
  });
  ASSERT_TRUE(game->StepUntil([this] { return game->logs.Has("The version check stopped"); }));
  EXPECT_TRUE(game->logs.Has("has no field \"Show\""));
  EXPECT_FALSE(alert().panelShown);
  EXPECT_TRUE(FirestoreManager::VersionChecked());
}

TEST_F(VersionCheckTest, TheCloseButtonHidesThePanelUntilTheNextChange) {
  Start(
      [](db::Store& s) { ASSERT_TRUE(s.Commit(SetOne(kVersionPath, Alert(false, true, false)))); });
  ASSERT_TRUE(Checked());
  ASSERT_TRUE(game->StepUntil(
      [] { return !engine::PlayerPrefs::HasKey(FirestoreManager::kReceivedVersionKey); }));
  FirestoreManager::Instance->CloseAlertPanel();
  EXPECT_FALSE(alert().panelShown);
  OperatorSets(Alert(false, true, true, "update_required"));
  ASSERT_TRUE(Within2s([this] { return alert().panelShown; }));
  EXPECT_TRUE(alert().updateButton);
}

}  // namespace
}  // namespace golf::testing
