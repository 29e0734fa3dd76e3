// The editor's standard module Shapes: the display names of the collision-shape types, the
// insertion of triangles, quads and the four basic meshes (box, sphere, cone, cylinder) into a
// part of a model in a local frame, the model shape descriptions of those four types, and one
// cached engine model per basic shape and detail that the views draw shapes with. Every mesh
// lives in an engine model and is built through Model_ calls.
#pragma once
#include <array>
#include <functional>

#include "hosts/engineshell/EngineShell.h"

// A display model built on first request and kept for the whole run.
struct ShapeModelCache {
  bool Created = false;
  int Model = 0;
};

class Shapes {
 public:
  static constexpr int kMaxDetail = 16;

  // random gives the uniform numbers in [0, 1) that inserted corners get as texture coordinates.
  Shapes(QUELMFacade& engine, EngineShell& shell, std::function<float()> random)
      : m_Engine(engine), m_Shell(shell), m_Random(std::move(random)) {}

  static WString GetShapeTypeName(int shapeType);

  // Appends one selected triangle with random texture coordinates and its faceted normal.
  void InsertTriangle(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c);
  void InsertQuad(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
  // The same with local points placed at p + x X + y Y + z Z of the frame (p, axes).
  void InsertTriangleLocal(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c,
                           const Vector3& p, const Matrix3& axes);
  void InsertQuadLocal(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c,
                       const Vector3& d, const Vector3& p, const Matrix3& axes);

  // The basic meshes over the local cube [-1, 1]^3: 12, 12 N^2, 2 S and 4 S triangles.
  void InsertBox(int model, int part, const Vector3& p, const Matrix3& axes);
  void InsertSphere(int model, int part, const Vector3& p, const Matrix3& axes, int n);
  void InsertCone(int model, int part, const Vector3& p, const Matrix3& axes, int s);
  void InsertCylinder(int model, int part, const Vector3& p, const Matrix3& axes, int s);

  // Appends a shape description named "No name" and returns its index.
  int CreateModelShape(int model, const Vector3& p, const Matrix3& unitAxes, const Vector3& halfExtents,
                       float radius, int shapeType);
  // Shape descriptions from a scaled local frame.
  int CreateBoxShape(int model, const Vector3& p, const Matrix3& axes);
  int CreateCylinderShape(int model, const Vector3& p, const Matrix3& axes);
  int CreateConeShape(int model, const Vector3& p, const Matrix3& axes);
  int CreateSphereShape(int model, const Vector3& p, const Matrix3& axes);

  // The cache's model, built on first use (Detail is the sphere's cells per face edge and a
  // quarter of the cone's and cylinder's sides).
  int GetShape(ShapeModelCache& cache, int shapeType, int detail);
  // The display model of a basic shape type, 0 for a type without geometry. Details outside
  // 1 to 16 use the nearest of them.
  int GetBasicShapeModel(int shapeType, int detail);

 private:
  void InsertSpherePatch(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c,
                         const Vector3& d, int n, const Vector3& p, const Matrix3& axes);
  void Check() { m_Shell.CheckEngineMessages(); }

  QUELMFacade& m_Engine;
  EngineShell& m_Shell;
  std::function<float()> m_Random;
  ShapeModelCache m_BoxShapeCache;
  std::array<ShapeModelCache, kMaxDetail> m_SphereShapeCache, m_ConeShapeCache, m_CylinderShapeCache;
};
