/*
 * Converts between a view's twip positions, flat view-plane coordinates, model space and texture
 * coordinates. FlatFrom3D and FlatTo3D read the same axis-and-sign table for the six flat modes,
 * so they stay inverse on the view plane. The axis queries find their answers by pushing unit
 * vectors through FlatTo3D instead of keeping a second table. The rest are small rules the drawing
 * and layout pick by: the hit test, captions, grid textures, labels, and the pixel rectangles that
 * cover drawn boxes. An index out of range either returns a neutral value or shows a message box.
 */
#include "SDK_Tools/Vandrel/views/ViewMath.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/forms/FormRuntime.h"

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

Vector3 Normalized(const Vector3& v) {
  const double l = std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z);
  // The negated test also catches a NaN length, so a zero or NaN vector returns the fixed
  // direction instead of dividing. Summing in double keeps large components from overflowing.
  if (!(l > 0)) return {0, 0, 1};
  return {float(v.X / l), float(v.Y / l), float(v.Z / l)};
}

Vector2 Normalized(const Vector2& v) {
  const double l = std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y);
  if (!(l > 0)) return {0, 1};
  return {float(v.X / l), float(v.Y / l)};
}

namespace {

// Per flat mode: the model axis and sign that fx and fy stand for.
struct AxisMap {
  int AxisX;
  float SignX;
  int AxisY;
  float SignY;
};
// Indexed by view mode 0..5. For example, Top maps (1, 2, 3) to fx = 1, fy = -3.
constexpr AxisMap kFlatModes[6] = {
    {2, -1, 1, -1},  // Left: fx = -z, fy = -y
    {2, 1, 1, -1},   // Right: fx = z, fy = -y
    {0, 1, 2, -1},   // Top: fx = x, fy = -z
    {0, 1, 2, 1},    // Bottom: fx = x, fy = z
    {0, 1, 1, -1},   // Back: fx = x, fy = -y
    {0, -1, 1, -1},  // Front: fx = -x, fy = -y
};

void SetComponent(Vector3& v, int axis, float value) { (axis == 0 ? v.X : axis == 1 ? v.Y : v.Z) = value; }

}  // namespace

Vector2 FlatFrom3D(const Vector3& v, int viewMode) {
  if (viewMode < 0 || viewMode > 5) return {};
  const AxisMap& m = kFlatModes[viewMode];
  return {m.SignX * Component(v, m.AxisX), m.SignY * Component(v, m.AxisY)};
}

Vector3 FlatTo3D(const Vector2& f, int viewMode, bool keepDepth, const ViewFrame& frame) {
  // Starting from DrawTarget or zero leaves the depth axis, which no table entry writes, at that
  // value. Outside 0..5 only X and Y are cleared, so Z keeps DrawTarget's Z (9 for target (7, 8,
  // 9)) or 0.
  Vector3 r = keepDepth ? frame.DrawTarget : Vector3{};
  if (viewMode < 0 || viewMode > 5) {
    r.X = 0;
    r.Y = 0;
    return r;
  }
  const AxisMap& m = kFlatModes[viewMode];
  SetComponent(r, m.AxisX, m.SignX * f.X);
  SetComponent(r, m.AxisY, m.SignY * f.Y);
  return r;
}

Vector2 WorldToView(const Vector3& p, const ViewInfo& view, const ViewFrame& frame) {
  // The centre plus the scaled flat offset from ViewTarget. With Top at scale 937.5 and target at
  // the origin, (1, 0, 2) lands at (3937.5, 375).
  return view.Center + FlatFrom3D(p - frame.ViewTarget, view.ViewMode) * view.Scale;
}

Vector3 ViewToWorld(const Vector2& pos, const ViewInfo& view, bool keepDepth, const ViewFrame& frame) {
  // Without keepDepth, FlatTo3D leaves the depth at 0, so after adding ViewTarget the depth is the
  // view target's.
  return frame.ViewTarget + FlatTo3D((pos - view.Center) / view.Scale, view.ViewMode, keepDepth, frame);
}

Vector2 UVToView(const Vector2& uv, const ViewInfo& view) { return (uv - view.UVCenter) * view.Scale + view.Center; }

Vector2 ViewToUV(const Vector2& pos, const ViewInfo& view) { return (pos - view.Center) / view.Scale + view.UVCenter; }

