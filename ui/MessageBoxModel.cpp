/*
 * Lays out a message box from a text, a button set and an icon, using the back end's text measure,
 * and then turns keys and pointer presses into answers. WrapText splits the text into paragraphs
 * and wraps each one at blanks, breaking any word too wide for a line between UTF-8 sequences. The
 * constructor puts the wrapped lines beside the icon, gives every button the size of the widest
 * label and centres the row under the text. Key, PointerDown and PointerUp share focus_ and
 * pressed_: a press records and focuses the button under the pointer, and only a release over that
 * same button answers.
 */
#include "MessageBoxModel.h"

#include <algorithm>
#include <cctype>

namespace kolv2::ui {
namespace {

// The paragraphs of a text: CR LF and LF both end a line.
std::vector<std::string_view> Paragraphs(std::string_view text) {
  std::vector<std::string_view> paragraphs;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    // A substr with npos takes the rest of the text, so "a\r\nb" gives "a" and "b", and a text
    // ending in LF gives a last, empty paragraph.
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    paragraphs.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return paragraphs;
}

// The length of the UTF-8 sequence that starts at `at`.
size_t SequenceLength(std::string_view text, size_t at) {
  size_t length = 1;
  while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
  return length;
}

// Breaks one word wider than `width` between characters; the last piece is returned open.
std::string BreakLongWord(std::string_view word, int width, const MeasureText& measure,
                          std::vector<std::string>& lines) {
  std::string piece;
  for (size_t at = 0; at < word.size();) {
    const size_t length = SequenceLength(word, at);
    std::string longer = piece + std::string(word.substr(at, length));
    // The empty check lets a single character wider than `width` still stand alone on a line, so
    // the loop always moves on.
    if (!piece.empty() && measure(longer).width > width) {
      lines.push_back(piece);
      longer = std::string(word.substr(at, length));
    }
    piece = std::move(longer);
    at += length;
  }
  return piece;
}

void WrapParagraph(std::string_view paragraph, int width, const MeasureText& measure, std::vector<std::string>& lines) {
  std::string line;
  size_t at = 0;
  while (at < paragraph.size()) {
    const size_t wordStart = paragraph.find_first_not_of(' ', at);
    if (wordStart == std::string_view::npos) break;
    size_t wordEnd = paragraph.find(' ', wordStart);
    if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
    const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
    // The blanks between words on one line are kept as written.
    const std::string joined =
        line.empty() ? std::string(word) : line + std::string(paragraph.substr(at, wordEnd - at));
    if (measure(joined).width <= width) {
      line = joined;
    } else {
      // The new line starts with the word itself, which drops the blanks at the break.
      if (!line.empty()) lines.push_back(line);
      line = measure(word).width <= width ? std::string(word) : BreakLongWord(word, width, measure, lines);
    }
    at = wordEnd;
  }
  // Always pushed, so an empty or blank-only paragraph still leaves one empty line as a gap.
  lines.push_back(line);
}

struct ButtonChoice {
  BoxAnswer answer;
  std::string_view label;
};
constexpr ButtonChoice kOkButtons[] = {{BoxAnswer::Ok, "OK"}};
constexpr ButtonChoice kQuestionButtons[] = {
    {BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}, {BoxAnswer::Cancel, "Cancel"}};

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width, const MeasureText& measure) {
  std::vector<std::string> lines;
  for (std::string_view paragraph : Paragraphs(text)) WrapParagraph(paragraph, width, measure, lines);
  return lines;
}

MessageBoxModel::MessageBoxModel(std::string_view text, BoxButtons buttons, BoxIcon icon, const MeasureText& measure)
    : icon_(icon), escape_(buttons == BoxButtons::YesNoCancel ? BoxAnswer::Cancel : BoxAnswer::Ok) {
  // Text beside the icon, both at the top; a short text is centred on the icon's height.
  const bool hasIcon = icon != BoxIcon::None;
  const int textLeft = kMargin + (hasIcon ? kIconSize + kIconGap : 0);
  const std::vector<std::string> wrapped = WrapText(text, kWrapWidth, measure);
  // "Ag" reaches above and below the baseline, which gives a full line height; the floor of 1
  // keeps the line spacing positive.
  lineHeight_ = std::max(1, measure("Ag").height);
  int textWidth = 0;
  for (const std::string& line : wrapped) textWidth = std::max(textWidth, measure(line).width);
  const int textHeight = lineHeight_ * static_cast<int>(wrapped.size());
  const int bandHeight = std::max(textHeight, hasIcon ? kIconSize : 0);
  const int textTop = kMargin + (bandHeight - textHeight) / 2;
  for (size_t i = 0; i < wrapped.size(); ++i) {
    lines_.push_back({wrapped[i], textLeft, textTop + static_cast<int>(i) * lineHeight_});
  }
  if (hasIcon) iconRect_ = {kMargin, kMargin + (bandHeight - kIconSize) / 2, kIconSize, kIconSize};

  // One row of buttons of one size, centred under the text.
  const auto choices = buttons == BoxButtons::YesNoCancel
                           ? std::vector<ButtonChoice>(std::begin(kQuestionButtons), std::end(kQuestionButtons))
                           : std::vector<ButtonChoice>(std::begin(kOkButtons), std::end(kOkButtons));
  int buttonWidth = kMinButtonWidth;
  int buttonHeight = kMinButtonHeight;
  for (const ButtonChoice& choice : choices) {
    const TextSize label = measure(choice.label);
    labelSizes_.push_back(label);
    // The width of the first letter is how long the back end's access-key underline is.
    accessKeyWidths_.push_back(measure(choice.label.substr(0, 1)).width);
    buttonWidth = std::max(buttonWidth, label.width + 2 * kButtonPadding);
    buttonHeight = std::max(buttonHeight, label.height + kButtonPadding);
  }
  const int count = static_cast<int>(choices.size());
  // Example: three buttons 75 wide give 3 * 75 + 2 * 8 = 241, so width_ is at least 241 + 24 =
  // 265.
  const int rowWidth = count * buttonWidth + (count - 1) * kButtonGap;
  width_ = std::max({kMinWidth, textLeft + textWidth + kMargin, rowWidth + 2 * kMargin});
  // The row sits one and a half margins below the band: with a 32-high band that is 12 + 32 + 18 =
  // 62.
  const int rowTop = kMargin + bandHeight + kMargin + kMargin / 2;
  height_ = rowTop + buttonHeight + kMargin;
  const int rowLeft = (width_ - rowWidth) / 2;
  for (int i = 0; i < count; ++i) {
    const ButtonChoice& choice = choices[static_cast<size_t>(i)];
    // front() needs a non-empty label; every label in both tables has one.
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(choice.label.front())));
    buttons_.push_back({choice.answer,
                        choice.label,
                        key,
                        {rowLeft + i * (buttonWidth + kButtonGap), rowTop, buttonWidth, buttonHeight}});
  }
}

