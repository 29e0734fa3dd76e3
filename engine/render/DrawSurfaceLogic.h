// The parts of draw surfaces that are decisions rather than GPU work: which of the two colour
// buffers holds the latest content, the size an auto-sized surface takes from its window, the
// image format a file name asks for and the creators' argument checks. Written for any record
// with the draw surface's fields, so that the engine's record and tests share them.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/MessageQueue.h"

constexpr int kMaxDrawSurfaceSize = 8192;

// Image file formats of saving, with the platform's codes.
enum DrawSurfaceFileFormat : int {
  DrawSurfaceFile_None = -1,
  DrawSurfaceFile_BMP = 0,
  DrawSurfaceFile_JPG = 1,
  DrawSurfaceFile_PNG = 3,
  DrawSurfaceFile_DDS = 4,
};

// The format named by the last four characters (".dds", ".png", ".bmp" or ".jpg", any case).
inline int DrawSurface_FileFormatFromName(const char16_t* fileName) {
  struct Extension {
    char16_t text[4];
    int format;
  };
  static constexpr Extension kExtensions[] = {
      {u"dds", DrawSurfaceFile_DDS}, {u"png", DrawSurfaceFile_PNG},
      {u"bmp", DrawSurfaceFile_BMP}, {u"jpg", DrawSurfaceFile_JPG}};
  size_t length = 0;
  while (fileName && fileName[length]) length++;
  if (length < 4 || fileName[length - 4] != u'.') return DrawSurfaceFile_None;
  const char16_t* extension = fileName + length - 3;
  for (const Extension& e : kExtensions) {
    bool same = true;
    for (int i = 0; i < 3; i++) {
      char16_t c = extension[i];
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
      same = same && c == e.text[i];
    }
    if (same) return e.format;
  }
  return DrawSurfaceFile_None;
}

// trunc(client x multiplier) + adder, kept inside the int range for any multiplier (a NaN or
// an overflowing product would otherwise be undefined).
inline int32_t DrawSurface_AutoSize(int32_t clientSize, float multiplier, int32_t adder) {
  const double product = std::trunc(double(clientSize) * double(multiplier));
  constexpr double kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  const double sum = (std::isnan(product) ? kLow : product) + double(adder);
  return int32_t(sum < kLow ? kLow : (sum > kHigh ? kHigh : sum));
}

// Stores the state and points the four current views at the buffers it names: with an extra
// colour buffer, state 1 means the colour buffer holds the latest content, state 0 the extra one.
template <class Surface>
void DrawSurface_SetSwapState(Surface& s, int state) {
  s.m_SwapState = static_cast<unsigned char>(state);
  if (!s.m_HasExtraColorBuffer) {
    s.m_pCurrentColorInput = s.m_pColorInput;
    s.m_pCurrentColorOutput = s.m_pColorOutput;
    s.m_pLatestColorInput = s.m_pColorInput;
    s.m_pOtherColorOutput = s.m_pColorOutput;
  } else if (s.m_SwapState == 1) {
    s.m_pCurrentColorInput = s.m_pExtraColorInput;
    s.m_pCurrentColorOutput = s.m_pColorOutput;
    s.m_pLatestColorInput = s.m_pColorInput;
    s.m_pOtherColorOutput = s.m_pExtraColorOutput;
  } else {
    s.m_pCurrentColorInput = s.m_pColorInput;
    s.m_pCurrentColorOutput = s.m_pExtraColorOutput;
    s.m_pLatestColorInput = s.m_pExtraColorInput;
    s.m_pOtherColorOutput = s.m_pColorOutput;
  }
}

// After a render that replaced the content: the buffer just drawn becomes the latest.
template <class Surface>
void DrawSurface_Swap(Surface& s) {
  if (s.m_HasExtraColorBuffer) DrawSurface_SetSwapState(s, s.m_SwapState == 0 ? 1 : 0);
}

// The texture holding the latest content, for readers by resource (pixels, saving, copies).
template <class Surface>
auto DrawSurface_LatestBuffer(const Surface& s) {
  return (s.m_HasExtraColorBuffer && s.m_SwapState == 0) ? s.m_pExtraColorBuffer : s.m_pColorBuffer;
}

// The creators' checks: the depth-buffer count first, then the size (fixed) or the adders
// (auto-sized). False with the method's message queued.
inline bool DrawSurface_CheckCreateFixed(MessageQueue& queue, int width, int height, int numberOfDepthBuffers) {
  if (numberOfDepthBuffers < 0 || numberOfDepthBuffers > 2) {
    queue.Insert(u"DrawSurface_CreateFixed: numberOfDepthBuffers must be from 0 to 2.");
    return false;
  }
  if (width < 1 || width > kMaxDrawSurfaceSize || height < 1 || height > kMaxDrawSurfaceSize) {
    queue.Insert(u"DrawSurface_CreateFixed: newWidth and newHeight must be from 1 to 8192.");
    return false;
  }
  return true;
}

inline bool DrawSurface_CheckCreateAutoSized(MessageQueue& queue, int widthAdder, int heightAdder,
                                             int numberOfDepthBuffers) {
  if (numberOfDepthBuffers < 0 || numberOfDepthBuffers > 2) {
    queue.Insert(u"DrawSurface_CreateAutoSized: numberOfDepthBuffers must be from 0 to 2.");
    return false;
  }
  if (widthAdder < 0 || widthAdder > kMaxDrawSurfaceSize || heightAdder < 0 || heightAdder > kMaxDrawSurfaceSize) {
    queue.Insert(u"DrawSurface_CreateAutoSized: widthAdder and heightAdder must be from 0 to 8192.");
    return false;
  }
  return true;
}
