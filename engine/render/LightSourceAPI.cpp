// The LightSource_ methods: the ambient light, the seven creators, the light's settings, and the
// depth atlas's resolution and clearing.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/render/DepthBuffer.h"
#include "engine/render/LightSource.h"

namespace {

// The light of a method's LightSource argument, or null after the lookup's messages.
LightSource_Struct* Light(CQUELMCtrl& ctrl, const char16_t* method, int id) {
  // Implements the control's LightSource_ methods on top of LightSource_Create and the engine's
  // light records. Each method with a LightSource id turns it into a record through Light, which
  // leaves the lookup's messages and returns null on a bad id. On a bad id the setters change
  // nothing, and the getters return zero or leave the registers cleared. Creators pack their
  // parameters into a LightSourceArguments and return the new light's id, or 0. Float fields go
  // through SetFloat and GetFloat with a member pointer and a storage rule.
  RefParam<LightSource_Struct> light{u"LightSource", id};
  return ctrl.LookUp(method, light) ? light.p : nullptr;
}

// When the control is not running, this returns 0 without touching the engine; that is the same 0
// that a creation with no record returns.
int Create(CQUELMCtrl& ctrl, const char16_t* method, LightKind kind, const LightSourceArguments& a) {
  if (ctrl.NotRunning(method)) return 0;
  LightSource_Struct* light = LightSource_Create(ctrl.m_EngineCore, kind, a);
  return light ? ctrl.m_EngineCore.IDFromPointer(light) : 0;
}

// The arguments that every spotlight creator begins with.
LightSourceArguments Spot(float Pos_X, float Pos_Y, float Pos_Z, float Dir_X, float Dir_Y, float Dir_Z, float Up_X,
                          float Up_Y, float Up_Z, float Radius, float R, float G, float B, float WidthSlope,
                          float HeightSlope) {
  // Fields not set here keep LightSourceArguments' defaults: zero, except OutsideIntensity and
  // FadeSize, which are 1.
  LightSourceArguments a;
  a.Pos[0] = Pos_X, a.Pos[1] = Pos_Y, a.Pos[2] = Pos_Z;
  a.Dir[0] = Dir_X, a.Dir[1] = Dir_Y, a.Dir[2] = Dir_Z;
  a.Up[0] = Up_X, a.Up[1] = Up_Y, a.Up[2] = Up_Z;
  a.Radius = Radius;
  a.Color[0] = R, a.Color[1] = G, a.Color[2] = B;
  a.WidthSlope = WidthSlope;
  a.HeightSlope = HeightSlope;
  return a;
}
void SetRect(LightSourceArguments& a, float MinU, float MaxU, float MinV, float MaxV) {
  // The values are stored in argument order, MinU, MaxU, MinV, MaxV, not as two corners.
  a.TextureAtlasRect[0] = MinU, a.TextureAtlasRect[1] = MaxU, a.TextureAtlasRect[2] = MinV, a.TextureAtlasRect[3] = MaxV;
}
void SetShadow(LightSourceArguments& a, float NearClip, float ShadowTransparency, int ResolutionGroup) {
  a.NearClip = NearClip;
  a.ShadowTransparency = ShadowTransparency;
  a.ResolutionGroup = ResolutionGroup;
}

// Setters and getters of one float field: how the setter stores the value.
using FloatRule = float (*)(const LightSource_Struct&, float);
// AsGiven stores any value, negative or zero included.
float AsGiven(const LightSource_Struct&, float v) { return v; }
float NearClipRule(const LightSource_Struct& l, float v) { return l.Orthogonal ? v : LightSource_PerspectiveNearClip(v); }
float UnitRule(const LightSource_Struct&, float v) { return LightSource_Clamp(v, 0.0f, 1.0f); }
float FadeRule(const LightSource_Struct&, float v) { return LightSource_Clamp(v, 0.001f, 1.0f); }

void SetFloat(CQUELMCtrl& ctrl, const char16_t* method, int id, float LightSource_Struct::*field, FloatRule rule,
              float value) {
  // The member pointer lets one helper serve every float field. The rule sees the record before
  // the write, so it can depend on the light's kind.
  if (LightSource_Struct* light = Light(ctrl, method, id)) light->*field = rule(*light, value);
}
float GetFloat(CQUELMCtrl& ctrl, const char16_t* method, int id, float LightSource_Struct::*field) {
  LightSource_Struct* light = Light(ctrl, method, id);
  // A bad id reads as 0.0, the same as a stored zero.
  return light ? light->*field : 0.0f;
}

// Registers X1.. of a vector result, all 16 cleared first (also when the reference is bad).
template <int N>
void GetVector(CQUELMCtrl& ctrl, const char16_t* method, int id, float (LightSource_Struct::*field)[N]) {
  // Clearing before the lookup means a bad id leaves every register zero instead of an earlier
  // result.
  ctrl.ClearRegisters();
  if (LightSource_Struct* light = Light(ctrl, method, id))
    for (int i = 0; i < N; ++i) ctrl.m_Registers[i] = (light->*field)[i];
}
void Set3(float to[3], float x, float y, float z) { to[0] = x, to[1] = y, to[2] = z; }

// Only these four square sizes are accepted.
bool IsAtlasResolution(int value) { return value == 1024 || value == 2048 || value == 4096 || value == 8192; }

}  // namespace

