// The creation of light sources: one table row per kind, one fill for all of them.
#include "engine/render/LightSource.h"

#include "engine/core/EngineCore.h"
#include "engine/core/Guard.h"
#include "engine/core/VectorMath.h"
#include "engine/render/DepthBuffer.h"

namespace {

// Creates light records. LightSource_Create takes a record from the engine and appends it to the
// light collection under a message guard. Fill then copies the arguments that the kind's row in
// kKinds says it uses, with flags deciding whether axes, an atlas rectangle and shadow settings
// are read. A shadow-casting kind also gives a depth atlas that has no size yet a size of 1024 by
// 1024.
struct KindRow {
  const char16_t* GuardText;  // the creator's own text for a failed step into the collection
  int32_t ShadowlessType;
  unsigned char CanCastShadows;
  unsigned char Orthogonal;
  bool HasAxes;          // a position, a direction and an up vector: kinds 2 to 6
  bool HasAtlasRect;     // projects part of the light projection atlas
};

// The table is indexed by LightKind, so its rows follow the enum's order and count. The
// shadow-casting rows keep the Type of their shadowless shape: kinds 4 and 5 keep 2 and 3, and
// kind 6 keeps 1.
constexpr KindRow kKinds[] = {
    {u"EngineCore::LightSource_Create_Point_Shadowless: Access violation while adding to the collection.", 0, 0, 0, false, false},
    {u"EngineCore::LightSource_Create_Sun_Shadowless: Access violation while adding to the collection.", 1, 0, 1, false, false},
    {u"EngineCore::LightSource_Create_Spotlight_RoundAndSoft_Shadowless: Access violation while adding to the collection.", 2, 0, 0, true, false},
    {u"EngineCore::LightSource_Create_Spotlight_Atlas_Shadowless: Access violation while adding to the collection.", 3, 0, 0, true, true},
    {u"EngineCore::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting: Access violation while adding to the collection.", 2, 1, 0, true, false},
    {u"EngineCore::LightSource_Create_Spotlight_Atlas_Shadowcasting: Access violation while adding to the collection.", 3, 1, 0, true, true},
    {u"EngineCore::LightSource_Create_Sun_Shadowcasting_SingleLayer: Access violation while adding to the collection.", 1, 1, 1, true, false},
};

Float3 ToFloat3(const float v[3]) { return {v[0], v[1], v[2]}; }
void Store(float to[3], Float3 v) { to[0] = v.x, to[1] = v.y, to[2] = v.z; }
void Copy(float* to, const float* from, int n) {
  for (int i = 0; i < n; ++i) to[i] = from[i];
}

void Fill(LightSource_Struct& light, LightKind kind, const KindRow& row, const LightSourceArguments& a) {
  light.Type = kind;
  light.ShadowlessType = row.ShadowlessType;
  light.CanCastShadows = row.CanCastShadows;
  light.Orthogonal = row.Orthogonal;
  light.Enabled = 1;
  // Every kind gets these defaults; only the orthogonal shadow-casting sun overwrites them below.
  light.OutsideIntensity = 1.0f;
  light.FadeSize = 1.0f;
  Copy(light.Color, a.Color, 3);
  // The shadowless sun keeps only its colour and a normalized direction in ZAxis; Fill never
  // writes its position or radius.
  if (kind == LightKind_Sun) {
    Store(light.ZAxis, NormalizeVector(ToFloat3(a.Dir)));
    return;
  }
  Copy(light.Pos, a.Pos, 3);
  light.Radius = a.Radius;
  if (!row.HasAxes) return;
  LightSource_SetAxes(light, a.Dir, a.Up);
  light.WidthSlope = a.WidthSlope;
  light.HeightSlope = a.HeightSlope;
  light.ShadowOffset = 0.0f;
  if (row.HasAtlasRect) Copy(light.TextureAtlasRect, a.TextureAtlasRect, 4);
  // A shadowless spotlight gets a fixed near clip and leaves the shadow fields untouched.
  if (!row.CanCastShadows) {
    light.NearClip = 0.01f;
    return;
  }
  // The sun's box may start behind its eye point; a perspective light's near plane may not.
  light.NearClip = row.Orthogonal ? a.NearClip : LightSource_PerspectiveNearClip(a.NearClip);
  // Out-of-range values are pulled in: ShadowTransparency 1.5 becomes 1, ResolutionGroup 7 becomes
  // 4 and FadeSize 0 becomes 0.001.
  light.ShadowTransparency = LightSource_Clamp(a.ShadowTransparency, 0.0f, 1.0f);
  light.ResolutionGroup = LightSource_ClampGroup(a.ResolutionGroup);
  if (row.Orthogonal) {
    light.OutsideIntensity = LightSource_Clamp(a.OutsideIntensity, 0.0f, 1.0f);
    light.FadeSize = LightSource_Clamp(a.FadeSize, 0.001f, 1.0f);
  }
}

}  // namespace

void LightSource_SetAxes(LightSource_Struct& light, const float dir[3], const float up[3]) {
  const Float3 z = NormalizeVector(ToFloat3(dir));
  const Float3 u = NormalizeVector(ToFloat3(up));
  // y is rebuilt from z and x, so up need not be perpendicular to dir.
  const Float3 x = NormalizeVector(CrossProduct(u, z));
  const Float3 y = NormalizeVector(CrossProduct(z, x));
  Store(light.XAxis, x);
  Store(light.YAxis, y);
  Store(light.ZAxis, z);
}

LightSource_Struct* LightSource_Create(EngineCore& engine, LightKind kind, const LightSourceArguments& arguments) {
  // kind must lie in 0 to 6, the table's rows.
  const KindRow& row = kKinds[kind];
  LightSource_Struct* light = nullptr;
  QueueGuard(engine.m_pMessageQueue, row.GuardText, [&] {
    light = engine.LightSource_GetMemory();
    if (light && !engine.LightSource_Append(light)) {
      // A record outside the dense list would never be lit, drawn or released with the others.
      engine.m_pMessageQueue->Insert(row.GuardText);
      engine.LightSource_Delete(light);
      light = nullptr;
    }
  });
  // Fill runs only on a record that reached the collection.
  if (!light) return nullptr;
  Fill(*light, kind, row, arguments);
  // A width below 1 means the atlas has no size yet. Sizing it is followed by ClearShadows, as in
  // LightSource_SetDepthAtlasResolution.
  if (row.CanCastShadows && engine.m_DepthAtlas.Width < 1) {
    DepthBuffer_SetSize(engine, &engine.m_DepthAtlas, 1024, 1024);
    ClearShadows(engine);
  }
  return light;
}
