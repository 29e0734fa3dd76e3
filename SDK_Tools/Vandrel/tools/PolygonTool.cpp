// The polygon tool: the normal and extrusion of the placed points, removing the last point, and
// building the polygon as a clockwise fan or a strip, optionally with a back side and edges.
#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/tools/Tools.h"


// The normal is the sum of the unit normals of the triangles in the same order
// InsertPolygonTriangles builds them; with fewer than 3 points the old direction stays.
void Tools::UpdatePolygonNormal() {
  const int c = m_State.PolygonPointCount;
  if (c < 3) return;
  const auto& P = m_State.PolygonPoints;
  Vector3 sum;
  auto add = [&](int a, int b, int d) { sum = AddVector3(sum, NormalizeVector3(TriangleNormal(P[a], P[b], P[d]))); };
  if (m_Options.PolygonOrder == 0) {
    // Fan triangles (i, i - 1, 0), e.g. for 4 points (2,1,0) and (3,2,0).
    for (int i = 2; i <= c - 1; ++i) add(i, i - 1, 0);
  } else if (m_Options.PolygonOrder == 1) {
    // Strip triangles alternate their winding, e.g. for 5 points (2,1,0), (4,3,2) and then (3,1,2)
    // below.
    for (int i = 2; i <= c - 1; i += 2) add(i, i - 1, i - 2);
    for (int i = 3; i <= c - 1; i += 2) add(i, i - 2, i - 1);
  }
  m_State.ExtrudeDirection = NormalizeVector3(sum);  // (0, 0, 1) for a zero sum
  UpdateExtrudeOffset();
}

void Tools::cmdRemoveLastPoint_Click() {
  // Removing from 0 or 1 point clears the whole polygon.
  if (m_State.PolygonPointCount < 2) {
    ResetToolAction();
    m_State.PolygonPointCount = 0;
  } else {
    --m_State.PolygonPointCount;
  }
  UpdateTools();
}

void Tools::cmdFinalizePolygon_Click() {
  if (m_State.Tool == kToolPolygon) FinalizePolygon();
  UpdateTools();
}

void Tools::FinalizePolygon() {
  // With fewer than 3 points or no active part nothing happens and no undo step is pushed.
  if (m_State.PolygonPointCount < 3) return;
  const int part = Services().ActivePart();
  if (part < 0) return;
  Services().AddToHistory(u"creating polygon");
  // The warning does not stop the insertion.
  if (!m_Views.IsPartVisible(part))
    MsgBox(u"The polygon that you created exist in a part that is not visible because you are not showing one of it's "
           u"detail levels.",
           MB_OK | MB_ICONINFORMATION, u"Invisible result!");
  InsertPolygonTriangles();
  m_State.PolygonPointCount = 0;
  Services().DrawVertexTable();
  UpdateTools();
}

void Tools::InsertPolygonTriangles() {
  const int c = m_State.PolygonPointCount;
  const auto& P = m_State.PolygonPoints;
  const Vector3 E = m_State.ExtrudeOffset;
  // With Edges the face is moved by the extrusion offset and quads join each outline edge to its
  // moved copy; otherwise F is zero and no quads are built.
  const Vector3 F = m_Options.Edges ? E : Vector3{};
  const bool fan = m_Options.PolygonOrder == 0, strip = m_Options.PolygonOrder == 1;
  const int model = m_Host.Data().Model;
  // The part is read again before each insertion, as the list may change under a message box.
  auto quad = [&](int a, int b) {
    m_Shapes.InsertQuad(model, Services().ActivePart(), AddVector3(P[a], E), P[a], P[b], AddVector3(P[b], E));
  };
  auto triangle = [&](const Vector3& a, const Vector3& b, const Vector3& d) {
    m_Shapes.InsertTriangle(model, Services().ActivePart(), a, b, d);
  };
  if (m_Options.Edges) {
    if (fan) {
      for (int i = 0; i <= c - 2; ++i) quad(i, i + 1);
      // The closing edge from the last point back to the first.
      quad(c - 1, 0);
    } else if (strip) {
      // The strip's outline is edge 0-1, the steps along each side and an end edge; e.g. 5 points
      // give quads (0,1), (1,3), (2,0), (4,2) and (3,4).
      if (c >= 2) quad(0, 1);
      for (int i = 3; i <= c - 1; i += 2) quad(i - 2, i);
      for (int i = 2; i <= c - 1; i += 2) quad(i, i - 2);
      if (c >= 3) {
        if (c % 2 == 0)
          quad(c - 1, c - 2);
        else
          quad(c - 2, c - 1);
      }
    }
  }
  if (fan) {
    // E.g. 4 points give (0,2,3) and then (0,1,2); the back side swaps the last two corners and
    // uses the points without F.
    for (int count = c; count > 2; --count) {
      const int a = count - 2, b = count - 1;
      triangle(AddVector3(P[0], F), AddVector3(P[a], F), AddVector3(P[b], F));
      if (m_Options.BackSide) triangle(P[0], P[b], P[a]);
    }
  } else if (strip) {
    for (int i = 2; i <= c - 1; i += 2) {
      triangle(AddVector3(P[i - 2], F), AddVector3(P[i - 1], F), AddVector3(P[i], F));
      if (m_Options.BackSide) triangle(P[i - 1], P[i - 2], P[i]);
    }
    for (int i = 3; i <= c - 1; i += 2) {
      triangle(AddVector3(P[i - 1], F), AddVector3(P[i - 2], F), AddVector3(P[i], F));
      if (m_Options.BackSide) triangle(P[i - 2], P[i - 1], P[i]);
    }
  }
  m_State.PolygonPointCount = 0;
  Services().SetModified();
}
