/*
 * Builds and drives the leaderboard window. Until the rankings have arrived, each opening asks
 * RankingManager for them; after that an opening, a tab change or a refresh only runs the fill
 * routine, which copies the chosen ranking out of the manager. The row callback reads that copy by
 * index, so the copy and the list's count must change together. Closing the window stops the
 * routines and empties the list.
 */
#include "ranking/leaderboard.hpp"

#include <algorithm>
#include <chrono>

#include "core/game_manager_god.hpp"
#include "core/server_time.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/text.hpp"
#include "menus/menu_widgets.hpp"
#include "online/rankings.hpp"
#include "ranking/ranking_manager.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;
using ui::Anchor;
using ui::Place;

namespace {

constexpr Color kTabLit = Color::FromBytes(90, 200, 120);
constexpr Color kTabDim = Color::FromBytes(120, 100, 200);
// Row height of the list; the player's own row is built 16 taller.
constexpr float kRowHeight = 112;

// Empty when there is no game manager or no character has the id; SetUser then hides the picture.
std::string Thumbnail(int32_t characterId) {
  if (GameManagerGod* gm = GameManagerGod::Instance)
    for (const CharacterData& c : gm->charactersData)
      if (c.id == characterId) return c.characterThumbnail;
  return {};
}

std::string ClubSprite(int32_t clubId) {
  if (GameManagerGod* gm = GameManagerGod::Instance)
    for (const Club& c : gm->clubs)
      if (c.id == clubId) return c.clubSprite;
  return {};
}

// LightTabs tints the button's targetGraphic to show which ranking is open, so the background has
// to be set there.
ui::Button& MakeTab(ui::Parent parent, const char* name, float x, const char* term) {
  engine::GameObject& root =
      ui::MakeObject(parent, name, Place::At(Anchor::Top, {x, -20}, {440, 120}));
  ui::Image& back = ui::MakeImage(root, "Background", Place::Fill());
  back.SetSliced("art/ui/buttons/button_grey_normal.png", {34, 34, 34, 46}, 1.0f);
  auto& button = root.AddComponent<ui::Button>();
  button.targetGraphic = &back;
  ui::TextStyle style = ui::TextStyle::ButtonLabel();
  style.size = 44;
  style.outlineColor = Color::FromBytes(20, 12, 56);
  ui::MakeText(back, "Title", Place::Fill(20, 10, 20, 22), ui::Term(term), style);
  return button;
}

}  // namespace

// Rows. ---------------------------------------------------------------------------------------

std::vector<Color> RankingRowColors() {
  return {Color::FromBytes(214, 160, 30), Color::FromBytes(150, 160, 190),
          Color::FromBytes(190, 110, 60), Color::FromBytes(86, 66, 180)};
}

// Places past the end share the last colour: with four colours, place 2 gives index 1 and place 7
// gives min(7, 4) - 1 = 3. The early return must come before the cast to size_t, where a negative
// place would turn into a huge one, and before the subtraction, which would wrap for an empty
// table.
Color RankingRowColor(const std::vector<Color>& colors, int32_t placing) {
  if (placing <= 0 || colors.empty()) return kNoPlaceColor;
  const size_t index = std::min(static_cast<size_t>(placing), colors.size()) - 1;
  return colors[index];
}

