// Text entry: typing, editing and limits with multi-byte UTF-8 text.
#include <gtest/gtest.h>

#include "engine/core/app.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/utf8.hpp"
#include "tests/support/test_app.hpp"

namespace {

namespace ui = engine::ui;
using engine::Key;
using golf::testing::HeadlessGame;
using ui::Place;

// An input field that has already been tapped, with every change and end of edit recorded in
// order. Tests send keys through Type and Press, which return once the input script has played
// out, so results can be checked straight after them.
struct Field {
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  HeadlessGame game;  // after what its callbacks write to, so it goes first
  ui::InputField* field = nullptr;

  // The default limit of 0 does not cap the text at zero characters. Both listeners are added
  // before the press that gives focus, so no report is missed. EXPECT is used because gtest's
  // ASSERT macros need a function returning void, which a constructor is not.
  explicit Field(int limit = 0) {
    game.Load("Field", [&](engine::Scene&) {
      engine::GameObject& canvas = ui::MakeCanvas("Canvas");
      field = &ui::MakeInputField(canvas, "Name", Place::Center({700, 120}), "Your name", limit);
    });
    field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
    EXPECT_TRUE(ui::PressControl("Canvas/Name"));
    Settle();
  }
  engine::Input& input() { return game.app->input(); }
  // Steps until the script is idle, 30 steps at most, and once more so the field has had a frame
  // after the last event.
  void Settle() {
    game.app->StepUntil([this] { return input().scriptIdle(); }, 30);
    game.app->Step(1);
  }
  void Type(const std::string& text) {
    input().ScriptText(text);
    input().ScriptWait(1);
    Settle();
  }
  // Queues all the keys first, with a wait after each so that repeats of one key arrive as
  // separate presses, then settles once for the whole batch.
  void Press(Key k, int times = 1) {
    for (int i = 0; i < times; ++i) {
      input().ScriptKey(k);
      input().ScriptWait(1);
    }
    Settle();
  }
};

TEST(UiInputField, EditsWholeCharactersOfMultiByteText) {
  Field f;
  ASSERT_TRUE(f.field->isFocused()) << "a tap focuses the field";
  f.Type("Ação");
  EXPECT_EQ(f.field->text(), "Ação");
  // The caret counts characters: "Ação" is six bytes long but the caret stands at 4.
  EXPECT_EQ(f.field->caretPosition(), 4u);
  f.Press(Key::Backspace);
  EXPECT_EQ(f.field->text(), "Açã");
  f.Press(Key::Backspace);
  EXPECT_EQ(f.field->text(), "Aç") << "ã is two bytes and goes in one key";
  // Moves the caret from 2 to 1, between A and ç. The é goes in there and leaves the caret before
  // ç, which is what Delete then removes.
  f.Press(Key::Left);
  f.Type("é");
  EXPECT_EQ(f.field->text(), "Aéç");
  f.Press(Key::Delete);
  EXPECT_EQ(f.field->text(), "Aé");
  f.Press(Key::Home);
  f.Type("€");  // three bytes
  f.Press(Key::End);
  f.Type("🚀");  // four bytes
  EXPECT_EQ(f.field->text(), "€Aé🚀");
  EXPECT_EQ(f.field->caretPosition(), 4u);
  f.Press(Key::Backspace);
  EXPECT_EQ(f.field->text(), "€Aé");
  EXPECT_EQ(f.changes.back(), "€Aé");
  // The eight are "Ação" as one edit, two backspaces, é, Delete, €, the rocket and the last
  // backspace.
  EXPECT_EQ(f.changes.size(), 8u) << "each edit reports once; caret moves report nothing";
  ASSERT_EQ(f.field->textComponent->text(), "€Aé") << "the shown text follows";

  // A second tap near the left end of the text puts the caret there.
  auto* shown = f.field->textComponent->GetComponent<ui::RectTransform>();
  engine::Rect box = shown->CanvasRect();
  // The caret was at 3, after the last character, so finding it at 0 shows that the tap moved it.
  f.input().ScriptTap({box.x + 2, box.y + box.height / 2});
  f.Settle();
  EXPECT_EQ(f.field->caretPosition(), 0u);
  EXPECT_TRUE(f.field->isFocused());

  f.Press(Key::Return);
  EXPECT_FALSE(f.field->isFocused());
  // A single entry: the second tap, inside the field, did not end the edit, and Return did so
  // once.
  EXPECT_EQ(f.ends, (std::vector<std::string>{"€Aé"}));
  f.Type("x");
  EXPECT_EQ(f.field->text(), "€Aé") << "typing without focus changes nothing";
}

TEST(UiInputField, LimitCountsCharactersAndJunkNeverGetsIn) {
  Field f(5);
  f.Type("ÁÉÍ");
  // Text that is too long is cut rather than refused: Ó and Ú fill the last two places and the
  // rest is lost.
  f.Type("ÓÚÇÑ");  // two fit
  EXPECT_EQ(f.field->text(), "ÁÉÍÓÚ");
  EXPECT_EQ(f.field->text().size(), 10u);
  f.Type("x");
  EXPECT_EQ(f.changes.size(), 2u) << "a full field reports no change";
  f.Press(Key::Backspace, 2);
  // Control characters, a newline and a broken sequence are dropped; the valid rest goes in.
  f.Type(std::string("a\n\t") + "\xC3" + "b\xE2\x82");
  EXPECT_EQ(f.field->text(), "ÁÉÍab");
  f.field->SetText("123456789");
  EXPECT_EQ(f.field->text(), "12345") << "code-set text obeys the limit too";
}

TEST(UiInputField, IntegerFieldsTakeDigitsAndOneLeadingMinus) {
  Field f;
  f.field->contentType = ui::InputField::ContentType::IntegerNumber;
  // Letters are dropped one by one and the digits around them stay. The minus goes too, since it
  // does not come first.
  f.Type("1a2-3");
  EXPECT_EQ(f.field->text(), "123");
  f.Press(Key::Home);
  f.Type("-");
  EXPECT_EQ(f.field->text(), "-123");
  f.Press(Key::Home);
  f.Type("-9");
  EXPECT_EQ(f.field->text(), "-123") << "nothing goes before the minus, nor a second one";
}

TEST(Utf8, MalformedSequencesBecomeReplacementsAndNeverStall) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string clean;
    size_t codePoints;
  };
  const std::string r = "\xEF\xBF\xBD";
  // Each rejected byte gets a replacement of its own, so the three bytes of a surrogate give
  // three. \xC0 can never start a valid sequence, and \xF4\x90\x80\x80 would decode to U+110000,
  // one past the last code point.
  const Case cases[] = {
      {"plain", "abc", "abc", 3},
      {"accents", "ação", "ação", 4},
      {"cut short", "a\xC3", "a" + r, 2},
      {"overlong slash", "\xC0\xAF", r + r, 2},
      {"surrogate", "\xED\xA0\x80", r + r + r, 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r, 4},
      {"stray continuation", "\x80z", r + "z", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::utf8::Sanitize(c.bytes), c.clean);
    // Counted on the raw bytes, yet equal to the number of characters in the cleaned text.
    EXPECT_EQ(engine::utf8::CodePointCount(c.bytes), c.codePoints);
  }
  EXPECT_EQ(engine::utf8::Prefix("ação", 3), "açã");
  // An index past the end stops at the length in bytes, 6 here.
  EXPECT_EQ(engine::utf8::ByteOffset("ação", 99), std::string("ação").size());
}

}  // namespace
