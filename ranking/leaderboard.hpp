#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/cloud_records.hpp"
#include "core/packed_date.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui_factory.hpp"

namespace golf {

// One ranked player in a row: place, avatar, name, club and medals over a background tinted by
// the place. The leaderboard's rows, its fixed row of the player and the reward popup use it.
class LeaderboardUserItem : public engine::Component {
 public:
  UserPointsRequest userPoints;
  engine::ui::Image* avatar = nullptr;
  engine::ui::Text* userName = nullptr;
  engine::ui::Text* userMedals = nullptr;
  engine::ui::Text* placeing = nullptr;
  engine::ui::Image* club = nullptr;
  engine::ui::Image* bg = nullptr;

  void SetUser(const UserPointsRequest& points, engine::Color color);
};

// Builds a row's look inside `row` (which has its RectTransform) and its item.
LeaderboardUserItem& MakeLeaderboardRow(engine::GameObject& row);

// Background of a row by place: the entry at min(placing, colours) - 1; place 0 (a player with
// no place) takes kNoPlaceColor.
engine::Color RankingRowColor(const std::vector<engine::Color>& colors, int32_t placing);
inline constexpr engine::Color kNoPlaceColor = engine::Color::FromBytes(60, 150, 190);
// Gold, silver, bronze, then the plain row.
std::vector<engine::Color> RankingRowColors();

// "2d 5hr", "2d ", "5hr", "12min": days when not 0, hours when not 0, else the minutes.
std::string RankingTimeText(Ticks span);
// Labels of the four reward bands.
std::array<std::string, 4> RankingBandLabels(bool isGlobal);

// The leaderboard window of the main menu: the global or the daily ranking (the player's group)
// as a list of pooled rows, the player's own row, the time left and the four reward bands.
class Leaderboard : public engine::Component {
 public:
  engine::ui::ScrollList* listContent = nullptr;  // makes the rows from its template, pools them
  LeaderboardUserItem* localPlayerItem = nullptr;
  UserPointsRequest localPlayer;
  std::vector<UserPointsRequest> users;
  bool isGlobalRanking = true;
  engine::GameObject* errorPanel = nullptr;
  engine::GameObject* waitPanel = nullptr;
  std::vector<engine::Color> colors = RankingRowColors();
  engine::ui::Text* timeRemainText = nullptr;
  std::array<engine::ui::Text*, 4> rewardsNames{};
  std::array<engine::ui::Text*, 4> rewardsValues{};
  bool rankingReceived = false;
  // The tabs, lit for the ranking shown.
  engine::ui::Button* globalTab = nullptr;
  engine::ui::Button* dailyTab = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void ChangeRankingGroup(bool isGlobal);
  void RefreshList();

 private:
  engine::Routine RequestRanking();
  engine::Routine GetUserList();
  void ShowList();
  void CleanContentList();
  void ShowTimeLeft();
  void LightTabs();

  std::optional<DateTime> shownEnd_;
  double sinceClock_ = 0;
};

// Builds the leaderboard into the main menu's window.
void BuildLeaderboardWindow(engine::GameObject& window);

}  // namespace golf
