// The Win32 back end against the real window system (under Wine in CI): its resources, the
// frames and controls it makes for the window models, and how it feeds input to the models and
// mirrors their mouse capture.
#include <gtest/gtest.h>
#include <windows.h>
#include <windowsx.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Pictures.h"
#include "Resource.h"
#include "Win32Toolkit.h"
#include "engine/Platform.h"
#include "engine/win32/WinText.h"
#include "tests/Doubles.h"
#include "ui/Windows.h"

namespace kolv2::ui::win32 {
namespace {

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

RECT ClientRectOf(HWND hwnd) {
  RECT rect{};
  GetClientRect(hwnd, &rect);
  return rect;
}

// The rectangle of a child window in its parent's client coordinates.
RECT ChildRect(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE found = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (found != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(found, &entry));
    FindClose(found);
  }
  RemoveDirectoryA(path.c_str());
}

using test::RecordingStarter;

TEST(Win32Resources, PicturesDecodeAtTheirOwnSize) {
  GdiPlusSession session;
  ASSERT_TRUE(session.Started());
  struct Case {
    int id;
    int width;
    int height;
  };
  const Case cases[] = {
      {IDR_MODL_JPG, 425, 280}, {IDR_INFO_JPG, 500, 600}, {IDR_EX_PNG, 35, 21},   {IDR_INF_PNG, 36, 19},
      {IDR_MP_PNG, 80, 21},     {IDR_SP_PNG, 127, 23},    {IDR_ACT_PNG, 261, 22},
  };
  for (const Case& c : cases) {
    const Picture picture(GetModuleHandleA(nullptr), c.id);
    ASSERT_FALSE(picture.Empty()) << "resource " << c.id;
    EXPECT_EQ(picture.Width(), c.width) << "resource " << c.id;
    EXPECT_EQ(picture.Height(), c.height) << "resource " << c.id;
  }
  EXPECT_TRUE(Picture(GetModuleHandleA(nullptr), 999).Empty());
}

// Asks for no elevation (which also keeps file virtualization off) and declares long paths.
TEST(Win32Resources, ManifestRunsAsInvokerAndIsLongPathAware) {
  const HMODULE self = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(self, found)));
  ASSERT_NE(bytes, nullptr);
  const std::string manifest(bytes, SizeofResource(self, found));
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  const size_t aware = manifest.find("<longPathAware");
  ASSERT_NE(aware, std::string::npos);
  EXPECT_EQ(manifest.compare(manifest.find('>', aware), 21, ">true</longPathAware>"), 0) << manifest.substr(aware, 120);
}

TEST(Win32Resources, HandCursorAndWindowIcon) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  auto* cursor = static_cast<HCURSOR>(LoadImageA(instance, MAKEINTRESOURCEA(IDC_HAND_POINTER), IMAGE_CURSOR, 0, 0, 0));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 12u);
  EXPECT_EQ(info.yHotspot, 1u);
  BITMAP mask{};
  GetObjectA(info.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  DeleteObject(info.hbmMask);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DestroyCursor(cursor);

  // The icon group offers 48 x 48 in 256 colours and in true colour, and the smaller sizes.
  HRSRC group = FindResourceA(instance, MAKEINTRESOURCEA(IDI_KOLV2), MAKEINTRESOURCEA(14));
  ASSERT_NE(group, nullptr);
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(instance, group)));
  const int count = directory[4] | (directory[5] << 8);
  struct Image {
    int size;
    int bitsPerPixel;
  };
  const Image wanted[] = {{48, 8}, {48, 32}, {32, 32}, {16, 32}};
  for (const Image& image : wanted) {
    SCOPED_TRACE(std::to_string(image.size) + " x " + std::to_string(image.size) + " in " +
                 std::to_string(image.bitsPerPixel) + " bits");
    int id = 0;
    for (int i = 0; i < count; ++i) {
      // Width, height, colours, 0, planes, bits per pixel, bytes, resource id.
      const BYTE* entry = directory + 6 + 14 * i;
      const int bits = entry[6] | (entry[7] << 8);
      if (entry[0] == image.size && entry[1] == image.size && bits == image.bitsPerPixel) {
        id = entry[12] | (entry[13] << 8);
      }
    }
    ASSERT_NE(id, 0);
    // Each image is an icon of its own that the system can make.
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));
    ASSERT_NE(found, nullptr);
    auto* bytes = static_cast<BYTE*>(LockResource(LoadResource(instance, found)));
    HICON icon = CreateIconFromResourceEx(bytes, SizeofResource(instance, found), TRUE, 0x00030000, image.size,
                                          image.size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colours{};
    GetObjectA(parts.hbmColor != nullptr ? parts.hbmColor : parts.hbmMask, sizeof colours, &colours);
    EXPECT_EQ(colours.bmWidth, image.size);
    DeleteObject(parts.hbmMask);
    if (parts.hbmColor != nullptr) DeleteObject(parts.hbmColor);
    DestroyIcon(icon);
  }
}

