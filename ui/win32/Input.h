#pragma once

#include <windows.h>

#include "Surface.h"
#include "Tooltip.h"
#include "ui/WindowModel.h"

namespace kolv2::ui {
class Windows;
}

namespace kolv2::ui::win32 {

// Hands the windows' pointer and button input to the models, sets the pointer's shape, and
// keeps the real mouse capture in line with the main window's model. Input is blocked while a
// message box is open and once the models are gone.
class Input {
 public:
  static constexpr UINT_PTR kCaptureWatchTimer = 3;

  Input(HINSTANCE instance, Surface& mainSurface, Tooltip& tooltip);

  void Attach(Windows* windows) { windows_ = windows; }
  bool Blocked() const { return boxDepth_ > 0 || windows_ == nullptr; }
  WindowModel& Window(WindowId id);
  // The real check box, whose area belongs to the main window.
  void SetCheckBox(HWND checkBox) { checkBox_ = checkBox; }

  // Marks a call into the models. When the outermost one returns, the real mouse capture is
  // brought in line with the model's: a release and a retake within one call (the capture
  // windows' leave-and-reenter dance) must not reach the window system, whose release would
  // report a fresh pointer move and start the dance again.
  class ModelCall {
   public:
    explicit ModelCall(Input& input) : input_(input) { ++input_.modelDepth_; }
    ~ModelCall() {
      if (--input_.modelDepth_ == 0) input_.SyncCapture();
    }
    ModelCall(const ModelCall&) = delete;
    ModelCall& operator=(const ModelCall&) = delete;

   private:
    Input& input_;
  };

  // In client pixels (device pixels) of the surface's window; the models get them at the
  // surface's scale.
  void PointerMoved(Surface& surface, POINT client);
  void ButtonDown(Surface& surface);
  void ButtonUp(Surface& surface);
  void SetCursorAt(Surface& surface, POINT client);
  // A key message for the surface's window (or its check box): Tab, Shift+Tab, Enter and the
  // space bar go to the model. True when the message was one of them and is handled.
  bool Key(Surface& surface, UINT message, WPARAM key, LPARAM flags);
  // A message of the surface's window that is input (pointer, buttons, keys, the pointer's
  // shape, the capture's watch timer). True when it is handled, with `result`.
  bool Handle(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // While the capture is held: a pointer that left the main window without a move reported.
  void WatchPointer();

  // The model's capture of the main window.
  void CaptureChanged(bool held);
  // Brings the real capture in line, unless a model call is running (its end will).
  void SyncCaptureAfterModels() {
    if (modelDepth_ == 0) SyncCapture();
  }
  void SyncCapture();
  // A modal box opens or closes: no input and no capture meanwhile.
  void BoxOpened() {
    ++boxDepth_;
    spaceDown_ = false;
  }
  void BoxClosed() { --boxDepth_; }
  // The main window is gone, and its timers with it.
  void MainWindowGone() { watching_ = false; }

 private:
  Surface& main_;
  Tooltip& tooltip_;
  Windows* windows_ = nullptr;
  HWND checkBox_ = nullptr;
  HCURSOR handCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;

  int modelDepth_ = 0;
  int boxDepth_ = 0;
  bool wantCapture_ = false;   // the model's capture, mirrored by SyncCapture
  bool watching_ = false;      // the pointer is polled while the capture is held
  bool spaceDown_ = false;     // the space bar went down in a launcher window
  POINT lastPointer_{-1, -1};  // the main window's last pointer position given to the model
};

}  // namespace kolv2::ui::win32