// ---- the ambient light ----

void CQUELMCtrl::LightSource_GetAmbientLight_OutV3() {
  ClearRegisters();
  const float* a = m_EngineCore.m_AmbientLight;
  // Register 1 holds R, G and B, with a fourth component of 0.
  SetRegister1(a[0], a[1], a[2], 0.0f);
}

// The values are stored as given, with no clamping.
void CQUELMCtrl::LightSource_SetAmbientLight(float R, float G, float B) { Set3(m_EngineCore.m_AmbientLight, R, G, B); }

// ---- creators ----

int CQUELMCtrl::LightSource_Create_Point_Shadowless(float Pos_X, float Pos_Y, float Pos_Z, float Radius, float R,
                                                     float G, float B) {
  // Dir, Up and the slopes stay zero; Fill reads only Pos, Radius and Color for a point light.
  LightSourceArguments a;
  a.Pos[0] = Pos_X, a.Pos[1] = Pos_Y, a.Pos[2] = Pos_Z;
  a.Radius = Radius;
  a.Color[0] = R, a.Color[1] = G, a.Color[2] = B;
  return Create(*this, u"LightSource_Create_Point_Shadowless", LightKind_Point, a);
}

int CQUELMCtrl::LightSource_Create_Sun_Shadowless(float Dir_X, float Dir_Y, float Dir_Z, float R, float G, float B) {
  // Only Dir and Color matter: Fill normalizes Dir into ZAxis and ignores position and radius.
  LightSourceArguments a;
  a.Dir[0] = Dir_X, a.Dir[1] = Dir_Y, a.Dir[2] = Dir_Z;
  a.Color[0] = R, a.Color[1] = G, a.Color[2] = B;
  return Create(*this, u"LightSource_Create_Sun_Shadowless", LightKind_Sun, a);
}

int CQUELMCtrl::LightSource_Create_Spotlight_RoundAndSoft_Shadowless(float Pos_X, float Pos_Y, float Pos_Z, float Dir_X,
                                                                      float Dir_Y, float Dir_Z, float Up_X, float Up_Y,
                                                                      float Up_Z, float Radius, float R, float G, float B,
                                                                      float WidthSlope, float HeightSlope) {
  // The spotlight creators differ only in what they add to Spot's arguments and in the kind. The
  // kind picks the table row that decides which fields Fill reads.
  const LightSourceArguments a =
      Spot(Pos_X, Pos_Y, Pos_Z, Dir_X, Dir_Y, Dir_Z, Up_X, Up_Y, Up_Z, Radius, R, G, B, WidthSlope, HeightSlope);
  return Create(*this, u"LightSource_Create_Spotlight_RoundAndSoft_Shadowless", LightKind_Spot, a);
}