int FlatTo3DDimIndex(int viewMode, int dimIndex) {
  if (dimIndex != 0 && dimIndex != 1) {
    MsgBox(u"Invalid dimension index to FlatTo3DDimIndex! DimIndex = 0 or 1", MB_OK, u"Vandrel");
    return 0;
  }
  // A unit flat vector lights exactly one model axis. The 0.1 threshold accepts either sign. Modes
  // outside 0..5 give a zero vector and so axis 0.
  const Vector3 v = FlatTo3D(dimIndex == 0 ? Vector2{1, 0} : Vector2{0, 1}, viewMode, false, {});
  for (int axis = 0; axis < 3; ++axis)
    if (std::fabs(Component(v, axis)) > 0.1f) return axis;
  return 0;
}

int GetDepthDimIndex(int viewMode) {
  // (1, 1) fills both plane axes, leaving only the depth axis near zero. Top gives (1, 0, -1), so
  // the answer is axis 1.
  const Vector3 v = FlatTo3D({1, 1}, viewMode, false, {});
  for (int axis = 0; axis < 3; ++axis)
    if (std::fabs(Component(v, axis)) < 0.1f) return axis;
  return 0;
}

std::optional<double> FlatDistance(const Vector3& a, const Vector3& b, int depthDim) {
  if (depthDim < 0 || depthDim > 2) {
    MsgBox(u"FlatDistance: DepthDim is out of bound.", MB_OK | MB_ICONERROR, u"Error!");
    return std::nullopt;
  }
  double sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == depthDim) continue;
    // Subtracting in double keeps precision for distant points.
    const double d = double(Component(a, axis)) - Component(b, axis);
    sum += d * d;
  }
  return std::sqrt(sum);
}

WString AxisName(const Vector3& v) {
  static const char16_t* const kNames[3][2] = {{u"+x", u"-x"}, {u"+y", u"-y"}, {u"+z", u"-z"}};
  // The first axis beyond ±0.1 wins, so (0.05, -0.5, 0.9) is "-y". A vector with every component
  // that small gets an empty name.
  for (int axis = 0; axis < 3; ++axis) {
    const float c = Component(v, axis);
    if (c > 0.1f) return kNames[axis][0];
    if (c < -0.1f) return kNames[axis][1];
  }
  return {};
}

Vector4 AxisColor(const Vector3& v) {
  static constexpr Vector4 kColors[3] = {{1, 0.15f, 0.15f, 1}, {0.15f, 1, 0.15f, 1}, {0.3f, 0.3f, 1, 1}};
  for (int axis = 0; axis < 3; ++axis)
    if (std::fabs(Component(v, axis)) > 0.1f) return kColors[axis];
  return {};
}

bool PointInRect(const ViewRect& rect, float x, float y) {
  const float right = rect.Left + rect.Width, bottom = rect.Top + rect.Height;
  return rect.Left <= x && rect.Top <= y && x <= right && y <= bottom;
}

ViewHit HitTestViews(const std::array<ViewInfo, 4>& views, float x, float y,
                     const std::array<bool, 16>& channelHasTexture) {
  // Views and buttons are searched from the highest index down. Because PointInRect includes both
  // borders, the higher index wins on a shared border.
  for (int v = 3; v >= 0; --v) {
    const ViewInfo& view = views[size_t(v)];
    if (!view.Visible || !PointInRect({view.Left, view.Top, view.Width, view.Height}, x, y)) continue;
    for (int k = 8; k >= 0; --k)
      if (PointInRect(view.ModeButtons[size_t(k)], x, y)) return {v, 1, k};
    if (view.ViewMode != kViewUV1 && view.ViewMode != kViewUV2) return {v, 0, -1};
    // Background buttons are placed relative to the drawing area's top left corner, not the
    // control's.
    const float vx = x - view.DrawLeft, vy = y - view.DrawTop;
    for (int c = 15; c >= 0; --c)
      if (channelHasTexture[size_t(c)] && PointInRect(view.BackgroundButtons[size_t(c)], vx, vy)) return {v, 2, c};
    return {v, 0, -1};
  }
  return {-1, 0, -1};
}

