// The editor's tools on the real control: tool selection and panels, snapping, selection by
// rectangle, the drags of the transform tools from press through preview to release, extrude,
// duplicate, flip, the planar projection and the polygon tool.
#include <cmath>
#include <random>

#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/tools/testing/ToolsFixture.h"

namespace {

// One row of the panel table: the tool, the indexes of the panels it should show in ascending
// order, and whether alignment is enabled.
struct PanelCase {
  short Tool;
  std::vector<int> Panels;
  bool Align;
};

}  // namespace

// With Top[0] at 500 and every height at 100, each shown panel goes 60 twips below the one before.
// For tool 9: 500 + 100 + 60 = 660 for panel 3, then 660 + 100 + 60 = 820 for panel 8.
TEST_F(ToolsTest, ToolsShowTheirPanelsStackedUnderTheAlignmentPanel) {
  ToolPanelState& panels = m_Tools.Panels();
  panels.Top[0] = 500;
  panels.Height.fill(100);
  // Tools 0, 5 and 6 show no panels at all. Tool 99 has no case, so it shows none and gets the
  // fallback help text.
  const PanelCase cases[] = {{0, {}, false},      {5, {}, false},        {6, {}, false},
                             {2, {0, 2}, true},   {7, {0, 5, 6}, true},  {9, {0, 3, 8}, true},
                             {14, {0, 9}, true},  {11, {0}, true},       {99, {}, false}};
  for (const PanelCase& c : cases) {
    m_Tools.SelectTool(c.Tool);
    std::vector<int> shown;
    for (int i = 0; i < ToolPanelState::kPanelCount; ++i)
      if (panels.Visible[i]) shown.push_back(i);
    EXPECT_EQ(shown, c.Panels) << "tool " << c.Tool;
    EXPECT_EQ(panels.AlignEnabled, c.Align) << "tool " << c.Tool;
    EXPECT_EQ(m_Tools.State().ToolUsesAlignment, c.Align);
  }
  m_Tools.SelectTool(9);
  EXPECT_EQ(panels.Top[3], 660);
  EXPECT_EQ(panels.Top[8], 820);
  m_Tools.SelectTool(99);
  EXPECT_EQ(panels.Help, u"No help text was found about the selected tool. Write a case for it in UpdateTools.");
  // Tool 8 sets the projection flag; selecting bone tool 10 afterwards sets the bone flag and
  // clears the projection flag.
  m_Tools.SelectTool(8);
  EXPECT_TRUE(m_Tools.State().ProjectionToolActive);
  m_Tools.SelectTool(10);
  EXPECT_TRUE(m_Tools.State().BoneToolActive);
  EXPECT_FALSE(m_Tools.State().ProjectionToolActive);
}

TEST_F(ToolsTest, HelpTextsFollowTheDepthOptionThePointCountAndTheHeldButton) {
  const WString target =
      u"Press down the left mouse button where you want the draw target. It defines the initial depth for each axis so "
      u"that you don't have to drag the mouse all the time.";
  // Ticking DepthDrag on its own changes nothing; chDepthDrag_Click reruns UpdateTools, which adds
  // the depth sentence.
  m_Tools.Options().DepthDrag = false;
  m_Tools.SelectTool(4);
  EXPECT_EQ(m_Tools.Panels().Help, target);
  m_Tools.Options().DepthDrag = true;
  m_Tools.chDepthDrag_Click();
  EXPECT_EQ(m_Tools.Panels().Help, target + u" Drag vertically to use depth.");

  // The polygon help follows the point count: the base text with no points, backspace from two
  // points on, and the finish button from three.
  m_Tools.SelectTool(7);
  EXPECT_EQ(m_Tools.Panels().Help, u"Click to place the vertices. Drag vertically to use depth.");
  m_Tools.AddPolygonPoint({0, 0, 0});
  m_Tools.AddPolygonPoint({1, 0, 0});
  EXPECT_EQ(m_Tools.Panels().Help, u"Press backspace to undo the last vertice.");
  EXPECT_TRUE(m_Tools.Panels().RemoveLastEnabled);
  EXPECT_FALSE(m_Tools.Panels().FinalizeEnabled);
  m_Tools.AddPolygonPoint({1, 1, 0});
  EXPECT_TRUE(m_Tools.Panels().FinalizeEnabled);
  EXPECT_EQ(m_Tools.Panels().Help,
            u"Press backspace to undo the last vertice or click on the finish button to create the polygon.");
  // Leaving the polygon tool and coming back clears the points placed so far.
  m_Tools.SelectTool(1);
  m_Tools.SelectTool(7);
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 0);

  // The selection tool's help changes while the left button is held and goes back to its base text
  // on release.
  m_Tools.SelectTool(5);
  m_Tools.MouseDown(1, 0, 750, 750);
  EXPECT_EQ(m_Tools.Panels().Help,
            u"Hold Ctrl to include or Alt to exclude selection when you release the left mouse button.");
  m_Tools.MouseUp(1, 0, 750, 750);
  EXPECT_EQ(m_Tools.Panels().Help, u"Drag a rectangular area over some vertices with the left mouse button.");
}