int CQUELMCtrl::LightSource_Create_Spotlight_Atlas_Shadowless(float Pos_X, float Pos_Y, float Pos_Z, float Dir_X,
                                                               float Dir_Y, float Dir_Z, float Up_X, float Up_Y,
                                                               float Up_Z, float Radius, float R, float G, float B,
                                                               float WidthSlope, float HeightSlope, float MinU,
                                                               float MaxU, float MinV, float MaxV) {
  LightSourceArguments a =
      Spot(Pos_X, Pos_Y, Pos_Z, Dir_X, Dir_Y, Dir_Z, Up_X, Up_Y, Up_Z, Radius, R, G, B, WidthSlope, HeightSlope);
  // The rectangle is copied as given; nothing checks that each Min lies below its Max.
  SetRect(a, MinU, MaxU, MinV, MaxV);
  return Create(*this, u"LightSource_Create_Spotlight_Atlas_Shadowless", LightKind_Spot_Atlas, a);
}

int CQUELMCtrl::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting(
    float Pos_X, float Pos_Y, float Pos_Z, float Dir_X, float Dir_Y, float Dir_Z, float Up_X, float Up_Y, float Up_Z,
    float Radius, float R, float G, float B, float WidthSlope, float HeightSlope, float NearClip,
    float ShadowTransparency, int ResolutionGroup) {
  LightSourceArguments a =
      Spot(Pos_X, Pos_Y, Pos_Z, Dir_X, Dir_Y, Dir_Z, Up_X, Up_Y, Up_Z, Radius, R, G, B, WidthSlope, HeightSlope);
  // NearClip, ShadowTransparency and ResolutionGroup are clamped later, in Fill, not here.
  SetShadow(a, NearClip, ShadowTransparency, ResolutionGroup);
  return Create(*this, u"LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting", LightKind_Spot_Shadow, a);
}

int CQUELMCtrl::LightSource_Create_Spotlight_Atlas_Shadowcasting(
    float Pos_X, float Pos_Y, float Pos_Z, float Dir_X, float Dir_Y, float Dir_Z, float Up_X, float Up_Y, float Up_Z,
    float Radius, float R, float G, float B, float WidthSlope, float HeightSlope, float MinU, float MaxU, float MinV,
    float MaxV, float NearClip, float ShadowTransparency, int ResolutionGroup) {
  LightSourceArguments a =
      Spot(Pos_X, Pos_Y, Pos_Z, Dir_X, Dir_Y, Dir_Z, Up_X, Up_Y, Up_Z, Radius, R, G, B, WidthSlope, HeightSlope);
  SetRect(a, MinU, MaxU, MinV, MaxV);
  // Both calls only fill the arguments, so their order changes nothing.
  SetShadow(a, NearClip, ShadowTransparency, ResolutionGroup);
  return Create(*this, u"LightSource_Create_Spotlight_Atlas_Shadowcasting", LightKind_Spot_Atlas_Shadow, a);
}

int CQUELMCtrl::LightSource_Create_Sun_Shadowcasting_SingleLayer(
    float Pos_X, float Pos_Y, float Pos_Z, float Dir_X, float Dir_Y, float Dir_Z, float Up_X, float Up_Y, float Up_Z,
    float NearClip, float FarClip, float Red, float Green, float Blue, float HalfWidth, float HalfHeight,
    float ShadowTransparency, int ResolutionGroup, float OutsideIntensity, float FadeSize) {
  // The parameter order differs from the spotlights': the clip planes come before the colour, and
  // FarClip takes Radius's place in Spot.
  LightSourceArguments a = Spot(Pos_X, Pos_Y, Pos_Z, Dir_X, Dir_Y, Dir_Z, Up_X, Up_Y, Up_Z, FarClip, Red, Green, Blue,
                                HalfWidth, HalfHeight);
  SetShadow(a, NearClip, ShadowTransparency, ResolutionGroup);
  // Fill clamps these to 0..1 and 0.001..1, in that order.
  a.OutsideIntensity = OutsideIntensity;
  a.FadeSize = FadeSize;
  return Create(*this, u"LightSource_Create_Sun_Shadowcasting_SingleLayer", LightKind_Sun_Shadow_SingleLayer, a);
}

