// Layout of the battle lobby.
#include <string>

#include "core/game_manager_god.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_widgets.hpp"
#include "ranking/trofy_counter_canvas.hpp"
#include "versus/battle_ledger.hpp"
#include "versus/battle_screen.hpp"
#include "versus/battle_widgets.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;
using engine::Vector2;

namespace {

using BattleColors::kCyan;
using BattleColors::kGold;

// One ranking's box: its title, the medal total and the time left.
void MedalBox(ui::Parent parent, const char* name, float x, const char* title, ui::Text*& total,
              ui::Text*& remain) {
  // The callers pass x of -250 and 250, so two boxes 470 wide stand 500 apart and leave a gap of
  // 30; widen one and the gap closes.
  ui::Image& box = ui::MakePanel(parent, name, ui::Place::At(ui::Anchor::Top, {x, -30}, {470, 230}),
                                 ui::PanelStyle::Inset);
  ui::MakeText(box, "Title", ui::Place::Top(56, 16, 20), ui::Term(title),
               BattleTextStyle(36, "bodyBold", kCyan));
  BattleIcon(box, "Medal", ui::Place::At(ui::Anchor::Left, {40, 6}, {100, 100}), kMedalIcon);
  // total and remain are references to the caller's pointers, so these assignments land straight
  // in the BattleScreen fields passed in. The dash stands until the screen writes a figure.
  total = &ui::MakeText(box, "Total", ui::Place::At(ui::Anchor::Left, {160, 6}, {270, 90}), "-",
                        BattleTextStyle(70, "display", Color::White(), ui::TextAlign::MiddleLeft));
  ui::MakeText(
      box, "EndsIn", ui::Place::At(ui::Anchor::Bottom, {-70, 38}, {220, 46}),
      ui::Term("battle_ends_in"),
      BattleTextStyle(30, "bodySemibold", ui::Theme::kTextSoft, ui::TextAlign::MiddleRight));
  ui::Text& left =
      ui::MakeText(box, "TimeLeft", ui::Place::At(ui::Anchor::Bottom, {120, 38}, {150, 46}), "-",
                   BattleTextStyle(32, "bodyBold", kGold, ui::TextAlign::MiddleLeft));
  remain = &left;
}

// A player's side of the search: avatar, name and coin pile.
void PlayerSide(ui::Parent parent, const char* name, float x, engine::GameObject*& anchor,
                ui::Text*& playerName, engine::GameObject*& pile, ui::Text*& coins) {
  // With x of -240 and 240 the two sides, each 420 wide, keep 60 units between them. Each side
  // reaches down to 680, and the reward pile starts at 690.
  engine::GameObject& side =
      ui::MakeObject(parent, name, ui::Place::At(ui::Anchor::Top, {x, -40}, {420, 640}));
  ui::Image& glow = ui::MakeImage(side, "Glow", ui::Place::At(ui::Anchor::Top, {0, 0}, {420, 420}),
                                  ui::Theme::kGlow, {0.7f, 0.75f, 1, 0.45f});
  // The glow is decoration, so it must not catch presses meant for something else.
  glow.raycastTarget = false;
  // The anchor stays empty here. ClearBattleAvatar destroys all children of the anchor it is
  // given, which is why the glow and the name hang on the side and not on the anchor.
  anchor = &ui::MakeObject(side, "Anchor", ui::Place::At(ui::Anchor::Top, {0, -40}, {320, 320}));
  playerName = &ui::MakeText(side, "Name", ui::Place::At(ui::Anchor::Top, {0, -390}, {420, 80}), "",
                             BattleTextStyle(50));
  engine::GameObject& coinPile =
      ui::MakeObject(side, "CoinPile", ui::Place::At(ui::Anchor::Top, {0, -500}, {260, 100}));
  ui::MakePanel(coinPile, "Background", ui::Place::Fill(), ui::PanelStyle::Inset);
  BattleIcon(coinPile, "Coin", ui::Place::At(ui::Anchor::Left, {14, 0}, {76, 76}),
             "art/ui/icons/coin.png");
  // The left inset of 96 clears the coin, which covers 14 to 90.
  coins = &ui::MakeText(coinPile, "Amount", ui::Place::Fill(96, 8, 20, 8), "0",
                        BattleTextStyle(54, "display", kGold, ui::TextAlign::MiddleLeft));
  pile = &coinPile;
}

}  // namespace