// A launcher started in a fresh game folder, its windows on the screen.
class LauncherWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    folder_ = std::string(temp) + "kolv2-win32-test-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++serial);
    if (folder_.back() == '\\') folder_.pop_back();
    CreateDirectoryA(folder_.c_str(), nullptr);
    std::ofstream(folder_ + "\\mohaa.exe") << "game";

    files_ = MakeGameFileSystem(folder_);
    toolkit_ = std::make_unique<Win32Toolkit>(GetModuleHandleA(nullptr));
    windows_ = std::make_unique<Windows>(*toolkit_, *files_, starter_, folder_, '\\');
    toolkit_->Attach(*windows_);
    windows_->Main(folder_, "");
    Pump();
    main_ = FindWindowA(nullptr, std::string(kMainCaption).c_str());
    ASSERT_NE(main_, nullptr);
    checkBox_ = FindWindowExA(main_, nullptr, "Button", nullptr);
    ASSERT_NE(checkBox_, nullptr);
    // The real cursor rests over an empty spot of the window: while a hotspot is lit the back
    // end watches the cursor, and one elsewhere would count as the pointer leaving.
    POINT rest{300, 60};
    ClientToScreen(main_, &rest);
    SetCursorPos(rest.x, rest.y);
    for (int i = 0; i < 10; ++i) {
      Sleep(10);
      Pump();
    }
  }

  void TearDown() override {
    // Closed through the model, as its close box would; the end-of-program message is not
    // wanted here.
    if (windows_->Main().Exists()) windows_->Main().CloseBox();
    Pump();
    windows_.reset();
    toolkit_.reset();
    RemoveTree(folder_);
  }

  const MainWindow& Model() { return windows_->Main(); }

  // A pointer move reported to the main window at a client position.
  void MoveTo(int x, int y) { SendMessageA(main_, WM_MOUSEMOVE, 0, At(x, y)); }
  bool Shown(MainControl id) { return Model().Get(id).visible; }

  std::string folder_;
  std::unique_ptr<FileSystem> files_;
  RecordingStarter starter_;
  std::unique_ptr<Win32Toolkit> toolkit_;
  std::unique_ptr<Windows> windows_;
  HWND main_ = nullptr;
  HWND checkBox_ = nullptr;
};

TEST_F(LauncherWindows, MainWindowHasItsFixedFrameAndCheckBox) {
  EXPECT_TRUE(IsWindowVisible(main_));
  const RECT client = ClientRectOf(main_);
  EXPECT_EQ(client.right, 426);
  EXPECT_EQ(client.bottom, 281);
  const auto style = static_cast<DWORD>(GetWindowLongA(main_, GWL_STYLE));
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_NE(GetClassLongPtrA(main_, GCLP_HICON), 0u);

  const RECT box = ChildRect(checkBox_);
  EXPECT_EQ(box.left, 138);
  EXPECT_EQ(box.top, 241);
  EXPECT_EQ(box.right - box.left, 15);
  EXPECT_EQ(box.bottom - box.top, 16);
  EXPECT_EQ(GetWindowLongA(checkBox_, GWL_STYLE) & BS_TYPEMASK, BS_CHECKBOX);
  EXPECT_EQ(GetFocus(), checkBox_);
}

