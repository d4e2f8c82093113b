/*
 * Builds the rows of the quests window and shows the player's stored progress in them.
 * BuildQuestPanel makes a row for each quest in the tables, and MakeQuestRow hands the row's
 * texts, bar and button to a QuestItem. MountQuestItemUI sets the row from the quest and the
 * record, both when it is enabled and after a collection attempt. ReceiveReward leaves the payment
 * to QuestManager and adds the sound, the notice and the flying icons.
 */
#include "economy/quest_item.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "economy/economy_system.hpp"
#include "economy/economy_widgets.hpp"
#include "economy/quest_manager.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_list.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_widgets.hpp"

namespace golf {

namespace ui = engine::ui;

namespace {

// Replaces the first "XX" of a translated title with the target: "Play XX rounds" and 5 give "Play
// 5 rounds". A title without the mark stays as it is.
std::string WithTarget(std::string title, int32_t target) {
  const auto at = title.find("XX");
  if (at != std::string::npos) title.replace(at, 2, std::to_string(target));
  return title;
}

}  // namespace

void QuestItem::OnEnable() { MountQuestItemUI(); }

void QuestItem::MountQuestItemUI() {
  QuestManager* quests = QuestManager::Instance;
  GameManagerGod* gm = GameManagerGod::Instance;
  const Quest* quest = quests != nullptr ? quests->FindQuest(questID) : nullptr;
  if (quest == nullptr || gm == nullptr) return;  // the row stays as laid out
  if (diamondText != nullptr) diamondText->SetText(std::to_string(quest->reward));
  const QuestData* stored = QuestManager::Progress(gm->playerData, questID);
  // A quest with no stored entry shows its first target and zero progress. front() needs at least
  // one value in valuesPerLevel.
  int32_t target = quest->valuesPerLevel.front();
  int32_t progress = 0;
  if (stored != nullptr) {
    // A quest with all its targets paid hides its row, and nothing below needs setting.
    if (QuestManager::Finished(*quest, *stored)) {
      gameObject().SetActive(false);
      return;
    }
    target = QuestManager::Target(*quest, *stored);
    progress = stored->progress;
  }
  const std::string term = quest->title;
  // The lambda holds copies of the term and the target, so it does not depend on `quest` or on
  // this function's locals when it runs.
  if (titleText != nullptr)
    titleText->SetLocalized([term, target] { return WithTarget(engine::Loc::Get(term), target); });
  // Progress may exceed the target, so it is clamped: 12 of 10 gives a share of 1, 4 of 10 gives
  // 0.4. The target must be above zero for the division.
  const float share =
      static_cast<float>(std::clamp(progress, 0, target)) / static_cast<float>(target);
  if (progressBar != nullptr) {
    engine::Transform& bar = progressBar->transform();
    bar.SetLocalScale({share, bar.localScale().y});
  }
  // Reset each time, because the level quest's branch below may have set it to 0 on an earlier
  // call.
  if (progressFill != nullptr) progressFill->fillAmount = 1;
  if (progress < target) {
    if (collectButton != nullptr) collectButton->gameObject().SetActive(false);
    if (progressText != nullptr) {
      if (quest->questType == QuestType::CompleteLevel) {
        // Reaching a level number is all or nothing.
        progressText->SetText("0/1");
        if (progressFill != nullptr) progressFill->fillAmount = 0;
      } else {
        progressText->SetText(fmt::format("{0}/{1}", progress, target));
      }
    }
  } else {
    // Interaction is switched on again here because ReceiveReward switches it off, and the next
    // target may already be reached.
    if (collectButton != nullptr) {
      collectButton->gameObject().SetActive(true);
      collectButton->SetInteractable(true);
    }
    if (progressText != nullptr) progressText->SetTerm("get");
  }
}

void QuestItem::ReceiveReward() {
  QuestManager* quests = QuestManager::Instance;
  if (quests == nullptr) return;
  // The payment is saved before any sound or flight starts, and 0 stands for every case in which
  // nothing was paid.
  const int32_t reward = quests->ReceiveRewardFromQuest(questID);
  // The button stays off until MountQuestItemUI finds another reached target.
  if (collectButton != nullptr) collectButton->SetInteractable(false);
  if (reward <= 0) {
    NoticeFor(ChangeResult::kNotSaved);
    MountQuestItemUI();
    return;
  }
  PlayMenuSound("confirmInteraction");
  ui::RectTransform* from =
      diamondImage != nullptr ? diamondImage->GetComponent<ui::RectTransform>() : nullptr;
  if (from != nullptr) {
    // The flight starts from the row before it may hide.
    FlyToCounter(Currency::Diamond, *from, reward, 1);
  } else {
    // With no image to fly from, the counters take the new balance at once.
    RefreshMenuCounters();
  }
  MountQuestItemUI();
}

// Layout. ------------------------------------------------------------------------------------

namespace {

constexpr float kRowHeight = 112;

QuestItem& MakeQuestRow(ui::Parent parent, const Quest& quest, float y, float width) {
  // Each row is 8 units lower than its 112 unit slot, which leaves a gap between neighbours.
  ui::Image& row = ui::MakePanel(parent, "Quest" + std::to_string(quest.id),
                                 ui::Place::At(ui::Anchor::Top, {0, y}, {width, kRowHeight - 8}),
                                 ui::PanelStyle::Row);
  auto& item = row.gameObject().AddComponent<QuestItem>();
  item.questID = quest.id;
  ui::TextStyle title = ui::TextStyle::Body();
  title.font = "bodyBold";
  title.size = 32;
  title.align = ui::TextAlign::MiddleLeft;
  title.wrap = false;
  title.bestFit = true;
  title.minSize = 20;
  item.titleText =
      &ui::MakeText(row, "Title", ui::Place::At(ui::Anchor::TopLeft, {28, -8}, {width - 330, 50}),
                    ui::Term(quest.title), title);
  ui::Image& track = ui::MakeImage(
      row, "Track", ui::Place::At(ui::Anchor::BottomLeft, {28, 16}, {width - 470, 30}));
  track.SetSliced(ui::Theme::kProgressBack, {16, 0, 16, 0}, 0.9f);
  track.raycastTarget = false;
  engine::GameObject& bar = ui::MakeObject(track, "Bar", ui::Place::Fill());
  auto* rect = bar.GetComponent<ui::RectTransform>();
  // With the pivot on the left edge, scaling the bar horizontally keeps its left end fixed and
  // moves only the right one.
  rect->pivot = {0, 0.5f};
  item.progressBar = rect;
  item.progressFill = &bar.AddComponent<ui::Image>();
  item.progressFill->SetSliced(ui::Theme::kProgressFill, {16, 0, 16, 0}, 0.9f);
  item.progressFill->raycastTarget = false;
  ui::TextStyle count = ui::TextStyle::Number();
  count.size = 32;
  count.outline = 3;
  count.align = ui::TextAlign::MiddleLeft;
  item.progressText =
      &ui::MakeText(row, "Progress",
                    ui::Place::At(ui::Anchor::BottomLeft, {width - 430, 8}, {130, 46}), "", count);

  item.diamondImage =
      &ui::MakeImage(row, "Diamond", ui::Place::At(ui::Anchor::Right, {-200, 0}, {64, 64}),
                     CurrencyIcon(Currency::Diamond));
  item.diamondImage->preserveAspect = true;
  item.diamondImage->raycastTarget = false;
  ui::TextStyle reward = ui::TextStyle::Number();
  reward.size = 40;
  reward.align = ui::TextAlign::MiddleLeft;
  item.diamondText = &ui::MakeText(
      row, "Reward", ui::Place::At(ui::Anchor::Right, {-130, 0}, {70, 60}), "", reward);
  ui::Button& collect =
      ui::MakeButton(row, "CollectButton", ui::Place::At(ui::Anchor::Right, {-12, 0}, {120, 84}),
                     ui::Term("quest_collect"), ui::ButtonStyle::Green);
  // The listener refers to `item` itself, which is a component of the row this button sits in.
  collect.onClick.AddListener([&item] { item.ReceiveReward(); });
  // Hidden until MountQuestItemUI finds the target reached.
  collect.gameObject().SetActive(false);
  item.collectButton = &collect;
  return item;
}

}  // namespace

void BuildQuestPanel(engine::GameObject& panel) {
  // The panel carries its title ribbon already.
  const EconomyContent* tables = EconomyTables();
  if (tables == nullptr) return;
  engine::GameObject& view = ui::MakeObject(panel, "Viewport", ui::Place::Fill(14, 84, 14, 16));
  view.AddComponent<ui::Image>().color = engine::Color::Clear();
  view.AddComponent<ui::RectMask>();
  // The content is exactly as high as its slots: five quests take 560 units, with rows at 0, -112,
  // -224, -336 and -448.
  const float height = kRowHeight * static_cast<float>(tables->quests.size());
  engine::GameObject& content = ui::MakeObject(view, "Content", ui::Place::Top(height));
  auto& scroll = view.AddComponent<ui::ScrollRect>();
  scroll.viewport = view.GetComponent<ui::RectTransform>();
  scroll.content = content.GetComponent<ui::RectTransform>();
  float y = 0;
  for (const Quest& quest : tables->quests) {
    MakeQuestRow(content, quest, y, 960);
    y -= kRowHeight;
  }
}

}  // namespace golf
