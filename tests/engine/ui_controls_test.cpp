// Text layout and localisation, the drop-down, toggles and bars.
#include <gtest/gtest.h>

#include "engine/core/app.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/utf8.hpp"
#include "tests/support/test_app.hpp"

namespace {

namespace ui = engine::ui;
using golf::testing::HeadlessGame;
using ui::Anchor;
using ui::Place;

// A headless game holding one empty canvas, which the scene owns and each test fills with its own
// controls. The constructor steps once before a test adds anything, so a control made afterwards
// sees its first frame only when the test steps or taps.
struct Screen {
  HeadlessGame game;
  engine::GameObject* canvas = nullptr;
  Screen() {
    game.Load("Controls", [this](engine::Scene&) { canvas = &ui::MakeCanvas("Canvas"); });
    game.app->Step(1);
  }
  // Plays a whole tap through the input script: steps until the script is idle, 20 steps at most,
  // then once more so that the controls have had a frame after the release.
  void Tap(engine::Vector2 p) {
    auto& in = game.app->input();
    in.ScriptTap(p);
    game.app->StepUntil([&] { return in.scriptIdle(); }, 20);
    game.app->Step(1);
  }
};

// Undoes a wrap by putting one space back between lines, so {"a", "b"} gives "a b". The separator
// is left out while the result is still empty.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (auto& l : lines) all += (all.empty() ? "" : " ") + l;
  return all;
}

TEST(UiText, WrapsAtWordsWithinTheWidth) {
  Screen s;
  ui::Text& t = ui::MakeText(*s.canvas, "Tip", Place::Center({500, 400}),
                             "Puxe a bola para trás e solte para tacar: passe pelos portais "
                             "até o buraco antes de acabarem as tacadas.");
  const float width = 500;
  auto lines = t.Lines(width);
  // The loops below would prove nothing about breaking if the text came back as a single line, so
  // the test stops here in that case.
  ASSERT_GE(lines.size(), 3u);
  for (auto& line : lines) {
    EXPECT_LE(t.MeasureWidth(line), width) << line;
    EXPECT_EQ(line.front() == ' ' || line.back() == ' ', false) << "breaks eat the space";
  }
  // The single spaces put back match the original only if every break fell on a space and ate just
  // that one.
  EXPECT_EQ(Joined(lines), t.text()) << "no word lost or split";
  // Each line is as full as it can be: the next word would not have fitted.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // When the next line is a single word, find returns npos and substr takes the whole line,
    // which is still the word wanted.
    std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
    EXPECT_GT(t.MeasureWidth(lines[i] + " " + next), width) << lines[i];
  }
}

TEST(UiText, BreaksLongWordsKeepsNewlinesAndShrinksToFit) {
  Screen s;
  // These are 24 letters of two bytes each with no space among them, so a break has to fall inside
  // the word, and one made by counting bytes could split a letter.
  ui::Text& t = ui::MakeText(*s.canvas, "T", Place::Center({300, 200}), "ÁÉÍÓÚÀÂÊÔÃÕÇáéíóúàâêôãõç");
  auto pieces = t.Lines(200);
  ASSERT_GE(pieces.size(), 2u);
  // The pieces are joined with nothing between them, unlike Joined, because a break inside a word
  // has no space to eat.
  std::string whole;
  for (auto& p : pieces) {
    EXPECT_LE(t.MeasureWidth(p), 200);
    whole += p;
  }
  EXPECT_EQ(whole, t.text()) << "cut between characters, never inside one";

  // Two newlines in a row must leave an empty line between the words. The width of 1000 is ample,
  // so only the newlines break the text.
  t.SetText("one\n\ntwo");
  EXPECT_EQ(t.Lines(1000), (std::vector<std::string>{"one", "", "two"}));

  t.SetText("Recompensa diária");
  // At size 120 these 17 characters are wider than the 300 allowed, and with wrapping off they
  // cannot go onto a second line. Only a smaller size, no lower than minFontSize, can make them
  // fit.
  t.fontSize = 120;
  t.wrap = false;
  t.bestFit = true;
  t.minFontSize = 20;
  float fitted = t.FittedSize({300, 200});
  EXPECT_LT(fitted, 120);
  EXPECT_GE(fitted, 20);
  EXPECT_LE(t.MeasureWidth(t.text()), 300);
}

