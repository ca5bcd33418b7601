// The SDL back end on SDL's dummy video driver: the keyboard reaching the models and the focus
// drawn, and both windows at the desktop's scale.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "tests/Doubles.h"
#include "tests/sdl/DummySdl.h"
#include "ui/Windows.h"
#include "ui/sdl/SdlToolkit.h"

namespace kolv2::ui::sdl {
namespace {

namespace fs = std::filesystem;

constexpr Uint32 kFocusFrame = 0xFFEC80;  // the bright frame round the focused control

Uint32 Rgb(const SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  return reinterpret_cast<const Uint32*>(row)[x] & 0xFFFFFF;
}

// Pixels of one colour in a rectangle.
int CountColour(const SDL_Surface* surface, const SDL_Rect& area, Uint32 colour) {
  int count = 0;
  for (int y = std::max(0, area.y); y < std::min(surface->h, area.y + area.h); ++y) {
    for (int x = std::max(0, area.x); x < std::min(surface->w, area.x + area.w); ++x)
      count += Rgb(surface, x, y) == colour;
  }
  return count;
}

// A launcher on the dummy driver at a scale set through GDK_SCALE ("" for none).
class Launcher {
 public:
  explicit Launcher(const char* gdkScale) {
    if (*gdkScale != '\0') {
      ::setenv("GDK_SCALE", gdkScale, 1);
    } else {
      ::unsetenv("GDK_SCALE");
    }
    root_ = fs::temp_directory_path() /
            (std::string("kolv2-sdl-keys-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "main");
    std::ofstream(root_ / "mohaa.exe") << "game";
    toolkit_ = std::make_unique<SdlToolkit>();
    files_ = MakeGameFileSystem(root_.string());
    windows_ = std::make_unique<Windows>(*toolkit_, *files_, starter_, root_.string(), '/');
    toolkit_->Attach(*windows_);
    windows_->Main(root_.string(), "");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  ~Launcher() {
    windows_.reset();
    toolkit_.reset();
    ::unsetenv("GDK_SCALE");
    fs::remove_all(root_);
  }

  MainWindow& Main() { return windows_->Main(); }
  InfoWindow& Info() { return windows_->Info(); }
  SdlToolkit& Toolkit() { return *toolkit_; }
  test::RecordingStarter& Starter() { return starter_; }

  void Push(SDL_Event event) { SDL_PushEvent(&event); }
  void Key(Uint32 window, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event event{};
      event.type = type;
      event.key.windowID = window;
      event.key.keysym.sym = key;
      event.key.keysym.mod = mod;
      Push(event);
    }
  }
  void WindowEvent(Uint32 window, Uint8 change) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = change;
    Push(event);
  }
  void Move(Uint32 window, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
  }
  void Dispatch() {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    toolkit_->ProcessEvents(0);
  }

 private:
  fs::path root_;
  test::RecordingStarter starter_;
  std::unique_ptr<SdlToolkit> toolkit_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<Windows> windows_;
};

using SdlKeyboardScaleTest = DummySdlTest;

TEST_F(SdlKeyboardScaleTest, KeysGoToTheWindowTheyAreForAndTheFocusIsFramed) {
  Launcher app("");
  const Uint32 main = SdlIdOf(kMainCaption);
  ASSERT_NE(main, 0u);
  app.WindowEvent(main, SDL_WINDOWEVENT_FOCUS_GAINED);
  app.Dispatch();
  // The window opens with the frame round the check box.
  const SDL_Rect box = PixelRect(app.Main().Get(MainControl::OnlyActivateBox).rect);
  const SDL_Rect aroundBox{box.x - 3, box.y - 3, box.w + 6, box.h + 6};
  SurfacePtr opened = app.Toolkit().RenderClient(WindowId::Main);
  EXPECT_GT(CountColour(opened.get(), aroundBox, kFocusFrame), 2 * (box.w + box.h));

  // Shift+Tab twice: Standard Play, then Mod Play, lit and framed.
  app.Key(main, SDLK_TAB, KMOD_LSHIFT);
  app.Key(main, SDLK_TAB, KMOD_RSHIFT);
  app.Dispatch();
  EXPECT_EQ(app.Main().Focus(), MainControl::ModPlayHotspot);
  EXPECT_TRUE(app.Main().Get(MainControl::ModPlayHighlight).visible);
  EXPECT_FALSE(app.Main().Get(MainControl::StandardPlayHighlight).visible);
  SurfacePtr onModPlay = app.Toolkit().RenderClient(WindowId::Main);
  const SDL_Rect hotspot = PixelRect(app.Main().Get(MainControl::ModPlayHotspot).rect);
  const SDL_Rect around{hotspot.x - 3, hotspot.y - 3, hotspot.w + 6, hotspot.h + 6};
  EXPECT_GT(CountColour(onModPlay.get(), around, kFocusFrame), 2 * (hotspot.w + hotspot.h));
  EXPECT_EQ(CountColour(onModPlay.get(), aroundBox, kFocusFrame), 0) << "the box lost its frame";

  // A window without the keyboard shows no frame.
  app.WindowEvent(main, SDL_WINDOWEVENT_FOCUS_LOST);
  app.Dispatch();
  SurfacePtr unfocused = app.Toolkit().RenderClient(WindowId::Main);
  EXPECT_EQ(CountColour(unfocused.get(), around, kFocusFrame), 0);
  app.WindowEvent(main, SDL_WINDOWEVENT_FOCUS_GAINED);

  // Tab forward twice: Standard Play, then the box; Space ticks it, Enter unticks it.
  app.Key(main, SDLK_TAB);
  app.Key(main, SDLK_TAB);
  app.Key(main, SDLK_SPACE);
  app.Dispatch();
  EXPECT_EQ(app.Main().Focus(), MainControl::OnlyActivateBox);
  EXPECT_EQ(app.Main().CheckValue(), 1);
  app.Key(main, SDLK_RETURN);
  app.Dispatch();
  EXPECT_EQ(app.Main().CheckValue(), 0);

  // Enter on Info opens the information window, whose keys are its own: Tab from Exit to the
  // community link and Enter on the keypad opens it.
  app.Key(main, SDLK_TAB);
  app.Key(main, SDLK_KP_ENTER);
  app.Dispatch();
  ASSERT_TRUE(app.Info().Visible());
  const Uint32 info = SdlIdOf(kInfoCaption);
  app.Key(info, SDLK_TAB);
  app.Dispatch();
  EXPECT_EQ(app.Info().Focus(), InfoControl::CommunitySiteLink);
  EXPECT_EQ(app.Main().Focus(), MainControl::InfoHotspot) << "a key for the information window reached the main one";
  app.Key(info, SDLK_TAB, KMOD_SHIFT);
  app.Key(info, SDLK_RETURN);
  app.Dispatch();
  EXPECT_FALSE(app.Info().Visible()) << "Enter on its Exit hides it";
  EXPECT_TRUE(app.Starter().starts.empty());
}

TEST_F(SdlKeyboardScaleTest, APointerMoveHandsTheHighlightBackToThePointer) {
  Launcher app("");
  const Uint32 main = SdlIdOf(kMainCaption);
  app.Move(main, 212, 70);  // the pointer rests on no control
  app.Key(main, SDLK_TAB, KMOD_SHIFT);
  app.Dispatch();
  ASSERT_TRUE(app.Main().Get(MainControl::StandardPlayHighlight).visible);
  app.Move(main, 100, 145);  // onto Mod Play
  app.Dispatch();
  EXPECT_FALSE(app.Main().Get(MainControl::StandardPlayHighlight).visible);
  EXPECT_TRUE(app.Main().Get(MainControl::ModPlayHighlight).visible);
  EXPECT_EQ(app.Main().Focus(), MainControl::StandardPlayHotspot);
  app.Key(main, SDLK_RETURN);  // the key acts on the focused control, not under the pointer
  app.Dispatch();
  ASSERT_EQ(app.Starter().starts.size(), 1u);
}

TEST_F(SdlKeyboardScaleTest, BothWindowsAndThePointerFollowTheDesktopScale) {
  struct Case {
    const char* gdkScale;
    int width, height;  // the main window's client area
  };
  const Case cases[] = {{"", 426, 281}, {"2", 852, 562}, {"3", 1278, 843}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("GDK_SCALE=") + c.gdkScale);
    Launcher app(c.gdkScale);
    const int factor = c.width / kMainClientWidth;
    SDL_Window* window = SDL_GetWindowFromID(SdlIdOf(kMainCaption));
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    SurfacePtr idle = app.Toolkit().RenderClient(WindowId::Main);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->w, c.width);
    EXPECT_EQ(idle->h, c.height);

