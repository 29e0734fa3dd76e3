// The material header's lighting written out in C++, for tests that compare what a shader
// computes with what the formulas give. The two atlases are taken as uniform: every texel of the
// depth atlas holds atlasDepth and every texel of the light projection atlas atlasColor.
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/render/ConstantBuffers.h"

// Sums the ambient light and each listed light's share of light at point P. For each light, its
// Type picks an intensity U and a light direction D. With directed set, U is weighted by
// saturate(-D·N) for diffuse and by a sharpness power of saturate(-D·R) for specular; otherwise U
// is added to the diffuse sum alone and specular stays zero.
struct LightReferenceV3 {
  float x, y, z;
};

struct LightReferenceResult {
  LightReferenceV3 Diffuse, Specular;
};

inline LightReferenceResult LightReference_LightAux(const CBEveryRender& cb, LightReferenceV3 P, LightReferenceV3 N,
                                                    float sharpness, bool directed, float atlasDepth,
                                                    LightReferenceV3 atlasColor) {
  using V = LightReferenceV3;
  auto sub = [](V a, V b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto dot = [](V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto scale = [](V a, float s) { return V{a.x * s, a.y * s, a.z * s}; };
  auto mulv = [](V a, V b) { return V{a.x * b.x, a.y * b.y, a.z * b.z}; };
  auto normalize = [&](V a) {
    const float l = std::sqrt(dot(a, a));
    return l > 0 ? scale(a, 1 / l) : a;
  };
  auto v3 = [](const CBFloat3& f) { return V{f.x, f.y, f.z}; };
  auto saturate = [](float f) { return std::clamp(f, 0.0f, 1.0f); };
  // Over a uniform depth atlas the filtered comparison is all or nothing: no texel lies behind Z.
  auto shadow = [&](const CBLightSource& L, float Z) { return Z < atlasDepth ? 1.0f : L.ShadowTransparency; };

  const V I = normalize(sub(P, v3(cb.CameraPos_WorldSpace)));
  const V R = sub(I, scale(N, 2 * dot(N, I)));
  LightReferenceResult out{v3(cb.AmbientLight), {0, 0, 0}};
  for (int i = 0; i < cb.NumberOfLights && i < kMaxNumberOfLights; i++) {
    const CBLightSource& L = cb.Lights[i];
    const V toPoint = sub(P, v3(L.Pos));
    const float dist = std::sqrt(dot(toPoint, toPoint));
    // Q is the point in the light's own frame; Q.z is its depth along ZAxis.
    const V Q = {dot(toPoint, v3(L.XAxis)), dot(toPoint, v3(L.YAxis)), dot(toPoint, v3(L.ZAxis))};
    V D = normalize(toPoint), U = {0, 0, 0};
    bool lit = false;
    // Falloff is F squared: Radius 10 and dist 5 give F = 0.5, so U is a quarter of Color. Types 1
    // and 6 never use F.
    const float F = (L.Radius - dist) / L.Radius;
    if (L.Type == 0 && dist < L.Radius) {
      U = scale(v3(L.Color), F * F), lit = true;
    } else if (L.Type == 1) {
      D = v3(L.ZAxis), U = v3(L.Color), lit = true;
    } else if (L.Type >= 2 && L.Type <= 5 && dist < L.Radius && Q.z > 0) {
      // The cone's edge lies where cx or cy reaches 1: Q = (1, 0, 2) with WidthSlope 1 gives cx =
      // 0.5.
      const float cx = Q.x / (Q.z * L.WidthSlope), cy = Q.y / (Q.z * L.HeightSlope);
      const bool round = L.Type == 2 || L.Type == 4;
      const bool inside = round ? std::sqrt(cx * cx + cy * cy) < 1 : (cx > -1 && cx < 1 && cy > -1 && cy < 1);
      if (inside) {
        // At cx = 0.5, cy = 0 a round spot gives 1 - 0.25 = 0.75.
        const V shape = round ? V{1 - (cx * cx + cy * cy), 1 - (cx * cx + cy * cy), 1 - (cx * cx + cy * cy)} : atlasColor;
        float S = 1;
        if (L.Type >= 4) S = shadow(L, L.ZWCorrection.y / (Q.z * (1 - L.ShadowOffset)) + L.ZWCorrection.x);
        U = scale(mulv(v3(L.Color), shape), F * F * S), lit = true;
      }
    } else if (L.Type == 6) {
      const float bx = Q.x / L.WidthSlope, by = Q.y / L.HeightSlope;
      const float b = std::max(std::fabs(bx), std::fabs(by));
      // For type 6 the ZWCorrection pair carries the outside intensity and the fade width.
      const float outside = L.ZWCorrection.x, fade = L.ZWCorrection.y;
      float S6 = 1;
      if (b < 1) {
        const float Z = ((Q.z - L.ShadowOffset) - L.NearClip) / (L.Radius - L.NearClip);
        S6 = (Z < 0 || Z > 1) ? outside : shadow(L, Z);
      }
      // b = 0.95 with fade 0.1 gives G = 0.5, so outside 0.2 and S6 = 1 yield 0.6; at b >= 1, G is
      // 0 and only outside remains.
      const float G = saturate((1 - b) / fade);
      D = v3(L.ZAxis), U = scale(v3(L.Color), outside + (S6 - outside) * G), lit = true;
    }
    // A light adds nothing in these cases: the point is out of radius, outside the cone or behind
    // the spot, or the light has an unknown Type.
    if (!lit) continue;
    auto add = [](V& sum, V u, float k) { sum = {sum.x + k * u.x, sum.y + k * u.y, sum.z + k * u.z}; };
    if (directed) {
      add(out.Diffuse, U, saturate(-dot(D, N)));
      add(out.Specular, U, std::pow(saturate(-dot(D, R)), sharpness));
    } else {
      add(out.Diffuse, U, 1);
    }
  }
  return out;
}
