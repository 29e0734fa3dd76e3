// Edits of the whole selection: the extrusion's side triangles, the copies of fully selected
// triangles before a transform, "Flip sides" and the planar texture projection.
#include "SDK_Tools/Vandrel/tools/Tools.h"

// Each partly selected triangle is compared with every other triangle of its part by position
// (closer than 1e-7); each edge whose two corners both lie on that other triangle goes to
// ExtrudeEdge.
void Tools::ExtrudeSelection() {
  const int parts = m_Model.PartCount();
  for (int p = 0; p < parts; ++p) {
    const int n = m_Model.TriangleCount(p);  // side triangles appended meanwhile are not examined
    for (int t = 0; t < n; ++t) {
      if (!m_Model.IsTrianglePartlySelected(p, t)) continue;
      Vector3 pos[3];
      bool selected[3];
      for (int k = 0; k < 3; ++k) {
        pos[k] = m_Model.Position(p, t, k);
        selected[k] = m_Model.IsVertexSelected(p, t, k);
      }
      for (int t2 = 0; t2 < n; ++t2) {
        if (t2 == t) continue;
        Vector3 q[3];
        for (int m = 0; m < 3; ++m) q[m] = m_Model.Position(p, t2, m);
        bool shared[3] = {}, boundary[3] = {};
        for (int k = 0; k < 3; ++k)
          for (int m = 0; m < 3; ++m)
            if (DistanceVector3(pos[k], q[m]) < 1e-7f) {
              shared[k] = true;
              // A boundary corner is selected here but unselected in the touching triangle.
              boundary[k] = selected[k] && !m_Model.IsVertexSelected(p, t2, m);
            }
        for (int i = 0; i < 3; ++i) {
          const int j = (i + 1) % 3;
          if (shared[i] && shared[j])
            ExtrudeEdge(p, t, i, j, boundary[i], boundary[j], selected[i] && selected[j] ? 1.0f : 0.0f);
        }
      }
    }
  }
}

// A boundary edge gets a quad between its staying and its moving copy; an edge with one
// boundary corner a single triangle whose third corner moves only with both edge corners.
void Tools::ExtrudeEdge(int p, int t, int i, int j, bool boundaryI, bool boundaryJ, float flag) {
  struct Corner {
    bool AtB;
    float Selected;
  };
  struct SideTriangle {
    Corner C[3];
  };
  SideTriangle sides[2];
  int count = 0;
  // Both corners on the boundary: two triangles make the quad, with Selected 1 marking the copy
  // that moves with the selection.
  if (boundaryI && boundaryJ) {
    sides[count++] = {{{false, 1}, {true, 0}, {true, 1}}};
    sides[count++] = {{{false, 1}, {false, 0}, {true, 0}}};
  } else if (boundaryI) {
    sides[count++] = {{{false, 1}, {false, 0}, {true, flag}}};
  } else if (boundaryJ) {
    sides[count++] = {{{false, flag}, {true, 0}, {true, 1}}};
  }
  if (count == 0) return;
  const Vector3 a = m_Model.Position(p, t, i), b = m_Model.Position(p, t, j);
  QUELMFacade& engine = Engine();
  const int model = m_Host.Data().Model;
  for (int n = 0; n < count; ++n) {
    // The new triangle's index, used for setting its corners below.
    const int added = engine.Model_Part_InsertTriangle(model, p);
    Check();
    // Writing the listed corners into slots 0, 2, 1 reverses their winding.
    for (int k : {0, 2, 1}) {
      const Corner& c = sides[n].C[k];
      const Vector3& at = c.AtB ? b : a;
      m_Model.SetPosition(p, added, k, at);
      m_Model.SetSelected(p, added, k, c.Selected);
    }
  }
}

void Tools::DuplicateSelectedTriangles() {
  QUELMFacade& engine = Engine();
  const int model = m_Host.Data().Model;
  const int parts = m_Model.PartCount();
  for (int p = 0; p < parts; ++p) {
    const int n = m_Model.TriangleCount(p);  // copies appended meanwhile are not visited
    for (int t = 0; t < n; ++t) {
      // Only the copies stay selected, so the transform that follows moves the copies and leaves
      // the originals; triangles not fully selected lose their selection too.
      if (m_Model.IsTriangleFullySelected(p, t)) {
        const int copy = engine.Model_Part_Triangle_CreateCopy(model, p, t, model, p);
        Check();
        for (int k = 0; k < 3; ++k) {
          m_Model.SetSelected(p, t, k, 0);
          m_Model.SetSelected(p, copy, k, 1);
        }
      } else {
        for (int k = 0; k < 3; ++k) m_Model.SetSelected(p, t, k, 0);
      }
    }
  }
  Services().DrawVertexTable();
}

void Tools::mnuFlip_Click() {
  if (!ModelLoaded()) return;
  bool pushed = false;
  m_Model.ForEachTriangle([&](int p, int t) {
    if (!m_Model.IsTriangleFullySelected(p, t)) return;
    // One undo step for all flips, pushed only if a triangle is flipped; SetModified runs even
    // when none is.
    if (!pushed) Services().AddToHistory(u"flipping triangles");
    pushed = true;
    Engine().Model_Part_Triangle_Flip(m_Host.Data().Model, p, t);
    Check();
  });
  Services().SetModified();
  Services().DrawVertexTable();
}

void Tools::ApplyPlanarProjection() {
  // The plane's matrix comes back through the shell, and its inverse takes model positions into
  // the plane's local space.
  Engine().Instance_Get4x4System_OutM4(m_Host.Display().PlaneInstance);
  Check();
  const Matrix4 inverse = InverseMatrix4(Services().Shell().ReadMatrix4());
  Services().AddToHistory(u"applied texture projection");
  m_Model.ForEachTriangle([&](int p, int t) {
    Vector3 local[3];
    for (int k = 0; k < 3; ++k) local[k] = TransformPointByMatrix4(m_Model.Position(p, t, k), inverse);
    for (int k = 0; k < 3; ++k) {
      if (!m_Model.IsVertexSelected(p, t, k)) continue;
      Vector4 uv = m_Model.TexCoord(p, t, k);
      // Local -0.5..0.5 maps to 0..1 with V flipped, e.g. local (0.25, 0.25) gives u 0.75, v 0.25.
      const float u = local[k].X + 0.5f, v = 0.5f - local[k].Y;
      if (m_Options.UV1) uv.X = u, uv.Y = v;
      if (m_Options.UV2) uv.Z = u, uv.W = v;
      m_Model.SetTexCoord(p, t, k, uv);
    }
  });
  Services().SetModified();
  Services().DrawVertexTable();
}
