/*
 * Removes triangles that are selected, degenerate or duplicated, removes parts with no triangles,
 * and moves selected triangles into the active part. Each deletion uses the engine's order-keeping
 * delete followed by m_Model.Check(). The loops run from the highest index down, so a deletion
 * shifts only entries already visited. A history step is recorded before the first change, where
 * an operation records one. ValidateEverything chains these operations and then validates the
 * bones.
 */
#include "SDK_Tools/Vandrel/operations/CleaningOperations.h"

#include <algorithm>
#include <string>
#include <vector>

#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/modules/Math.h"

namespace {

// A triangle with any edge shorter than this counts as invisible, for example one with two
// coincident corners.
constexpr float kInvisibleDistance = 1e-7f;
// Corners closer than this count as the same point when looking for duplicate triangles.
constexpr float kDoubleDistance = 0.0001f;

// "1 <one>" or "<n> <many>" with the surrounding texts; nothing for 0.
void ShowCount(int n, const char16_t* before, const char16_t* one, const char16_t* many) {
  // A count of 0 or less shows no box.
  if (n == 1) ShowPlainBox(WString(before) + u"1" + one);
  if (n >= 2) ShowPlainBox(WString(before) + FromAnsi(std::to_string(n)) + many);
}

struct Corners {
  Vector3 C[3];
};

}  // namespace

// Marks the model modified even when no triangle was fully selected.
void CleaningOperations::DeleteSelectedTriangles() {
  EditorServices& s = m_Model.Services();
  bool recorded = false;
  for (int p = 0, parts = m_Model.PartCount(); p < parts; ++p) {
    for (int t = m_Model.TriangleCount(p) - 1; t >= 0; --t) {
      if (!m_Model.IsTriangleFullySelected(p, t)) continue;
      if (!recorded) s.AddToHistory(u"deleting triangles");
      recorded = true;
      m_Model.Engine().Model_Part_DeleteTriangle_PreserveOrder(m_Model.Model(), p, t);
      m_Model.Check();
    }
  }
  s.SetModified();
  s.DrawVertexTable();
}

// Records no history step of its own and returns the number of triangles removed. The check covers
// all three edges, so a triangle with any one short edge is deleted.
int CleaningOperations::RemoveInvisibleTriangles(bool showMessage) {
  int n = 0;
  for (int p = 0, parts = m_Model.PartCount(); p < parts; ++p) {
    for (int t = m_Model.TriangleCount(p) - 1; t >= 0; --t) {
      const Vector3 c0 = m_Model.Position(p, t, 0), c1 = m_Model.Position(p, t, 1), c2 = m_Model.Position(p, t, 2);
      const bool visible = DistanceVector3(c0, c1) >= kInvisibleDistance && DistanceVector3(c1, c2) >= kInvisibleDistance &&
                           DistanceVector3(c2, c0) >= kInvisibleDistance;
      if (visible) continue;
      m_Model.Engine().Model_Part_DeleteTriangle_PreserveOrder(m_Model.Model(), p, t);
      m_Model.Check();
      ++n;
    }
  }
  if (showMessage) ShowCount(n, u"", u" invisible triangle was removed.", u" invisible triangles were removed.");
  m_Model.Services().SetModified();
  return n;
}

void CleaningOperations::mnuRemoveInvisibleTriangles_Click() {
  RemoveInvisibleTriangles(true);
  m_Model.Services().DrawVertexTable();
}

