// The message box a back end draws itself: wrapping, lay-out, and the answers of keys, pointer
// and close box, measured with a fixed-width stand-in for the back end's font.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameFolder.h"
#include "ui/MessageBoxModel.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ui::BoxKey;
using ui::BoxRect;
using ui::MessageBoxModel;

constexpr int kCharWidth = 7;
constexpr int kLineHeight = 15;

// Seven pixels a character (a UTF-8 sequence counts once), fifteen a line.
ui::TextSize FixedWidth(std::string_view line) {
  int characters = 0;
  for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return {characters * kCharWidth, kLineHeight};
}

TEST(MessageBoxWrap, BreaksAtBlanksKeepsParagraphsAndBreaksOnlyOverlongWords) {
  struct Case {
    const char* text;
    int widthInCharacters;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three four", 9, {"one two", "three", "four"}},
      {"one two three four", 18, {"one two three four"}},
      {"exactly nine", 7, {"exactly", "nine"}},
      // CR LF and LF end paragraphs; an empty line stays as a gap.
      {"first\r\nsecond\n\nlast", 40, {"first", "second", "", "last"}},
      // A word wider than the line alone is broken between characters.
      {"a abcdefghij b", 4, {"a", "abcd", "efgh", "ij b"}},
      // Blanks at a break go; blanks between words on one line stay as written.
      {"one  two   three", 8, {"one  two", "three"}},
      // UTF-8 sequences stay whole.
      {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", 2, {"\xc3\xa4\xc3\xb6", "\xc3\xbc\xc3\x9f"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(ui::WrapText(c.text, c.widthInCharacters * kCharWidth, FixedWidth), ElementsAreArray(c.lines))
        << c.text;
  }
}

bool Overlap(const BoxRect& a, const BoxRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const BoxRect& inner, int width, int height) {
  return inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= width && inner.y + inner.height <= height;
}

TEST(MessageBoxLayout, EveryBoxOfTheLauncherFitsItsTextIconAndButtonsWithoutOverlap) {
  struct Case {
    std::string text;
    BoxButtons buttons;
    BoxIcon icon;
    std::vector<BoxAnswer> order;
  };
  const Case cases[] = {
      {ExitPrompt("Current status: Varrowmere 2.0 activated"),
       BoxButtons::YesNoCancel,
       BoxIcon::None,
       {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Cancel}},
      {std::string(kRenameFailureMessage), BoxButtons::Ok, BoxIcon::None, {BoxAnswer::Ok}},
      {"Mohaa.exe not found! Application terminated!", BoxButtons::Ok, BoxIcon::Critical, {BoxAnswer::Ok}},
      {"short", BoxButtons::Ok, BoxIcon::Information, {BoxAnswer::Ok}},
      {"The game could not be started!\r\n/a/very/long/path/" + std::string(200, 'x'),
       BoxButtons::Ok,
       BoxIcon::Critical,
       {BoxAnswer::Ok}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MessageBoxModel box(c.text, c.buttons, c.icon, FixedWidth);
    EXPECT_EQ(box.Caption(), "Kolv2");
    const int w = box.ClientWidth();
    const int h = box.ClientHeight();

    // The icon: none on a box without one, beside the text otherwise.
    const BoxRect icon = box.IconRect();
    EXPECT_EQ(icon.width > 0, c.icon != BoxIcon::None);
    if (icon.width > 0) {
      EXPECT_TRUE(Inside(icon, w, h));
    }

    // Every line within the wrap width, inside the box, clear of the icon, one under another.
    ASSERT_FALSE(box.Lines().empty());
    int lastTop = -box.LineHeight();
    for (const MessageBoxModel::Line& line : box.Lines()) {
      const BoxRect rect{line.x, line.y, FixedWidth(line.text).width, box.LineHeight()};
      EXPECT_LE(rect.width, MessageBoxModel::kWrapWidth) << line.text;
      EXPECT_TRUE(Inside(rect, w, h)) << line.text;
      if (icon.width > 0) {
        EXPECT_FALSE(Overlap(rect, icon)) << line.text;
      }
      EXPECT_GE(line.y, lastTop + box.LineHeight());
      lastTop = line.y;
    }

    // The buttons: in their order left to right on one row below the text, apart, inside.
    std::vector<BoxAnswer> order;
    const auto& buttons = box.Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
      const BoxRect& r = buttons[i].rect;
      order.push_back(buttons[i].answer);
      EXPECT_TRUE(Inside(r, w, h)) << buttons[i].label;
      EXPECT_GT(r.y, lastTop + box.LineHeight()) << buttons[i].label;
      EXPECT_GE(r.width, buttons.front().rect.width);
      EXPECT_EQ(r.y, buttons.front().rect.y);
      if (i > 0) {
        EXPECT_GT(r.x, buttons[i - 1].rect.x + buttons[i - 1].rect.width) << buttons[i].label;
      }
      EXPECT_EQ(buttons[i].accessKey, buttons[i].label.front());
      EXPECT_LE(box.LabelSize(i).width, r.width);
    }
    EXPECT_EQ(order, c.order);
    // The row is centred.
    const int left = buttons.front().rect.x;
    const int right = w - (buttons.back().rect.x + buttons.back().rect.width);
    EXPECT_LE(std::abs(left - right), 1);
  }
}

TEST(MessageBoxLayout, TheWrappedExitQuestionKeepsItsWords) {
  const std::string prompt = ExitPrompt("status line");
  const MessageBoxModel box(prompt, BoxButtons::YesNoCancel, BoxIcon::None, FixedWidth);
  std::string words;
  for (const auto& line : box.Lines()) words += line.text + " ";
  std::string expected;
  for (char c : prompt) expected += (c == '\r' || c == '\n') ? ' ' : c;
  // Same words in the same order, whatever the breaks.
  auto squeeze = [](std::string s) {
    std::string out;
    for (char c : s) {
      if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  EXPECT_EQ(squeeze(words), squeeze(expected));
  EXPECT_GT(box.Lines().size(), 5u) << "the question's long lines were not wrapped";
}

struct KeyStep {
  BoxKey key;
  bool shift;
  char letter;
};

// Runs keys on a fresh box; the answer of the key that closed it, or none, and the focus.
std::pair<std::optional<BoxAnswer>, BoxAnswer> Press(BoxButtons buttons, std::vector<KeyStep> keys) {
  MessageBoxModel box("text", buttons, BoxIcon::None, FixedWidth);
  std::optional<BoxAnswer> answer;
  for (const KeyStep& step : keys) {
    answer = box.Key(step.key, step.shift, step.letter);
    if (answer) break;
  }
  return {answer, box.Buttons()[box.Focus()].answer};
}

TEST(MessageBoxKeys, EnterTakesTheFocusedButtonEscapeCancelsTabArrowsAndLettersMove) {
  using A = BoxAnswer;
  using K = BoxKey;
  const auto q = BoxButtons::YesNoCancel;
  const auto ok = BoxButtons::Ok;
  struct Case {
    const char* what;
    BoxButtons buttons;
    std::vector<KeyStep> keys;
    std::optional<BoxAnswer> answer;
    BoxAnswer focus;
  };
  const Case cases[] = {
      {"Enter takes the default", q, {{K::Enter, false, 0}}, A::Yes, A::Yes},
      {"Space takes the focused button", q, {{K::Tab, false, 0}, {K::Space, false, 0}}, A::No, A::No},
      {"Escape answers Cancel", q, {{K::Tab, false, 0}, {K::Escape, false, 0}}, A::Cancel, A::No},
      {"Escape closes an OK box", ok, {{K::Escape, false, 0}}, A::Ok, A::Ok},
      {"Enter on an OK box", ok, {{K::Enter, false, 0}}, A::Ok, A::Ok},
      {"Tab moves on", q, {{K::Tab, false, 0}, {K::Tab, false, 0}, {K::Enter, false, 0}}, A::Cancel, A::Cancel},
      {"Tab wraps", q, {{K::Tab, false, 0}, {K::Tab, false, 0}, {K::Tab, false, 0}}, std::nullopt, A::Yes},
      {"Shift+Tab wraps back", q, {{K::Tab, true, 0}}, std::nullopt, A::Cancel},
      {"Right and Down move on", q, {{K::Right, false, 0}, {K::Down, false, 0}}, std::nullopt, A::Cancel},
      {"Left and Up move back", q, {{K::Left, false, 0}, {K::Up, false, 0}}, std::nullopt, A::No},
      {"Y answers Yes", q, {{K::Tab, false, 0}, {K::Letter, false, 'y'}}, A::Yes, A::No},
      {"N answers No", q, {{K::Letter, false, 'N'}}, A::No, A::Yes},
      {"C answers Cancel", q, {{K::Letter, false, 'c'}}, A::Cancel, A::Yes},
      {"O answers an OK box", ok, {{K::Letter, false, 'o'}}, A::Ok, A::Ok},
      {"O is no key of the question", q, {{K::Letter, false, 'o'}}, std::nullopt, A::Yes},
      {"Y is no key of an OK box", ok, {{K::Letter, false, 'y'}}, std::nullopt, A::Ok},
      {"Tab on one button stays", ok, {{K::Tab, false, 0}, {K::Tab, true, 0}}, std::nullopt, A::Ok},
  };
  for (const Case& c : cases) {
    const auto [answer, focus] = Press(c.buttons, c.keys);
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(focus, c.focus) << c.what;
  }
}

TEST(MessageBoxPointer, AClickAnswersOnlyWhereItWentDownAndUp) {
  MessageBoxModel box("Leave?", BoxButtons::YesNoCancel, BoxIcon::None, FixedWidth);
  auto centre = [&](size_t i) {
    const BoxRect& r = box.Buttons()[i].rect;
    return std::pair{r.x + r.width / 2, r.y + r.height / 2};
  };
  // Down on No, up on Cancel: no answer, but the focus went to No.
  auto [nx, ny] = centre(1);
  auto [cx, cy] = centre(2);
  box.PointerDown(nx, ny);
  EXPECT_EQ(box.Pressed(), 1u);
  EXPECT_EQ(box.PointerUp(cx, cy), std::nullopt);
  EXPECT_EQ(box.Buttons()[box.Focus()].answer, BoxAnswer::No);
  EXPECT_EQ(box.Key(BoxKey::Enter), BoxAnswer::No);
  // Down and up on the button's edges.
  const BoxRect& cancel = box.Buttons()[2].rect;
  box.PointerDown(cancel.x, cancel.y);
  EXPECT_EQ(box.PointerUp(cancel.x + cancel.width - 1, cancel.y + cancel.height - 1), BoxAnswer::Cancel);
  // Just outside a button, and between two: nothing.
  box.PointerDown(cancel.x + cancel.width, cy);
  EXPECT_EQ(box.PointerUp(cancel.x + cancel.width, cy), std::nullopt);
  box.PointerDown(cancel.x - 1, cy);
  EXPECT_EQ(box.PointerUp(cancel.x - 1, cy), std::nullopt);
  EXPECT_EQ(box.ButtonAt(nx, ny), 1u);
  box.PointerDown(nx, ny);
  EXPECT_EQ(box.PointerUp(nx, ny), BoxAnswer::No);
}

TEST(MessageBoxClose, TheCloseBoxAnswersLikeEscape) {
  EXPECT_EQ(MessageBoxModel("q", BoxButtons::YesNoCancel, BoxIcon::None, FixedWidth).CloseBox(), BoxAnswer::Cancel);
  EXPECT_EQ(MessageBoxModel("m", BoxButtons::Ok, BoxIcon::Information, FixedWidth).CloseBox(), BoxAnswer::Ok);
  EXPECT_EQ(MessageBoxModel("q", BoxButtons::YesNoCancel, BoxIcon::None, FixedWidth).DefaultAnswer(), BoxAnswer::Yes);
}

}  // namespace
}  // namespace kolv2::test