TEST_F(ToolsTest, OptionEventsAndTheMouseIcon) {
  // Each depth is 2 to the minus value: -4 gives 16, 2 gives 0.25 and 4 gives 0.0625.
  const std::pair<int, float> depths[] = {{-4, 16.0f}, {2, 0.25f}, {4, 0.0625f}};
  for (auto [value, depth] : depths) {
    m_Tools.Options().ExtrudeDepthValue = value;
    m_Tools.scExtrudeDepth_Change();
    EXPECT_EQ(m_Tools.State().ExtrudeDepth, depth);
  }
  // The label shows the last depth, 0.0625, written with the locale's decimal separator.
  EXPECT_EQ(m_Tools.Panels().ExtrudeDepthLabel, WString(u"Depth = 0") + DecimalSeparator() + u"0625");
  m_Tools.optAngleRounding_Click(3);
  EXPECT_EQ(m_Tools.State().AngleRounding, 45);
  m_Tools.Options().Edges = true;
  m_Tools.chEdges_Click();
  EXPECT_TRUE(m_Tools.Panels().ExtrudeDepthEnabled);

  // Each tool has its icon while no button is down. Tool 5 has none of its own and shows the
  // cross.
  const std::pair<short, int> icons[] = {{1, kIconMove}, {3, kIconRotate}, {9, kIconScale}, {5, kIconCross}};
  for (auto [tool, icon] : icons) {
    m_Tools.SelectTool(tool);
    m_Tools.MouseTimer_Timer();
    EXPECT_EQ(m_Host.Icon, icon);
  }
  // The right button alone pans. The left button pressed while the right is still down makes both
  // held, and that zooms.
  m_Tools.MouseDown(2, 0, 750, 750);
  m_Tools.MouseTimer_Timer();
  EXPECT_EQ(m_Host.Icon, kIconPan);
  m_Tools.MouseDown(1, 0, 750, 750);
  m_Tools.MouseTimer_Timer();
  EXPECT_EQ(m_Host.Icon, kIconZoom);
}

TEST_F(ToolsTest, GridSnappingRoundsHalvesUp) {
  const std::pair<float, float> cases[] = {{0.125f, 0.25f}, {-0.125f, 0}, {-0.375f, -0.25f}, {0.3f, 0.25f}, {0.375f, 0.5f}};
  for (auto [in, out] : cases) EXPECT_EQ(m_Tools.SnapToGrid3({in, in, in}).Y, out) << in;
}

// The vertex at x 0.625 is 0.125 from the cursor, exactly half a cell. Half a cell does not count
// as near, so the grid point wins.
TEST_F(ToolsTest, TheCursorSnapsToVerticesWithinHalfACellElseToTheGrid) {
  const int part = AddPart();
  AddTriangle(part, {0.625f, 0.5f, 0}, {5, 5, 0}, {5, 6, 0});
  m_Tools.SelectTool(1);
  m_Tools.Options().AlignToVertices = true;
  const Vector2 cursor = At(0.5f, 0.5f);
  m_Tools.MouseMove(0, 0, cursor.X, cursor.Y);
  ExpectNear3(m_Tools.State().Cursor3D, {0.5f, 0.5f, 0});  // exactly half a cell: the grid
  // At 0.62 the vertex is 0.12 away, under half a cell, so the cursor takes the whole vertex, its
  // depth of 3 included.
  m_Engine.Model_Part_Vertice_SetPos(Model(), part, 0, 0, 0.62f, 0.5f, 3);
  m_Tools.MouseMove(0, 0, cursor.X, cursor.Y);
  ExpectNear3(m_Tools.State().Cursor3D, {0.62f, 0.5f, 3});  // depth is left out of the reach

  // Of two vertices at the same distance the first met wins.
  m_Engine.Model_Part_Vertice_SetPos(Model(), part, 0, 0, 0.5f, 0.5f, 0.1f);
  AddTriangle(part, {0.5f, 0.5f, -0.1f}, {5, 5, 0}, {5, 6, 0});
  m_Tools.MouseMove(0, 0, cursor.X, cursor.Y);
  ExpectNear3(m_Tools.State().Cursor3D, {0.5f, 0.5f, 0.1f});

  // A tool that does not use the cursor passes the point through.
  m_Tools.SelectTool(5);
  const Vector2 off = At(0.3f, 0.7f);
  m_Tools.MouseMove(0, 0, off.X, off.Y);
  ExpectNear3(m_Tools.State().Cursor3D, {0.3f, 0.7f, 0});
}

// The first texture pair (0.55, 0.45) is near the cursor at (750, 750), so UV1 snaps to it. In UV2
// the same corner sits at (0.9, 0.9), too far away, so the cursor rounds to the grid point (0.5,
// 0.5).
TEST_F(ToolsTest, TheUVCursorSnapsToTextureCoordinatesOfItsChannel) {
  const int part = AddPart();
  AddTriangle(part, {}, {1, 0, 0}, {0, 1, 0});
  m_Engine.Model_Part_Vertice_SetTexCoord(Model(), part, 0, 1, 0.55f, 0.45f, 0.9f, 0.9f);
  m_Host.FormData.Views[0].ViewMode = kViewUV1;
  m_Tools.SelectTool(1);
  m_Tools.Options().AlignToVertices = true;
  m_Tools.MouseMove(0, 0, 750, 750);
  EXPECT_FLOAT_EQ(m_Tools.State().CursorUV.X, 0.55f);
  EXPECT_FLOAT_EQ(m_Tools.State().CursorUV.Y, 0.45f);
  m_Host.FormData.Views[0].ViewMode = kViewUV2;  // the second set is too far: the grid
  m_Tools.MouseMove(0, 0, 760, 740);
  EXPECT_FLOAT_EQ(m_Tools.State().CursorUV.X, 0.5f);
  EXPECT_FLOAT_EQ(m_Tools.State().CursorUV.Y, 0.5f);
}