// The horizontal places depend on each other: the avatar ends at 116 + 92 = 208 and the name
// starts at 226; from the right the club ends at 250 + 80 = 330, which is the name's right margin.
// Moving one part means checking its neighbours. The item keeps plain pointers to the children
// made here, and SetUser fills them.
LeaderboardUserItem& MakeLeaderboardRow(engine::GameObject& row) {
  auto& item = row.AddComponent<LeaderboardUserItem>();
  item.bg = &row.AddComponent<ui::Image>();
  item.bg->SetSliced("art/ui/extra/rounded.png", {24, 24, 24, 24}, 1.0f);
  ui::Image& badge = ui::MakeImage(row, "Badge", Place::At(Anchor::Left, {14, 0}, {88, 88}),
                                   "art/ui/extra/medal.png", Color::FromBytes(30, 20, 70, 150));
  badge.raycastTarget = false;
  item.placeing = &ui::MakeText(row, "Place", Place::At(Anchor::Left, {14, 2}, {88, 88}), "",
                                ui::TextStyle::Number().Size(36).Tint(Color::White()));
  item.avatar = &ui::MakeImage(row, "Avatar", Place::At(Anchor::Left, {116, 0}, {92, 92}));
  item.avatar->preserveAspect = true;
  item.avatar->raycastTarget = false;
  ui::TextStyle name = ui::TextStyle::Body().Size(38).Align(ui::TextAlign::MiddleLeft);
  name.color = Color::White();
  item.userName = &ui::MakeText(row, "Name", Place::Fill(226, 0, 330, 4), "", name);
  item.userName->bestFit = true;
  item.userName->wrap = false;
  item.club = &ui::MakeImage(row, "Club", Place::At(Anchor::Right, {-250, 0}, {80, 80}));
  item.club->preserveAspect = true;
  item.club->raycastTarget = false;
  item.userMedals =
      &ui::MakeText(row, "Medals", Place::At(Anchor::Right, {-86, 2}, {150, 80}), "",
                    ui::TextStyle::Number().Size(40).Align(ui::TextAlign::MiddleRight));
  ui::Image& medal = ui::MakeImage(row, "MedalIcon", Place::At(Anchor::Right, {-18, 0}, {60, 60}),
                                   "art/ui/icons/trophy.png");
  medal.preserveAspect = true;
  medal.raycastTarget = false;
  return item;
}

// Pooled rows may still show another player, so each picture is set and switched on or off on
// every call, not just when a sprite is found.
void LeaderboardUserItem::SetUser(const UserPointsRequest& points, Color color) {
  userPoints = points;
  if (avatar != nullptr) {
    avatar->SetSprite(Thumbnail(points.avatar));
    avatar->gameObject().SetActive(!avatar->sprite.empty());
  }
  if (club != nullptr) {
    club->SetSprite(ClubSprite(points.club));
    club->gameObject().SetActive(!club->sprite.empty());
  }
  if (userName != nullptr) userName->SetText(points.name);
  if (userMedals != nullptr) userMedals->SetText(std::to_string(points.medals));
  // Place 0 stands for no place in the ranking and shows as a dash.
  if (placeing != nullptr)
    placeing->SetText(points.placing == 0 ? "-" : std::to_string(points.placing));
  if (bg != nullptr) bg->color = color;
}

// Texts. --------------------------------------------------------------------------------------

std::string RankingTimeText(Ticks span) {
  using namespace std::chrono;
  // Parts of the span as a clock shows them, each cut toward zero.
  const auto days = duration_cast<std::chrono::days>(span).count();
  // For 53 hours, days is 2 and hours is 53 % 24 = 5, so both parts appear and the minutes are
  // left out.
  const auto hours = duration_cast<std::chrono::hours>(span).count() % 24;
  const auto minutes = duration_cast<std::chrono::minutes>(span).count() % 60;
  std::string text;
  if (days != 0) text += std::to_string(days) + engine::Loc::Get("leaderboard_days_short") + " ";
  if (hours != 0) text += std::to_string(hours) + engine::Loc::Get("leaderboard_hours_short");
  // Reached when days and hours are both 0, so a span of 30 seconds reads as 0 minutes.
  if (text.empty()) text += std::to_string(minutes) + engine::Loc::Get("leaderboard_minutes_short");
  return text;
}

// GetUserList pairs these labels with the reward values by index, so their order must match the
// reward table.
std::array<std::string, 4> RankingBandLabels(bool isGlobal) {
  if (isGlobal) return {"1", "2", "3-10", "11-30"};
  return {"1", "2", "3", "4-10"};
}

// The window. ---------------------------------------------------------------------------------

void Leaderboard::OnEnable() {
  LightTabs();
  if (rankingReceived)
    RefreshList();
  else
    StartRoutine(RequestRanking(), "RequestRanking");
}

// Stopping the routines drops a wait in progress. The next OnEnable starts the right one again,
// since rankingReceived tells whether the data came.
void Leaderboard::OnDisable() {
  StopAllRoutines();
  CleanContentList();
}