// A bad id leaves only the lookup's messages. The light is removed through the engine's own
// delete, the same one LightSource_Create uses after a failed append.
void CQUELMCtrl::LightSource_Delete(int LightSource) {
  // A depth-atlas region the light held stays taken until the shadows are cleared.
  if (LightSource_Struct* light = Light(*this, u"LightSource_Delete", LightSource)) m_EngineCore.LightSource_Delete(light);
}

// ---- settings ----

void CQUELMCtrl::LightSource_SetRadius(int LightSource, float newValue) {
  // Radius is stored unclamped for any kind, including the shadowless sun, whose Radius Fill never
  // writes.
  SetFloat(*this, u"LightSource_SetRadius", LightSource, &LightSource_Struct::Radius, AsGiven, newValue);
}
float CQUELMCtrl::LightSource_GetRadius(int LightSource) {
  return GetFloat(*this, u"LightSource_GetRadius", LightSource, &LightSource_Struct::Radius);
}
void CQUELMCtrl::LightSource_SetNearClip(int LightSource, float newValue) {
  // For a shadowless spotlight this replaces the fixed 0.01 that Fill gave it, still with the
  // 0.001 floor.
  SetFloat(*this, u"LightSource_SetNearClip", LightSource, &LightSource_Struct::NearClip, NearClipRule, newValue);
}
float CQUELMCtrl::LightSource_GetNearClip(int LightSource) {
  return GetFloat(*this, u"LightSource_GetNearClip", LightSource, &LightSource_Struct::NearClip);
}
void CQUELMCtrl::LightSource_SetWidthSlope(int LightSource, float newValue) {
  // Slopes are stored as given; for the shadow-casting sun they hold its half width and half
  // height.
  SetFloat(*this, u"LightSource_SetWidthSlope", LightSource, &LightSource_Struct::WidthSlope, AsGiven, newValue);
}
float CQUELMCtrl::LightSource_GetWidthSlope(int LightSource) {
  return GetFloat(*this, u"LightSource_GetWidthSlope", LightSource, &LightSource_Struct::WidthSlope);
}
void CQUELMCtrl::LightSource_SetHeightSlope(int LightSource, float newValue) {
  SetFloat(*this, u"LightSource_SetHeightSlope", LightSource, &LightSource_Struct::HeightSlope, AsGiven, newValue);
}
float CQUELMCtrl::LightSource_GetHeightSlope(int LightSource) {
  return GetFloat(*this, u"LightSource_GetHeightSlope", LightSource, &LightSource_Struct::HeightSlope);
}
void CQUELMCtrl::LightSource_SetShadowTransparency(int LightSource, float newValue) {
  // The value is clamped to 0..1 for any kind, as at creation: 1.5 becomes 1 and -0.2 becomes 0.
  SetFloat(*this, u"LightSource_SetShadowTransparency", LightSource, &LightSource_Struct::ShadowTransparency, UnitRule,
           newValue);
}
float CQUELMCtrl::LightSource_GetShadowTransparency(int LightSource) {
  return GetFloat(*this, u"LightSource_GetShadowTransparency", LightSource, &LightSource_Struct::ShadowTransparency);
}
void CQUELMCtrl::LightSource_SetOutsideIntensity(int LightSource, float newValue) {
  // The value is clamped to 0..1 like ShadowTransparency; the setter does not check the light's
  // kind.
  SetFloat(*this, u"LightSource_SetOutsideIntensity", LightSource, &LightSource_Struct::OutsideIntensity, UnitRule,
           newValue);
}
float CQUELMCtrl::LightSource_GetOutsideIntensity(int LightSource) {
  return GetFloat(*this, u"LightSource_GetOutsideIntensity", LightSource, &LightSource_Struct::OutsideIntensity);
}
void CQUELMCtrl::LightSource_SetFadeSize(int LightSource, float newValue) {
  // FadeSize has a floor of 0.001 instead of 0: a setting of 0 is stored as 0.001.
  SetFloat(*this, u"LightSource_SetFadeSize", LightSource, &LightSource_Struct::FadeSize, FadeRule, newValue);
}
float CQUELMCtrl::LightSource_GetFadeSize(int LightSource) {
  return GetFloat(*this, u"LightSource_GetFadeSize", LightSource, &LightSource_Struct::FadeSize);
}