// Expected holds triangle 0's corners and then triangle 1's. Ctrl (2) adds the rectangle's corners
// to the selection and Alt (4) removes them; no key, Shift with Ctrl (3) and Ctrl with Alt (6) all
// replace the selection.
TEST_F(ToolsTest, RectangleSelectionByModifierKeys) {
  struct Case {
    short Keys;
    bool WholeTriangles;
    float Expected[6];
  };
  // Triangle 0 has corners 0 and 1 inside the rectangle, triangle 1 lies outside; before each
  // drag corner 2 of triangle 0 and corner 0 of triangle 1 are selected.
  const Case cases[] = {
      {0, false, {1, 1, 0, 0, 0, 0}}, {2, false, {1, 1, 1, 1, 0, 0}}, {4, false, {0, 0, 1, 1, 0, 0}},
      {3, false, {1, 1, 0, 0, 0, 0}}, {6, false, {1, 1, 0, 0, 0, 0}}, {0, true, {0, 0, 0, 0, 0, 0}},
      {2, true, {0, 0, 1, 1, 0, 0}},
  };
  const int part = AddPart(), hidden = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
  AddTriangle(part, {2, 2, 0}, {3, 2, 0}, {2, 3, 0}, false);
  AddTriangle(hidden, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  m_Views.HiddenParts = {hidden};
  for (const Case& c : cases) {
    for (int t = 0; t < 2; ++t)
      for (int v = 0; v < 3; ++v) m_Engine.Model_Part_Vertice_SetSelected(Model(), part, t, v, 0);
    m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 2, 1);
    m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 1, 0, 1);
    // Tool 6 takes whole triangles only. Triangle 0 has just two corners inside, so without Ctrl
    // everything is cleared, and with Ctrl the earlier selection stays.
    Drag(c.WholeTriangles ? 6 : 5, At(-0.5f, -0.5f), At(1.5f, 0.5f), c.Keys);
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(Selected(part, k / 3, k % 3), c.Expected[k]) << "keys " << c.Keys << " corner " << k;
    // The corners of the hidden part are never touched. Rectangle selection pushes no history step
    // but counts one selection change per drag.
    EXPECT_EQ(Selected(hidden, 0, 0), 1);
  }
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_EQ(m_Services.SelectionChanges, 7);
}

// A drag that starts and ends on one point selects only the corner there and deselects the rest.
TEST_F(ToolsTest, AClickWithTheSelectionToolKeepsOnlyCornersOnThePoint) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  Drag(5, At(1, 0), At(1, 0));
  EXPECT_EQ(Selected(part, 0, 0), 0);
  EXPECT_EQ(Selected(part, 0, 1), 1);
  EXPECT_EQ(Selected(part, 0, 2), 0);
}

// Corner 1 starts at 0.25; inverting gives 1, 0.75 and 1. Mode 0 gives every corner the triangle's
// smallest value (0.75); after corner 0 is set to 0, mode 1 gives every corner the largest (0.75).
TEST_F(ToolsTest, SelectionCommands) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 1, 0.25f);
  m_Tools.InvertVertexSelection();
  EXPECT_FLOAT_EQ(Selected(part, 0, 1), 0.75f);
  EXPECT_FLOAT_EQ(Selected(part, 0, 0), 1);
  m_Tools.UnifyTriangleSelection(0);
  EXPECT_FLOAT_EQ(Selected(part, 0, 2), 0.75f);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 0, 0);
  m_Tools.UnifyTriangleSelection(1);
  EXPECT_FLOAT_EQ(Selected(part, 0, 0), 0.75f);

  // Without a loaded model these commands make no engine call that could raise a message.
  m_Host.DataValues.Model = 0;  // without a model the commands do nothing
  m_Tools.SelectAllVertices(1);
  m_Tools.InvertVertexSelection();
  m_Tools.mnuFlip_Click();
  EXPECT_TRUE(NoEngineMessages());
  m_Host.DataValues.Model = Model();
  // With no active part the part command pushes nothing. With one, it pushes its step and
  // deselects the corners of that part.
  m_Tools.cmdSelectVerticesInPart_Click();  // no active part: nothing
  EXPECT_TRUE(m_Services.History.empty());
  m_Services.ActivePartIndex = part;
  m_Tools.cmdDeselectVerticesInPart_Click();
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"deselecting part's vertices"});
  EXPECT_EQ(Selected(part, 0, 1), 0);
}

// The press pushes the history step. With the fixture's cell of 0.25, the move to (1.05, 0.45)
// snaps to an offset of (1, 0.5), and that offset waits in preview slot 0.
TEST_F(ToolsTest, AMoveDragPreviewsThroughTheThirdInstanceAndCommitsOnRelease) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  AddTriangle(part, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, false);
  m_Tools.SelectTool(1);
  const Vector2 from = At(0, 0), to = At(1.05f, 0.45f);
  m_Tools.MouseMove(0, 0, from.X, from.Y);
  m_Tools.MouseDown(1, 0, from.X, from.Y);
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"moving vertices"});
  m_Tools.MouseMove(1, 0, to.X, to.Y);
  const Vector4 slot0 = UserData(0);
  EXPECT_FLOAT_EQ(slot0.X, 1);
  EXPECT_FLOAT_EQ(slot0.Y, 0.5f);
  EXPECT_FLOAT_EQ(slot0.W, 1);
  EXPECT_TRUE(m_Tools.State().DragPreviewActive);
  // The model itself is untouched during the drag. The release applies the offset to the selected
  // triangle only and then zeroes both preview slots.
  ExpectNear3(Pos(part, 0, 1), {1, 0, 0});  // the model is untouched while dragging
  m_Tools.MouseUp(1, 0, to.X, to.Y);
  ExpectNear3(Pos(part, 0, 1), {2, 0.5f, 0});
  ExpectNear3(Pos(part, 1, 0), {2, 0, 0});
  const Vector4 cleared0 = UserData(0), cleared1 = UserData(1);
  EXPECT_EQ(cleared0.X + cleared0.Y + cleared0.Z + cleared0.W + cleared1.X + cleared1.W, 0);
  EXPECT_FALSE(m_Tools.State().DragPreviewActive);
  EXPECT_FALSE(m_Tools.State().LeftDown2D);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_EQ(m_Services.TableDraws, 1);
  EXPECT_TRUE(NoEngineMessages());
}

