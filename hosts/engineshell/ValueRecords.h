// The editor's small value records, the shapes in which vectors and matrices come back from
// the engine's vector registers: plain 32-bit floats, passed and returned by value.
#pragma once

struct Vector3 {
  float X = 0, Y = 0, Z = 0;
};

struct Vector4 {
  float X = 0, Y = 0, Z = 0, W = 0;
};

// A rotation or axis system, one axis per row.
struct Matrix3 {
  Vector3 XAxis, YAxis, ZAxis;
};

// The engine's 4x4 system: rows 1 to 3 the axes, row 4 the position (register sets 1 to 4).
struct Matrix4 {
  Vector4 XAxis, YAxis, ZAxis, Position;
};
