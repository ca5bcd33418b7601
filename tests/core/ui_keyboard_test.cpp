// The windows driven from the keyboard, and the desktop scale that back ends draw them by.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "UiSupport.h"
#include "ui/DisplayScale.h"
#include "ui/Windows.h"
#include "ui/headless/HeadlessToolkit.h"

namespace kolv2::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ui::InfoControl;
using ui::MainControl;

// The launcher after start-up, with its start-up lines read.
struct Started : Launcher {
  Started() { Lines(); }
  std::string Focused(const ui::WindowModel& window) const {
    const ui::Control* control = window.FocusedControl();
    return control != nullptr ? std::string(control->name) : "(none)";
  }
  // Tabs forward until `control` has the focus; at most one round.
  void FocusMain(MainControl control) {
    for (size_t i = 0; i < ui::MainWindow::FocusOrder().size() && Main().Focus() != control; ++i) Main().TabKey(false);
    ASSERT_EQ(Main().Focus(), control);
  }
};

TEST(Keyboard, TabWalksEachWindowsFocusOrderBothWaysAndWraps) {
  struct Case {
    bool info;
    bool backwards;
    std::vector<std::string> walk;  // the focus at the start, then after each Tab
  };
  const Case cases[] = {
      {false,
       false,
       {"OnlyActivateBox", "InfoHotspot", "ExitHotspot", "ModPlayHotspot", "StandardPlayHotspot", "OnlyActivateBox"}},
      {false,
       true,
       {"OnlyActivateBox", "StandardPlayHotspot", "ModPlayHotspot", "ExitHotspot", "InfoHotspot", "OnlyActivateBox"}},
      {true, false, {"ExitHotspot", "CommunitySiteLink", "ModSiteLink", "ExitHotspot"}},
      {true, true, {"ExitHotspot", "ModSiteLink", "CommunitySiteLink", "ExitHotspot"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.info ? "information" : "main") + (c.backwards ? " window, Shift+Tab" : " window, Tab"));
    Started app;
    if (c.info) app.Info().Show();
    ui::WindowModel& window = c.info ? static_cast<ui::WindowModel&>(app.Info()) : app.Main();
    std::vector<std::string> walk{app.Focused(window)};
    for (size_t i = 1; i < c.walk.size(); ++i) {
      window.TabKey(c.backwards);
      walk.push_back(app.Focused(window));
    }
    EXPECT_EQ(walk, c.walk);
  }
}

TEST(Keyboard, AFocusedHotspotIsLitAndSoundsAsUnderThePointer) {
  Started app;
  struct Step {
    const char* focus;
    std::vector<std::string> lines;
  };
  // Forward from the check box: Info, Exit, Mod Play, Standard Play, back to the box.
  const Step steps[] = {
      {"InfoHotspot", {"show INf"}},
      {"ExitHotspot", {"hide INf", "show EX"}},
      {"ModPlayHotspot", {"hide EX", "show MP"}},  // the modification's theme plays already
      {"StandardPlayHotspot", {"hide MP", "show SP", kStop, kClose, kGameOpen, kPlay}},
      {"OnlyActivateBox", {"hide SP"}},  // the box shows its focus with its own mark
      {"InfoHotspot", {"show INf"}},
      {"ExitHotspot", {"hide INf", "show EX"}},
      {"ModPlayHotspot", {"hide EX", "show MP", kStop, kClose, kModOpen, kPlay}},
  };
  EXPECT_FALSE(app.windows.App().Module().ExitHotspotVisited);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.focus);
    app.Main().TabKey(false);
    EXPECT_EQ(app.Focused(app.Main()), step.focus);
    EXPECT_EQ(app.Lines(), step.lines);
    if (std::string(step.focus) == "ExitHotspot") {
      EXPECT_TRUE(app.windows.App().Module().ExitHotspotVisited);
    }
  }
  EXPECT_FALSE(app.Main().GetCapture().has_value());  // the keyboard lights without the capture
}