TEST_F(LauncherWindows, InfoWindowOpensWithItsFrameAndVersionLine) {
  windows_->Info().Show();
  Pump();
  const HWND info = FindWindowA(nullptr, std::string(kInfoCaption).c_str());
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(IsWindowVisible(info));
  const RECT client = ClientRectOf(info);
  EXPECT_EQ(client.right, 499);
  EXPECT_EQ(client.bottom, 597);
  const auto style = static_cast<DWORD>(GetWindowLongA(info, GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  // The version comes from the executable's own version information (2.0.0.1).
  EXPECT_EQ(windows_->Info().Get(InfoControl::VersionLine).text, std::string("Launcher ver ") + kShownVersion);

  // Its close box destroys it alone.
  SendMessageA(info, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(info));
  EXPECT_FALSE(windows_->Info().Exists());
  EXPECT_TRUE(IsWindowVisible(main_));
}

// Counts the capture changes that reach the main window.
HWND gWatched = nullptr;
int gCaptureChanges = 0;
LRESULT CALLBACK CountCaptureChanges(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->hwnd == gWatched && sent->message == WM_CAPTURECHANGED) {
    ++gCaptureChanges;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(LauncherWindows, LitHotspotHoldsTheRealCaptureWithoutFlicker) {
  gWatched = main_;
  gCaptureChanges = 0;
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, &CountCaptureChanges, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);

  MoveTo(108, 144);  // Mod Play
  EXPECT_TRUE(Shown(MainControl::ModPlayHighlight));
  EXPECT_EQ(GetCapture(), main_);
  // Every further move ends and retakes the model's capture in one go; the window system must
  // see none of it, or its release would report a move and start the dance again.
  MoveTo(110, 146);
  MoveTo(296, 144);  // straight onto Standard Play
  Pump();
  EXPECT_FALSE(Shown(MainControl::ModPlayHighlight));
  EXPECT_TRUE(Shown(MainControl::StandardPlayHighlight));
  EXPECT_EQ(GetCapture(), main_);
  EXPECT_EQ(gCaptureChanges, 0);

  // A move outside the window, delivered through the capture, puts the light out.
  MoveTo(-40, 300);
  Pump();
  EXPECT_FALSE(Shown(MainControl::StandardPlayHighlight));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(gCaptureChanges, 1);
  UnhookWindowsHookEx(hook);
}

TEST_F(LauncherWindows, CheckBoxTogglesOnlyThroughTheModel) {
  // The box's own pointer moves arrive in main-window coordinates.
  SendMessageA(checkBox_, WM_MOUSEMOVE, 0, At(5, 5));
  EXPECT_TRUE(Shown(MainControl::OnlyActivateHighlight));
  EXPECT_EQ(GetCapture(), main_);

  SendMessageA(checkBox_, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  SendMessageA(checkBox_, WM_LBUTTONUP, 0, At(5, 5));
  Pump();
  EXPECT_EQ(Model().CheckValue(), 1);
  EXPECT_EQ(SendMessageA(checkBox_, BM_GETCHECK, 0, 0), BST_CHECKED);

  // A button press alone clicks nothing.
  SendMessageA(main_, WM_LBUTTONDOWN, MK_LBUTTON, At(145, 248));
  Pump();
  EXPECT_EQ(Model().CheckValue(), 1);
  SendMessageA(main_, WM_LBUTTONUP, 0, At(145, 248));
  Pump();
  EXPECT_EQ(Model().CheckValue(), 0);
  EXPECT_EQ(SendMessageA(checkBox_, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // The space bar on the focused box.
  SendMessageA(checkBox_, WM_KEYDOWN, VK_SPACE, 0x00390001);
  SendMessageA(checkBox_, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
  Pump();
  EXPECT_EQ(Model().CheckValue(), 1);
  EXPECT_EQ(SendMessageA(checkBox_, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// The hot spot of the cursor now shown.
POINT CurrentHotSpot() {
  ICONINFO info{};
  POINT hotSpot{-1, -1};
  if (GetIconInfo(GetCursor(), &info)) {
    hotSpot = POINT{static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  }
  return hotSpot;
}

// The cursor a window asks for at the real pointer's position: the hand has its hot spot at
// (12, 1), the arrow does not.
POINT CursorHotSpotOver(HWND hwnd, int x, int y) {
  POINT screen{x, y};
  ClientToScreen(hwnd, &screen);
  SetCursorPos(screen.x, screen.y);
  Pump();
  SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return CurrentHotSpot();
}

TEST_F(LauncherWindows, HandCursorOverHotspotsOnly) {
  struct Case {
    int x;
    int y;
    bool hand;
  };
  const Case cases[] = {
      {108, 144, true},  // Mod Play
      {24, 48, true},    // Info
      {300, 248, true},  // the only-activate sentence
      {300, 60, false},  // the picture between the hotspots
      {10, 270, false},
  };
  for (const Case& c : cases) {
    const POINT hotSpot = CursorHotSpotOver(main_, c.x, c.y);
    const bool hand = hotSpot.x == 12 && hotSpot.y == 1;
    EXPECT_EQ(hand, c.hand) << "at " << c.x << ", " << c.y;
  }
}

TEST_F(LauncherWindows, CursorFollowsAPointerThatJumpsOutOfALitHotspot) {
  struct Case {
    const char* name;
    POINT from;
    POINT to;
    bool hand;
  };
  const Case cases[] = {
      {"Mod Play to the empty picture", {108, 144}, {300, 60}, false},
      {"the sentence to a corner", {300, 248}, {10, 270}, false},
      {"the check box to Exit", {145, 248}, {24, 18}, true},
      {"Info to Standard Play", {24, 48}, {296, 144}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const POINT& at : {c.from, c.to}) {
      POINT screen = at;
      ClientToScreen(main_, &screen);
      SetCursorPos(screen.x, screen.y);
      // Where the pointer was over the hotspot, the lit hotspot's capture takes this move.
      MoveTo(at.x, at.y);
      Pump();
    }
    const POINT hotSpot = CurrentHotSpot();
    EXPECT_EQ(hotSpot.x == 12 && hotSpot.y == 1, c.hand);
  }
}

TEST_F(LauncherWindows, InfoWindowIsActivatedAgainWhenThePlayerComesFromTheMainWindow) {
  InfoWindow& info = windows_->Info();
  info.Show();
  Pump();
  const HWND infoWindow = FindWindowA(nullptr, std::string(kInfoCaption).c_str());
  ASSERT_NE(infoWindow, nullptr);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // OnActivate rebuilds the version line: a line it did not write shows whether it ran.
    const_cast<Control&>(info.Get(InfoControl::VersionLine)).text = "stale";
    SetActiveWindow(main_);
    Pump();
    EXPECT_EQ(info.Get(InfoControl::VersionLine).text, "stale");
    SetActiveWindow(infoWindow);
    Pump();
    EXPECT_EQ(GetActiveWindow(), infoWindow);
    EXPECT_EQ(info.Get(InfoControl::VersionLine).text, std::string("Launcher ver ") + kShownVersion);
  }
}

// Pixels of the status labels' light grey in a client rectangle, read from the screen.
int GreyPixels(HWND hwnd, RECT area) {
  const HDC dc = GetDC(hwnd);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF pixel = GetPixel(dc, x, y);
      const auto light = [](int value) { return value >= 180 && value <= 204; };
      if (light(GetRValue(pixel)) && light(GetGValue(pixel)) && light(GetBValue(pixel))) ++count;
    }
  }
  ReleaseDC(hwnd, dc);
  return count;
}

TEST_F(LauncherWindows, IntroNoticeIsPaintedBeforeTheCallerGoesOn) {
  const RECT notice{112, 200, 112 + 209, 200 + 17};
  const int before = GreyPixels(main_, notice);
  // No message is dispatched between the call and the reading: the paint happens inside it.
  windows_->ShowIntroNotice(true);
  EXPECT_GE(GreyPixels(main_, notice), before + 40);
  windows_->ShowIntroNotice(false);
  EXPECT_LE(GreyPixels(main_, notice), before + 5);
}

TEST_F(LauncherWindows, MainCloseBoxDestroysBothWindows) {
  windows_->Info().Show();
  Pump();
  const HWND info = FindWindowA(nullptr, std::string(kInfoCaption).c_str());
  ASSERT_NE(info, nullptr);
  SendMessageA(main_, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_FALSE(IsWindow(info));
  EXPECT_FALSE(windows_->AnyWindowExists());
  EXPECT_TRUE(starter_.starts.empty());
}

TEST(Win32Music, LogRecordsEachCommandAndItsResult) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string log = std::string(temp) + "kolv2-mci-" + std::to_string(GetCurrentProcessId()) + ".log";
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("KOLV2_MCI_LOG", log.c_str());
  int result = 0;
  {
    Win32Toolkit toolkit(GetModuleHandleA(nullptr));
    SetEnvironmentVariableA("KOLV2_MCI_LOG", nullptr);
    result = toolkit.SendMusicCommand("stop NoSuchSong");
  }
  EXPECT_NE(result, 0);
  std::string line;
  {
    std::ifstream in(log);
    ASSERT_TRUE(std::getline(in, line));
  }
  EXPECT_EQ(line, "stop NoSuchSong\t" + std::to_string(result));
  DeleteFileA(log.c_str());
}

// A tenth of a second of 8-bit mono silence, as a WAV file.
std::string Silence() {
  const DWORD samples = 800;
  std::string wave = "RIFF";
  auto put32 = [&wave](DWORD value) {
    for (int i = 0; i < 4; ++i) wave += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  auto put16 = [&wave](WORD value) {
    wave += static_cast<char>(value & 0xff);
    wave += static_cast<char>(value >> 8);
  };
  put32(36 + samples);
  wave += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(8000);
  put16(1);
  put16(8);
  wave += "data";
  put32(samples);
  wave.append(samples, static_cast<char>(0x80));
  return wave;
}

// A path whose letters lie outside every single-byte code page reaches the multimedia system
// intact, because the command goes as UTF-16; so does a path deeper than MAX_PATH.
TEST(Win32Music, OpensFilesInFoldersOutsideTheCodePageAndDeeperThan260Characters) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"kolv2-music-" + std::to_wstring(GetCurrentProcessId());
  std::wstring deep = base;
  for (int i = 0; i < 5; ++i) deep += L"\\folder" + std::to_wstring(i) + L"-" + std::wstring(50, L'x');
  const std::wstring folders[] = {base + L"\\Gry \u0141\u00f3d\u017a \u0418\u0433\u0440\u044b", deep};
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  for (const std::wstring& folder : folders) {
    SCOPED_TRACE(Utf8Text(folder));
    for (size_t end = base.size() + 1; end != std::wstring::npos; end = folder.find(L'\\', end + 1)) {
      CreateDirectoryW((L"\\\\?\\" + folder.substr(0, end)).c_str(), nullptr);
    }
    CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
    const std::wstring sound = folder + L"\\cisza.wav";
    HANDLE file = CreateFileW((L"\\\\?\\" + sound).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string wave = Silence();
    DWORD written = 0;
    WriteFile(file, wave.data(), static_cast<DWORD>(wave.size()), &written, nullptr);
    CloseHandle(file);

    Win32Toolkit toolkit(GetModuleHandleA(nullptr));
    EXPECT_EQ(toolkit.SendMusicCommand("open \"" + Utf8Text(sound) + "\" type MPEGVideo alias TheSong wait"), 0);
    EXPECT_EQ(toolkit.SendMusicCommand("play TheSong"), 0);
    EXPECT_EQ(toolkit.SendMusicCommand("stop TheSong"), 0);
    EXPECT_EQ(toolkit.SendMusicCommand("close TheSong wait"), 0);
  }
  // Both folders, and the file in each, go again.
  for (const std::wstring& folder : folders) {
    DeleteFileW((L"\\\\?\\" + folder + L"\\cisza.wav").c_str());
    for (std::wstring path = folder; path.size() > base.size(); path.resize(path.rfind(L'\\'))) {
      RemoveDirectoryW((L"\\\\?\\" + path).c_str());
    }
  }
  RemoveDirectoryW(base.c_str());
}

}  // namespace
}  // namespace kolv2::ui::win32
