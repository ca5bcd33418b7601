// The SDL back end on SDL's dummy video driver: what it draws for the models' state, and how
// it turns SDL events into calls on the models.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Platform.h"
#include "tests/Doubles.h"
#include "tests/sdl/DummySdl.h"
#include "ui/Windows.h"
#include "ui/sdl/SdlToolkit.h"

namespace kolv2::ui::sdl {
namespace {

namespace fs = std::filesystem;

using test::RecordingStarter;

// Reads the raw 32-bit value, alpha byte included, with no bounds check; rows are stepped by
// pitch.
Uint32 Pixel(const SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  return reinterpret_cast<const Uint32*>(row)[x];
}

// Whether two surfaces of one size agree inside `area`; reports the first difference.
::testing::AssertionResult SameIn(const SDL_Surface* actual, const SDL_Surface* expected, const SDL_Rect& area) {
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      if (Pixel(actual, x, y) != Pixel(expected, x, y)) {
        // Stops at the first mismatch and reports its coordinates and both values in hex. Both
        // surfaces must share a format and contain the whole area.
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << Pixel(actual, x, y)
                                             << ", expected " << Pixel(expected, x, y);
      }
    }
  }
  // Success means every pixel in the area matched, including when the area is empty.
  return ::testing::AssertionSuccess();
}

// Pixels inside `area` whose red, green and blue all lie above 200.
int CountWhitish(const SDL_Surface* surface, const SDL_Rect& area) {
  int count = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      // The pixel is decoded through the surface's format, so the test works with any channel
      // order.
      SDL_GetRGB(Pixel(surface, x, y), surface->format, &r, &g, &b);
      count += r > 200 && g > 200 && b > 200;
    }
  }
  return count;
}

SurfacePtr Copy(const SDL_Surface* surface) {
  // SDL_ConvertSurfaceFormat returns a new surface owned by the result; the const_cast is only
  // there to fit SDL's non-const parameter.
  return SurfacePtr(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_ARGB8888, 0));
}

// `base` with an embedded picture drawn at x, y, and the picture's rectangle there.
SurfacePtr WithPicture(const SDL_Surface* base, const char* picture, int x, int y, SDL_Rect* area) {
  // Works on a copy so the base frame stays usable for later comparisons.
  SurfacePtr result = Copy(base);
  SurfacePtr image = LoadEmbeddedPicture(picture);
  if (!image) {
    // The failure is recorded without stopping the test, and the copy comes back unchanged with
    // *area left as it was.
    ADD_FAILURE() << "no embedded picture " << picture;
    return result;
  }
  *area = {x, y, image->w, image->h};
  // SDL_BlitSurface can write the clipped rectangle back into its destination argument, so it gets
  // a copy and *area keeps the full picture size.
  SDL_Rect at = *area;
  SDL_BlitSurface(image.get(), nullptr, result.get(), &at);
  return result;
}

// Each test gets a fresh temporary game folder named after the test. It holds a fake executable
// and a foreign .pk3 file in main, with a toolkit, a game file system and Windows built over it,
// and the main window already open.
class SdlToolkitTest : public DummySdlTest {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            (std::string("kolv2-sdl-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left over from an earlier run that stopped before its teardown.
    fs::remove_all(root_);
    fs::create_directories(root_ / "main");
    std::ofstream(root_ / "mohaa.exe") << "game";
    std::ofstream(root_ / "main" / "MyMap.pk3") << "foreign";
    // SetUp is called again inside looped tests, so recorded starts from the previous case are
    // dropped here.
    starter_.starts.clear();
    toolkit_ = std::make_unique<SdlToolkit>();
    files_ = MakeGameFileSystem(root_.string());
    // Windows takes references to the toolkit, the file system and the starter, so those must be
    // built first.
    windows_ = std::make_unique<Windows>(*toolkit_, *files_, starter_, root_.string(), '/');
    toolkit_->Attach(*windows_);
    windows_->Main(root_.string(), "");
    // Opening the main window can queue SDL events; flushing them makes every test start with an
    // empty queue.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void TearDown() override {
    // Windows is destroyed before the toolkit it refers to.
    windows_.reset();
    toolkit_.reset();
    fs::remove_all(root_);
  }

  MainWindow& Main() { return windows_->Main(); }

  // Queues SDL events for the main window as the video driver would deliver them.
  enum class Input { Move, Press, Release, Space, Close, Quit };
  struct Step {
    Input input;
    int x = 0;
    int y = 0;
  };
  // Every event carries the main window's SDL id; if that id is 0, the ASSERT returns from Queue
  // before anything is pushed.
  void Queue(const std::vector<Step>& steps) {
    const Uint32 window = SdlIdOf(kMainCaption);
    ASSERT_NE(window, 0u);
    for (const Step& step : steps) {
      SDL_Event event{};
      switch (step.input) {
        case Input::Move:
          event.type = SDL_MOUSEMOTION;
          event.motion.windowID = window;
          event.motion.x = step.x;
          event.motion.y = step.y;
          break;
        case Input::Press:
        case Input::Release:
          event.type = step.input == Input::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          event.button.windowID = window;
          event.button.button = SDL_BUTTON_LEFT;
          event.button.x = step.x;
          event.button.y = step.y;
          break;
        case Input::Space:
          for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event key{};
            key.type = type;
            key.key.windowID = window;
            key.key.keysym.sym = SDLK_SPACE;
            key.key.keysym.scancode = SDL_SCANCODE_SPACE;
            SDL_PushEvent(&key);
          }
          // Space pushes its own key-down and key-up pair, so continue skips the single push at
          // the end of the loop.
          continue;
        case Input::Close:
          event.type = SDL_WINDOWEVENT;
          event.window.windowID = window;
          event.window.event = SDL_WINDOWEVENT_CLOSE;
          break;
        // SDL_QUIT belongs to no window, so no window id is set.
        case Input::Quit: event.type = SDL_QUIT; break;
      }
      SDL_PushEvent(&event);
    }
  }

