#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WindowSide.h"

namespace kolv2::ui {

inline constexpr std::string_view kBoxCaption = "Kolv2";

// A rectangle in a message box's client pixels (model pixels: a back end scales them).
struct BoxRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool operator==(const BoxRect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
};

// The size of one line of text in model pixels, as the back end's font draws it.
struct TextSize {
  int width = 0;
  int height = 0;
};
using MeasureText = std::function<TextSize(std::string_view line)>;

// Keys a message box answers to; letters come as Letter with their character.
enum class BoxKey { Enter, Space, Escape, Tab, Left, Right, Up, Down, Letter };

// A message box that a back end draws itself: its lines, icon and buttons laid out with the
// back end's text measure, the keyboard focus among the buttons and the answers that keys,
// the pointer and the close box give. Buttons read left to right in the order Yes, No, Cancel
// (or OK alone); the first is the default and has the focus when the box opens. Escape and the
// close box answer Cancel where there is one and OK on an OK box.
class MessageBoxModel {
 public:
  struct Button {
    BoxAnswer answer;
    std::string_view label;
    char accessKey;  // the label's first letter, upper case, shown underlined
    BoxRect rect;
  };
  struct Line {
    std::string text;
    int x;
    int y;  // top of the line
  };

  // Lay-out constants in model pixels.
  static constexpr int kMargin = 12;
  static constexpr int kIconSize = 32;
  static constexpr int kIconGap = 12;
  static constexpr int kWrapWidth = 600;  // the widest a text line may grow
  static constexpr int kMinButtonWidth = 75;
  static constexpr int kMinButtonHeight = 25;
  static constexpr int kButtonPadding = 10;  // each side of a label in a wider button
  static constexpr int kButtonGap = 8;
  static constexpr int kMinWidth = 200;

  // The text may hold CR LF or LF line ends; empty lines stay as gaps.
  MessageBoxModel(std::string_view text, BoxButtons buttons, BoxIcon icon, const MeasureText& measure);

  std::string_view Caption() const { return kBoxCaption; }
  BoxIcon Icon() const { return icon_; }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  const std::vector<Line>& Lines() const { return lines_; }
  int LineHeight() const { return lineHeight_; }
  // Where the icon goes; empty for a box without one.
  BoxRect IconRect() const { return iconRect_; }
  const std::vector<Button>& Buttons() const { return buttons_; }
  // A button label's size, and the width of its first letter, which the back end underlines
  // as the button's access key.
  TextSize LabelSize(size_t button) const { return labelSizes_[button]; }
  int AccessKeyWidth(size_t button) const { return accessKeyWidths_[button]; }

  size_t Focus() const { return focus_; }
  std::optional<size_t> Pressed() const { return pressed_; }
  BoxAnswer DefaultAnswer() const { return buttons_.front().answer; }
  BoxAnswer EscapeAnswer() const { return escape_; }

  // A key pressed; returns the answer when the key closes the box. Shift goes with Tab.
  std::optional<BoxAnswer> Key(BoxKey key, bool shift = false, char letter = 0);
  // The button under a client pixel, if any.
  std::optional<size_t> ButtonAt(int x, int y) const;
  // The left button went down or up at a client pixel. A click answers when the button goes
  // up over the button it went down on; the press moves the focus there.
  void PointerDown(int x, int y);
  std::optional<BoxAnswer> PointerUp(int x, int y);
  // The box's own close box.
  BoxAnswer CloseBox() const { return escape_; }

 private:
  void MoveFocus(int step);

  BoxIcon icon_;
  BoxAnswer escape_;
  std::vector<Button> buttons_;
  std::vector<TextSize> labelSizes_;
  std::vector<int> accessKeyWidths_;
  std::vector<Line> lines_;
  int lineHeight_ = 0;
  BoxRect iconRect_;
  int width_ = 0;
  int height_ = 0;
  size_t focus_ = 0;
  std::optional<size_t> pressed_;
};

// The text's paragraphs (split at CR LF or LF) broken at blanks into lines no wider than
// `width`; a word wider than that alone is broken between characters (UTF-8 sequences kept
// whole). Blanks at a break are dropped.
std::vector<std::string> WrapText(std::string_view text, int width, const MeasureText& measure);

}  // namespace kolv2::ui
