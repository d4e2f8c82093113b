// Layout of the battle result.
#include "engine/ui/ui_factory.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/menu_widgets.hpp"
#include "versus/battle_widgets.hpp"
#include "versus/finish_versus_mode.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

using BattleColors::kCyan;
using BattleColors::kGold;

// One side's line: name, strokes and the finished-first marker.
engine::GameObject& ScoreRow(ui::Parent parent, const char* name, float y, ui::Text*& who,
                             ui::Text*& strokes, engine::GameObject*& first) {
  // Builds one side's row hidden and hands its parts back through the three references, which are
  // fields of the screen; the reveal fills and shows them later.
  ui::Image& row = ui::MakePanel(parent, name, ui::Place::At(ui::Anchor::Top, {0, y}, {860, 130}),
                                 ui::PanelStyle::Inset);
  // The right margin of 330 keeps a long name clear of the caption, which reaches 120 + 200 = 320
  // in from the edge; the strokes take 24 + 90 = 114 of the 120.
  who = &ui::MakeText(row, "Name", ui::Place::Fill(36, 10, 330, 10), "",
                      BattleTextStyle(48, "bodyBold", Color::White(), ui::TextAlign::MiddleLeft));
  ui::MakeText(row, "StrokesCaption", ui::Place::At(ui::Anchor::Right, {-120, 0}, {200, 60}),
               ui::Term("battle_strokes"),
               BattleTextStyle(32, "bodySemibold", kCyan, ui::TextAlign::MiddleRight));
  strokes = &ui::MakeText(row, "Strokes", ui::Place::At(ui::Anchor::Right, {-24, 0}, {90, 90}), "-",
                          BattleTextStyle(64, "display", kGold));
  engine::GameObject& marker =
      ui::MakeObject(row, "FinishedFirst", ui::Place::At(ui::Anchor::Bottom, {120, -6}, {340, 44}));
  ui::MakeText(marker, "Text", ui::Place::Fill(), ui::Term("battle_finished_first"),
               BattleTextStyle(30, "bodySemibold", kGold));
  // Hidden apart from its row: the reveal shows it only for the winner of a battle with equal
  // strokes.
  marker.SetActive(false);
  first = &marker;
  row.gameObject().SetActive(false);
  return row.gameObject();
}

// A reward line: icon and amount.
engine::GameObject& RewardRow(ui::Parent parent, const char* name, float x, std::string icon,
                              ui::Text*& amount, Color color) {
  // The height is fixed and only x varies, so the three rewards stand in one line: 270 wide and
  // 290 apart, they leave gaps of 20.
  ui::Image& row = ui::MakePanel(
      parent, name, ui::Place::At(ui::Anchor::Top, {x, -1110}, {270, 120}), ui::PanelStyle::Inset);
  BattleIcon(row, "Icon", ui::Place::At(ui::Anchor::Left, {14, 0}, {92, 92}), std::move(icon));
  // Starts at 110, just past the icon, which ends at 14 + 92 = 106.
  ui::Text& text = ui::MakeText(row, "Amount", ui::Place::Fill(110, 8, 14, 8), "",
                                BattleTextStyle(56, "display", color, ui::TextAlign::MiddleLeft));
  amount = &text;
  row.gameObject().SetActive(false);
  return row.gameObject();
}

// A total at the top: icon and number.
ui::Text& Total(ui::Parent parent, const char* name, float x, std::string icon) {
  // Only the number is handed back, as nothing else of the pill is changed later. Pills 280 wide
  // at -330, 0 and 330 leave gaps of 50.
  CounterPill pill = MakeCounterPill(
      parent, name, ui::Place::At(ui::Anchor::Top, {x, -30}, {280, 96}), std::move(icon));
  return *pill.value;
}

}  // namespace