void MessageBoxModel::MoveFocus(int step) {
  const int count = static_cast<int>(buttons_.size());
  // The second modulo turns a negative remainder round: focus 0, step -1, count 3 gives (-1 + 3) %
  // 3 = 2.
  focus_ = static_cast<size_t>(((static_cast<int>(focus_) + step) % count + count) % count);
}

std::optional<BoxAnswer> MessageBoxModel::Key(BoxKey key, bool shift, char letter) {
  switch (key) {
    case BoxKey::Enter:
    case BoxKey::Space: return buttons_[focus_].answer;
    case BoxKey::Escape: return escape_;
    case BoxKey::Tab: MoveFocus(shift ? -1 : 1); break;
    case BoxKey::Left:
    case BoxKey::Up: MoveFocus(-1); break;
    case BoxKey::Right:
    case BoxKey::Down: MoveFocus(1); break;
    case BoxKey::Letter: {
      const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      for (const Button& button : buttons_) {
        // The first button whose key matches answers; Y, N and C are distinct, so there is never a
        // tie.
        if (button.accessKey == upper) return button.answer;
      }
      break;
    }
  }
  return std::nullopt;
}

std::optional<size_t> MessageBoxModel::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].rect.Contains(x, y)) return i;
  }
  return std::nullopt;
}

void MessageBoxModel::PointerDown(int x, int y) {
  // A press off every button clears pressed_ and leaves the focus where it was.
  pressed_ = ButtonAt(x, y);
  if (pressed_) focus_ = *pressed_;
}

std::optional<BoxAnswer> MessageBoxModel::PointerUp(int x, int y) {
  const std::optional<size_t> pressed = pressed_;
  // Cleared before the test, so every release ends the press, even one away from the button, which
  // then answers nothing.
  pressed_.reset();
  if (pressed && ButtonAt(x, y) == pressed) return buttons_[*pressed].answer;
  return std::nullopt;
}

}  // namespace kolv2::ui