void Leaderboard::Update() {
  // The time left counts down while the window is open.
  sinceClock_ += engine::Time::unscaledDeltaTime();
  // The sum runs on unscaled time, so the clock goes on even when the game's time scale is 0.
  if (sinceClock_ < 1) return;
  sinceClock_ = 0;
  ShowTimeLeft();
}

// Waits first for the manager to finish its start, then for the user lists. Only a completed
// request sets rankingReceived, which GetUserList waits for too; after a failed one the next
// OnEnable asks again.
engine::Routine Leaderboard::RequestRanking() {
  if (errorPanel != nullptr) errorPanel->SetActive(false);
  if (waitPanel != nullptr) waitPanel->SetActive(true);
  if (localPlayerItem != nullptr) localPlayerItem->gameObject().SetActive(false);
  co_await engine::Until([] { return RankingManager::Instance().IsInitialized(); });
  if (rankingReceived) co_return;
  engine::Task<void> request = RankingManager::Instance().GetRankings();
  // The plain pointer stays valid during the wait because request, which holds the state, lives in
  // the coroutine's frame.
  auto* state = request.state().get();
  co_await engine::Until([state] { return state->done(); });
  if (!request.IsCompleted()) co_return;  // the waiting panel stays until the next opening
  rankingReceived = true;
  RefreshList();
}

void Leaderboard::RefreshList() {
  // Replaces a fill that is still waiting, so quick tab changes don't leave two routines writing
  // to the same window.
  StopRoutine("GetUserList");
  StartRoutine(GetUserList(), "GetUserList");
}

// Empties the list and puts up placeholders, waits for the manager, then fills everything from it.
// Nothing is awaited after that wait, so the copied users, the row count and the texts change in
// one step.
engine::Routine Leaderboard::GetUserList() {
  CleanContentList();
  if (errorPanel != nullptr) errorPanel->SetActive(false);
  if (waitPanel != nullptr) waitPanel->SetActive(true);
  const std::array<std::string, 4> labels = RankingBandLabels(isGlobalRanking);
  for (size_t i = 0; i < 4; ++i) {
    if (rewardsNames[i] != nullptr) rewardsNames[i]->SetText(labels[i]);
    if (rewardsValues[i] != nullptr) rewardsValues[i]->SetText("--");
  }
  // rankingReceived alone is not enough: it stays set after the first success, while
  // IsGettingUsers tells whether a later request is still replacing the lists.
  co_await engine::Until([this] {
    RankingManager& m = RankingManager::Instance();
    return m.IsInitialized() && !m.IsGettingUsers() && rankingReceived;
  });
  RankingManager& manager = RankingManager::Instance();
  users = isGlobalRanking ? manager.globalRankingUsers() : manager.dailyRankingUsers();
  const RankingInfo& info =
      isGlobalRanking ? manager.currentGlobalRanking() : manager.currentDailyRanking();
  shownEnd_ = info.GetEndTime();
  ShowTimeLeft();
  // A reward table shorter than the four bands leaves the missing values at "--".
  for (size_t i = 0; i < 4; ++i)
    if (rewardsValues[i] != nullptr && i < info.rewards.size())
      rewardsValues[i]->SetText(std::to_string(info.rewards[i]));

  // A player who is not in the fetched list gets a row made from the local profile and the
  // manager's score. Its place of 0 leads to the dash and to kNoPlaceColor.
  auto mine = std::find_if(users.begin(), users.end(),
                           [](const UserPointsRequest& u) { return u.isLocalPlayer; });
  if (mine != users.end()) {
    localPlayer = *mine;
  } else {
    localPlayer = {};
    if (GameManagerGod* gm = GameManagerGod::Instance) {
      localPlayer.name = gm->playerName();
      localPlayer.avatar = gm->selectedCharacter();
      localPlayer.club = gm->equipedClubId();
    }
    // Reading the score also makes the manager check whether a ranking has ended, which can reset
    // the scores and start a new read.
    localPlayer.medals =
        isGlobalRanking ? manager.CurrentGlobalScore() : manager.CurrentDailyScore();
    localPlayer.isLocalPlayer = true;
    localPlayer.placing = 0;
  }
  if (localPlayerItem != nullptr) {
    localPlayerItem->gameObject().SetActive(true);
    localPlayerItem->SetUser(localPlayer, RankingRowColor(colors, localPlayer.placing));
  }
  // Must come after users is assigned, because the list fetches its rows by index into that
  // vector.
  ShowList();
  if (waitPanel != nullptr) waitPanel->SetActive(false);
}

