// Frames as Qt shows them fastest. A swap chain reads its buffer back as rows of red, green, blue
// and alpha bytes; Qt paints its opaque 32-bit format (QImage::Format_RGB32, 0xffRRGGBB in the
// machine's byte order) onto its window surfaces by copying rows, and byte-ordered RGBA only
// through a conversion of every pixel that costs several times the copy. A frame is shown
// opaque whatever the alpha its surface holds.
#pragma once
#include <cstdint>

// Turns rows of RGBA bytes into Format_RGB32 pixels of the same colour, in place.
void OpaqueRgb32FromRgba(uint8_t* rows, int width, int height, int rowPitch);
