/*
 * Decodes pictures embedded as RCDATA resources with the flat GDI+ API, then draws or samples
 * them. Each picture copies its bytes into a movable global block and reads them through an
 * IStream over that block, which GDI+ keeps reading while the bitmap lives. A Picture owns the
 * bitmap and the stream together, releases them together, and hands both over on a move.
 * GdiPlusSession shuts GDI+ down only if startup succeeded, and it must outlive every Picture.
 */
#include "Pictures.h"

#include <objidl.h>
// The flat GDI+ API: plain functions of the system's gdiplus.dll.
#include <gdiplus.h>

#include <cstring>
#include <utility>

namespace kolv2::ui::win32 {
namespace gp = Gdiplus::DllExports;

GdiPlusSession::GdiPlusSession() {
  Gdiplus::GdiplusStartupInput input;
  // A zero token marks failure, so Started() is false and the destructor skips shutdown.
  if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
}

GdiPlusSession::~GdiPlusSession() {
  if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
}

Picture::Picture(HINSTANCE instance, int resourceId) {
  // Type 10 is RT_RCDATA.
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(10));
  if (found == nullptr) return;
  const DWORD size = SizeofResource(instance, found);
  HGLOBAL loaded = LoadResource(instance, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  // A missing or empty resource leaves the picture empty, with both sizes 0.
  if (bytes == nullptr || size == 0) return;

  // The stream owns a movable copy: resource memory is read-only and GDI+ keeps reading.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (copy == nullptr) return;
  void* target = GlobalLock(copy);
  std::memcpy(target, bytes, size);
  GlobalUnlock(copy);
  // With TRUE the stream frees the copy on its last release; if creation fails the stream never
  // took it, so it is freed here.
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream_))) {
    GlobalFree(copy);
    stream_ = nullptr;
    return;
  }
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromStream(stream_, &bitmap) != Gdiplus::Ok || bitmap == nullptr) {
    // Releasing the stream also frees the copied bytes.
    Release();
    return;
  }
  bitmap_ = bitmap;
  UINT width = 0;
  UINT height = 0;
  // If these calls fail, width and height stay 0.
  gp::GdipGetImageWidth(bitmap, &width);
  gp::GdipGetImageHeight(bitmap, &height);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
}

Picture::~Picture() { Release(); }

// The members start null and zero, so the assignment's Release does nothing, and `other` ends up
// empty.
Picture::Picture(Picture&& other) noexcept { *this = std::move(other); }

Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    Release();
    std::swap(bitmap_, other.bitmap_);
    std::swap(stream_, other.stream_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
  }
  return *this;
}

void Picture::Release() {
  if (bitmap_ != nullptr) gp::GdipDisposeImage(static_cast<Gdiplus::GpImage*>(bitmap_));
  if (stream_ != nullptr) stream_->Release();
  bitmap_ = nullptr;
  stream_ = nullptr;
  width_ = height_ = 0;
}

void Picture::Draw(HDC dc, int x, int y) const { Draw(dc, x, y, width_, height_); }

void Picture::Draw(HDC dc, int x, int y, int width, int height) const {
  if (bitmap_ == nullptr) return;
  Gdiplus::GpGraphics* graphics = nullptr;
  if (gp::GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok) return;
  // At its own size pixel for pixel; scaled, smoothly. No half-pixel shift at the edges.
  const bool ownSize = width == width_ && height == height_;
  gp::GdipSetInterpolationMode(
      graphics, ownSize ? Gdiplus::InterpolationModeNearestNeighbor : Gdiplus::InterpolationModeHighQualityBicubic);
  gp::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
  Gdiplus::GpImageAttributes* attributes = nullptr;
  // When the picture is drawn at its own size, or creation fails, `attributes` stays null and GDI+
  // draws with its default wrap mode.
  if (!ownSize && gp::GdipCreateImageAttributes(&attributes) == Gdiplus::Ok) {
    // The filter reads past the picture's edges: mirrored pixels there, not transparent ones,
    // keep a dark seam off the edges.
    gp::GdipSetImageAttributesWrapMode(attributes, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
  }
  gp::GdipDrawImageRectRectI(graphics, static_cast<Gdiplus::GpImage*>(bitmap_), x, y, width, height, 0, 0, width_,
                             height_, Gdiplus::UnitPixel, attributes, nullptr, nullptr);
  if (attributes != nullptr) gp::GdipDisposeImageAttributes(attributes);
  gp::GdipDeleteGraphics(graphics);
}

unsigned Picture::PixelAt(int x, int y) const {
  // Outside the picture the result is 0, the same value as a fully transparent black pixel.
  if (bitmap_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  Gdiplus::ARGB colour = 0;
  gp::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(bitmap_), x, y, &colour);
  return colour;
}

}  // namespace kolv2::ui::win32
