// The pixel logic of CPU surfaces: a width x height array of float RGBA pixels in system
// memory, row by row from the top, read clamped or with a border colour and written with or
// without a warning. Written for any record with the fields m_pPixels (float*, owned, freed
// with delete[]), m_Width and m_Height, so that the engine's record and tests share it. The
// functions that change pixels return true when they did; the engine then marks the surface
// as modified for the height fields built on it.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/MessageQueue.h"

constexpr int kMaxCPUSurfaceSize = 8192;

template <class Surface>
bool CPUSurface_IsInside(const Surface& s, int x, int y) {
  return x >= 0 && x <= s.m_Width - 1 && y >= 0 && y <= s.m_Height - 1;
}

template <class Surface>
float* CPUSurface_Pixel(Surface& s, int x, int y) {
  return s.m_pPixels + 4 * (size_t(x) + size_t(y) * size_t(s.m_Width));
}

template <class Surface>
bool CPUSurface_FillPixels(Surface& s, float red, float green, float blue, float alpha) {
  if (!s.m_pPixels) return false;
  const size_t count = size_t(s.m_Width) * size_t(s.m_Height);
  for (size_t i = 0; i < count; i++) {
    float* p = s.m_pPixels + 4 * i;
    p[0] = red, p[1] = green, p[2] = blue, p[3] = alpha;
  }
  return true;
}

// Checks the size, replaces the pixels and fills them; false (pixels kept) for a refused size.
// A failed allocation leaves the surface without pixels, 0 x 0.
template <class Surface>
bool CPUSurface_SetPixelsSize(Surface& s, MessageQueue& queue, int width, int height, float red, float green,
                              float blue, float alpha) {
  if (width < 1 || height < 1) {
    queue.Insert(u"CPUSurface_SetSize: A CPU surface can't have non positive dimensions.");
    return false;
  }
  if (width > kMaxCPUSurfaceSize || height > kMaxCPUSurfaceSize) {
    queue.Insert(u"CPUSurface_SetSize: A CPU surface can't have dimensions larger than 8192.");
    return false;
  }
  delete[] s.m_pPixels;
  s.m_pPixels = new (std::nothrow) float[4 * size_t(width) * size_t(height)];
  if (!s.m_pPixels) {
    s.m_Width = 0;
    s.m_Height = 0;
    queue.Insert(u"CPUSurface_SetSize: Could not allocate the CPU surface.");
    return false;
  }
  s.m_Width = width;
  s.m_Height = height;
  CPUSurface_FillPixels(s, red, green, blue, alpha);
  return true;
}

// Clamped to the surface; (0, 0, 0, 0) for a surface without pixels.
template <class Surface>
void CPUSurface_GetPixelClamped(Surface& s, int x, int y, float out[4]) {
  std::memset(out, 0, 4 * sizeof(float));
  if (!s.m_pPixels) return;
  x = x < 0 ? 0 : (x > s.m_Width - 1 ? s.m_Width - 1 : x);
  y = y < 0 ? 0 : (y > s.m_Height - 1 ? s.m_Height - 1 : y);
  std::memcpy(out, CPUSurface_Pixel(s, x, y), 4 * sizeof(float));
}

// The pixel inside the surface, the default colour outside it.
template <class Surface>
void CPUSurface_GetPixelBorder(Surface& s, int x, int y, const float defaultColor[4], float out[4]) {
  const bool inside = s.m_pPixels && CPUSurface_IsInside(s, x, y);
  std::memcpy(out, inside ? CPUSurface_Pixel(s, x, y) : defaultColor, 4 * sizeof(float));
}