// A horizontal drag of 1350 twips turns by 90 degrees. With rounding, 1500 twips (100 degrees)
// round to 105 in steps of 15. 100 twips (about 6.7 degrees) is under half a step and rounds to 0.
// In the front view the turn goes clockwise: 105 degrees sends (1,0) to (cos -105, sin -105).
TEST_F(ToolsTest, RotateDragsTurnAboutTheViewsDepthAxis) {
  struct Case {
    int ViewMode;
    bool Rounded;
    float Dx;
    Vector3 Point, Expected;
  };
  const Case cases[] = {
      {kViewLeft, false, 1350, {0, 1, 0}, {0, 0, 1}},      // 90 degrees about X
      {kViewTop, false, 1350, {1, 0, 0}, {0, 0, -1}},      // about Y
      {kViewFront, false, 1350, {1, 0, 0}, {0, -1, 0}},    // about Z turns the other way
      {kViewFront, true, 1500, {1, 0, 0}, {-0.258819f, -0.965926f, 0}},  // rounded to 105
      {kViewFront, true, 100, {1, 0, 0}, {1, 0, 0}},       // under half a step: 0
  };
  const int part = AddPart();
  AddTriangle(part, {}, {}, {}, false);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 0, 1);
  for (const Case& c : cases) {
    m_Host.FormData.Views[0].ViewMode = c.ViewMode;
    m_Tools.Options().RoundedRot = c.Rounded;
    m_Engine.Model_Part_Vertice_SetPos(Model(), part, 0, 0, c.Point.X, c.Point.Y, c.Point.Z);
    Drag(3, {750, 750}, {750 + c.Dx, 750});
    ExpectNear3(Pos(part, 0, 0), c.Expected);
  }
}

// 1500 twips double the size: x goes from 1 to 2, and y stays 1 because AxisY is off. With
// RoundedScale on, the same drag multiplies x by 2 to the power 0.25.
TEST_F(ToolsTest, ScaleDragsByTheDoublingPerHundredPixelsOnTheTickedAxes) {
  const int part = AddPart();
  AddTriangle(part, {1, 1, 0}, {}, {}, false);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 0, 1);
  m_Tools.Options().AxisY = false;
  m_Tools.Options().RoundedScale = false;
  Drag(9, At(0, 0), {At(0, 0).X + 1500, At(0, 0).Y});
  ExpectNear3(Pos(part, 0, 0), {2, 1, 0});
  m_Tools.Options().RoundedScale = true;
  Drag(9, At(0, 0), {At(0, 0).X + 1500, At(0, 0).Y});
  ExpectNear3(Pos(part, 0, 0), {2 * std::pow(2.0f, 0.25f), 1, 0});
  EXPECT_EQ(m_Services.History.back(), u"scaling vertices");
}

// Shift alone first copies the fully selected triangle 0 to the end as triangle 2, then moves the
// copy by one unit in y. The original stays in place, and the partly selected corner of triangle 1
// is deselected.
TEST_F(ToolsTest, ShiftAloneDuplicatesTheFullySelectedTrianglesBeforeTheMove) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  AddTriangle(part, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, false);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 1, 0, 1);
  Drag(1, At(0, 0), At(0, 1), 1);
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"duplicating triangles"});
  ASSERT_EQ(Triangles(part), 3);
  ExpectNear3(Pos(part, 0, 1), {1, 0, 0});
  ExpectNear3(Pos(part, 2, 1), {1, 1, 0});
  ExpectNear3(Pos(part, 1, 0), {2, 0, 0});
  EXPECT_EQ(Selected(part, 1, 0), 0);
  // Shift together with Ctrl does not copy and only moves.
  Drag(1, At(0, 0), At(0, 1), 3);  // Shift with Ctrl only moves
  EXPECT_EQ(m_Services.History.back(), u"moving vertices");
  EXPECT_EQ(Triangles(part), 3);
}

// The mirror acts on the press, across the cursor's x of 0.5: x values 1, 2, 1 become 0, -1, 0. A
// flip step follows it. The release pushes nothing more.
TEST_F(ToolsTest, MirrorActsAtThePressAndFlipsWithItsOwnStep) {
  const int part = AddPart();
  AddTriangle(part, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, true);
  m_Tools.SelectTool(2);
  const Vector2 at = At(0.5f, 0);
  m_Tools.MouseMove(0, 0, at.X, at.Y);
  m_Tools.MouseDown(1, 0, at.X, at.Y);
  EXPECT_EQ(m_Services.History, (std::vector<WString>{u"mirroring vertices", u"flipping triangles"}));
  Vector3 corners[3] = {Pos(part, 0, 0), Pos(part, 0, 1), Pos(part, 0, 2)};
  float xs = corners[0].X + corners[1].X + corners[2].X;
  EXPECT_NEAR(xs, 0 + -1 + 0, 1e-5);
  m_Tools.MouseUp(1, 0, at.X, at.Y);
  EXPECT_EQ(m_Services.History.size(), 2u);
}

// With no triangle fully selected, flipping pushes no history step but still marks the model
// modified.
TEST_F(ToolsTest, FlipWithNothingFullySelectedPushesNoStepButMarksTheModel) {
  const int part = AddPart();
  AddTriangle(part, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, false);
  m_Tools.mnuFlip_Click();
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_TRUE(m_Services.Modified);
}

// Moving up by 1000 twips zooms the view to 16. A huge move stops at 256. None of this edits the
// model or pushes a step.
TEST_F(ToolsTest, NavigationPressesStartNoToolAction) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  m_Tools.SelectTool(1);
  // Right, then left in a flat view: both buttons zoom.
  m_Tools.MouseDown(2, 0, 750, 750);
  m_Tools.MouseDown(1, 0, 750, 750);
  m_Tools.MouseMove(3, 0, 750, -250);
  EXPECT_FLOAT_EQ(m_Host.FormData.Views[0].Zoom, 16);
  m_Tools.MouseMove(3, 0, 750, -1e6f);
  EXPECT_FLOAT_EQ(m_Host.FormData.Views[0].Zoom, 256);
  m_Tools.MouseUp(1, 0, 900, 900);
  m_Tools.MouseUp(2, 0, 900, 900);
  EXPECT_TRUE(m_Services.History.empty());
  ExpectNear3(Pos(part, 0, 1), {1, 0, 0});

  // A view-mode button switches the view and does nothing else.
  m_Views.Hit = {0, 1, kView3D};
  m_Tools.MouseDown(1, 0, 10, 10);
  m_Tools.MouseUp(1, 0, 10, 10);
  EXPECT_EQ(m_Host.FormData.Views[0].ViewMode, kView3D);
  EXPECT_TRUE(m_Services.History.empty());

  // In the 3D view the left button orbits with any tool; the pitch stops at the pole.
  m_Views.Hit = {-2, 0, 0};
  const float yaw = m_Host.FormData.OrbitYaw;
  m_Tools.MouseDown(1, 0, 750, 750);
  m_Tools.MouseMove(1, 0, 850, 750 + 1e5f);
  EXPECT_FLOAT_EQ(m_Host.FormData.OrbitYaw, yaw + 5);
  EXPECT_FLOAT_EQ(m_Host.FormData.OrbitPitch, 90);
  m_Tools.MouseUp(1, 0, 850, 750);
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_FALSE(m_Tools.State().DragPreviewActive);
}