const char16_t* ModeCaption(int mode, float viewWidth) {
  static const char16_t* const kCaptions[9][3] = {
      {u"Left", u"Lef", u"L"}, {u"Right", u"Rig", u"R"}, {u"Top", u"Top", u"T"},
      {u"Bottom", u"Bot", u"B"}, {u"Back", u"Bac", u"B"}, {u"Front", u"Fro", u"F"},
      {u"3D", u"3D", u"3"},     {u"UV1", u"UV1", u"1"},  {u"UV2", u"UV2", u"2"}};
  if (mode < 0 || mode > 8) return u"";
  // Widths above 6000 get the full caption, above 4000 three letters, otherwise one.
  return kCaptions[mode][viewWidth > 6000 ? 0 : viewWidth > 4000 ? 1 : 2];
}

int GridTexturePixels(float cellTwips) {
  // The negated test also turns a NaN cell into 0. Each step takes the first threshold exceeded:
  // 129 gives 16, 65 gives 8.
  if (!(cellTwips > 64)) return 0;
  static constexpr std::pair<float, int> kSteps[] = {{1024, 128}, {512, 64}, {256, 32}, {128, 16}};
  for (const auto& [above, pixels] : kSteps)
    if (cellTwips > above) return pixels;
  return 8;
}

int GridTexture(const EditorTextures& t, int pixels) {
  switch (pixels) {
    case 128: return t.TextureGrid128;
    case 64: return t.TextureGrid64;
    case 32: return t.TextureGrid32;
    case 16: return t.TextureGrid16;
    default: return t.TextureGrid8;
  }
}

WString GridSizeCaption(int v) {
  if (v == 0) return u"GridSize: 1";
  // ldexp(1, v) is 2^v, so 14 gives "1/16384". A negative v shows the whole number 2^-v.
  if (v > 0) return u"GridSize: 1/" + SingleText(std::ldexp(1.0f, v));
  return u"GridSize: " + SingleText(std::ldexp(1.0f, -v));
}

DetailLevel DetailFromScroll(int value, int max) {
  const float level = float(value) / (float(max) / 2);
  // Adding 0.5 before the floor rounds half up: 75 of 100 gives 1.5 and then 2.
  return {level, int(std::floor(level + 0.5f))};
}


WString RotationLabel(float angle) {
  // Zero is not negative, so it reads "CW".
  return SingleText(std::fabs(angle)) + (angle < 0 ? u"\u00B0 CCW" : u"\u00B0 CW");
}

namespace {

// A rectangle costs a draw, which costs more than the pixels of a 64 x 64 tile: two rectangles
// become one while their common one covers no more than those pixels besides.
constexpr long long kSparePixels = 64 * 64;

long long Area(const PixelRect& r) { return (long long)(r.Right - r.Left) * (r.Bottom - r.Top); }

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

}  // namespace

std::vector<PixelRect> CoveringPixelRects(std::span<const Vector4> boxes, int width, int height) {
  std::vector<PixelRect> rects;
  // Maps a draw coordinate from -1..1 onto 0..extent. For example, -0.5 on a 400-pixel width gives
  // 100, then 99 after the spare pixel.
  auto pixel = [](float draw, int extent) { return (draw + 1) / 2 * float(extent); };
  for (const Vector4& b : boxes) {
    // Boxes no number can place reach anywhere: the whole surface.
    const bool placed = std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(b.Z) && std::isfinite(b.W);
    const PixelRect r = placed ? PixelRect{int(std::clamp(std::floor(pixel(b.X, width)) - 1, 0.0f, float(width))),
                                           int(std::clamp(std::floor(pixel(b.Y, height)) - 1, 0.0f, float(height))),
                                           int(std::clamp(std::ceil(pixel(b.Z, width)) + 1, 0.0f, float(width))),
                                           int(std::clamp(std::ceil(pixel(b.W, height)) + 1, 0.0f, float(height)))}
                               : PixelRect{0, 0, width, height};
    // A box wholly off the surface clamps to an empty rectangle and is dropped.
    if (r.Right > r.Left && r.Bottom > r.Top) rects.push_back(r);
  }
  // After each merge the search restarts from the first pair: the erase shifts indices, and the
  // grown rectangle may now absorb others. It stops after a pass with no merge.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        const PixelRect u = Union(rects[i], rects[j]);
        // The union must add at most 4096 pixels. A 52 x 200 strip crossing a 400 x 28 strip has a
        // union of 80000, against 21600 for the two strips, so they stay apart.
        if (Area(u) > Area(rects[i]) + Area(rects[j]) + kSparePixels) continue;
        rects[i] = u;
        rects.erase(rects.begin() + std::ptrdiff_t(j));
        merged = true;
      }
  }
  return rects;
}
