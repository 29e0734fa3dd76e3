// Reads and writes of the edited model's corners as the model operations make them: one engine
// call per value, each followed by the engine message check, the vectors read back from the
// registers; the walk over every corner in index order; the frame of the edits that are a step
// only when they change something; and the selection helpers.
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "SDK_Tools/Vandrel/operations/EditorServices.h"

class ModelAccess {
 public:
  explicit ModelAccess(EditorServices& services) : m_S(services) {}

  EditorServices& Services() { return m_S; }
  QUELMFacade& Engine() { return m_S.Engine(); }
  int Model() { return m_S.Model(); }
  void Check() { m_S.Shell().CheckEngineMessages(); }

  int PartCount() { return m_S.Shell().GetPartCount(m_S.Model()); }
  int TriangleCount(int part) { return m_S.Shell().GetTriangleCount(m_S.Model(), part); }

  // Calls f(part, triangle) for every triangle, or f(part, triangle, vertex) for every corner,
  // parts and triangles ascending; the counts are read as the walk reaches them. Of the edited
  // model, or of the model given from its part firstPart on.
  template <class F> void ForEachTriangle(F f) { ForEachTriangleOf(Model(), f); }
  template <class F> void ForEachCorner(F f) { ForEachCornerOf(Model(), f); }
  template <class F> void ForEachTriangleOf(int model, F f, int firstPart = 0) {
    EngineShell& shell = m_S.Shell();
    for (int p = firstPart, parts = shell.GetPartCount(model); p < parts; ++p)
      for (int t = 0, triangles = shell.GetTriangleCount(model, p); t < triangles; ++t) f(p, t);
  }
  template <class F> void ForEachCornerOf(int model, F f, int firstPart = 0) {
    ForEachTriangleOf(
        model,
        [&](int p, int t) {
          for (int v = 0; v < 3; ++v) f(p, t, v);
        },
        firstPart);
  }
  // Calls f(part, triangle, vertex, bone) for every corner bound to a bone of the edited model,
  // in the walk's order. The bone count is read once (no walk adds or removes bones), and the
  // reads of the bone indices, of corners that the counts name, are checked once after the walk:
  // what f calls checks its own calls, and takes any message before them along.
  template <class F> void ForEachBoundCorner(F f) {
    QUELMFacade& engine = Engine();
    const int model = Model(), bones = m_S.Shell().GetBoneCount(model);
    ForEachCorner([&](int p, int t, int v) {
      engine.Model_Part_Vertice_GetBoneData_OutV4(model, p, t, v);
      const int bone = EngineShell::NamedBone(engine.GetW1(), bones);
      if (bone >= 0) f(p, t, v, bone);
    });
    Check();
  }

  // Edits that are a step only when they change something. The changes are all found before the
  // first is made (a corner's values never depend on another corner's), so an edit that would
  // change no value records nothing and leaves the modified flag as it was.
  template <class C> struct CornerChange {
    int Part, Triangle, Vertex;
    C Value;
  };
  // What find(part, triangle, vertex) gives each corner, in the walk's order; std::nullopt for a
  // corner the edit leaves as it is.
  template <class C, class F> std::vector<CornerChange<C>> FindChanges(F find) {
    std::vector<CornerChange<C>> changes;
    ForEachCorner([&](int p, int t, int v) {
      if (std::optional<C> value = find(p, t, v)) changes.push_back({p, t, v, std::move(*value)});
    });
    return changes;
  }
  // Only when changes: records the step, runs edit, marks the model modified and draws the vertex
  // table. Returns changes.
  template <class E> bool RecordStep(const char16_t* description, bool changes, E edit) {
    if (!changes) return false;
    m_S.AddToHistory(description);
    edit();
    m_S.SetModified();
    m_S.DrawVertexTable();
    return true;
  }
  // The edit of the selected corners whose changes find gives: apply(change) makes each, all as
  // one step.
  template <class C, class F, class A> bool EditSelectedCorners(const char16_t* description, F find, A apply) {
    const std::vector<CornerChange<C>> changes = FindChanges<C>([&](int p, int t, int v) -> std::optional<C> {
      if (!IsVertexSelected(p, t, v)) return std::nullopt;
      return find(p, t, v);
    });
    return RecordStep(description, !changes.empty(), [&] {
      for (const CornerChange<C>& change : changes) apply(change);
    });
  }

  // Selected: a selection value above 0.5.
  bool IsVertexSelected(int p, int t, int v) { return m_S.Shell().IsVertexSelected(m_S.Model(), p, t, v); }
  float Selection(int p, int t, int v);
  bool IsTriangleFullySelected(int p, int t);
  bool IsTrianglePartlySelected(int p, int t);
  void SetSelected(int p, int t, int v, float value);
  void SelectPartVertices(int part, float value);
  // Every part's corners, then SelectionChanged.
  void SelectAllVertices(float value);

  Vector3 Position(int p, int t, int v) { return m_S.Shell().GetVertexPos(m_S.Model(), p, t, v); }
  Vector3 Normal(int p, int t, int v);
  Vector4 A(int p, int t, int v);
  Vector4 B(int p, int t, int v);
  Vector4 Color(int p, int t, int v);
  Vector4 TexCoord(int p, int t, int v);
  Vector4 BoneData(int p, int t, int v);
  // The bone the corner is bound to: -1 for an unbound corner and for one whose W names no bone
  // of the model (so that its vectors stay as they are).
  int BoneIndex(int p, int t, int v) { return m_S.Shell().GetVertexBoneIndex(m_S.Model(), p, t, v); }

  void SetPosition(int p, int t, int v, const Vector3& value);
  void SetNormal(int p, int t, int v, const Vector3& value);
  void SetA(int p, int t, int v, const Vector4& value);
  void SetB(int p, int t, int v, const Vector4& value);
  void SetColor(int p, int t, int v, const Vector4& value);
  void SetTexCoord(int p, int t, int v, const Vector4& value);
  void SetBoneData(int p, int t, int v, const Vector4& value);

 private:
  Vector4 Registers4() { return m_S.Shell().ReadVector4(); }

  EditorServices& m_S;
};