// Without a model the release only stores the shift keys: the left button still counts as down.
TEST_F(ToolsTest, EventsWithoutAModelOnlyStoreTheKeysAndOutsideEveryViewDoNothing) {
  AddPart();
  m_Tools.MouseDown(1, 0, 750, 750);
  m_Host.DataValues.Model = 0;
  m_Tools.MouseUp(1, 4, 750, 750);
  EXPECT_EQ(m_Tools.State().ShiftState, 4);
  EXPECT_TRUE(m_Tools.State().LeftDown2D);
  m_Host.DataValues.Model = Model();
  m_Tools.MouseUp(1, 0, 750, 750);
  // A move far outside every view leaves the previous mouse position as it was.
  const Vector2 before = m_Tools.State().PrevMousePos;
  m_Tools.MouseMove(0, 0, -5000, 99999);
  EXPECT_EQ(m_Tools.State().PrevMousePos.X, before.X);
  // A hit on view 7, which the layout does not have, is ignored by press, move and release alike.
  m_Views.Hit = {7, 0, 0};  // a view index the layout does not have
  m_Tools.MouseDown(1, 0, 1, 1);
  m_Tools.MouseMove(0, 0, 1, 1);
  m_Tools.MouseUp(1, 0, 1, 1);
  EXPECT_TRUE(m_Services.History.empty());
}

// The cursor at (2.15, 0.1) is about 0.18 from the parent's start, inside 0.8 of a 0.25 cell
// (0.2). It snaps there ahead of the grid and marks that bone as hovered.
TEST_F(ToolsTest, BoneToolsSnapToBonePointsAndConnectOnlyNewParents) {
  const int child = AddBone({1, 0, 0}, {0, 1, 0}, {0, 0, 0});
  const int parent = AddBone({1, 0, 0}, {0, 1, 0}, {2, 0, 0});
  m_Engine.Model_Bone_SetLength(Model(), child, 1);
  m_Engine.Model_Bone_SetLength(Model(), parent, 1);
  // A new bone starts at a root bone's start within 0.8 of a cell, ahead of the grid.
  m_Tools.SelectTool(10);
  const Vector2 nearStart = At(2.15f, 0.1f);
  m_Tools.MouseMove(0, 0, nearStart.X, nearStart.Y);
  ExpectNear3(m_Tools.State().Cursor3D, {2, 0, 0});
  EXPECT_EQ(m_Tools.State().HoveredBone, parent);
  // The new bone begins at the hovered bone, which becomes its parent, and ends at the release
  // point.
  Drag(10, nearStart, At(3, 3));
  EXPECT_EQ(m_Host.BonesCreated, 1);
  EXPECT_EQ(m_Host.BoneDragFrom, parent);  // the new bone becomes its child
  ExpectNear3(m_Host.ShapeEnd, {3, 3, 0});

  // Connecting: the child by its middle, the parent by its end.
  const Vector2 middle = At(0.1f, 0.5f), end = At(2, 1.1f);
  // Dragging from the child's middle to the parent's end connects the two once.
  Drag(11, middle, end);
  ASSERT_EQ(m_Host.Connected.size(), 1u);
  EXPECT_EQ(m_Host.Connected[0], std::make_pair(child, parent));
  // Connecting a bone under its own descendant, or dropping it on its own end, adds no connection.
  m_Host.Ancestors = {{child, parent}};  // onto its own descendant: nothing
  Drag(11, middle, end);
  Drag(11, middle, At(0, 1));  // its own end does not count: nothing
  EXPECT_EQ(m_Host.Connected.size(), 1u);
}

// With only X ticked, the press moves every selected corner to the cursor's x of 1. The corners
// end up in a line but none coincide, so no triangle is removed.
TEST_F(ToolsTest, CollapseActsAtThePressThenDragsForDepth) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {2, 1, 0}, {0, 2, 0}, true);
  m_Tools.Options().AxisY = m_Tools.Options().AxisZ = false;
  m_Tools.SelectTool(12);
  const Vector2 at = At(1, 1);
  m_Tools.MouseMove(0, 0, at.X, at.Y);
  m_Tools.MouseDown(1, 0, at.X, at.Y);
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"collapsing vertices"});
  ExpectNear3(Pos(part, 0, 2), {1, 2, 0});  // in a line, but no two corners together: kept
  // After the press the tool waits in the depth drag. A rise of 150 twips adds one unit of Z to
  // the collapsed corners, and the release ends the drag.
  EXPECT_EQ(m_Tools.State().ToolAction, kDepthDrag);
  m_Tools.MouseMove(1, 0, at.X + 600, at.Y - 150);  // up by one unit: towards larger Z
  m_Tools.MouseUp(1, 0, at.X + 600, at.Y - 150);
  ExpectNear3(Pos(part, 0, 2), {1, 2, 1});
  EXPECT_EQ(m_Tools.State().ToolAction, kPlain);
}