  // Runs one round of the event loop over whatever is queued, without waiting.
  void Dispatch() {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    // The user event is queued after any input, so ProcessEvents has at least one event to take
    // even when a case queued nothing.
    SDL_PushEvent(&wake);
    toolkit_->ProcessEvents();
  }

  fs::path root_;
  RecordingStarter starter_;
  std::unique_ptr<SdlToolkit> toolkit_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<Windows> windows_;
};

TEST_F(SdlToolkitTest, OpensTheMainWindowWithItsCaptionAndClientSize) {
  SDL_Window* window = SDL_GetWindowFromID(SdlIdOf(kMainCaption));
  ASSERT_NE(window, nullptr);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // The main client area is 426 by 281 pixels when no desktop scale is set.
  EXPECT_EQ(width, 426);
  EXPECT_EQ(height, 281);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
}

TEST_F(SdlToolkitTest, DrawsTheHighlightOfTheHotspotUnderThePointerAtItsPlace) {
  struct Case {
    const char* hotspot;
    int x;
    int y;
    const char* picture;
    int left;  // the image's rectangle in pixels, rounded from twips
    int top;
  };
  // Each case has a pointer position inside the hotspot, plus the picture and top-left corner
  // where its highlight should appear.
  const Case cases[] = {
      {"Exit", 24, 18, "EX.png", 5, 5},
      {"Info", 24, 48, "INf.png", 4, 35},
      {"Mod Play", 100, 145, "MP.png", 96, 133},
      {"Standard Play", 300, 145, "SP.png", 257, 131},
      {"only-activate sentence", 300, 248, "AcT.png", 157, 236},
  };
  SurfacePtr idle = toolkit_->RenderClient(WindowId::Main);
  ASSERT_TRUE(idle);
  for (const Case& c : cases) {
    // This calls the model directly rather than queuing SDL events, so no Dispatch is needed
    // before rendering.
    Main().PointerMove(c.x, c.y);
    SurfacePtr lit = toolkit_->RenderClient(WindowId::Main);
    SDL_Rect area{};
    SurfacePtr expected = WithPicture(idle.get(), c.picture, c.left, c.top, &area);
    // Everything else stays as it was: the whole client area is compared.
    EXPECT_TRUE(SameIn(lit.get(), expected.get(), {0, 0, lit->w, lit->h})) << c.hotspot;
    Main().PointerMove(212, 70);  // a spot without a control: the highlight goes out
    // Leaving the hotspot must bring back the idle frame exactly, so every case starts from the
    // same frame.
    EXPECT_TRUE(SameIn(toolkit_->RenderClient(WindowId::Main).get(), idle.get(), {0, 0, idle->w, idle->h}))
        << c.hotspot;
  }
}