FinishVersusMode& BuildFinishVersusMode() {
  // Uses the in-game canvas when there is one, otherwise a popup canvas of its own.
  engine::GameObject* host = CanvasManager::Instance != nullptr
                                 ? &CanvasManager::Instance->gameObject()
                                 : &ui::MakeCanvas("FinishVersusCanvas", ui::Layer::kPopup);
  // Filled inside the function given to BuildAsOne, which has to run before the return below reads
  // it.
  FinishVersusMode* made = nullptr;
  BuildAsOne([&] {
    engine::GameObject& root = ui::MakeObject(*host, "FinishVersusMode", ui::Place::Fill());
    auto& finish = root.AddComponent<FinishVersusMode>();
    made = &finish;
    // The component sits on the root and only this child is hidden, so hiding the result does not
    // switch off the component's own object.
    engine::GameObject& screen = ui::MakeObject(root, "Screen", ui::Place::Fill());
    finish.screen = &screen;
    ui::MakeImage(screen, "Dim", ui::Place::Fill(), {}, ui::Theme::kDim);
    finish.totalCoinAmount = &Total(screen, "TotalCoins", -330, "art/ui/icons/coin.png");
    // Despite the field's name this is the diamond total, which ShowTotals fills from
    // totalDiamonds.
    finish.totalStarsAmount = &Total(screen, "TotalDiamonds", 0, "art/ui/icons/diamond.png");
    finish.totalVersusBadgeAmount = &Total(screen, "TotalMedals", 330, kMedalIcon);

    ui::Image& panel = ui::MakePanel(screen, "Panel", ui::Place::Fill(40, 190, 40, 150));
    MakeRibbonTitle(panel, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 66}, {640, 132}),
                    ui::Term("battle_result"));
    finish.yourScoreGroup = &ScoreRow(panel, "YourScore", -150, finish.myName, finish.myStrokesText,
                                      finish.myfinishedFirst);
    finish.oponentScoreGroup = &ScoreRow(panel, "OponentScore", -310, finish.oponentName,
                                         finish.oponentStrokesText, finish.oponentFinishedFirst);

    ui::Image& glow =
        ui::MakeImage(panel, "Glow", ui::Place::At(ui::Anchor::Top, {0, -470}, {560, 560}),
                      ui::Theme::kGlow, {1, 0.9f, 0.6f, 0.55f});
    glow.raycastTarget = false;
    // What the reveal switches on as particlesFinal after a win is this glow image.
    finish.particlesFinal = &glow.gameObject();
    glow.gameObject().SetActive(false);
    // An empty place that MakeBattleAvatar fills with the winner's picture during the reveal.
    finish.winnerAvatar = &ui::MakeObject(panel, "WinnerAvatar",
                                          ui::Place::At(ui::Anchor::Top, {0, -500}, {400, 400}));
    finish.winText =
        &ui::MakeText(panel, "WinText", ui::Place::At(ui::Anchor::Top, {0, -920}, {860, 110}), "",
                      BattleTextStyle(72, "display", kGold));
    finish.winText->gameObject().SetActive(false);
    // Has the same place as the win text; both start hidden and a reveal switches on one of them.
    finish.looseText =
        &ui::MakeText(panel, "LooseText", ui::Place::At(ui::Anchor::Top, {0, -920}, {860, 110}), "",
                      BattleTextStyle(72, "display", finish.redLoose));
    finish.looseText->gameObject().SetActive(false);

    finish.coinsEarnedGroup =
        &RewardRow(panel, "CoinsEarned", -290, "art/ui/icons/coin.png", finish.prizeAmount, kGold);
    finish.battlemedalsEarnedGroup = &RewardRow(panel, "MedalsEarned", 0, kMedalIcon,
                                                finish.versusBadgeAmount, finish.grennBadge);
    // The trophy's amount is fixed at +1, so its text needs no field; the local only serves
    // RewardRow's reference parameter.
    ui::Text* trophyText = nullptr;
    finish.trofyEarnedGroup =
        &RewardRow(panel, "TrofyEarned", 290, "art/ui/icons/trophy.png", trophyText, kGold);
    trophyText->SetText("+1");

    ui::Button& video = ui::MakeIconLabelButton(
        panel, "VideoButton", ui::Place::At(ui::Anchor::Bottom, {-220, 60}, {400, 150}),
        "art/economy/video.png", ui::Term("battle_video_prize"), ui::ButtonStyle::Blue);
    // Capturing by reference relies on the component living as long as its button, and both are
    // under the same root.
    video.onClick.AddListener([&finish] { finish.ShowVideo(); });
    finish.videoButton = &video;
    video.gameObject().SetActive(false);
    ui::Button& next = ui::MakeButton(panel, "NextButton",
                                      ui::Place::At(ui::Anchor::Bottom, {220, 60}, {400, 150}),
                                      ui::Term("battle_continue"), ui::ButtonStyle::Green);
    next.onClick.AddListener([&finish] { finish.NextScene(); });
    finish.nextButton = &next;
    next.gameObject().SetActive(false);
    // Hidden once everything is in place; SetScreen shows it again.
    screen.SetActive(false);
  });
  return *made;
}

}  // namespace golf