TEST(Keyboard, EnterAndSpaceRunTheFocusedControlsClick) {
  struct Case {
    MainControl focus;
    std::vector<std::string> lines;  // after the key, with the only-activate box ticked before
  };
  const std::string question = "box yes-no-cancel none: ";
  const Case cases[] = {
      {MainControl::ModPlayHotspot, {"show A1"}},
      {MainControl::StandardPlayHotspot, {"show A2"}},
      {MainControl::InfoHotspot, {"load INFO", "show INFO"}},
      {MainControl::ExitHotspot, {kStop, kClose, question}},
      {MainControl::OnlyActivateBox, {"Check1 unticked", kModOpen, kPlay}},
  };
  for (bool enter : {true, false}) {
    for (const Case& c : cases) {
      Started app;
      SCOPED_TRACE(std::string(enter ? "Enter on " : "space bar on ") + std::string(app.Main().Get(c.focus).name));
      app.Main().SpaceBar();  // the window opens with the focus on the box: this ticks it
      ASSERT_EQ(app.Main().CheckValue(), 1);
      app.FocusMain(c.focus);
      app.Lines();
      if (enter) {
        app.Main().EnterKey();
      } else {
        app.Main().SpaceBar();
      }
      std::vector<std::string> lines = app.Lines();
      // Only the start of each line counts: the question's text and the version line are
      // other tests' business.
      ASSERT_GE(lines.size(), c.lines.size());
      lines.resize(c.lines.size());
      for (size_t i = 0; i < lines.size(); ++i) lines[i] = lines[i].substr(0, c.lines[i].size());
      EXPECT_EQ(lines, c.lines);
      EXPECT_TRUE(app.process.starts.empty());
    }
  }
}

TEST(Keyboard, EnterOnAPlayHotspotStartsTheGame) {
  Started app;
  app.FocusMain(MainControl::ModPlayHotspot);
  app.Main().EnterKey();
  EXPECT_EQ(app.process.starts.size(), 1u);
  EXPECT_FALSE(app.Main().Get(MainControl::ModPlayHighlight).visible);  // hidden as the game starts
}

TEST(Keyboard, APointerMoveTakesTheHighlightBackFromTheKeyboard) {
  Started app;
  app.MoveTo(MainControl::StandardPlayHotspot);  // the pointer lights Standard Play and holds the capture
  EXPECT_THAT(app.Lines(), ElementsAre("show SP", kStop, kClose, kGameOpen, kPlay));
  ASSERT_EQ(app.Main().GetCapture(), MainControl::StandardPlayCapture);

  app.Main().TabKey(true);  // Shift+Tab from the box onto Standard Play: the keyboard takes over
  EXPECT_THAT(app.Lines(), ElementsAre("hide SP", "show SP"));
  EXPECT_FALSE(app.Main().GetCapture().has_value());
  app.Main().TabKey(true);  // onto Mod Play
  EXPECT_THAT(app.Lines(), ElementsAre("hide SP", "show MP", kStop, kClose, kModOpen, kPlay));

  app.MoveTo(MainControl::StandardPlayHotspot);  // the same position again is no move: the keyboard keeps it
  EXPECT_THAT(app.Lines(), IsEmpty());
  app.Main().PointerMove(212, 70);  // a real move onto no control
  EXPECT_THAT(app.Lines(), ElementsAre("hide MP"));
  EXPECT_FALSE(app.Main().Get(MainControl::ModPlayHighlight).visible);
  EXPECT_EQ(app.Main().Focus(), MainControl::ModPlayHotspot);  // the focus stays where it was
  app.MoveTo(MainControl::ExitHotspot);                        // and the pointer lights what it is over
  EXPECT_THAT(app.Lines(), ElementsAre("show EX"));
  app.Main().Click();  // a click goes where the pointer is, not to the focused hotspot
  EXPECT_THAT(app.Lines(), ElementsAre(kStop, kClose, ::testing::StartsWith("box yes-no-cancel none: ")));
  EXPECT_TRUE(app.process.starts.empty());
}

TEST(Keyboard, AClickOnTheCheckBoxGivesItTheFocus) {
  Started app;
  app.MoveTo(MainControl::OnlyActivateBox);  // the pointer rests on the box
  app.Main().TabKey(false);                  // Info lit by the keyboard
  app.Main().Click();                        // a click where the pointer rests, with no move before it
  EXPECT_EQ(app.Main().Focus(), MainControl::OnlyActivateBox);
  EXPECT_FALSE(app.Main().Get(MainControl::InfoHighlight).visible);
  app.Main().SpaceBar();
  ASSERT_EQ(app.Main().CheckValue(), 0);
  app.FocusMain(MainControl::InfoHotspot);
  app.MoveTo(MainControl::OnlyActivateBox);
  app.Main().Click();
  EXPECT_EQ(app.Main().Focus(), MainControl::OnlyActivateBox);
  EXPECT_EQ(app.Main().CheckValue(), 1);
  app.Main().SpaceBar();
  EXPECT_EQ(app.Main().CheckValue(), 0);
  app.Main().Click();  // a click on the sentence leaves the focus where it is
  app.MoveTo(MainControl::OnlyActivateCaption);
  app.Main().Click();
  EXPECT_EQ(app.Main().Focus(), MainControl::OnlyActivateBox);
}

