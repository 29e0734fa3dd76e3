// The views' geometry without an engine: axis mappings and their inverses, the layout's hit
// test, captions, grid textures, grid-size captions, detail levels and the rotation label.
#include <gtest/gtest.h>

#include "SDK_Tools/Vandrel/views/ViewMath.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

ViewInfo FlatView(int mode, float width = 6000, float height = 4500) {
  ViewInfo v;
  v.ViewMode = mode;
  v.DrawWidth = width;
  v.DrawHeight = height;
  v.Center = {width / 2, height / 2};
  v.Scale = std::sqrt(width * width + height * height) / v.Zoom;
  return v;
}

TEST(ViewMath, FlatModesMapAxesAndInvertOnTheirPlane) {
  struct Case {
    int Mode;
    Vector2 Flat;  // of (1, 2, 3)
    int DimX, DimY, Depth;
  };
  const Case cases[] = {{0, {-3, -2}, 2, 1, 0}, {1, {3, -2}, 2, 1, 0}, {2, {1, -3}, 0, 2, 1},
                        {3, {1, 3}, 0, 2, 1},   {4, {1, -2}, 0, 1, 2}, {5, {-1, -2}, 0, 1, 2}};
  const ViewFrame frame{{0, 0, 0}, {7, 8, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    const Vector2 f = FlatFrom3D({1, 2, 3}, c.Mode);
    EXPECT_EQ(f.X, c.Flat.X);
    EXPECT_EQ(f.Y, c.Flat.Y);
    EXPECT_EQ(FlatTo3DDimIndex(c.Mode, 0), c.DimX);
    EXPECT_EQ(FlatTo3DDimIndex(c.Mode, 1), c.DimY);
    EXPECT_EQ(GetDepthDimIndex(c.Mode), c.Depth);
    // Back to 3D: the plane axes return, the depth comes from the draw target or is 0.
    const Vector3 kept = FlatTo3D(f, c.Mode, true, frame), dropped = FlatTo3D(f, c.Mode, false, frame);
    for (int axis = 0; axis < 3; ++axis) {
      const float original = Component({1, 2, 3}, axis);
      EXPECT_EQ(Component(kept, axis), axis == c.Depth ? Component(frame.DrawTarget, axis) : original);
      EXPECT_EQ(Component(dropped, axis), axis == c.Depth ? 0 : original);
    }
  }
  for (int mode : {6, 7, 8}) {
    EXPECT_EQ(GetDepthDimIndex(mode), 0);
    EXPECT_EQ(FlatTo3DDimIndex(mode, 0), 0);
    const Vector3 r = FlatTo3D({4, 5}, mode, true, frame);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Y, 0);
    EXPECT_EQ(r.Z, 9);
  }
}

TEST(ViewMath, TopAndBottomViewsPlaceAPointAboveAndBelowTheCentre) {
  ViewInfo top = FlatView(kViewTop);
  EXPECT_EQ(top.Scale, 937.5f);  // the 6000 x 4500 area's diagonal over zoom 8
  const Vector2 p = WorldToView({1, 0, 2}, top, {});
  EXPECT_EQ(p.X, 3000 + 937.5f);
  EXPECT_EQ(p.Y, 2250 - 2 * 937.5f);
  ViewInfo bottom = FlatView(kViewBottom);
  EXPECT_GT(WorldToView({1, 0, 2}, bottom, {}).Y, 2250);
  // Left and Right mirror each other.
  EXPECT_LT(WorldToView({0, 0, 1}, FlatView(kViewLeft), {}).X, 3000);
  EXPECT_GT(WorldToView({0, 0, 1}, FlatView(kViewRight), {}).X, 3000);
  // There and back: the depth becomes the view target's.
  const ViewFrame frame{{0.5f, 0.25f, -1}, {}};
  const Vector3 back = ViewToWorld(WorldToView({1, 2, 3}, top, frame), top, false, frame);
  EXPECT_FLOAT_EQ(back.X, 1);
  EXPECT_FLOAT_EQ(back.Y, 0.25f);
  EXPECT_FLOAT_EQ(back.Z, 3);
}