    // A device pixel in Mod Play's far corner is that corner of the layout: it lights Mod Play,
    // whose picture is drawn at its scaled place and size.
    const SDL_Rect hotspot = PixelRect(app.Main().Get(MainControl::ModPlayHotspot).rect);
    app.Move(SdlIdOf(kMainCaption), (hotspot.x + hotspot.w) * factor - 1, (hotspot.y + hotspot.h) * factor - 1);
    app.Dispatch();
    EXPECT_TRUE(app.Main().Get(MainControl::ModPlayHighlight).visible);
    SurfacePtr lit = app.Toolkit().RenderClient(WindowId::Main);
    const SDL_Rect mp = PixelRect(app.Main().Get(MainControl::ModPlayHighlight).rect);
    SurfacePtr picture = LoadEmbeddedPicture("MP.png");
    ASSERT_TRUE(picture);
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < lit->h; ++y) {
      for (int x = 0; x < lit->w; ++x) {
        if (Rgb(lit.get(), x, y) == Rgb(idle.get(), x, y)) continue;
        const bool inside = x >= mp.x * factor && x < (mp.x + picture->w) * factor && y >= mp.y * factor &&
                            y < (mp.y + picture->h) * factor;
        ++(inside ? changedInside : changedOutside);
      }
    }
    EXPECT_GT(changedInside, 100 * factor * factor);
    EXPECT_EQ(changedOutside, 0);
    // One device pixel past the corner lies outside the hotspot.
    app.Move(SdlIdOf(kMainCaption), (hotspot.x + hotspot.w) * factor + factor,
             (hotspot.y + hotspot.h) * factor + factor);
    app.Dispatch();
    EXPECT_FALSE(app.Main().Get(MainControl::ModPlayHighlight).visible);

    app.Info().Show();
    SDL_GetWindowSize(SDL_GetWindowFromID(SdlIdOf(kInfoCaption)), &width, &height);
    EXPECT_EQ(width, kInfoClientWidth * factor);
    EXPECT_EQ(height, kInfoClientHeight * factor);
  }
}

}  // namespace
}  // namespace kolv2::ui::sdl
