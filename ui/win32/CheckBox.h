#pragma once

#include <windows.h>

#include "Input.h"
#include "Surface.h"
#include "ui/Toolkit.h"

namespace kolv2::ui::win32 {

// The main window's one real check box, which holds the window's keyboard focus: its pointer
// input and its keys (Tab, Enter, the space bar) go to the main window's model, which decides
// what they do.
class CheckBox {
 public:
  // Creates the box on `parent` where `control` says at the parent's scale, ticked as its
  // value says.
  void Create(Surface& parent, HINSTANCE instance, const Control& control, Input& input);
  // Puts the box where `control` says at the parent's scale (after a change of monitor).
  void Place(const Control& control);
  // Mirrors the model's value and visibility.
  void Update(const Control& control);
  // The parent is being destroyed, and the box with it.
  void Forget() { hwnd_ = nullptr; }
  HWND Handle() const { return hwnd_; }
  // A message the box sends its parent: its colours, and its keyboard click (the space bar),
  // which goes to the main window's model; its mouse clicks never reach it. True when it is
  // handled, with `result`.
  bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  static constexpr int kId = 1;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  WNDPROC default_ = nullptr;
  Surface* parent_ = nullptr;
  Input* input_ = nullptr;
};

}  // namespace kolv2::ui::win32