void CQUELMCtrl::LightSource_SetColor(int LightSource, float R, float G, float B) {
  // Colour components are stored as given, with no clamping.
  if (LightSource_Struct* light = Light(*this, u"LightSource_SetColor", LightSource)) Set3(light->Color, R, G, B);
}
void CQUELMCtrl::LightSource_GetColor_OutV3(int LightSource) {
  // Registers 0 to 2 get the colour, and the rest stay zero.
  GetVector(*this, u"LightSource_GetColor_OutV3", LightSource, &LightSource_Struct::Color);
}
void CQUELMCtrl::LightSource_SetPos(int LightSource, float X, float Y, float Z) {
  if (LightSource_Struct* light = Light(*this, u"LightSource_SetPos", LightSource)) Set3(light->Pos, X, Y, Z);
}
void CQUELMCtrl::LightSource_GetPos_OutV3(int LightSource) {
  GetVector(*this, u"LightSource_GetPos_OutV3", LightSource, &LightSource_Struct::Pos);
}

void CQUELMCtrl::LightSource_SetDirection(int LightSource, float Dir_X, float Dir_Y, float Dir_Z, float Up_X,
                                          float Up_Y, float Up_Z) {
  LightSource_Struct* light = Light(*this, u"LightSource_SetDirection", LightSource);
  if (!light) return;
  const float dir[3] = {Dir_X, Dir_Y, Dir_Z}, up[3] = {Up_X, Up_Y, Up_Z};
  // All three axes are rebuilt by the rule that creation uses. For a shadowless sun this also
  // fills XAxis and YAxis, which its creation leaves unwritten.
  LightSource_SetAxes(*light, dir, up);
}

void CQUELMCtrl::LightSource_GetAxisSystem_OutM3(int LightSource) {
  ClearRegisters();
  LightSource_Struct* light = Light(*this, u"LightSource_GetAxisSystem_OutM3", LightSource);
  if (!light) return;
  const float* const axes[3] = {light->XAxis, light->YAxis, light->ZAxis};
  // The axes are laid out row by row with a stride of 4: XAxis at 0 to 2, YAxis at 4 to 6 and
  // ZAxis at 8 to 10. ClearRegisters leaves the fourth column zero.
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 3; ++i) m_Registers[row * 4 + i] = axes[row][i];
}

void CQUELMCtrl::LightSource_SetTextureAtlasRect(int LightSource, float MinU, float MaxU, float MinV, float MaxV) {
  LightSource_Struct* light = Light(*this, u"LightSource_SetTextureAtlasRect", LightSource);
  if (!light) return;
  float* r = light->TextureAtlasRect;
  // The values are written as given, in the same order SetRect uses.
  r[0] = MinU, r[1] = MaxU, r[2] = MinV, r[3] = MaxV;
}
void CQUELMCtrl::LightSource_GetTextureAtlasRect_OutV4(int LightSource) {
  GetVector(*this, u"LightSource_GetTextureAtlasRect_OutV4", LightSource, &LightSource_Struct::TextureAtlasRect);
}