// With DepthDrag off, the release sets the draw target at the snapped point: (1.1, -0.9) becomes
// (1, -1).
TEST_F(ToolsTest, DrawTargetAndShapeToolsFinishOnRelease) {
  m_Tools.Options().DepthDrag = false;
  Drag(4, At(0, 0), At(1.1f, -0.9f));
  ExpectNear3(m_Host.FormData.DrawTarget, {1, -1, 0});

  // Without a graphical or physical representation the shape tool only shows a message box.
  m_Tools.Options().ShapeGraphical = false;
  Drag(14, At(0, 0), At(1, 1));
  EXPECT_EQ(Boxes(), std::vector<WString>{u"You must select graphical or physical representation to create a shape."});
  m_Tools.Options().ShapeGraphical = true;
  Drag(14, At(0, 0), At(1, 1));
  // Releasing the shape's rectangle waits for its depth, keeping the mouse captured. Choosing
  // another tool leaves that wait in place, and the next press creates the shape and releases the
  // capture.
  EXPECT_EQ(m_Tools.State().ToolAction, kShapeDepth);
  EXPECT_TRUE(m_Host.MouseCapture().Capturing());
  EXPECT_EQ(m_Host.ShapesCreated, 0);
  m_Tools.SelectTool(1);  // another tool leaves the waiting shape alone
  EXPECT_EQ(m_Tools.State().ToolAction, kShapeDepth);
  m_Tools.SelectTool(14);
  m_Tools.MouseDown(1, 0, 100, 100);
  EXPECT_EQ(m_Host.ShapesCreated, 1);
  ExpectNear3(m_Host.ShapeStart, {0, 0, 0});
  EXPECT_EQ(m_Tools.State().ToolAction, kPlain);
  EXPECT_FALSE(m_Tools.State().ShapePlacing);
  EXPECT_FALSE(m_Host.MouseCapture().Capturing());
}

// In UV2, 37.5 twips move U by 0.25. Slot 1 holds channel 2, and UV drags do not set the model
// preview flag.
TEST_F(ToolsTest, UVDragsPreviewWithTheChannelAndCommitToItsPairOnly) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  for (int v = 0; v < 3; ++v) m_Engine.Model_Part_Vertice_SetTexCoord(Model(), part, 0, v, 0.5f, 0.5f, 0.25f, 0.25f);
  m_Host.FormData.Views[0].ViewMode = kViewUV2;
  m_Tools.SelectTool(1);
  m_Tools.MouseMove(0, 0, 750, 750);
  m_Tools.MouseDown(1, 0, 750, 750);
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"moving vertices in UV space"});
  m_Tools.MouseMove(1, 0, 750 + 37.5f, 750);
  const Vector4 slot0 = UserData(0), slot1 = UserData(1);
  EXPECT_FLOAT_EQ(slot0.X, 0.25f);
  EXPECT_FLOAT_EQ(slot0.W, 1);
  EXPECT_FLOAT_EQ(slot1.W, 2);
  EXPECT_FALSE(m_Tools.State().DragPreviewActive);
  m_Tools.MouseUp(1, 0, 750 + 37.5f, 750);
  // The commit moves only the second pair: Z goes from 0.25 to 0.5, while W and the first pair
  // stay as they were.
  const Vector4 uv = TexCoord(part, 0, 0);
  EXPECT_EQ(uv.X, 0.5f);
  EXPECT_EQ(uv.Y, 0.5f);
  EXPECT_FLOAT_EQ(uv.Z, 0.5f);
  EXPECT_FLOAT_EQ(uv.W, 0.25f);

  // The UV mirror acts at the press, across the cursor's U.
  m_Tools.SelectTool(2);
  m_Tools.MouseDown(1, 0, 750, 750);
  EXPECT_FLOAT_EQ(TexCoord(part, 0, 0).Z, 0.5f);
  m_Tools.MouseUp(1, 0, 750, 750);
  m_Tools.MouseDown(1, 0, 750 + 75, 750);
  EXPECT_FLOAT_EQ(TexCoord(part, 0, 0).Z, 1.5f);
  EXPECT_EQ(m_Services.History.back(), u"mirroring vertices in UV space");
}

// Triangle 0 is selected and each of its edges is shared with an unselected neighbour, so all
// three edges are boundaries. Each gives two side triangles: 4 + 6 = 10.
TEST_F(ToolsTest, ExtrudeAddsZeroAreaSideTrianglesAlongBoundaryEdges) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  AddTriangle(part, {1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0}, false);
  AddTriangle(part, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, false);
  AddTriangle(part, {0, 0, 0}, {0, 1, 0}, {-1, 0.5f, 0}, false);
  m_Tools.SelectTool(13);
  const Vector2 from = At(0, 0), to = At(0, 0.5f);
  m_Tools.MouseMove(0, 0, from.X, from.Y);
  m_Tools.MouseDown(1, 0, from.X, from.Y);
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"extruding vertices"});
  ASSERT_EQ(Triangles(part), 10);
  // The first side triangle of the first edge: A moving, B staying, B moving.
  ExpectNear3(Pos(part, 4, 0), {0, 0, 0});
  ExpectNear3(Pos(part, 4, 1), {1, 0, 0});
  EXPECT_EQ(Selected(part, 4, 0), 1);
  EXPECT_EQ(Selected(part, 4, 1), 0);
  EXPECT_EQ(Selected(part, 4, 2), 1);
  m_Tools.MouseMove(1, 0, to.X, to.Y);
  m_Tools.MouseUp(1, 0, to.X, to.Y);
  EXPECT_EQ(Triangles(part), 10);  // the walls opened up, none was removed
  ExpectNear3(Pos(part, 4, 2), {1, 0.5f, 0});
  ExpectNear3(Pos(part, 4, 1), {1, 0, 0});
}

// A closed, fully selected mesh has no boundary edge, so extruding adds no triangle and just moves
// every corner by (1, 0, 0).
TEST_F(ToolsTest, ExtrudeOfAFullySelectedClosedMeshOnlyMovesIt) {
  const int part = AddPart();
  const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{0, 0, 1};
  AddTriangle(part, a, b, c);
  AddTriangle(part, a, d, b);
  AddTriangle(part, b, d, c);
  AddTriangle(part, c, d, a);
  Drag(13, At(0, 0), At(1, 0));
  EXPECT_EQ(Triangles(part), 4);
  ExpectNear3(Pos(part, 3, 1), {1, 0, 1});
}