TEST(ViewMath, UVConversionsAreInverse) {
  ViewInfo v = FlatView(kViewUV1);
  v.UVCenter = {0.25f, 0.75f};
  const Vector2 p = UVToView(::ViewToUV({1234, 567}, v), v);
  EXPECT_FLOAT_EQ(p.X, 1234);
  EXPECT_FLOAT_EQ(p.Y, 567);
  EXPECT_EQ(::ViewToUV(v.Center, v).X, 0.25f);
}

TEST(ViewMath, AxisNamesColoursAndDistances) {
  EXPECT_EQ(AxisName({0.05f, -0.5f, 0.9f}), u"-y");
  EXPECT_EQ(AxisName({0.2f, 1, 0}), u"+x");
  EXPECT_EQ(AxisName({0, 0, 0}), u"");
  EXPECT_EQ(AxisColor({0, 0, 0}).W, 0);
  EXPECT_EQ(AxisColor({0, 0, -1}).Z, 1);
  EXPECT_EQ(AxisColor({0, 0, -1}).X, 0.3f);
  EXPECT_EQ(*FlatDistance({0, 3, 0}, {9, 0, 4}, 0), 5.0);
  MessageBoxRecorder boxes;
  EXPECT_FALSE(FlatDistance({}, {}, 3).has_value());
  EXPECT_EQ(FlatTo3DDimIndex(kViewTop, 2), 0);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, u"FlatDistance: DepthDim is out of bound.");
  EXPECT_EQ(boxes.Boxes()[1].text, u"Invalid dimension index to FlatTo3DDimIndex! DimIndex = 0 or 1");
}

// Two views side by side sharing a border, the left one a UV view with background buttons.
std::array<ViewInfo, 4> Layout() {
  std::array<ViewInfo, 4> views;
  for (int i = 0; i < 2; ++i) {
    ViewInfo& v = views[size_t(i)];
    v.Visible = true;
    v.Left = float(i) * 3000;
    v.Top = 0;
    v.Width = 3000;
    v.Height = 3000;
    v.DrawLeft = v.Left;
    v.DrawTop = 300;
    for (int k = 0; k < 9; ++k) v.ModeButtons[size_t(k)] = {v.Left + float(k) * 330, 0, 330, 300};
    for (int k = 0; k < 16; ++k) v.BackgroundButtons[size_t(k)] = {100, 1150 + float(k) * 150, 600, 150};
  }
  views[0].ViewMode = kViewUV1;
  views[1].ViewMode = kViewTop;
  views[2].Left = 0;  // covers everything but is not in the layout
  views[2].Width = views[2].Height = 99999;
  return views;
}

TEST(ViewHitTest, FindsViewsButtonsAndNamedBackgroundButtons) {
  const std::array<ViewInfo, 4> views = Layout();
  std::array<bool, 16> named{};
  named[1] = named[2] = true;
  struct Case {
    float X, Y;
    int View, Kind, Index;
  };
  const Case cases[] = {
      {10, 10, 0, 1, 0},        // a mode button
      {330, 150, 0, 1, 1},      // the shared border of two buttons: the higher one
      {3000, 1000, 1, 0, -1},   // the shared border of two views: the higher one
      {6000, 3000, 1, 0, -1},   // the far corner belongs to the view
      {6001, 10, -1, 0, -1},    // outside; the hidden view 2 hits nothing
      {200, 300 + 1150 + 160, 0, 2, 1},  // background button 1, named
      {200, 300 + 1150 + 150, 0, 2, 1},  // on the border of 0 and 1: the higher one
      {200, 300 + 1150 + 10, 0, 0, -1},  // button 0 has no texture name
      {3200, 300 + 1150 + 160, 1, 0, -1},  // the same place in a flat view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
    const ViewHit hit = HitTestViews(views, c.X, c.Y, named);
    EXPECT_EQ(hit.View, c.View);
    EXPECT_EQ(hit.Kind, c.Kind);
    EXPECT_EQ(hit.Button, c.Index);
  }
}