TEST_F(SdlToolkitTest, DrawsTheCheckBoxOverThePictureWithATickWhenTicked) {
  SurfacePtr unticked = toolkit_->RenderClient(WindowId::Main);
  // The box in client pixels: 15 wide and 16 high.
  const SDL_Rect box{138, 241, 15, 16};
  // A black box with a light frame.
  EXPECT_EQ(Pixel(unticked.get(), box.x + 7, box.y + 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(unticked.get(), box.x, box.y + 8) & 0xFFFFFF, 0xC0C0C0u);

  Main().SetCheckValue(1);
  SurfacePtr ticked = toolkit_->RenderClient(WindowId::Main);
  int whitePixels = 0;
  // Only pure white pixels inside the one-pixel frame count as the tick.
  for (int y = box.y + 1; y < box.y + box.h - 1; ++y) {
    for (int x = box.x + 1; x < box.x + box.w - 1; ++x) {
      if ((Pixel(ticked.get(), x, y) & 0xFFFFFF) == 0xFFFFFF) ++whitePixels;
    }
  }
  EXPECT_GT(whitePixels, 10) << "a tick mark";
  // Only the box changed.
  const SDL_Rect above{0, 0, unticked->w, box.y};
  // Only the rows above the box are compared; rows beside and below it are not checked.
  EXPECT_TRUE(SameIn(ticked.get(), unticked.get(), above));
}

TEST_F(SdlToolkitTest, DrawsTheLabelsFromTheirPictures) {
  SurfacePtr before = toolkit_->RenderClient(WindowId::Main);
  // With false, the activated label is drawn over Mod Play; with true, it is drawn over Standard
  // Play.
  Main().GameActivated(false);
  SDL_Rect area{};
  SurfacePtr expected = WithPicture(before.get(), "A_activated.png", 97, 152, &area);
  EXPECT_TRUE(SameIn(toolkit_->RenderClient(WindowId::Main).get(), expected.get(), area)) << "Mod Play activated";

  Main().GameActivated(true);
  Main().ShowIntroNotice(true);
  SurfacePtr now = toolkit_->RenderClient(WindowId::Main);
  expected = WithPicture(before.get(), "A_activated.png", 260, 152, &area);
  EXPECT_TRUE(SameIn(now.get(), expected.get(), area)) << "Standard Play activated";
  expected = WithPicture(before.get(), "A_notice.png", 112, 200, &area);
  EXPECT_TRUE(SameIn(now.get(), expected.get(), area)) << "intro notice";
  // The Mod Play label's area must match the first frame again once the game is activated.
  const SDL_Rect a1{97, 152, 56, 17};
  EXPECT_TRUE(SameIn(now.get(), before.get(), a1)) << "Mod Play activated, hidden again";
}

TEST_F(SdlToolkitTest, TheInfoWindowShowsItsVersionLine) {
  // RenderClient gives an empty pointer for a window that is not open.
  EXPECT_FALSE(toolkit_->RenderClient(WindowId::Info)) << "no info window before Info is clicked";
  windows_->Info().Show();
  ASSERT_NE(SdlIdOf(kInfoCaption), 0u);
  SurfacePtr shown = toolkit_->RenderClient(WindowId::Info);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->w, 499);
  EXPECT_EQ(shown->h, 597);
  // The picture everywhere but on the version line, which shows white text.
  SurfacePtr background = LoadEmbeddedPicture("info.jpg");
  SurfacePtr clipped = Copy(shown.get());
  // The whole background is blitted over a copy, so the expected frame is the picture alone.
  SDL_BlitSurface(background.get(), nullptr, clipped.get(), nullptr);
  const SDL_Rect line{8, 576, 153, 17};
  EXPECT_TRUE(SameIn(shown.get(), clipped.get(), {0, 0, shown->w, line.y}));
  // All rows above the line are compared, and the same 17 rows to the line's right; the area to
  // its left and below it is not checked.
  EXPECT_TRUE(SameIn(shown.get(), clipped.get(), {line.x + line.w, line.y, shown->w - line.x - line.w, 17}));
  EXPECT_GT(CountWhitish(shown.get(), line), 20) << "no version line drawn";

  windows_->Info().CloseBox();
  // CloseBox destroys the SDL window, so its caption no longer maps to an id.
  EXPECT_EQ(SdlIdOf(kInfoCaption), 0u);
  EXPECT_FALSE(toolkit_->RenderClient(WindowId::Info));
}