TEST(UiText, LongTextsAreCutToTheLabelLimitAndWordsBreakAtTheLongestFittingPiece) {
  Screen s;
  // A level name read from a file can be any length; a label keeps the first kMaxLength - 1
  // code points and an ellipsis.
  std::string huge;
  // Every seventh character, starting with the first, takes two bytes, so seven characters fill
  // eight bytes and a limit counted in bytes would give another result than one counted in
  // characters.
  for (int i = 0; i < 200000; ++i) huge += i % 7 == 0 ? "ã" : "W";
  ui::Text& t = ui::MakeText(*s.canvas, "T", Place::Center({300, 200}), huge);
  EXPECT_EQ(engine::utf8::CodePointCount(t.text()), ui::Text::kMaxLength);
  // The ellipsis is one code point but three bytes in UTF-8, hence the 3. It counts towards
  // kMaxLength.
  EXPECT_EQ(t.text().substr(t.text().size() - 3), "\u2026");
  EXPECT_EQ(t.text().substr(0, 64), huge.substr(0, 64));
  // 900 bytes are 112 groups of eight and then "ãWW", 787 characters in all, so this cut does not
  // split a letter and the text is valid as well as short enough.
  ui::Text& fits = ui::MakeText(*s.canvas, "U", Place::Center({300, 200}), huge.substr(0, 900));
  EXPECT_EQ(fits.text(), huge.substr(0, 900)) << "shorter texts are kept whole";

  // One word of the limit's length: every line is the longest start of the rest that fits.
  const float width = 230;
  auto pieces = t.Lines(width);
  ASSERT_GE(pieces.size(), 10u);
  std::string whole;
  for (size_t i = 0; i < pieces.size(); ++i) {
    whole += pieces[i];
    // The same bound, half a unit over the width, serves here and in the check for one more
    // character. A piece must be within it and its longer version beyond it, so just one cut point
    // can pass.
    EXPECT_LE(t.MeasureWidth(pieces[i]), width + 0.5f) << i;
    if (i + 1 == pieces.size()) continue;
    size_t next = 0;
    // Decode moves next past the first character of the following piece, so next becomes its
    // length in bytes: 1 for W, 2 for ã, 3 for the ellipsis.
    engine::utf8::Decode(pieces[i + 1], next);
    EXPECT_GT(t.MeasureWidth(pieces[i] + pieces[i + 1].substr(0, next)), width + 0.5f)
        << "line " << i << " could hold one more character";
  }
  EXPECT_EQ(whole, t.text());
}

TEST(UiText, TermsFollowTheLanguage) {
  Screen s;
  auto& loc = s.game.app->localization();
  loc.AddTerms("en", {{"ui_test_play", "Play"}});
  loc.AddTerms("pt", {{"ui_test_play", "Jogar"}});
  ASSERT_TRUE(loc.SetLanguage("en"));
  ui::Text& t =
      ui::MakeText(*s.canvas, "Label", Place::Center({300, 100}), ui::Term("ui_test_play"));
  int level = 3;
  ui::Text& composed = ui::MakeText(*s.canvas, "Level", Place::Center({300, 100}), "");
  // The label keeps the function rather than its result and runs it again when the language
  // changes, which is how "Play 3" becomes "Jogar 3". It holds level by reference, so level has to
  // outlive its use.
  composed.SetLocalized(
      [&] { return engine::Loc::Get("ui_test_play") + " " + std::to_string(level); });
  EXPECT_EQ(t.text(), "Play");
  EXPECT_EQ(composed.text(), "Play 3");
  ASSERT_TRUE(loc.SetLanguage("pt"));
  EXPECT_EQ(t.text(), "Jogar");
  EXPECT_EQ(composed.text(), "Jogar 3");
  EXPECT_EQ(t.term(), "ui_test_play");
  // Setting a plain text drops the term. If the label still held it, the switch back to English
  // would turn the text into "Play".
  t.SetText("plain");
  loc.SetLanguage("en");
  EXPECT_EQ(t.text(), "plain") << "a plain text stays";
}

