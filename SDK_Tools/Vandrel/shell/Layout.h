// The placement rules of the editor's views: which views a layout shows and where, and the mode
// strip, mode buttons and background buttons of each view. All lengths are twips, rectangles
// relative to the top left corner of the engine control.
#pragma once
#include <array>

#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"

enum class ViewLayout { None, Quad, Single, VerticalSplit, HorizontalSplit };

// Twips per pixel; the mode strip is 20 pixels high.
constexpr float kTwips = 15;
constexpr float kStrip = 20 * kTwips;

// x rounded down to a whole number of 15-twip pixels.
float RoundToPixel(float x);

// Sets Visible and the view rectangle of the views the layout names (the others become not
// Visible and keep their rectangles) for a view area of the given size.
void PlaceViews(ViewLayout layout, float areaWidth, float areaHeight, std::array<ViewInfo, 4>& views);

// The drawing area below the strip, the nine mode buttons across the strip without gaps and the
// sixteen background buttons of a UV view, from the button texture's size in pixels.
void PlaceViewParts(ViewInfo& view, int buttonWidth, int buttonHeight);

// The pixel size of a view's draw surface: the drawing area in pixels, rounded to the nearest
// whole number (halves to even).
int SurfacePixels(float twips);
