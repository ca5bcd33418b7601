// The message boxes the SDL back end draws: icons, focus and text at a scale, drawn into plain
// surfaces with the launcher's own font.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ui/sdl/MessageBox.h"
#include "ui/sdl/Painter.h"

namespace kolv2::ui::sdl {
namespace {

// Makes a 32-bit ARGB surface the size of the box's client area times the font's scale, rounding
// each side to the nearest pixel. For example, a 300 by 120 model at scale 2.0 gives a 600 by 240
// surface. It then paints the box into that surface, which the caller owns.
SurfacePtr Draw(const MessageBoxModel& box, const BoxFont& font) {
  const double scale = font.Scale();
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(std::lround(box.ClientWidth() * scale)),
                                                    static_cast<int>(std::lround(box.ClientHeight() * scale)), 32,
                                                    SDL_PIXELFORMAT_ARGB8888));
  PaintMessageBox(box, font, surface.get());
  return surface;
}

// Pixels of `area` for which `test(r, g, b)` holds.
template <typename Test>
int Count(const SDL_Surface* surface, const SDL_Rect& area, Test test) {
  int count = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    // Steps through rows by pitch, because a row can be padded past w times 4 bytes. The area must
    // lie inside the surface, since nothing is clipped.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = area.x; x < area.x + area.w; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      // SDL_GetRGB decodes through the surface's own format, so the tests below hold whatever the
      // channel order is.
      SDL_GetRGB(row[x], surface->format, &r, &g, &b);
      count += test(r, g, b);
    }
  }
  return count;
}

// The classes cannot overlap: Reddish needs red above 150 and Bluish needs red below 80, so a
// pixel counts for at most one of them.
bool Reddish(Uint8 r, Uint8 g, Uint8 b) { return r > 150 && g < 80 && b < 80; }
bool Bluish(Uint8 r, Uint8 g, Uint8 b) { return b > 150 && r < 80 && g < 160; }
bool Dark(Uint8 r, Uint8 g, Uint8 b) { return r < 100 && g < 100 && b < 100; }

// Scales and rounds each field on its own. For example, x 10 and width 25 at scale 2.0 give 20 and
// 50.
SDL_Rect Device(const BoxRect& r, double scale) {
  return {static_cast<int>(std::lround(r.x * scale)), static_cast<int>(std::lround(r.y * scale)),
          static_cast<int>(std::lround(r.width * scale)), static_cast<int>(std::lround(r.height * scale))};
}

TEST(SdlMessageBox, CriticalAndInformationShowDifferentIconsAndAQuestionNone) {
  const BoxFont font;
  ASSERT_TRUE(font.Usable());
  const MessageBoxModel critical = LayOutMessageBox("Mohaa.exe not found!", BoxButtons::Ok, BoxIcon::Critical, font);
  const MessageBoxModel information =
      LayOutMessageBox("Mohaa.exe not found!", BoxButtons::Ok, BoxIcon::Information, font);
  const MessageBoxModel question =
      LayOutMessageBox("Mohaa.exe not found!", BoxButtons::YesNoCancel, BoxIcon::None, font);
  // The critical box's icon rectangle, taken at scale 1.0, is the probe area for all three
  // drawings.
  const SDL_Rect icon = Device(critical.IconRect(), 1.0);
  ASSERT_GT(icon.w, 0);
  SurfacePtr c = Draw(critical, font);
  SurfacePtr i = Draw(information, font);
  SurfacePtr q = Draw(question, font);
  // Over a third of the icon area must be red, and no pixel in it may be blue; the next pair
  // requires the opposite.
  EXPECT_GT(Count(c.get(), icon, Reddish), icon.w * icon.h / 3);
  EXPECT_EQ(Count(c.get(), icon, Bluish), 0);
  EXPECT_GT(Count(i.get(), icon, Bluish), icon.w * icon.h / 3);
  EXPECT_EQ(Count(i.get(), icon, Reddish), 0);
  // The question has neither where the icon would be; its text starts at the margin.
  EXPECT_EQ(question.IconRect().width, 0);
  EXPECT_EQ(Count(q.get(), icon, Reddish) + Count(q.get(), icon, Bluish), 0);
  // With no icon, the first text line starts further left than it does beside an icon.
  EXPECT_LT(question.Lines().front().x, critical.Lines().front().x);
}

TEST(SdlMessageBox, TheFocusedButtonIsShownAndMovesWithTheKeyboard) {
  const BoxFont font;
  MessageBoxModel box = LayOutMessageBox("Leave?", BoxButtons::YesNoCancel, BoxIcon::None, font);
  // Yes is button 0 and opens with the focus; No is button 1.
  const SDL_Rect yes = Device(box.Buttons()[0].rect, 1.0);
  const SDL_Rect no = Device(box.Buttons()[1].rect, 1.0);
  SurfacePtr opened = Draw(box, font);
  EXPECT_GT(Count(opened.get(), yes, Bluish), 0) << "the default button shows no focus";
  EXPECT_EQ(Count(opened.get(), no, Bluish), 0);
  // One Tab moves the focus forward a single button, so the blue focus passes from Yes to No.
  box.Key(BoxKey::Tab);
  SurfacePtr moved = Draw(box, font);
  EXPECT_EQ(Count(moved.get(), yes, Bluish), 0);
  EXPECT_GT(Count(moved.get(), no, Bluish), 0) << "Tab did not move the focus shown";
}

TEST(SdlMessageBox, TextIsMeasuredAndDrawnAtTheScaledSize) {
  const char* text = "Please check for other programs using Mohaa files/folders and terminate them before launch!";
  const BoxFont one(1.0);
  const BoxFont two(2.0);
  const MessageBoxModel small = LayOutMessageBox(text, BoxButtons::Ok, BoxIcon::None, one);
  const MessageBoxModel large = LayOutMessageBox(text, BoxButtons::Ok, BoxIcon::None, two);
  // The same box in model pixels, give or take the rounding of a larger face.
  EXPECT_NEAR(large.ClientWidth(), small.ClientWidth(), small.ClientWidth() / 12);
  // The allowed error is one twelfth of the small box's size.
  EXPECT_NEAR(large.ClientHeight(), small.ClientHeight(), small.ClientHeight() / 12);
  SurfacePtr drawnSmall = Draw(small, one);
  SurfacePtr drawnLarge = Draw(large, two);
  // The surface width must equal the model width doubled and rounded, which is how Draw sizes it.
  EXPECT_EQ(drawnLarge->w, static_cast<int>(std::lround(large.ClientWidth() * 2.0)));
  const auto& lineSmall = small.Lines().front();
  const auto& lineLarge = large.Lines().front();
  // The probe runs from where the first line starts to the client's right edge, one line high,
  // converted at each font's own scale.
  const int inkSmall =
      Count(drawnSmall.get(),
            Device({lineSmall.x, lineSmall.y, small.ClientWidth() - lineSmall.x, small.LineHeight()}, 1.0), Dark);
  const int inkLarge =
      Count(drawnLarge.get(),
            Device({lineLarge.x, lineLarge.y, large.ClientWidth() - lineLarge.x, large.LineHeight()}, 2.0), Dark);
  // This requires enough ink at scale 1 for the ratio below to mean something.
  ASSERT_GT(inkSmall, 50);
  // About four times the ink: twice as wide and twice as high.
  EXPECT_GT(inkLarge, 3 * inkSmall);
  // The bounds of 3 and 5 around the ideal 4 leave room for the way glyph edges rasterize at each
  // size.
  EXPECT_LT(inkLarge, 5 * inkSmall);
}

}  // namespace
}  // namespace kolv2::ui::sdl
