#pragma once

#include <windows.h>

namespace kolv2::ui::win32 {

// GDI+ for the life of the object: the pictures are decoded and drawn through it.
class GdiPlusSession {
 public:
  GdiPlusSession();
  ~GdiPlusSession();
  GdiPlusSession(const GdiPlusSession&) = delete;
  GdiPlusSession& operator=(const GdiPlusSession&) = delete;

  bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

// A JPEG or PNG picture embedded in the executable as an RCDATA resource, decoded by GDI+
// with its transparency. Needs a started GdiPlusSession for its whole life.
class Picture {
 public:
  Picture() = default;
  // Decodes the resource; the picture stays empty when it is missing or cannot be decoded.
  Picture(HINSTANCE instance, int resourceId);
  ~Picture();
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool Empty() const { return bitmap_ == nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Draws the picture unscaled with its top-left corner at x, y, blending its transparent
  // parts over what is there. Draws nothing when empty.
  void Draw(HDC dc, int x, int y) const;
  // The same, scaled smoothly to width x height.
  void Draw(HDC dc, int x, int y, int width, int height) const;

  // The colour of one pixel as 0xAARRGGBB; 0 when empty or outside.
  unsigned PixelAt(int x, int y) const;

 private:
  void Release();

  void* bitmap_ = nullptr;     // GpBitmap
  IStream* stream_ = nullptr;  // GDI+ reads from it for as long as the bitmap lives
  int width_ = 0;
  int height_ = 0;
};

}  // namespace kolv2::ui::win32