void Leaderboard::ShowList() {
  if (listContent == nullptr) return;
  listContent->SetCount(static_cast<int>(users.size()));
  listContent->SetScrollPosition(0);
}

// With a count of 0 no row refers to users while its contents are replaced.
void Leaderboard::CleanContentList() {
  if (listContent != nullptr) listContent->SetCount(0);
}

void Leaderboard::ShowTimeLeft() {
  if (timeRemainText == nullptr) return;
  // Before the first fill, or for a ranking with no end time, the line stays blank.
  if (!shownEnd_) {
    timeRemainText->SetText("");
    return;
  }
  // kRankingEarlyEnd is taken off as in RankingManager::TimeLeft, so the window counts down to the
  // same moment at which the manager takes the ranking as over.
  const Ticks span =
      std::chrono::duration_cast<Ticks>(*shownEnd_ - ServerTime() - kRankingEarlyEnd);
  const std::string left = RankingTimeText(span);
  timeRemainText->SetLocalized(
      [left] { return engine::Loc::Get("leaderboard_ends_in") + " " + left; });
}

// Pressing the lit tab reloads nothing. The flag has to change before RefreshList, since
// GetUserList picks the users, scores and labels by it.
void Leaderboard::ChangeRankingGroup(bool isGlobal) {
  const bool changed = isGlobal != isGlobalRanking;
  isGlobalRanking = isGlobal;
  LightTabs();
  if (changed) RefreshList();
}

// Both tabs are coloured from isGlobalRanking on each call, so one is lit and the other dimmed
// whatever they showed before.
void Leaderboard::LightTabs() {
  auto light = [](ui::Button* tab, bool lit) {
    if (tab == nullptr) return;
    if (ui::Image* back = tab->targetGraphic.get()) back->color = lit ? kTabLit : kTabDim;
  };
  light(globalTab, isGlobalRanking);
  light(dailyTab, !isGlobalRanking);
}

// Building. -----------------------------------------------------------------------------------