// The dragged square from -0.5 to 0.5 maps onto 0 to 1: the corner (0.5, 0.5) gets UV (1, 1) and
// the centre (0, 0) gets (0.5, 0.5). The second pair (8) and the unselected corner (7) stay as
// they were.
TEST_F(ToolsTest, PlanarProjectionMapsTheDraggedRectangleOntoTheTextureSquare) {
  const int part = AddPart();
  AddTriangle(part, {0.5f, 0.5f, 0}, {0, 0, 0}, {0.25f, 0, 0}, true);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 2, 0);
  for (int v = 0; v < 3; ++v) m_Engine.Model_Part_Vertice_SetTexCoord(Model(), part, 0, v, 7, 7, 8, 8);
  Drag(8, At(-0.5f, -0.5f), At(0.5f, 0.5f));
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"applied texture projection"});
  const Vector4 corner = TexCoord(part, 0, 0), centre = TexCoord(part, 0, 1), unselected = TexCoord(part, 0, 2);
  EXPECT_NEAR(corner.X, 1, 1e-5);
  EXPECT_NEAR(corner.Y, 1, 1e-5);
  EXPECT_EQ(corner.Z, 8);
  EXPECT_NEAR(centre.X, 0.5f, 1e-5);
  EXPECT_NEAR(centre.Y, 0.5f, 1e-5);
  EXPECT_EQ(unselected.X, 7);

  // With UV1 off no coordinate is written, but the drag still pushes its history step.
  m_Tools.Options().UV1 = false;
  m_Engine.Model_Part_Vertice_SetTexCoord(Model(), part, 0, 0, 3, 4, 5, 6);
  Drag(8, At(-0.5f, -0.5f), At(0.5f, 0.5f));
  EXPECT_EQ(m_Services.History.size(), 2u);
  const Vector4 kept = TexCoord(part, 0, 0);
  EXPECT_EQ(kept.X, 3);
  EXPECT_EQ(kept.W, 6);
  EXPECT_TRUE(NoEngineMessages());
}

// Polygon tests need an active part and at least one listed part. DepthDrag is off, so clicks
// place points without a depth drag.
class PolygonToolTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // A fatal failure in the base setup skips the rest of it.
    if (HasFatalFailure()) return;
    m_Part = AddPart();
    m_Services.ActivePartIndex = m_Part;
    m_Host.PartsListed = 1;
    m_Tools.Options().DepthDrag = false;
    m_Tools.SelectTool(7);
  }
  // A click is a move onto the point, then a press and a release at the same spot.
  void Click(float x, float y) {
    const Vector2 at = At(x, y);
    m_Tools.MouseMove(0, 0, at.X, at.Y);
    m_Tools.MouseDown(1, 0, at.X, at.Y);
    m_Tools.MouseUp(1, 0, at.X, at.Y);
  }
  // Places the points (i, i*i, 0): distinct, with no three on one line.
  void Place(int count) {
    for (int i = 0; i < count; ++i) m_Tools.AddPolygonPoint({static_cast<float>(i), static_cast<float>(i * i), 0});
  }
  // The points of the polygon's triangle t by their indexes (corner 0, 1, 2).
  void ExpectTriangle(int t, int a, int b, int c) {
    const auto& P = m_Tools.State().PolygonPoints;
    ExpectNear3(Pos(m_Part, t, 0), P[static_cast<size_t>(a)]);
    ExpectNear3(Pos(m_Part, t, 1), P[static_cast<size_t>(b)]);
    ExpectNear3(Pos(m_Part, t, 2), P[static_cast<size_t>(c)]);
  }
  int m_Part = -1;
};

// The second click on the same spot places nothing. Without an active part, and then with no parts
// listed, the click shows the matching message and places no point.
TEST_F(PolygonToolTest, ReleasesPlacePointsButNotTwiceAtOnePlace) {
  Click(0, 0);
  Click(0, 0);
  Click(1, 0);
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 2);
  ExpectNear3(m_Tools.State().PolygonPoints[1], {1, 0, 0});
  m_Services.ActivePartIndex = -1;
  Click(1, 1);
  m_Host.PartsListed = 0;
  Click(1, 1);
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 2);
  EXPECT_EQ(Boxes(), (std::vector<WString>{u"You must choose an \"Active part\" for inserting new polygons.",
                                           u"You must create a new part for inserting new polygons."}));
}

// Four points make the fan (0,1,2) and (0,2,3), each followed by its reversed copy. The last pair
// is inserted first.
TEST_F(PolygonToolTest, FanWithBackSideInsertsTheLastPairFirst) {
  m_Tools.Options().BackSide = true;
  Place(4);
  m_Tools.cmdFinalizePolygon_Click();
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"creating polygon"});
  ASSERT_EQ(Triangles(m_Part), 4);
  ExpectTriangle(0, 0, 2, 3);
  ExpectTriangle(1, 0, 3, 2);
  ExpectTriangle(2, 0, 1, 2);
  ExpectTriangle(3, 0, 2, 1);
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 0);
  EXPECT_TRUE(m_Services.Modified);
}

// Five points in strip order make three triangles, with the corner orders given here.
TEST_F(PolygonToolTest, StripOrderAndEdgeCounts) {
  m_Tools.Options().PolygonOrder = 1;
  Place(5);
  m_Tools.cmdFinalizePolygon_Click();
  ASSERT_EQ(Triangles(m_Part), 3);
  ExpectTriangle(0, 0, 1, 2);
  ExpectTriangle(1, 2, 3, 4);
  ExpectTriangle(2, 2, 1, 3);

  // With Edges on, five points add 10 edge triangles beside the 3 strip triangles. Six points in
  // fan order add 12 edge triangles beside 4 fan triangles.
  m_Tools.Options().Edges = true;
  Place(5);
  m_Tools.cmdFinalizePolygon_Click();
  EXPECT_EQ(Triangles(m_Part), 3 + 10 + 3);
  m_Tools.Options().PolygonOrder = 0;
  Place(6);
  m_Tools.cmdFinalizePolygon_Click();
  EXPECT_EQ(Triangles(m_Part), 16 + 12 + 4);
}