TEST(UiDropdown, PicksAnOptionOrClosesOnATapOutside) {
  Screen s;
  ui::Dropdown& d =
      ui::MakeDropdown(*s.canvas, "World", Place::At(Anchor::Top, {0, -300}, {600, 110}),
                       {"Verdant", "Nebula", "Lunar"});
  // Collects every reported choice, so a repeated or unwanted report shows up as well as a wrong
  // one.
  std::vector<int> picked;
  d.onValueChanged.AddListener([&](int v) { picked.push_back(v); });
  EXPECT_EQ(d.caption->text(), "Verdant");

  ASSERT_TRUE(ui::PressControl("World"));
  s.game.app->Step(6);
  ASSERT_TRUE(d.isOpen());
  ASSERT_NE(d.list(), nullptr);
  EXPECT_EQ(d.list()->count(), 3);
  // The list opens below the control; its third row is "Lunar".
  engine::GameObject* lunar = d.list()->Row(2);
  engine::Vector2 at = ui::ControlCenter(*lunar);
  // y grows upwards. The control's top is 300 below the top of the 1920 high canvas and it is 110
  // tall, so its lower edge is at 1510 and the row's centre must be under that.
  EXPECT_LT(at.y, 1920 - 300 - 110);
  s.Tap(at);
  EXPECT_FALSE(d.isOpen());
  EXPECT_EQ(d.value(), 2);
  EXPECT_EQ(picked, (std::vector<int>{2}));
  EXPECT_EQ(d.caption->text(), "Lunar");

  ASSERT_TRUE(ui::PressControl("World"));
  s.game.app->Step(6);
  ASSERT_TRUE(d.isOpen());
  s.Tap({540, 100});  // far from the list
  EXPECT_FALSE(d.isOpen());
  EXPECT_EQ(picked.size(), 1u) << "closing picks nothing";

  // The value was 2, which no longer names an option in a list of one, so it has to fall back to 0
  // and the caption has to follow.
  d.SetOptions({"Only"});
  EXPECT_EQ(d.value(), 0) << "the choice stays inside the new options";
  EXPECT_EQ(d.caption->text(), "Only");
}

TEST(UiControls, ToggleFlipsOnTapAndBarsStayInRange) {
  Screen s;
  ui::Toggle& t = ui::MakeToggle(*s.canvas, "Sound", Place::Center({400, 80}), "Sound", true);
  std::vector<bool> seen;
  t.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  ui::PressControl("Sound");
  s.game.app->Step(6);
  EXPECT_FALSE(t.isOn());
  EXPECT_EQ(t.checkGraphic->sprite, t.offSprite);
  // From here a press must neither flip the toggle nor report, so the list below still holds only
  // the first change.
  t.SetInteractable(false);
  ui::PressControl("Sound");
  s.game.app->Step(6);
  EXPECT_EQ(seen, (std::vector<bool>{false}));

  ui::ProgressBar& bar = ui::MakeProgressBar(*s.canvas, "Bar", Place::Center({600, 40}));
  // One value below the range, one inside, one above and a NaN. A NaN compares false with
  // everything, so a fill amount left at NaN would fail both checks.
  for (float v : {-2.0f, 0.25f, 7.0f, std::nanf("")}) {
    bar.SetValueImmediate(v);
    EXPECT_GE(bar.fill->fillAmount, 0);
    EXPECT_LE(bar.fill->fillAmount, 1);
  }
  bar.smoothTime = 0.3f;
  // Unlike SetValueImmediate, this moves the shown value over several frames. It is caught part of
  // the way after 3 steps.
  bar.SetValue(1);
  s.game.app->Step(3);
  EXPECT_GT(bar.displayedValue(), 0);
  EXPECT_LT(bar.displayedValue(), 1) << "eases on";
  s.game.app->Step(120);
  // An exact comparison: the easing has to land on its target, not just come ever closer to it.
  EXPECT_EQ(bar.displayedValue(), 1);
}

}  // namespace

namespace {

TEST(UiControls, CanvasGroupsAboveTurnControlsOffWhereverAndWheneverTheyAppear) {
  Screen s;
  ui::Image& panel = ui::MakePanel(*s.canvas, "Panel", Place::Center({600, 600}));
  ui::Image& other = ui::MakePanel(*s.canvas, "Other", Place::Center({600, 600}));
  ui::Button& b = ui::MakeButton(panel.gameObject(), "Go", Place::Center({300, 100}), "Go");
  // This frame lets the button run with no group above it. An answer remembered from now would be
  // wrong once the group is added, which the checks below would show.
  s.game.app->Step(1);
  ASSERT_TRUE(b.IsInteractable());

  auto& group = panel.gameObject().AddComponent<ui::CanvasGroup>();
  group.interactable = false;  // added after the control first looked
  EXPECT_FALSE(b.IsInteractable());
  group.interactable = true;
  EXPECT_TRUE(b.IsInteractable());
  group.interactable = false;
  // The group still says not interactable; only its enabled state changes, so the button's answer
  // has to come from both.
  group.SetEnabled(false);
  EXPECT_TRUE(b.IsInteractable()) << "a disabled group does not count";
  group.SetEnabled(true);

  b.transform().SetParent(&other.transform());
  EXPECT_TRUE(b.IsInteractable()) << "moved out from under the group";
  b.transform().SetParent(&panel.transform());
  EXPECT_FALSE(b.IsInteractable());
  // The first check after this runs before any step, while the destroyed group may still be
  // attached; the second runs a frame later. Both must ignore it.
  engine::Destroy(group);
  EXPECT_TRUE(b.IsInteractable()) << "a group on its way out no longer counts";
  s.game.app->Step(1);
  EXPECT_TRUE(b.IsInteractable());
}

}  // namespace