// The version line is drawn from the launcher's version, not from a picture that could keep an
// old number: another version draws another line, and the line drawn is the version's.
TEST_F(SdlToolkitTest, TheVersionLineIsDrawnFromTheLaunchersVersion) {
  windows_->Info().Show();
  const Control& line = windows_->Info().Get(InfoControl::VersionLine);
  ASSERT_EQ(line.text, std::string("Launcher ver ") + kShownVersion);
  const SDL_Rect area{8, 576, 153, 17};
  SurfacePtr current = toolkit_->RenderClient(WindowId::Info);
  // One version raises the major number and one raises the revision; each must draw differently
  // inside the line's area.
  const std::string versions[] = {std::string("Launcher ver ") + std::to_string(kVersionMajor + 1) + ".0.0",
                                  std::string("Launcher ver ") + std::to_string(kVersionMajor) + "." +
                                      std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision + 1)};
  for (const std::string& other : versions) {
    // Get returns a const reference, so the model's text is rewritten through a cast to simulate
    // another version.
    const_cast<Control&>(line).text = other;
    SurfacePtr drawn = toolkit_->RenderClient(WindowId::Info);
    EXPECT_FALSE(SameIn(drawn.get(), current.get(), area)) << other << " is drawn as " << kShownVersion;
  }
  // Activation writes the version again, and the line drawn is the first one again.
  windows_->Info().OnActivate();
  EXPECT_TRUE(SameIn(toolkit_->RenderClient(WindowId::Info).get(), current.get(), area));
}

TEST_F(SdlToolkitTest, EachLinkAddressIsDrawnInsideItsClickTarget) {
  SurfacePtr page = LoadEmbeddedPicture("info.jpg");
  ASSERT_TRUE(page);
  const InfoWindow& info = windows_->Info();
  // The letters are white over red rays and a dark halo: any light grey pixel is ink.
  const auto ink = [&](int x, int y) {
    const Uint32 pixel = Pixel(page.get(), x, y);
    return ((pixel >> 16) & 0xFF) >= 150 && ((pixel >> 8) & 0xFF) >= 150 && (pixel & 0xFF) >= 150;
  };
  // The rows of each link hold nothing else left of the Exit target.
  const int exitLeft = info.Get(InfoControl::ExitHotspot).rect.left / kTwipsPerPixel;
  for (InfoControl link : {InfoControl::CommunitySiteLink, InfoControl::ModSiteLink}) {
    const TwipRect& target = info.Get(link).rect;
    SCOPED_TRACE(std::string(info.Get(link).name));
    const int left = target.left / kTwipsPerPixel;
    // Right and bottom are exclusive bounds.
    const int right = (target.left + target.width) / kTwipsPerPixel;
    const int top = target.top / kTwipsPerPixel;
    const int bottom = (target.top + target.height) / kTwipsPerPixel;
    int inkInside = 0;
    int firstOutside = -1;
    for (int y = top; y < bottom; ++y) {
      // Only columns left of the Exit target are scanned, so the Exit picture on those rows is not
      // counted.
      for (int x = 0; x < exitLeft; ++x) {
        if (!ink(x, y)) continue;
        if (x >= left && x < right) {
          ++inkInside;
        } else if (firstOutside < 0) {
          firstOutside = x;
        }
      }
    }
    EXPECT_GT(inkInside, 100) << "the address is drawn over its target";
    // This stays -1 only if every ink pixel in the link's rows lies within the target's columns.
    EXPECT_EQ(firstOutside, -1) << "ink outside the target " << left << ".." << right - 1;
  }
}