void CQUELMCtrl::LightSource_SetResolutionGroup(int LightSource, int newValue) {
  // The group is clamped to 0..4: -3 becomes 0 and 9 becomes 4.
  if (LightSource_Struct* light = Light(*this, u"LightSource_SetResolutionGroup", LightSource))
    light->ResolutionGroup = LightSource_ClampGroup(newValue);
}
int CQUELMCtrl::LightSource_GetResolutionGroup(int LightSource) {
  LightSource_Struct* light = Light(*this, u"LightSource_GetResolutionGroup", LightSource);
  // A bad id reads as group 0.
  return light ? light->ResolutionGroup : 0;
}

void CQUELMCtrl::LightSource_SetEnabled(int LightSource, BOOL Enabled) {
  // Only the low byte of Enabled is stored: 1 stores 1 and 0x101 also stores 1.
  if (LightSource_Struct* light = Light(*this, u"LightSource_SetEnabled", LightSource))
    light->Enabled = static_cast<unsigned char>(Enabled & 0xFF);
}
int CQUELMCtrl::LightSource_GetEnabled(int LightSource) {
  LightSource_Struct* light = Light(*this, u"LightSource_GetEnabled", LightSource);
  // Any nonzero stored byte reads as 1; a bad id reads as 0, like a disabled light.
  return light && light->Enabled ? 1 : 0;
}

// ---- the depth atlas ----

void CQUELMCtrl::LightSource_ClearShadows() { ClearShadows(m_EngineCore); }

void CQUELMCtrl::LightSource_SetDepthAtlasResolution(int newValue) {
  // A rejected value leaves the atlas and its regions as they were.
  if (!IsAtlasResolution(newValue)) {
    Queue().InsertFormatted(u"LightSource_SetDepthAtlasResolution: %i is not a valid resolution for the depth buffer. "
                            u"WidthAndHeight must be 1024, 2048, 4096 or 8192.",
                            newValue);
    return;
  }
  // Each resize is followed by ClearShadows, which also frees regions still held by deleted
  // lights.
  DepthBuffer_SetSize(m_EngineCore, &m_EngineCore.m_DepthAtlas, newValue, newValue);
  ClearShadows(m_EngineCore);
}

int CQUELMCtrl::LightSource_GetDepthAtlasResolution() {
  const int width = m_EngineCore.m_DepthAtlas.Width;
  // The result is -1 while the atlas width is below 1, the state that LightSource_Create treats as
  // unsized.
  return width < 1 ? -1 : width;
}

// Each of the 39 LightSource_ methods defined above appears here once; a new method needs its own
// entry too.
QUELM_DISPATCH_FAMILY(LightSource, LightSource_GetAmbientLight_OutV3, LightSource_SetAmbientLight,
                      LightSource_Create_Point_Shadowless, LightSource_Create_Sun_Shadowless,
                      LightSource_Create_Spotlight_RoundAndSoft_Shadowless, LightSource_Delete, LightSource_SetRadius,
                      LightSource_GetRadius, LightSource_SetNearClip, LightSource_GetNearClip,
                      LightSource_SetWidthSlope, LightSource_GetWidthSlope, LightSource_SetHeightSlope,
                      LightSource_GetHeightSlope, LightSource_SetColor, LightSource_GetColor_OutV3, LightSource_SetPos,
                      LightSource_GetPos_OutV3, LightSource_SetDirection, LightSource_GetAxisSystem_OutM3,
                      LightSource_SetTextureAtlasRect, LightSource_GetTextureAtlasRect_OutV4,
                      LightSource_Create_Spotlight_Atlas_Shadowless, LightSource_ClearShadows,
                      LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
                      LightSource_Create_Spotlight_Atlas_Shadowcasting, LightSource_SetShadowTransparency,
                      LightSource_GetShadowTransparency, LightSource_SetResolutionGroup,
                      LightSource_GetResolutionGroup, LightSource_SetDepthAtlasResolution,
                      LightSource_GetDepthAtlasResolution, LightSource_Create_Sun_Shadowcasting_SingleLayer,
                      LightSource_SetOutsideIntensity, LightSource_GetOutsideIntensity, LightSource_SetFadeSize,
                      LightSource_GetFadeSize, LightSource_SetEnabled, LightSource_GetEnabled)
