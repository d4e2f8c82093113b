#include "menus/save_notice.hpp"

#include <gtest/gtest.h>

#include "engine/platform/input.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/text.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

std::string ShownText() {
  engine::GameObject* band = engine::Find("SaveNotice");
  if (band == nullptr) return {};
  for (engine::Transform* t : band->transform().children())
    for (engine::Transform* inner : t->children())
      if (auto* text = inner->gameObject().GetComponent<engine::ui::Text>()) return text->text();
  return {};
}

TEST(SaveNotice, AFailedSaveIsShownOverTheMenuThenItsRecoveryAndBothGo) {
  MenuGame menu;
  ASSERT_TRUE(menu.MenuReady());
  auto& notices = menu.app.GetSystem<SaveNoticeSystem>();
  EXPECT_FALSE(notices.Showing());

  menu.gm().ReportStorageNotice(StorageNotice::kSaveFailed);
  menu.gm().ReportStorageNotice(StorageNotice::kUnreadableSaveKept);
  menu.Step(2);
  StorageNotice shown{};
  ASSERT_TRUE(notices.Showing(&shown));
  EXPECT_EQ(shown, StorageNotice::kSaveFailed);
  EXPECT_EQ(ShownText(), engine::Loc::Get("save_notice_failed"));

  // It stays over a scene change, then gives way to the next notice.
  menu.app.LoadScene(InGameSceneManager::kSceneName);
  menu.Step(static_cast<long>(SaveNoticeSystem::kShownSeconds * 60) + 2);
  ASSERT_TRUE(notices.Showing(&shown));
  EXPECT_EQ(shown, StorageNotice::kUnreadableSaveKept);
  EXPECT_EQ(ShownText(), engine::Loc::Get("save_notice_unreadable"));
  menu.Step(static_cast<long>(SaveNoticeSystem::kShownSeconds * 60) + 2);
  EXPECT_FALSE(notices.Showing());
  EXPECT_EQ(engine::Find("SaveNotice"), nullptr);

  // A failure that mended itself before it was shown is not shown at all, nor its mending.
  menu.gm().ReportStorageNotice(StorageNotice::kSaveFailed);
  menu.gm().ReportStorageNotice(StorageNotice::kSaveRecovered);
  menu.Step(2);
  EXPECT_FALSE(notices.Showing());
  // One that was shown is followed by its mending.
  menu.gm().ReportStorageNotice(StorageNotice::kSaveFailed);
  menu.Step(2);
  menu.gm().ReportStorageNotice(StorageNotice::kSaveRecovered);
  menu.Step(static_cast<long>(SaveNoticeSystem::kShownSeconds * 60) + 2);
  ASSERT_TRUE(notices.Showing(&shown));
  EXPECT_EQ(shown, StorageNotice::kSaveRecovered);
}

TEST(SaveNotice, EveryNoticeHasItsTextInBothLanguages) {
  MenuGame menu;
  for (StorageNotice notice :
       {StorageNotice::kSaveFailed, StorageNotice::kSaveRecovered,
        StorageNotice::kUnreadableSaveKept, StorageNotice::kPreferencesReset}) {
    const std::string term(NoticeTerm(notice));
    engine::Localization& loc = menu.app.localization();
    ASSERT_TRUE(loc.SetLanguage("en"));
    const std::string english = loc.Get(term);
    ASSERT_TRUE(loc.SetLanguage("pt"));
    EXPECT_NE(english, term) << "en lacks " << term;
    // Portuguese falls back to English when a term is missing: the texts must differ.
    EXPECT_NE(loc.Get(term), english) << "pt lacks " << term;
  }
}

}  // namespace
}  // namespace golf::testing