void CleaningOperations::mnuRemoveDoubleTriangles_Click() {
  EditorServices& s = m_Model.Services();
  int n = 0;
  for (int p = 0, parts = m_Model.PartCount(); p < parts; ++p) {
    // The part's corners are read once; a removed triangle leaves the copy too, so the earlier
    // triangles keep their indices in both.
    std::vector<Corners> corners(static_cast<size_t>(std::max(m_Model.TriangleCount(p), 0)));
    for (size_t t = 0; t < corners.size(); ++t)
      for (int v = 0; v < 3; ++v) corners[t].C[v] = m_Model.Position(p, static_cast<int>(t), v);
    // Each triangle is compared with every earlier one, and on a match the later one is deleted.
    // With triangles 0 and 2 identical, 2 goes and 0 stays. The break moves on to the next lower
    // i, whose index the erase did not change.
    for (int i = static_cast<int>(corners.size()) - 1; i >= 1; --i) {
      const Corners& a = corners[static_cast<size_t>(i)];
      for (int j = 0; j < i; ++j) {
        const Corners& b = corners[static_cast<size_t>(j)];
        bool copy = false;
        // Only the cyclic rotations: the same corners in reversed winding are the back side.
        for (int r = 0; r < 3 && !copy; ++r) {
          // For a = (P, Q, R), r = 1 matches b = (Q, R, P), while b = (P, R, Q) matches for no r.
          copy = DistanceVector3(a.C[0], b.C[r % 3]) < kDoubleDistance &&
                 DistanceVector3(a.C[1], b.C[(r + 1) % 3]) < kDoubleDistance &&
                 DistanceVector3(a.C[2], b.C[(r + 2) % 3]) < kDoubleDistance;
        }
        if (!copy) continue;
        // Only the first removal records the step and marks the model modified.
        if (n == 0) {
          s.AddToHistory(u"removing double triangles");
          s.SetModified();
        }
        m_Model.Engine().Model_Part_DeleteTriangle_PreserveOrder(m_Model.Model(), p, i);
        m_Model.Check();
        corners.erase(corners.begin() + i);
        ++n;
        break;
      }
    }
  }
  ShowCount(n, u"Deleted ", u" triangle.", u" triangles.");
  s.DrawVertexTable();
}

void CleaningOperations::mnuRemoveEmptyParts_Click() {
  EditorServices& s = m_Model.Services();
  int n = 0;
  // Walks backwards so that deleting part p leaves the indices of parts not yet visited unchanged.
  for (int p = m_Model.PartCount() - 1; p >= 0; --p) {
    if (m_Model.TriangleCount(p) != 0) continue;
    if (n == 0) {
      s.AddToHistory(u"removing empty parts");
      s.SetModified();
    }
    m_Model.Engine().Model_Part_Delete_PreserveOrder(m_Model.Model(), p);
    m_Model.Check();
    ++n;
  }
  ShowCount(n, u"Deleted ", u" empty part.", u" empty parts.");
  s.UpdatePartList();
}

void CleaningOperations::mnuValidateEverything_Click() {
  // Triangles are removed first, so a part they leave empty is then removed with the empty parts.
  mnuRemoveInvisibleTriangles_Click();
  mnuRemoveDoubleTriangles_Click();
  mnuRemoveEmptyParts_Click();
  m_Bones.ValidateAllBones();
  MsgBox(u"The validation is completed.", MB_OK | MB_ICONINFORMATION, u"Done!");
}

// Fully selected triangles of the other parts are copied into the active part. The destination's
// corners are then deselected, so that DeleteSelectedTriangles removes only the originals. Finally
// the selection is cleared.
void CleaningOperations::cmdSelectedToPart_Click() {
  EditorServices& s = m_Model.Services();
  const int destination = s.ActivePart();
  if (destination < 0) {
    ShowPlainBox(u"You must choose an \"Active part\" to move the triangles to.");
    return;
  }
  bool recorded = false;
  for (int p = 0, parts = m_Model.PartCount(); p < parts; ++p) {
    if (p == destination) continue;
    // The triangle count is read once. Copies go to another part, so part p keeps its count
    // throughout the loop.
    for (int t = 0, triangles = m_Model.TriangleCount(p); t < triangles; ++t) {
      if (!m_Model.IsTriangleFullySelected(p, t)) continue;
      if (!recorded) s.AddToHistory(u"adopting triangles");
      recorded = true;
      const int copy = m_Model.Engine().Model_Part_Triangle_CreateCopy(m_Model.Model(), p, t, m_Model.Model(), destination);
      m_Model.Check();
      // A triangle the engine did not copy (a full or missing destination) must not be deleted
      // with the copied ones.
      if (copy < 0)
        for (int v = 0; v < 3; ++v) m_Model.SetSelected(p, t, v, 0);
    }
  }
  // Deselects the copies and the destination's own triangles so that the delete below leaves them
  // in place.
  m_Model.SelectPartVertices(destination, 0);
  s.SelectionChanged();
  DeleteSelectedTriangles();
  m_Model.SelectAllVertices(0);
  s.SetModified();
  s.DrawVertexTable();
}
