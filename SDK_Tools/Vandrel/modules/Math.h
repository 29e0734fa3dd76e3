// The editor's Math module: small value records and pure functions on them (vectors, the
// engine's row-layout matrices, rotations by degrees, interpolation, clamping, triangle normals,
// an affine inverse). Each result component is computed in double from the float inputs and
// rounded to float once, when it is stored.
#pragma once
#include <cstdint>
#include <functional>

#include "hosts/engineshell/ValueRecords.h"

struct Vector2 {
  float X = 0, Y = 0;
};

// An axis-aligned box.
struct Box3 {
  Vector3 Min, Max;
};

// The key state IsKeyDown reads: the host feeds it from its key events (Escape ends a mouse
// capture). Returns the previous source; an empty one means no key is down.
std::function<bool(int keyCode)> SetKeyStateSource(std::function<bool(int keyCode)> source);
bool IsKeyDown(int KeyCode);

uint8_t FloatToByte(float Value);
float MinFloat(float A, float B);
float MaxFloat(float A, float B);
int ClampLong(int Value, int Min, int Max);
float Saturate(float X);
float Lerp(float A, float B, float T);
// 0 when A equals B.
float InverseLerp(float A, float B, float X);
// Radians; 0 for X >= 1 and pi for X <= -1.
float ArcCos(float X);

Vector2 MakeVector2(float X, float Y);
Vector3 MakeVector3(float X, float Y, float Z);
Vector4 MakeVector4(float X, float Y, float Z, float W);
Vector3 Vector4ToVector3(const Vector4& V);
Matrix3 MakeMatrix3(const Vector3& XAxis, const Vector3& YAxis, const Vector3& ZAxis);
Matrix3 IdentityMatrix3();
Matrix3 Matrix4ToMatrix3(const Matrix4& M);
Box3 BoxFromCorners(const Vector3& A, const Vector3& B);

Vector2 AddVector2(const Vector2& A, const Vector2& B);
Vector3 AddVector3(const Vector3& A, const Vector3& B);
Vector2 SubtractVector2(const Vector2& A, const Vector2& B);
Vector3 SubtractVector3(const Vector3& A, const Vector3& B);
Vector2 FromToVector2(const Vector2& A, const Vector2& B);
Vector3 FromToVector3(const Vector3& A, const Vector3& B);
Vector2 MultiplyVector2(const Vector2& A, const Vector2& B);
Vector3 MultiplyVector3(const Vector3& A, const Vector3& B);
Vector2 ScaleVector2(const Vector2& V, float S);
Vector3 ScaleVector3(const Vector3& V, float S);
// Plain division: S = 0 gives infinities (or NaN for a zero component).
Vector2 DivideVector2(const Vector2& V, float S);
Vector3 DivideVector3(const Vector3& V, float S);
Vector2 AverageVector2(const Vector2& A, const Vector2& B);
Vector3 AverageVector3(const Vector3& A, const Vector3& B);
float LengthVector2(const Vector2& V);
float LengthVector3(const Vector3& V);
float DistanceVector2(const Vector2& A, const Vector2& B);
float DistanceVector3(const Vector3& A, const Vector3& B);
// Whether every component is a finite number.
bool IsFinite(const Vector2& V);
bool IsFinite(const Vector3& V);
// A zero-length V gives (0, 1) and (0, 0, 1), and so does a V with a NaN component; a V whose
// length is no finite float points along its infinities (or its largest components), so the
// result is always a unit vector.
Vector2 NormalizeVector2(const Vector2& V);
Vector3 NormalizeVector3(const Vector3& V);

void AddScaledVector2(Vector2& V, const Vector2& W, float S);
Vector3 MinVector3(const Vector3& A, const Vector3& B);
Vector3 MaxVector3(const Vector3& A, const Vector3& B);
Vector4 MinVector4(const Vector4& A, const Vector4& B);
Vector4 MaxVector4(const Vector4& A, const Vector4& B);
Vector3 LerpVector3(const Vector3& A, const Vector3& B, float T);
Vector3 InverseLerpVector3(const Vector3& A, const Vector3& B, const Vector3& X);
float DotProduct(const Vector3& A, const Vector3& B);
Vector3 CrossProduct(const Vector3& A, const Vector3& B);
Vector3 LimitLength(const Vector3& V, float MaxLength);
Vector2 RotateVector2(const Vector2& V, float Degrees);
Vector3 RotateAroundX(const Vector3& V, float Degrees);
Vector3 RotateAroundY(const Vector3& V, float Degrees);
// The opposite turning sense to the others: a positive angle turns +X towards -Y.
Vector3 RotateAroundZ(const Vector3& V, float Degrees);
// A when the segment has no length.
Vector3 ClosestPointOnSegment(const Vector3& P, const Vector3& A, const Vector3& B);
// Corners in drawing order; (0, 1, 0) when two coincide.
Vector3 TriangleNormal(const Vector3& A, const Vector3& B, const Vector3& C);
Vector2 NormalToGradient(const Vector3& N);
Vector2 TriangleGradient(const Vector3& A, const Vector3& B, const Vector3& C);

Vector3 TransformToGlobal(const Vector3& V, const Matrix3& M);
Vector3 TransformToLocal(const Vector3& V, const Matrix3& M);
Vector3 TransformPointByMatrix4(const Vector3& P, const Matrix4& M);
float DeterminantMatrix4(const Matrix4& M);
// M taken as an affine system (W column 0, 0, 0, 1); a matrix without an inverse gives the
// identity.
Matrix4 InverseMatrix4(const Matrix4& M);