TEST(ViewRules, CaptionsGridTexturesAndLabels) {
  EXPECT_EQ(WString(ModeCaption(0, 6001)), u"Left");
  EXPECT_EQ(WString(ModeCaption(0, 6000)), u"Lef");
  EXPECT_EQ(WString(ModeCaption(8, 4001)), u"UV2");
  EXPECT_EQ(WString(ModeCaption(3, 4000)), u"B");
  EXPECT_EQ(WString(ModeCaption(6, 4000)), u"3");
  const std::pair<float, int> cells[] = {{64, 0}, {65, 8}, {128, 8}, {129, 16}, {512, 32}, {1024, 64}, {1025, 128}};
  for (const auto& [cell, pixels] : cells) EXPECT_EQ(GridTexturePixels(cell), pixels) << cell;
  EXPECT_EQ(GridSizeCaption(14), u"GridSize: 1/16384");
  EXPECT_EQ(GridSizeCaption(-2), u"GridSize: 4");
  EXPECT_EQ(GridSizeCaption(0), u"GridSize: 1");
  EXPECT_EQ(GridSizeCaption(2), u"GridSize: 1/4");
  const std::tuple<int, float, int> levels[] = {{50, 1, 1}, {75, 1.5f, 2}, {74, 1.48f, 1}, {25, 0.5f, 1}, {24, 0.48f, 0}};
  for (const auto& [value, level, whole] : levels) {
    EXPECT_FLOAT_EQ(DetailFromScroll(value, 100).Float, level);
    EXPECT_EQ(DetailFromScroll(value, 100).Whole, whole) << value;
  }
  EXPECT_EQ(RotationLabel(-30), u"30\u00B0 CCW");
  EXPECT_EQ(RotationLabel(45.5f), u"45.5\u00B0 CW");
  EXPECT_EQ(RotationLabel(0), u"0\u00B0 CW");
  EXPECT_EQ(SingleText(1.48f), u"1.48");
}

// What a pulse frame puts back and copies: every pixel a box's quads reach, a pixel to spare,
// clamped to the surface; boxes side by side or near each other become one rectangle, a cross
// stays two strips.
TEST(ViewRules, PixelRectsCoverTheDrawnBoxes) {
  using Rects = std::vector<PixelRect>;
  const float nan = std::nanf("");
  const struct {
    const char* what;
    std::vector<Vector4> boxes;
    Rects rects;
  } cases[] = {
      {"inside", {{-0.5f, -0.5f, 0.5f, 0.5f}}, {{99, 49, 301, 151}}},
      {"over the edges", {{-1.2f, -1, 1, -0.875f}}, {{0, 0, 400, 14}}},
      {"outside", {{1.5f, 1.5f, 2, 2}, {-3, -0.5f, -2, 0.5f}}, {}},
      {"no number places it", {{nan, 0, 0.5f, 0.5f}}, {{0, 0, 400, 200}}},
      {"side by side", {{-0.5f, -0.25f, -0.25f, 0.25f}, {-0.25f, -0.25f, 0, 0.25f}, {0, -0.25f, 0.25f, 0.25f}},
       {{99, 74, 251, 126}}},
      {"near each other", {{-0.875f, -0.875f, -0.8125f, -0.8125f}, {-0.75f, -0.75f, -0.6875f, -0.6875f}},
       {{24, 11, 64, 33}}},
      {"a cross", {{-0.125f, -1, 0.125f, 1}, {-1, -0.125f, 1, 0.125f}}, {{174, 0, 226, 200}, {0, 86, 400, 114}}},
  };
  for (const auto& c : cases) {
    const Rects got = CoveringPixelRects(c.boxes, 400, 200);
    ASSERT_EQ(got.size(), c.rects.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], c.rects[i]) << c.what << " " << i << ": " << got[i].Left << ", " << got[i].Top << ", "
                                    << got[i].Right << ", " << got[i].Bottom;
    }
  }
}

}  // namespace