TEST(Keyboard, TheInformationWindowOpensOnExitAndClicksTheFocusedTarget) {
  Started app;
  ui::InfoWindow& info = app.Info();
  EXPECT_EQ(info.FocusedControl(), nullptr);  // not created yet
  info.Show();
  EXPECT_EQ(info.Focus(), InfoControl::ExitHotspot);
  app.Lines();
  struct Case {
    bool enter;
    InfoControl focus;
    const char* line;
  };
  const Case cases[] = {
      {true, InfoControl::CommunitySiteLink, "open: https://www.mohaa-modding.example/"},
      {false, InfoControl::ModSiteLink, "open: https://www.varrowmere.example/"},
      {true, InfoControl::ExitHotspot, "hide INFO"},
  };
  for (const Case& c : cases) {
    info.TabKey(false);
    ASSERT_EQ(info.Focus(), c.focus);
    if (c.enter) {
      info.EnterKey();
    } else {
      info.SpaceBar();
    }
    EXPECT_THAT(app.Lines(), ElementsAre(c.line));
  }
  info.EnterKey();  // hidden: the keys reach nothing
  EXPECT_THAT(app.Lines(), IsEmpty());
  info.Show();  // shown again, the focus where it was
  EXPECT_EQ(info.Focus(), InfoControl::ExitHotspot);
  info.TabKey(false);
  info.CloseBox();
  info.Show();  // created again: on Exit
  EXPECT_EQ(info.Focus(), InfoControl::ExitHotspot);
}

TEST(Keyboard, TheMainWindowOpensAgainWithTheFocusOnTheCheckBox) {
  Started app;
  EXPECT_EQ(app.Focused(app.Main()), "OnlyActivateBox");
  app.FocusMain(MainControl::ModPlayHotspot);
  app.Main().Destroy();
  app.Main().Load("/opt/kolv2", '/');
  EXPECT_EQ(app.Focused(app.Main()), "OnlyActivateBox");
  EXPECT_FALSE(app.Main().Get(MainControl::ModPlayHighlight).visible);
}

TEST(DisplayScale, TheDesktopSettingsGiveTheFactor) {
  struct Case {
    const char* gdkScale;
    const char* xftDpi;
    double factor;
  };
  const Case cases[] = {
      {"", "", 1.0},    {"2", "", 2.0},      {"", "192", 2.0},   {"", "144", 1.5}, {"1", "192", 1.0},
      {"3", "96", 3.0}, {" 2 ", "", 2.0},    {"0", "192", 2.0},  {"-2", "", 1.0},  {"two", "144", 1.5},
      {"1.5", "", 1.0}, {"2x", "120", 1.25}, {"", "192.0", 2.0}, {"", "72", 1.0},  {"", "dpi", 1.0},
      {"", "0", 1.0},   {"", "-192", 1.0},   {"", "nan", 1.0},   {"", "inf", 1.0}, {"", "1e9", 8.0},
      {"99", "", 8.0},  {"", "96\n", 1.0},   {"", "", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("GDK_SCALE=\"") + c.gdkScale + "\" Xft.dpi=\"" + c.xftDpi + "\"");
    EXPECT_DOUBLE_EQ(ui::DesktopScaleFrom(c.gdkScale, c.xftDpi).Factor(), c.factor);
  }
}

TEST(DisplayScale, MapsLayoutPixelsToDevicePixelsAndBack) {
  const ui::DisplayScale two(2.0);
  EXPECT_EQ(two.ToDevice(ui::kMainClientWidth), 852);
  EXPECT_EQ(two.ToDevice(ui::kMainClientHeight), 562);
  EXPECT_EQ(ui::DisplayScale::FromDpi(192).ToDevice(ui::kMainClientWidth), 852);
  EXPECT_DOUBLE_EQ(ui::DisplayScale::FromDpi(96).Factor(), 1.0);
  struct Case {
    double factor;
    int device;
    int model;
  };
  const int kMax = std::numeric_limits<int>::max();
  const int kMin = std::numeric_limits<int>::min();
  const Case cases[] = {
      {2.0, 0, 0},     {2.0, 1, 0},       {2.0, 851, 425},   {2.0, -1, -1},         {2.0, -2, -1},
      {1.5, 638, 425}, {1.5, 639, 426},   {1.0, 425, 425},   {2.0, kMax, kMax / 2}, {2.0, kMin, kMin / 2},
      {1.25, 5, 4},    {1.0, kMin, kMin}, {1.0, kMax, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.factor) + " at " + std::to_string(c.device));
    EXPECT_EQ(ui::DisplayScale(c.factor).ToModel(c.device), c.model);
  }
  // Every device pixel of a control maps back into that control's layout pixels.
  const ui::DisplayScale oneAndHalf(1.5);
  for (int model = 0; model < 40; ++model) {
    for (int device = oneAndHalf.ToDevice(model); device < oneAndHalf.ToDevice(model + 1); ++device)
      EXPECT_EQ(oneAndHalf.ToModel(device), model) << device;
  }
}

}  // namespace
}  // namespace kolv2::test