// Finalizing two points inserts nothing and keeps them: three more make 5, and removing one leaves
// 4.
TEST_F(PolygonToolTest, RemovingFinalizingTooFewAndTheLimit) {
  Place(2);
  m_Tools.cmdFinalizePolygon_Click();
  EXPECT_EQ(Triangles(m_Part), 0);
  EXPECT_TRUE(m_Services.History.empty());
  Place(3);
  m_Tools.cmdRemoveLastPoint_Click();
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 4);
  // Backspace (8) removes a point; other keys, such as 65, do not.
  m_Tools.KeyDown(8, 0);  // Backspace
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 3);
  m_Tools.KeyDown(65, 0);
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 3);
  m_Tools.SelectTool(7);
  Place(1);
  m_Tools.cmdRemoveLastPoint_Click();
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 0);

  // The list holds at most 256 points. The next point is refused with a message box.
  Place(256);
  m_Tools.AddPolygonPoint({9, 9, 9});
  EXPECT_EQ(m_Tools.State().PolygonPointCount, 256);
  EXPECT_EQ(Boxes(), std::vector<WString>{u"The maximum number of triangles in a polygon is exceeded."});

  // The triangle is inserted even into a hidden part, and a message says it is not visible.
  m_Tools.SelectTool(7);
  m_Views.HiddenParts = {m_Part};
  Place(3);
  m_Tools.cmdFinalizePolygon_Click();
  EXPECT_EQ(Triangles(m_Part), 1);
  EXPECT_EQ(Boxes().back(),
            u"The polygon that you created exist in a part that is not visible because you are not showing one of it's "
            u"detail levels.");
}

// The counterclockwise triangle in the XY plane gives the normal (0, 0, 1) and an extrude offset
// of 0.25 along it. When corners coincide the direction falls back to (0, 1, 0).
TEST_F(PolygonToolTest, TheNormalSumsTheTrianglesOfTheChosenOrder) {
  m_Tools.AddPolygonPoint({0, 0, 0});
  m_Tools.AddPolygonPoint({1, 0, 0});
  m_Tools.AddPolygonPoint({0, 1, 0});
  ExpectNear3(m_Tools.State().ExtrudeDirection, {0, 0, 1});
  ExpectNear3(m_Tools.State().ExtrudeOffset, {0, 0, 0.25f});
  m_Tools.SelectTool(7);
  m_Tools.AddPolygonPoint({0, 0, 0});
  m_Tools.AddPolygonPoint({0, 0, 0});
  m_Tools.AddPolygonPoint({1, 0, 0});
  ExpectNear3(m_Tools.State().ExtrudeDirection, {0, 1, 0});  // coinciding corners
}

// With every view's scale at 0, move and rotate drags must still leave the corners finite.
TEST_F(ToolsTest, AViewWithoutScaleLeavesTheCursorAndTheModelFinite) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  for (ViewInfo& view : m_Host.FormData.Views) view.Scale = 0;
  Drag(1, At(0, 0), At(1, 1));
  Drag(3, At(0, 0), At(1, 1));
  const Vector3 p = Pos(part, 0, 1);
  EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
}

// A seeded stream of events, tools, options and view hits (also ones the layout cannot give)
// on a small model: nothing crashes, the model keeps finite corners and the engine reports no
// refused call.
TEST_F(ToolsTest, ASeededStreamOfEventsKeepsTheModelSound) {
  // Seed 7 makes the stream repeat from run to run. Coordinates run from -200 to 1699 twips, and
  // tool indexes from -1 to 15.
  const int part = AddPart();
  m_Services.ActivePartIndex = part;
  m_Host.PartsListed = 1;
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  AddTriangle(part, {1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0}, false);
  std::minstd_rand random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto coordinate = [&] { return static_cast<float>(pick(1900)) - 200; };
  for (int step = 0; step < 5000; ++step) {
    // Three picks in four use the left button.
    const short shift = static_cast<short>(pick(8)), button = static_cast<short>(pick(4) ? 1 : 2);
    switch (pick(12)) {
      case 0: m_Tools.SelectTool(static_cast<short>(pick(17) - 1)); break;
      // Half the picks use view modes from kViewFront down to five below it.
      case 1: m_Host.FormData.Views[0].ViewMode = pick(2) ? kViewFront - pick(6) : pick(9); break;
      // Three picks in four keep the {-2, 0, 0} hit; the rest try view indexes from -2 to 3 and
      // modes from -2 to 17.
      case 2: m_Views.Hit = pick(4) ? ViewHit{-2, 0, 0} : ViewHit{pick(6) - 2, pick(3), pick(20) - 2}; break;
      case 3: m_Tools.Options().MirrorDirection = pick(3) - 1, m_Tools.Options().ProjectionOrientation = pick(5) - 1; break;
      case 4: m_Tools.Options().PolygonOrder = pick(3) - 1, m_Tools.Options().Edges = pick(2), m_Tools.Options().BackSide = pick(2); break;
      case 5: m_Tools.cmdFinalizePolygon_Click(); break;
      case 6: m_Tools.cmdRemoveLastPoint_Click(); break;
      case 7: m_Tools.KeyDown(static_cast<short>(pick(256)), shift); break;
      case 8: m_Tools.MouseDown(button, shift, coordinate(), coordinate()); break;
      case 9: m_Tools.MouseUp(button, shift, coordinate(), coordinate()); break;
      default: m_Tools.MouseMove(0, shift, coordinate(), coordinate()); break;
    }
    // Deselecting everything once the part passes 400 triangles stops extrudes and copies from
    // growing it further.
    if (Triangles(part) > 400) m_Tools.SelectAllVertices(0);  // keep extrusions and copies small
  }
  // Every corner of every triangle must be finite after the whole stream.
  for (int t = 0; t < Triangles(part); ++t)
    for (int v = 0; v < 3; ++v) {
      const Vector3 p = Pos(part, t, v);
      ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z)) << t;
    }
  EXPECT_TRUE(NoEngineMessages());
}