void BuildLeaderboardWindow(engine::GameObject& window) {
  BuildAsOne([&] {
    auto& board = window.AddComponent<Leaderboard>();
    ui::Image& panel = ui::MakePanel(window, "Panel", Place::Fill(40, 130, 40, 40));
    MakeRibbonTitle(panel, "Ribbon", Place::At(Anchor::Top, {0, 66}, {640, 132}),
                    ui::Term("menu_leaderboards"));

    engine::GameObject& body = ui::MakeObject(panel, "Body", Place::Fill(30, 90, 30, 30));
    board.globalTab = &MakeTab(body, "GlobalTab", -230, "leaderboard_global");
    board.dailyTab = &MakeTab(body, "DailyTab", 230, "leaderboard_daily");
    // The listeners keep a plain pointer, so the component must live as long as the buttons; it
    // sits on the window object that contains them.
    Leaderboard* self = &board;
    board.globalTab->onClick.AddListener([self] { self->ChangeRankingGroup(true); });
    board.dailyTab->onClick.AddListener([self] { self->ChangeRankingGroup(false); });

    // Time left, with the refresh button beside it.
    ui::TextStyle clock = ui::TextStyle::Heading().Size(40);
    clock.color = ui::Theme::kGold;
    board.timeRemainText = &ui::MakeText(body, "TimeRemain",
                                         Place::At(Anchor::Top, {-40, -168}, {760, 70}), "", clock);
    ui::Button& refresh = ui::MakeIconButton(body, "RefreshButton",
                                             Place::At(Anchor::TopRight, {-20, -150}, {96, 96}),
                                             "art/ui/icons/restart.png", ui::ButtonStyle::Blue);
    // Fills the window again from what the manager holds now; it sends no new request for the user
    // lists.
    refresh.onClick.AddListener([self] { self->RefreshList(); });

    // The reward bands.
    ui::Image& bands = ui::MakePanel(body, "Rewards", Place::Top(150, 240), ui::PanelStyle::Inset);
    ui::TextStyle bandLabel = ui::TextStyle::Caption().Size(32);
    bandLabel.color = ui::Theme::kTextSoft;
    for (size_t i = 0; i < 4; ++i) {
      // The centres fall at -330, -110, 110 and 330: a step of 220 for bands 210 wide leaves 10
      // between them.
      const float x = -330.0f + 220.0f * static_cast<float>(i);
      engine::GameObject& band = ui::MakeObject(bands, "Band" + std::to_string(i),
                                                Place::At(Anchor::Center, {x, 0}, {210, 130}));
      board.rewardsNames[i] = &ui::MakeText(band, "Places", Place::Top(50, 6), "", bandLabel);
      ui::Image& gem =
          ui::MakeImage(band, "Diamond", Place::At(Anchor::Bottom, {-56, 14}, {52, 52}),
                        "art/ui/icons/diamond.png");
      gem.preserveAspect = true;
      gem.raycastTarget = false;
      board.rewardsValues[i] =
          &ui::MakeText(band, "Value", Place::Fill(80, 66, 0, 8), "",
                        ui::TextStyle::Number().Size(38).Align(ui::TextAlign::MiddleLeft));
    }

    // The list, and the player's own row below it.
    ui::Image& inset =
        ui::MakePanel(body, "Board", Place::Fill(0, 410, 0, 150), ui::PanelStyle::Inset);
    Leaderboard* owner = &board;
    board.listContent = &ui::MakeScrollList(
        inset, "List", Place::Fill(14, 14, 14, 14), kRowHeight,
        [](engine::GameObject& row) { MakeLeaderboardRow(row); },
        [owner](engine::GameObject& row, int i) {
          // The index is in range because ShowList takes the count from users.size().
          const UserPointsRequest& u = owner->users[static_cast<size_t>(i)];
          row.GetComponent<LeaderboardUserItem>()->SetUser(
              u, RankingRowColor(owner->colors, u.placing));
        });
    board.listContent->spacing = 10;
    board.listContent->paddingTop = board.listContent->paddingBottom = 6;

    // The row is 112 + 16 = 128 high and starts 10 above the bottom, so it ends at 138, within the
    // 150 that the list's panel leaves free.
    engine::GameObject& mine =
        ui::MakeObject(body, "LocalPlayer", Place::Bottom(kRowHeight + 16, 10));
    board.localPlayerItem = &MakeLeaderboardRow(mine);
    // The negative margins let the outline stand 4 units outside the row on each side.
    ui::Image& rim = ui::MakeImage(mine, "Rim", Place::Fill(-4, -4, -4, -4));
    rim.SetSliced("art/ui/extra/rounded.png", {24, 24, 24, 24}, 0.3f);
    rim.color = ui::Theme::kCyan;
    rim.fillCenter = false;  // an outline: the row keeps its place colour
    rim.raycastTarget = false;
    // Hidden until GetUserList has filled it; RequestRanking hides it again while it waits.
    mine.SetActive(false);

    // Loading and error panels over the list.
    board.waitPanel = &ui::MakeObject(inset, "WaitPanel", Place::Fill());
    ui::Image& dim = board.waitPanel->AddComponent<ui::Image>();
    dim.color = Color::FromBytes(10, 6, 40, 170);
    ui::Image& spinner =
        ui::MakeImage(*board.waitPanel, "Spinner", Place::Center({120, 120}), ui::Theme::kSpinner);
    spinner.raycastTarget = false;
    board.errorPanel = &ui::MakeObject(inset, "ErrorPanel", Place::Fill());
    ui::MakeText(*board.errorPanel, "Text", Place::Fill(40, 40, 40, 40),
                 ui::Term("leaderboard_error"));
    board.errorPanel->SetActive(false);
  });
}

}  // namespace golf
