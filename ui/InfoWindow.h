#pragma once

#include <array>
#include <optional>

#include "Toolkit.h"
#include "WindowModel.h"

namespace kolv2::ui {

enum class InfoControl { ExitHotspot, ModSiteLink, CommunitySiteLink, VersionLine };
inline constexpr int kInfoControlCount = 4;

inline constexpr std::string_view kInfoCaption = "KOLV Mohaa Launcher Info";
inline constexpr int kInfoClientWidth = 499;   // pixels; 7485 twips
inline constexpr int kInfoClientHeight = 597;  // pixels; 8955 twips

// Addresses of the two links. Always full https addresses: a bare host name handed to the
// shell could be taken for a local file.
inline constexpr std::string_view kCommunitySite = "https://www.mohaa-modding.example/";
inline constexpr std::string_view kModSite = "https://www.varrowmere.example/";

// The information window as a model. It exists between its first showing and its close box
// (or the end of the program); hiding keeps it.
class InfoWindow final : public WindowModel {
 public:
  explicit InfoWindow(Toolkit& toolkit);

  void Show();  // creates it first when needed, shows it, activates it
  void Hide();
  void Destroy();
  bool Exists() const override { return exists_; }
  bool Visible() const { return visible_; }

  // Input from a back end: client pixels, a click, the close box, and activation when the
  // user moves to this window from the main window.
  void PointerMove(int xPixel, int yPixel) override;
  void Click() override;
  void CloseBox() override { Destroy(); }
  // The keyboard: Tab and Shift+Tab move the focus through the two links and Exit; Enter or
  // the space bar clicks the focused one. The window is created with the focus on Exit.
  void TabKey(bool backwards) override;
  void EnterKey() override {
    if (visible_) ClickOn(focus_);
  }
  void SpaceBar() override {
    if (visible_) ClickOn(focus_);
  }
  const Control* FocusedControl() const override { return exists_ ? &Get(focus_) : nullptr; }
  InfoControl Focus() const { return focus_; }
  // The window became the active one coming from the main window (raises OnActivate
  // unless it already was active), or lost that place.
  void Activated() override;
  void Deactivated() override { active_ = false; }

  void OnActivate();
  void CommunitySiteClick();
  void ModSiteClick();
  void ExitClick();

  const Control& Get(InfoControl id) const { return controls_[static_cast<size_t>(id)]; }
  std::optional<InfoControl> HitTest(int x, int y) const;
  Cursor CursorAt(int xPixel, int yPixel) const override;

  // WindowModel
  WindowId Id() const override { return WindowId::Info; }
  std::string_view Caption() const override { return kInfoCaption; }
  int ClientWidth() const override { return kInfoClientWidth; }
  int ClientHeight() const override { return kInfoClientHeight; }
  std::string_view Background() const override { return "info.jpg"; }
  ControlTable Controls() const override { return {controls_.data(), controls_.size()}; }
  std::vector<const Control*> DrawingOrder() const override;
  const Control* ControlAt(int xPixel, int yPixel) const override;

 private:
  void Create();
  void ClickOn(InfoControl control);

  Toolkit& toolkit_;
  std::array<Control, kInfoControlCount> controls_;
  int pointerX_ = 0;
  int pointerY_ = 0;
  bool exists_ = false;
  bool visible_ = false;
  bool active_ = false;
  InfoControl focus_ = InfoControl::ExitHotspot;
};

}  // namespace kolv2::ui
