// The geometry of the editor's views: the axis mappings of the nine view modes, the conversions
// between positions in a view (twips from the drawing area's top left corner), flat view-plane
// coordinates, model space and texture coordinates, the hit test of the layout, and the small
// rules the view drawing picks by (button captions, grid textures). Pure functions of the view
// records, so the tools and the tests use them without an engine.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"
#include "SDK_Tools/Vandrel/tools/EditorTools.h"

// The small vector arithmetic of the views (on the shell's records).
inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.X + b.X, a.Y + b.Y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.X - b.X, a.Y - b.Y}; }
inline Vector2 operator*(Vector2 a, float s) { return {a.X * s, a.Y * s}; }
inline Vector2 operator/(Vector2 a, float s) { return {a.X / s, a.Y / s}; }
inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
inline Vector3 operator*(Vector3 a, float s) { return {a.X * s, a.Y * s, a.Z * s}; }
inline float Component(const Vector3& v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }
Vector3 Cross(const Vector3& a, const Vector3& b);
// A zero vector gives (0, 0, 1) and (0, 1), as the editor's Math module does.
Vector3 Normalized(const Vector3& v);
Vector2 Normalized(const Vector2& v);

// The colour of the tools' feedback.
inline constexpr Vector4 kWhite{1, 1, 1, 1};

// Degrees to radians as the editor converts them.
inline constexpr float kDegrees = 0.017453292f;

// The shared state the conversions read: the view target and the draw target.
struct ViewFrame {
  Vector3 ViewTarget, DrawTarget;
};

// Flat coordinates (fx right, fy down) of a model vector in a view mode; (0, 0) outside 0..5.
Vector2 FlatFrom3D(const Vector3& v, int viewMode);
// The inverse on the view plane; the depth coordinate is DrawTarget's with keepDepth, else 0.
Vector3 FlatTo3D(const Vector2& f, int viewMode, bool keepDepth, const ViewFrame& frame);
Vector2 WorldToView(const Vector3& p, const ViewInfo& view, const ViewFrame& frame);
Vector3 ViewToWorld(const Vector2& pos, const ViewInfo& view, bool keepDepth, const ViewFrame& frame);
inline float LengthToView(float l, const ViewInfo& view) { return l * view.Scale; }
Vector2 UVToView(const Vector2& uv, const ViewInfo& view);
Vector2 ViewToUV(const Vector2& pos, const ViewInfo& view);
// The model axis of the flat axis fx (0) or fy (1); another index shows its box and gives 0.
int FlatTo3DDimIndex(int viewMode, int dimIndex);
int GetDepthDimIndex(int viewMode);
// The distance in the plane without axis depthDim; another axis shows its box and gives none.
std::optional<double> FlatDistance(const Vector3& a, const Vector3& b, int depthDim);
WString AxisName(const Vector3& v);
Vector4 AxisColor(const Vector3& v);

// Both borders belong to the rectangle; the far borders are summed in single precision.
bool PointInRect(const ViewRect& rect, float x, float y);
// Which view, mode button or background button lies under a point on the control; a
// background button counts only while its channel has a texture name.
ViewHit HitTestViews(const std::array<ViewInfo, 4>& views, float x, float y,
                     const std::array<bool, 16>& channelHasTexture);

// The caption of a mode's button for a view of the given width.
const char16_t* ModeCaption(int mode, float viewWidth);
// The grid texture's cell size in pixels (8 .. 128) for a grid cell of the given twips; 0 when
// the cell is 64 twips or less and no grid is drawn.
int GridTexturePixels(float cellTwips);
// The editor's grid texture of that cell size.
int GridTexture(const EditorTextures& textures, int pixels);
// The caption of lblGridSize for the scroll value v (GridSize = 2 ^ -v).
WString GridSizeCaption(int v);
// The preview level of the detail scroll bar: the float level Value / (Max / 2) and the whole
// level rounded half up.
struct DetailLevel {
  float Float;
  int Whole;
};
DetailLevel DetailFromScroll(int value, int max);
// The rotate tool's label: |angle| then "° CW" (0 or more) or "° CCW".
WString RotationLabel(float angle);

// Pixels of a surface from Left and Top up to (not including) Right and Bottom.
struct PixelRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const PixelRect&) const = default;
};
// Rectangles of a width x height surface that cover every pixel the quads drawn into the given
// boxes (draw coordinates: -1 to 1 across, -1 at the top to 1 at the bottom; X, Y the low
// corner, Z, W the high one) can reach, a pixel to spare on each side; rectangles whose common
// rectangle covers no more than a 64 x 64 tile's pixels besides theirs become that one.
std::vector<PixelRect> CoveringPixelRects(std::span<const Vector4> boxes, int width, int height);