TEST_F(SdlToolkitTest, TheInfoWindowIsActivatedAgainOnlyWhenThePlayerComesFromTheMainWindow) {
  InfoWindow& info = windows_->Info();
  info.Show();
  // Takes in the events that showing the window queued, before the focus cases begin.
  Dispatch();
  const Uint32 main = SdlIdOf(kMainCaption);
  const Uint32 infoId = SdlIdOf(kInfoCaption);
  ASSERT_NE(infoId, 0u);
  struct Focus {
    Uint32 window;
    Uint8 change;
  };
  struct Case {
    const char* name;
    std::vector<Focus> changes;
    bool activated;
  };
  // The cases share one fixture and run in order. The first two pass through the main window; the
  // third loses and regains focus with no launcher window in between.
  const Case cases[] = {
      {"to the main window and back",
       {{infoId, SDL_WINDOWEVENT_FOCUS_LOST},
        {main, SDL_WINDOWEVENT_FOCUS_GAINED},
        {main, SDL_WINDOWEVENT_FOCUS_LOST},
        {infoId, SDL_WINDOWEVENT_FOCUS_GAINED}},
       true},
      {"and once more",
       {{infoId, SDL_WINDOWEVENT_FOCUS_LOST},
        {main, SDL_WINDOWEVENT_FOCUS_GAINED},
        {main, SDL_WINDOWEVENT_FOCUS_LOST},
        {infoId, SDL_WINDOWEVENT_FOCUS_GAINED}},
       true},
      {"back from another program",
       {{infoId, SDL_WINDOWEVENT_FOCUS_LOST}, {infoId, SDL_WINDOWEVENT_FOCUS_GAINED}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OnActivate rebuilds the version line: a line it did not write shows whether it ran.
    const_cast<Control&>(info.Get(InfoControl::VersionLine)).text = "stale";
    for (const Focus& focus : c.changes) {
      SDL_Event event{};
      event.type = SDL_WINDOWEVENT;
      event.window.windowID = focus.window;
      event.window.event = focus.change;
      SDL_PushEvent(&event);
    }
    Dispatch();
    EXPECT_EQ(info.Get(InfoControl::VersionLine).text,
              c.activated ? std::string("Launcher ver ") + kShownVersion : "stale");
  }
}

TEST_F(SdlToolkitTest, TurnsSdlInputIntoCallsOnTheMainWindow) {
  // The expected command line is the executable path followed by one space.
  const std::string gameCommand = root_.string() + "/mohaa.exe ";
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a move over Mod Play lights it",
       {{Input::Move, 100, 145}},
       [this] { EXPECT_TRUE(Main().Get(MainControl::ModPlayHighlight).visible); }},
      {"press and release on Mod Play run it",
       {{Input::Move, 100, 145}, {Input::Press, 100, 145}, {Input::Release, 100, 145}},
       [&] {
         ASSERT_EQ(starter_.starts.size(), 1u);
         EXPECT_EQ(starter_.starts[0].commandLine, gameCommand);
         // A run leaves a MyMap.hpa file in main, while closing leaves MyMap.pk3 in place.
         EXPECT_TRUE(fs::exists(root_ / "main" / "MyMap.hpa"));
       }},
      {"a click without a move first reaches the hotspot under it",
       {{Input::Press, 100, 145}, {Input::Release, 100, 145}},
       [this] { EXPECT_EQ(starter_.starts.size(), 1u); }},
      {"a release without its press is no click",
       {{Input::Move, 100, 145}, {Input::Release, 100, 145}},
       [this] { EXPECT_TRUE(starter_.starts.empty()); }},
      {"the space bar toggles the check box", {{Input::Space}}, [this] { EXPECT_EQ(Main().CheckValue(), 1); }},
      {"the close box closes the launcher without touching the folder",
       {{Input::Close}},
       [this] {
         EXPECT_FALSE(windows_->AnyWindowExists());
         EXPECT_EQ(SdlIdOf(kMainCaption), 0u);
         EXPECT_TRUE(fs::exists(root_ / "main" / "MyMap.pk3"));
       }},
      {"the window's events after its close are ignored",
       {{Input::Close}, {Input::Move, 100, 145}, {Input::Press, 100, 145}, {Input::Release, 100, 145}},
       [this] { EXPECT_TRUE(starter_.starts.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilding the fixture gives each case a fresh folder, fresh windows and an empty starter.
    TearDown();
    SetUp();
    Queue(c.steps);
    Dispatch();
    c.check();
  }
}

TEST_F(SdlToolkitTest, InputGivenWhileAMessageBoxIsOpenIsDropped) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a click on Mod Play", {{Input::Move, 100, 145}, {Input::Press, 100, 145}, {Input::Release, 100, 145}}},
      {"the main window's close box", {{Input::Close}}},
      {"a quit request", {{Input::Quit}}},
      {"a close among other input", {{Input::Move, 100, 145}, {Input::Close}, {Input::Space}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Queue(c.steps);
    // Without a display the box cannot show; it still answers and ends modal.
    EXPECT_EQ(toolkit_->ShowBox("text", BoxButtons::YesNoCancel, BoxIcon::None), BoxAnswer::Cancel);
    EXPECT_EQ(toolkit_->ShowBox("text", BoxButtons::Ok, BoxIcon::Information), BoxAnswer::Ok);
    // Dispatching afterwards shows the queued input was dropped: nothing started, nothing is lit,
    // the box is unticked and the main window still exists.
    Dispatch();
    EXPECT_TRUE(starter_.starts.empty());
    EXPECT_FALSE(Main().Get(MainControl::ModPlayHighlight).visible);
    EXPECT_EQ(Main().CheckValue(), 0);
    EXPECT_TRUE(Main().Exists());
    EXPECT_NE(SdlIdOf(kMainCaption), 0u);
  }
}

}  // namespace
}  // namespace kolv2::ui::sdl