// Sets a pixel inside the surface; outside, warns when asked to and changes nothing.
template <class Surface>
bool CPUSurface_SetPixel(Surface& s, MessageQueue& queue, int x, int y, const float color[4], bool warn) {
  if (s.m_pPixels && CPUSurface_IsInside(s, x, y)) {
    std::memcpy(CPUSurface_Pixel(s, x, y), color, 4 * sizeof(float));
    return true;
  }
  if (warn) {
    queue.InsertFormatted(
        u"CPUSurface_SetPixelColor_Warning: The pixel coordinate (%i,%i) is out of the bound ([0..%i],[0..%i]). "
        u"Use CPUSurface_SetPixelColor_Ignore if you think that this is not an error in your code.",
        x, y, s.m_Width - 1, s.m_Height - 1);
  }
  return false;
}

// A rectangle copy from a draw surface: the source's size and whether it is the final surface.
struct CPUSurfaceCopyRect {
  int SourceLeft, SourceTop, DestLeft, DestTop, Width, Height;
};

// The copy's checks in their order; false with the first failure's message queued.
template <class Surface>
bool CPUSurface_CheckCopyRect(const Surface& destination, MessageQueue& queue, bool sourceIsFinal, int sourceWidth,
                              int sourceHeight, const CPUSurfaceCopyRect& r) {
  if (sourceIsFinal) {
    queue.Insert(u"CPUSurface_CopyRectFromDrawSurface: The final draw surface can not be used with this method because it does not work like a regular draw surface.");
    return false;
  }
  struct Check {
    bool failed;
    const char16_t* format;
    int64_t value, limit;
  };
  const Check checks[] = {
      {r.DestLeft < 0, u"CPUSurface_CopyRectFromDrawSurface: DestLeft = %i < 0.", r.DestLeft, 0},
      {r.DestTop < 0, u"CPUSurface_CopyRectFromDrawSurface: DestTop = %i < 0.", r.DestTop, 0},
      {r.SourceLeft < 0, u"CPUSurface_CopyRectFromDrawSurface: SourceLeft = %i < 0.", r.SourceLeft, 0},
      {r.SourceTop < 0, u"CPUSurface_CopyRectFromDrawSurface: SourceTop = %i < 0.", r.SourceTop, 0},
      {int64_t(r.SourceLeft) + r.Width > sourceWidth, u"CPUSurface_CopyRectFromDrawSurface: SourceLeft + Width = %i > %i.",
       int64_t(r.SourceLeft) + r.Width, sourceWidth},
      {int64_t(r.SourceTop) + r.Height > sourceHeight, u"CPUSurface_CopyRectFromDrawSurface: SourceTop + Height = %i > %i.",
       int64_t(r.SourceTop) + r.Height, sourceHeight},
      {int64_t(r.DestLeft) + r.Width > destination.m_Width, u"CPUSurface_CopyRectFromDrawSurface: DestLeft + Width = %i > %i.",
       int64_t(r.DestLeft) + r.Width, destination.m_Width},
      {int64_t(r.DestTop) + r.Height > destination.m_Height, u"CPUSurface_CopyRectFromDrawSurface: DestTop + Height = %i > %i.",
       int64_t(r.DestTop) + r.Height, destination.m_Height},
  };
  for (const Check& check : checks) {
    if (check.failed) {
      queue.InsertFormatted(check.format, int(check.value), int(check.limit));
      return false;
    }
  }
  return true;
}

// Fills the destination rectangle from rows of float RGBA pixels rowPitch bytes apart (a mapped
// staging texture), or with zeros when there is no source. The rectangle has passed the checks.
template <class Surface>
bool CPUSurface_WriteRect(Surface& s, const CPUSurfaceCopyRect& r, const uint8_t* rows, size_t rowPitch) {
  if (!s.m_pPixels || r.Width <= 0 || r.Height <= 0) return false;
  for (int y = 0; y < r.Height; y++) {
    float* destination = CPUSurface_Pixel(s, r.DestLeft, r.DestTop + y);
    if (rows) {
      std::memcpy(destination, rows + size_t(y) * rowPitch, size_t(r.Width) * 16);
    } else {
      std::memset(destination, 0, size_t(r.Width) * 16);
    }
  }
  return true;
}