// Builds the whole tree under the window once and hands each part the screen needs to the
// BattleScreen component through its public pointers, which are null until then. The challenges
// group is left showing, while the search and the lesson panel are built in full and then hidden.
void BuildBattleWindow(engine::GameObject& window) {
  // May be null; the window is then still built, with no payout and no worlds in the row.
  GameManagerGod* gm = GameManagerGod::Instance;
  // A result that a stopped game left unpaid is paid as soon as the menu is back.
  if (gm != nullptr) SettleLeftoverBattle(*gm);
  BuildAsOne([&] {
    // Added before any widget because everything below stores its pointers in this component. The
    // click handlers keep a reference to it as well, so it has to live as long as the buttons do.
    auto& screen = window.AddComponent<BattleScreen>();
    // The top inset of 110 leaves room for the ribbon, which rises 66 above the panel's edge and
    // hangs 66 below it.
    ui::Image& panel = ui::MakePanel(window, "Panel", ui::Place::Fill(30, 110, 30, 30));
    MakeRibbonTitle(panel, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 66}, {640, 132}),
                    ui::Term("menu_versus"));

    // The strip covers 110 to 370 from the panel's top, and both groups below start at 380. A
    // change to its height or offset has to be matched in those two insets.
    engine::GameObject& medals = ui::MakeObject(panel, "Medals", ui::Place::Top(260, 110, 0));
    MedalBox(medals, "GlobalBox", -250, "battle_global_ranking", screen.totalMedal,
             screen.globalRankingRemain);
    MedalBox(medals, "DailyBox", 250, "battle_daily_ranking", screen.dailyMedal,
             screen.dailyRankingRemain);
    screen.medalTarget = medals.GetComponent<ui::RectTransform>();

    // Challenges: the row of world logos, the arrows, the fee and the prize, the battle button.
    engine::GameObject& challenges =
        ui::MakeObject(panel, "ChallengesGroup", ui::Place::Fill(0, 380, 0, 0));
    screen.challengesGroup = &challenges;
    engine::GameObject& row = ui::MakeObject(challenges, "LogosGroup",
                                             ui::Place::At(ui::Anchor::Top, {0, -10}, {300, 300}));
    screen.logosGroup = row.GetComponent<ui::RectTransform>();
    // The row is sized once, from the worlds known at this moment; a world added later gets no
    // logo until the window is built again.
    const size_t worlds = gm != nullptr ? gm->versusWorlds.size() : 0;
    for (size_t i = 0; i < worlds; ++i) {
      const WorldData& world = gm->versusWorlds[i];
      // World 0 sits at the row's origin, world 1 at 900 and world 2 at 1800, so the row itself
      // has to move to x -1800 to bring world 2 to the middle.
      const float x = BattleScreen::kLogoSpacing * static_cast<float>(i);
      ui::Image& glow =
          ui::MakeImage(row, "Glow" + std::to_string(i), ui::Place::Center({400, 400}, {x, 0}),
                        ui::Theme::kGlow, {0.8f, 0.85f, 1, 0.5f});
      glow.raycastTarget = false;
      ui::Image& logo = BattleIcon(row, "Logo" + std::to_string(i),
                                   ui::Place::Center({280, 280}, {x, 0}), world.worldThumbnail);
      // logos and locks grow together, one entry a world, so an index into either is also the
      // index into versusWorlds. Skipping a world here would break that match.
      screen.logos.push_back(&logo);
      // The lock is an object of its own, so it can be switched without touching the logo. Whether
      // a world is open is not decided here, so each one gets a lock.
      engine::GameObject& lock =
          ui::MakeObject(row, "Lock" + std::to_string(i), ui::Place::Center({120, 120}, {x, 0}));
      BattleIcon(lock, "Icon", ui::Place::Fill(), "art/ui/icons/lock.png");
      screen.locks.push_back(&lock);
    }
    ui::Button& left = ui::MakeIconButton(challenges, "LeftArrow",
                                          ui::Place::At(ui::Anchor::TopLeft, {40, -95}, {130, 130}),
                                          "art/ui/icons/arrow_left.png", ui::ButtonStyle::Purple);
    // The arrows pass a step, -1 or 1, and not the index of a challenge.
    left.onClick.AddListener([&screen] { screen.ChangeChallenge(-1); });
    screen.leftArrow = &left.gameObject();
    ui::Button& right = ui::MakeIconButton(
        challenges, "RightArrow", ui::Place::At(ui::Anchor::TopRight, {-40, -95}, {130, 130}),
        "art/ui/icons/arrow_right.png", ui::ButtonStyle::Purple);
    right.onClick.AddListener([&screen] { screen.ChangeChallenge(1); });
    screen.rightArrow = &right.gameObject();

    // Made without a picture because that depends on the chosen world. The picture shows a name in
    // words, hence the localised mark.
    screen.worldName = &BattleIcon(challenges, "WorldName",
                                   ui::Place::At(ui::Anchor::Top, {0, -320}, {440, 110}), {});
    screen.worldName->localised = true;
    // The middle logo reaches 140 to the right of the centre and this text begins at 150, so the
    // score stands beside the logo without covering it.
    screen.baseScoreText = &ui::MakeText(challenges, "BaseScore",
                                         ui::Place::At(ui::Anchor::Top, {230, -20}, {160, 80}), "",
                                         BattleTextStyle(52, "display", kCyan));

    // The band is filled from the left by fixed offsets: cost label 30 to 220, coin 232 to 304,
    // figure 312 to 442, then prize label 460 to 650, coin 662 to 734, figure 742 to 882. That
    // leaves 18 of the 900 units, so widening one piece means moving those after it.
    engine::GameObject& terms =
        ui::MakeObject(challenges, "Terms", ui::Place::At(ui::Anchor::Top, {0, -440}, {900, 110}));
    ui::MakePanel(terms, "Background", ui::Place::Fill(), ui::PanelStyle::Inset);
    screen.costText =
        &ui::MakeText(terms, "CostText", ui::Place::At(ui::Anchor::Left, {30, 0}, {190, 80}), "",
                      BattleTextStyle(40, "bodyBold", kCyan, ui::TextAlign::MiddleRight));
    BattleIcon(terms, "CostCoin", ui::Place::At(ui::Anchor::Left, {232, 0}, {72, 72}),
               "art/ui/icons/coin.png");
    screen.battleCost =
        &ui::MakeText(terms, "BattleCost", ui::Place::At(ui::Anchor::Left, {312, 0}, {130, 80}), "",
                      BattleTextStyle(56, "display", Color::White(), ui::TextAlign::MiddleLeft));
    screen.prizeText =
        &ui::MakeText(terms, "PrizeText", ui::Place::At(ui::Anchor::Left, {460, 0}, {190, 80}), "",
                      BattleTextStyle(40, "bodyBold", kCyan, ui::TextAlign::MiddleRight));
    BattleIcon(terms, "PrizeCoin", ui::Place::At(ui::Anchor::Left, {662, 0}, {72, 72}),
               "art/ui/icons/coin.png");
    screen.battlePrize =
        &ui::MakeText(terms, "BattlePrize", ui::Place::At(ui::Anchor::Left, {742, 0}, {140, 80}),
                      "", BattleTextStyle(56, "display", kGold, ui::TextAlign::MiddleLeft));

    // Trophies towards the next roulette ticket; a battle's trophy flies in from the logos.
    TrofyCounterCanvas& counter =
        MakeTrofyCounter(challenges, ui::Place::At(ui::Anchor::Top, {0, -568}, {900, 170}));
    counter.pointToInstantiateTrofy = screen.logosGroup;
    screen.trofyCounter = &counter;

    // This text (775 to 885 down) lies within the area of the battle button (755 to 915). Neither
    // is hidden here, so code that shows one has to hide the other.
    screen.lockedText = &ui::MakeText(challenges, "LockedText",
                                      ui::Place::At(ui::Anchor::Top, {0, -775}, {880, 110}), "",
                                      BattleTextStyle(40, "bodySemibold", ui::Theme::kTextSoft));
    // BattleTextStyle turns wrapping off, so a text that may need several lines has to turn it
    // back on.
    screen.lockedText->wrap = true;
    ui::Button& battle = ui::MakeButton(challenges, "BattleButton",
                                        ui::Place::At(ui::Anchor::Top, {0, -755}, {520, 160}),
                                        ui::Term("battle_button"), ui::ButtonStyle::Green);
    battle.onClick.AddListener([&screen] { screen.Battle(); });
    screen.battleButton = &battle;

    // The search: both players, the coins at stake, what the search is doing, the cancel button.
    engine::GameObject& searching =
        ui::MakeObject(panel, "SearchingGroup", ui::Place::Fill(0, 380, 0, 0));
    screen.searchingGroup = &searching;
    engine::GameObject& finding = ui::MakeObject(searching, "FindingOpponent", ui::Place::Fill());
    screen.findingOpponentGroup = &finding;
    PlayerSide(finding, "Player1", -240, screen.player1, screen.player1Name, screen.player1Pile,
               screen.player1Coins);
    PlayerSide(finding, "Player2", 240, screen.player2, screen.player2Name, screen.player2Pile,
               screen.player2Coins);
    ui::MakeText(finding, "Versus", ui::Place::At(ui::Anchor::Top, {0, -200}, {200, 140}),
                 ui::Term("battle_vs"), BattleTextStyle(110, "display", kGold));
    screen.searchFee =
        &ui::MakeText(finding, "EntryFee", ui::Place::At(ui::Anchor::Top, {0, -300}, {300, 60}), "",
                      BattleTextStyle(38, "bodyBold", kCyan));
    engine::GameObject& reward = ui::MakeObject(
        finding, "RewardPile", ui::Place::At(ui::Anchor::Top, {0, -690}, {320, 120}));
    ui::MakePanel(reward, "Background", ui::Place::Fill(), ui::PanelStyle::Inset);
    BattleIcon(reward, "Coin", ui::Place::At(ui::Anchor::Left, {16, 0}, {92, 92}),
               "art/ui/icons/coin.png");
    screen.rewardCoinsText =
        &ui::MakeText(reward, "Amount", ui::Place::Fill(116, 8, 20, 8), "0",
                      BattleTextStyle(64, "display", kGold, ui::TextAlign::MiddleLeft));
    screen.rewardPile = &reward;
    // The feedback line and the cancel button belong to the searching group and not to the finding
    // group, so hiding the two players leaves both in place.
    screen.debugFeedback =
        &ui::MakeText(searching, "Feedback", ui::Place::At(ui::Anchor::Top, {0, -830}, {900, 80}),
                      "", BattleTextStyle(44, "bodySemibold", ui::Theme::kTextSoft));
    ui::Button& cancel = ui::MakeButton(searching, "CancelButton",
                                        ui::Place::At(ui::Anchor::Top, {0, -930}, {420, 140}),
                                        ui::Term("battle_cancel"), ui::ButtonStyle::Orange);
    cancel.onClick.AddListener([&screen] { screen.CancelSearch(); });
    screen.cancelButton = &cancel;
    // Hidden separately from its group, so showing the searching group does not bring the button
    // up; it needs its own SetActive(true).
    cancel.gameObject().SetActive(false);
    searching.SetActive(false);

    // The lesson's panel after the first battles.
    ui::Image& tutorial = ui::MakePanel(panel, "TutorialPanel",
                                        ui::Place::At(ui::Anchor::Bottom, {0, 40}, {900, 420}));
    // The bottom inset of 200 keeps the text above the buttons, which cover 40 to 180 from the
    // panel's lower edge.
    screen.tutorialText = &ui::MakeText(tutorial, "Text", ui::Place::Fill(40, 40, 40, 200), "",
                                        BattleTextStyle(42, "bodySemibold"));
    screen.tutorialText->wrap = true;
    // Both lesson buttons are built in the same spot, one for each TutorialPanelStyle, so only the
    // one that fits the style should be active.
    ui::Button& again = ui::MakeButton(tutorial, "TutorialBattleButton",
                                       ui::Place::At(ui::Anchor::Bottom, {0, 40}, {460, 140}),
                                       ui::Term("battle_button"), ui::ButtonStyle::Green);
    // Closes the lesson first, then starts the battle through the same call as the main button.
    // tutorialPanel is assigned further down, so the handler reads it through the screen when
    // pressed instead of capturing its value now.
    again.onClick.AddListener([&screen] {
      if (screen.tutorialPanel != nullptr) screen.tutorialPanel->SetActive(false);
      screen.Battle();
    });
    screen.tutorialBattleButton = &again.gameObject();
    ui::Button& roulette = ui::MakeButton(tutorial, "TutorialRouletteButton",
                                          ui::Place::At(ui::Anchor::Bottom, {0, 40}, {460, 140}),
                                          ui::Term("battle_open_roulette"), ui::ButtonStyle::Blue);
    roulette.onClick.AddListener([&screen] {
      if (screen.tutorialPanel != nullptr) screen.tutorialPanel->SetActive(false);
      if (screen.trofyCounter != nullptr) screen.trofyCounter->OpenRoulet();
    });
    screen.tutorialRouletteButton = &roulette.gameObject();
    screen.tutorialPanel = &tutorial.gameObject();
    // Hidden last, once its text and both buttons are in place and stored in the screen.
    tutorial.gameObject().SetActive(false);

    engine::GameObject& trophies = ui::MakeObject(panel, "TrophyGroup", ui::Place::Fill());
    screen.trophyGroup = &trophies;
    trophies.SetActive(false);
  });
}

}  // namespace golf
