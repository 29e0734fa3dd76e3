// Light sources through the control's interface: the creators' fields and clamps, the setters,
// bad references, the depth atlas's resolution, and the atlas sized before the engine runs.
#include <cmath>
#include <cstring>

#include "engine/core/ResourceRelease.h"
#include "engine/render/DepthAtlasQuadAllocator.h"
#include "engine/render/LightSource.h"
#include "engine/render/testing/RenderTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

class LightSourceAPI : public RenderTest {
 protected:
  // Looks the record up through the engine core by the id a creator returned, so tests can check
  // fields that the interface does not return.
  LightSource_Struct* Record(int id) { return m_Ctrl->m_EngineCore.LightSourcePointerFromID(id); }
  EngineCore& Engine() { return m_Ctrl->m_EngineCore; }

  // Creates a shadow-casting round-and-soft spotlight from 18 arguments. Only the last three vary:
  // near clip, shadow transparency and resolution group. The clamp tests push these out of range.
  int Spot(float nearClip = 0.5f, float transparency = 0.0f, int group = 1) {
    return Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
               {F(1), F(2), F(3), F(0), F(-1), F(0), F(0), F(0), F(1), F(10), F(1), F(0.5f), F(0.25f), F(0.5f),
                F(0.75f), F(nearClip), F(transparency), I(group)});
  }
  // Creates a single-layer shadow-casting sun from 20 arguments. The tests show that the tenth
  // (40) becomes Radius, and the fifteenth and sixteenth (8, 6) become WidthSlope and HeightSlope.
  // The parameters pass in near clip, transparency, group, outside intensity and fade size.
  int ShadowSun(float nearClip, float transparency, int group, float outside, float fade) {
    return Int(Id::LightSource_Create_Sun_Shadowcasting_SingleLayer,
               {F(0), F(5), F(0), F(0), F(-1), F(0), F(0), F(0), F(1), F(nearClip), F(40), F(1), F(1), F(1), F(8),
                F(6), F(transparency), I(group), F(outside), F(fade)});
  }
  // Creates a shadowless point light from 7 arguments; its record is expected to keep no axes.
  int Point() {
    return Int(Id::LightSource_Create_Point_Shadowless, {F(1), F(2), F(3), F(10), F(1), F(1), F(1)});
  }
  // Copies all 16 floats of the control's output registers. An _OutM3 getter is expected to fill
  // three rows of four, with each row's fourth float and the fourth row left zero.
  std::array<float, 16> Registers() const {
    std::array<float, 16> r;
    std::memcpy(r.data(), m_Ctrl->m_Registers, sizeof r);
    return r;
  }
  // Pre-fills the registers with a marker value, so a test can tell registers that a call cleared
  // or wrote from ones it left alone.
  void FillRegisters(float value) {
    for (float& r : m_Ctrl->m_Registers) r = value;
  }
};

// Reads as many floats from actual as expected holds, so the caller must pass an array at least
// that long; failures name the element index.
void ExpectVector(const float* actual, std::initializer_list<float> expected) {
  int i = 0;
  for (float e : expected) EXPECT_NEAR(e, actual[i++], 1e-6f) << "element " << i - 1;
}

// Each creator is expected to fill its record with its kind, the kind it falls back to without a
// depth map, whether it can cast shadows, whether it is orthogonal, and its near clip.
TEST_F(LightSourceAPI, EveryKindIsFilledByItsRow) {
  struct Row {
    int id;
    int type, shadowless, canCast, orthogonal;
    float nearClip;
  };
  // Rows run through kinds 0 to 6 in order. A shadowless light's ShadowlessType equals its own
  // type, while the casters name their shadowless counterparts: 4 to 2, 5 to 3, 6 to 1. Shadowless
  // spotlights get a near clip of 0.01 they were not given.
  const Row rows[] = {
      {Point(), 0, 0, 0, 0, 0.0f},
      {Int(Id::LightSource_Create_Sun_Shadowless, {F(0), F(-2), F(0), F(1), F(1), F(1)}), 1, 1, 0, 1, 0.0f},
      {Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowless,
           {F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(1), F(0), F(10), F(1), F(1), F(1), F(0.5f), F(0.5f)}),
       2, 2, 0, 0, 0.01f},
      {Int(Id::LightSource_Create_Spotlight_Atlas_Shadowless,
           {F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(1), F(0), F(10), F(1), F(1), F(1), F(0.5f), F(0.5f), F(0.25f),
            F(0.5f), F(0.75f), F(1)}),
       3, 3, 0, 0, 0.01f},
      {Spot(), 4, 2, 1, 0, 0.5f},
      {Int(Id::LightSource_Create_Spotlight_Atlas_Shadowcasting,
           {F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(1), F(0), F(10), F(1), F(1), F(1), F(0.5f), F(0.5f), F(0.25f),
            F(0.5f), F(0.75f), F(1), F(0.2f), F(0.3f), I(2)}),
       5, 3, 1, 0, 0.2f},
      {ShadowSun(-3, 0.5f, 2, 0.5f, 0.5f), 6, 1, 1, 1, -3.0f},
  };
  // All seven creations must raise no message; this is checked first, so a refused creation shows
  // here rather than as a null record.
  EXPECT_EQ(Strings{}, Messages());
  for (const Row& row : rows) {
    // Types are unique per row, so the trace identifies the failing row.
    SCOPED_TRACE(row.type);
    LightSource_Struct* l = Record(row.id);
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(row.type, l->Type);
    EXPECT_EQ(row.shadowless, l->ShadowlessType);
    EXPECT_EQ(row.canCast, l->CanCastShadows);
    EXPECT_EQ(row.orthogonal, l->Orthogonal);
    EXPECT_FLOAT_EQ(row.nearClip, l->NearClip);
    // A new light starts enabled, with no atlas region and not seen in any render.
    EXPECT_EQ(1, l->Enabled);
    EXPECT_EQ(0, l->HasShadowAllocation);
    EXPECT_EQ(0, l->VisibleInLastRender);
  }
  // The plain sun keeps only its direction; the point light has no axes at all.
  ExpectVector(Record(rows[1].id)->ZAxis, {0, -1, 0});
  // The direction was given as (0,-2,0), so the ZAxis check above shows it stored normalised. The
  // plain sun takes no position argument, so Pos stays zero.
  ExpectVector(Record(rows[1].id)->Pos, {0, 0, 0});
  Invoke(Id::LightSource_GetAxisSystem_OutM3, {I(rows[0].id)});
  // The point light's axes were never set, so the whole matrix reads back zero.
  EXPECT_EQ((std::array<float, 16>{}), Registers());
  // The atlas creator's arguments 16 to 19 land in TextureAtlasRect in the order given.
  ExpectVector(Record(rows[3].id)->TextureAtlasRect, {0.25f, 0.5f, 0.75f, 1});
  // The shadow-casting sun keeps its far clip as radius and its half sizes as slopes.
  LightSource_Struct* sun = Record(rows[6].id);
  EXPECT_FLOAT_EQ(40, sun->Radius);
  EXPECT_FLOAT_EQ(8, sun->WidthSlope);
  EXPECT_FLOAT_EQ(6, sun->HeightSlope);
  // The interface getter agrees with the record's Enabled field.
  EXPECT_EQ(1, Int(Id::LightSource_GetEnabled, {I(rows[6].id)}));
}

// Spotlight near clip 0 rises to 0.001, while the sun keeps 0 (it kept -3 above). Transparency is
// held to 0 to 1, group to 0 to 4, outside intensity to at most 1, and fade size to at least
// 0.001. None of these clamps raises a message.
TEST_F(LightSourceAPI, CreatorsClampTheirShadowSettings) {
  LightSource_Struct* spot = Record(Spot(0.0f, -1.0f, -3));
  EXPECT_FLOAT_EQ(0.001f, spot->NearClip);
  EXPECT_FLOAT_EQ(0.0f, spot->ShadowTransparency);
  EXPECT_EQ(0, spot->ResolutionGroup);
  LightSource_Struct* sun = Record(ShadowSun(0.0f, 2.0f, 9, 3.0f, 0.0f));
  EXPECT_FLOAT_EQ(0.0f, sun->NearClip);
  EXPECT_FLOAT_EQ(1.0f, sun->ShadowTransparency);
  EXPECT_EQ(4, sun->ResolutionGroup);
  EXPECT_FLOAT_EQ(1.0f, sun->OutsideIntensity);
  EXPECT_FLOAT_EQ(0.001f, sun->FadeSize);
  EXPECT_EQ(Strings{}, Messages());
}

// Direction and up vector are both (0,0,1), so they give no side axis. The expected fallback is X
// (0,1,0), Y (-1,0,0) and Z (0,0,1), which is still right-handed because X×Y = Z.
TEST_F(LightSourceAPI, DirectionsFromADegenerateUpVector) {
  const int spot = Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowless,
                       {F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(0), F(1), F(10), F(1), F(1), F(1), F(1), F(1)});
  Invoke(Id::LightSource_GetAxisSystem_OutM3, {I(spot)});
  EXPECT_EQ((std::array<float, 16>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}), Registers());
  // SetDirection works for every kind, also those that were created without axes.
  const int point = Point();
  // Direction (0,0,3) and up (0,2,0) are normalised to Z (0,0,1) and Y (0,1,0), giving X (1,0,0):
  // the identity.
  Invoke(Id::LightSource_SetDirection, {I(point), F(0), F(0), F(3), F(0), F(2), F(0)});
  Invoke(Id::LightSource_GetAxisSystem_OutM3, {I(point)});
  EXPECT_EQ((std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}), Registers());
}

// Radius and both slopes are stored as given, even when negative. A spotlight's near clip is
// floored at 0.001, while the orthogonal sun keeps -5. Transparency is held to 0 to 1, outside
// intensity floored at 0, and fade size held to 0.001 to 1.
TEST_F(LightSourceAPI, SettersStoreOrClampByField) {
  const int spot = Spot();
  const int sun = ShadowSun(1, 0.5f, 2, 0.5f, 0.5f);
  struct Case {
    Id set, get;
    int light;
    float value, expected;
  };
  const Case cases[] = {
      {Id::LightSource_SetRadius, Id::LightSource_GetRadius, spot, -4, -4},
      {Id::LightSource_SetWidthSlope, Id::LightSource_GetWidthSlope, spot, -2, -2},
      {Id::LightSource_SetHeightSlope, Id::LightSource_GetHeightSlope, spot, 7, 7},
      {Id::LightSource_SetNearClip, Id::LightSource_GetNearClip, spot, -5, 0.001f},
      {Id::LightSource_SetNearClip, Id::LightSource_GetNearClip, sun, -5, -5},
      {Id::LightSource_SetShadowTransparency, Id::LightSource_GetShadowTransparency, spot, -1, 0},
      {Id::LightSource_SetShadowTransparency, Id::LightSource_GetShadowTransparency, spot, 2, 1},
      {Id::LightSource_SetShadowTransparency, Id::LightSource_GetShadowTransparency, spot, 0.25f, 0.25f},
      {Id::LightSource_SetOutsideIntensity, Id::LightSource_GetOutsideIntensity, sun, -1, 0},
      {Id::LightSource_SetOutsideIntensity, Id::LightSource_GetOutsideIntensity, sun, 0.3f, 0.3f},
      {Id::LightSource_SetFadeSize, Id::LightSource_GetFadeSize, sun, 0, 0.001f},
      {Id::LightSource_SetFadeSize, Id::LightSource_GetFadeSize, sun, 2, 1},
  };
  for (const Case& c : cases) {
    Invoke(c.set, {I(c.light), F(c.value)});
    EXPECT_FLOAT_EQ(c.expected, Invoke(c.get, {I(c.light)}).value.fltVal) << int(c.set) << " " << c.value;
  }
  // The resolution group is clamped to 0 to 4 here as in the creators: -3 becomes 0, 9 becomes 4,
  // and 3 stays.
  const std::pair<int, int> groups[] = {{-3, 0}, {9, 4}, {3, 3}};
  for (auto [value, expected] : groups) {
    Invoke(Id::LightSource_SetResolutionGroup, {I(spot), I(value)});
    EXPECT_EQ(expected, Int(Id::LightSource_GetResolutionGroup, {I(spot)}));
  }
  // Enabled keeps the low byte of the value given.
  const std::pair<int, int> enabled[] = {{-1, 1}, {0, 0}, {256, 0}, {2, 1}};
  // The getter reports any nonzero kept byte as 1. For example, -1 keeps 0xFF and reads 1, while
  // 256 keeps 0 and reads 0.
  for (auto [value, expected] : enabled) {
    Invoke(Id::LightSource_SetEnabled, {I(spot), I(value)});
    EXPECT_EQ(expected, Int(Id::LightSource_GetEnabled, {I(spot)})) << value;
  }
  // Colour is stored without clamping, including negative components; the _OutV3 getter leaves the
  // fourth component 0.
  Invoke(Id::LightSource_SetColor, {I(spot), F(2), F(-1), F(0.5f)});
  Invoke(Id::LightSource_GetColor_OutV3, {I(spot)});
  EXPECT_EQ((std::array<float, 4>{2, -1, 0.5f, 0}), Register1());
  Invoke(Id::LightSource_SetPos, {I(spot), F(4), F(5), F(6)});
  Invoke(Id::LightSource_GetPos_OutV3, {I(spot)});
  EXPECT_EQ((std::array<float, 4>{4, 5, 6, 0}), Register1());
  // The atlas rect is stored unchecked, even outside 0 to 1 and with min above max.
  Invoke(Id::LightSource_SetTextureAtlasRect, {I(spot), F(0.9f), F(0.1f), F(-1), F(3)});
  Invoke(Id::LightSource_GetTextureAtlasRect_OutV4, {I(spot)});
  EXPECT_EQ((std::array<float, 4>{0.9f, 0.1f, -1, 3}), Register1());
  // Ambient light is engine-wide, so it takes no light reference.
  Invoke(Id::LightSource_SetAmbientLight, {F(0.1f), F(2), F(-3)});
  // With every register at 9, the expectation proves the getter writes w as 0 and zeroes the other
  // twelve registers too.
  FillRegisters(9);
  Invoke(Id::LightSource_GetAmbientLight_OutV3);
  EXPECT_EQ((std::array<float, 16>{0.1f, 2, -3, 0}), Registers());
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(LightSourceAPI, BadReferencesChangeNothingAndClearTheRegisters) {
  struct Case {
    Id id;
    const char* name;
    int extra;  // arguments after the reference
  };
  const Case cases[] = {
      {Id::LightSource_Delete, "LightSource_Delete", 0},
      {Id::LightSource_SetRadius, "LightSource_SetRadius", 1},
      {Id::LightSource_GetRadius, "LightSource_GetRadius", 0},
      {Id::LightSource_SetNearClip, "LightSource_SetNearClip", 1},
      {Id::LightSource_GetNearClip, "LightSource_GetNearClip", 0},
      {Id::LightSource_SetWidthSlope, "LightSource_SetWidthSlope", 1},
      {Id::LightSource_GetWidthSlope, "LightSource_GetWidthSlope", 0},
      {Id::LightSource_SetHeightSlope, "LightSource_SetHeightSlope", 1},
      {Id::LightSource_GetHeightSlope, "LightSource_GetHeightSlope", 0},
      {Id::LightSource_SetColor, "LightSource_SetColor", 3},
      {Id::LightSource_GetColor_OutV3, "LightSource_GetColor_OutV3", 0},
      {Id::LightSource_SetPos, "LightSource_SetPos", 3},
      {Id::LightSource_GetPos_OutV3, "LightSource_GetPos_OutV3", 0},
      {Id::LightSource_SetDirection, "LightSource_SetDirection", 6},
      {Id::LightSource_GetAxisSystem_OutM3, "LightSource_GetAxisSystem_OutM3", 0},
      {Id::LightSource_SetTextureAtlasRect, "LightSource_SetTextureAtlasRect", 4},
      {Id::LightSource_GetTextureAtlasRect_OutV4, "LightSource_GetTextureAtlasRect_OutV4", 0},
      {Id::LightSource_SetShadowTransparency, "LightSource_SetShadowTransparency", 1},
      {Id::LightSource_GetShadowTransparency, "LightSource_GetShadowTransparency", 0},
      {Id::LightSource_SetResolutionGroup, "LightSource_SetResolutionGroup", 1},
      {Id::LightSource_GetResolutionGroup, "LightSource_GetResolutionGroup", 0},
      {Id::LightSource_SetOutsideIntensity, "LightSource_SetOutsideIntensity", 1},
      {Id::LightSource_GetOutsideIntensity, "LightSource_GetOutsideIntensity", 0},
      {Id::LightSource_SetFadeSize, "LightSource_SetFadeSize", 1},
      {Id::LightSource_GetFadeSize, "LightSource_GetFadeSize", 0},
      {Id::LightSource_SetEnabled, "LightSource_SetEnabled", 1},
      {Id::LightSource_GetEnabled, "LightSource_GetEnabled", 0},
  };
  // A copy of a valid light's record, byte-compared at the end, proves that no call with a bad
  // reference touched another light.
  const int spot = Spot();
  LightSource_Struct before = *Record(spot);
  for (const int bad : {0, 1, spot + 50}) {  // none, the final draw surface, past the table
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<VARIANT> args = {I(bad)};
      // Each extra argument is the int 3; the tests expect these values to reach no record.
      for (int i = 0; i < c.extra; ++i) args.push_back(I(3));
      FillRegisters(7);
      // IDispatch takes its arguments in reverse order in rgvarg, so the reference goes last.
      std::vector<VARIANT> reversed(args.rbegin(), args.rend());
      DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
      VARIANT result{};
      UINT argErr = 0;
      // A bad reference is not a COM failure: Invoke still returns S_OK, and the error goes to the
      // message queue.
      ASSERT_EQ(S_OK, m_Ctrl->Invoke(DISPID(c.id), GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr));
      const Strings messages = Messages();
      // Each bad call is expected to raise two messages; only the second, which names the
      // reference, is checked.
      ASSERT_EQ(2u, messages.size());
      EXPECT_EQ(std::string(c.name) + ": LightSource equals " + std::to_string(bad) +
                    " and is not a valid LightSource reference.",
                messages[1]);
      // Whatever type a getter returns, a bad reference makes it zero.
      if (result.vt == VT_I4) {
        EXPECT_EQ(0, result.lVal);
      }
      if (result.vt == VT_R4) {
        EXPECT_EQ(0.0f, result.fltVal);
      }
      // Methods named with _Out must clear all 16 registers, which were set to 7 just before.
      if (std::strstr(c.name, "_Out")) {
        EXPECT_EQ((std::array<float, 16>{}), Registers());
      }
    }
  }
  // The valid light must be unchanged byte for byte after all 81 bad calls.
  EXPECT_EQ(0, std::memcmp(&before, Record(spot), sizeof before));
}

// Deleting frees the slot, so the next creation gets the same id back and the count returns to 1.
TEST_F(LightSourceAPI, DeletedLightsAreGoneAndTheirNumberComesBack) {
  const int a = Point();
  Invoke(Id::LightSource_Delete, {I(a)});
  EXPECT_EQ(0, Engine().m_LightSources.m_Count);
  Invoke(Id::LightSource_GetRadius, {I(a)});
  // A call with the deleted id is treated like any bad reference and yields two messages.
  EXPECT_EQ(2u, Messages().size());
  EXPECT_EQ(a, Point());
  EXPECT_EQ(1, Engine().m_LightSources.m_Count);
}

TEST_F(LightSourceAPI, TheShaderBlockIsTheRecordWithTheShadowlessKindUntilAMapExists) {
  LightSource_Struct* l = Record(Spot());
  // Every word of the block a different value, so that a shifted copy shows.
  float words[31];
  for (int i = 0; i < 31; ++i) words[i] = float(i + 1);
  // The 31 floats cover Pos through ShadowTransparency, 124 bytes, leaving Type alone. That makes
  // ShadowTransparency word 31 and ZWCorrection.x word 28.
  std::memcpy(&l->Pos, words, sizeof words);
  CBLightSource block;
  // Type stays 4 in the record, but the block gets ShadowlessType while HasShadowAllocation is 0.
  LightSource_CopyShaderBlock(*l, &block);
  EXPECT_EQ(2, block.Type);  // a shadow-casting spotlight without a depth map lights as a plain one
  EXPECT_EQ(0, std::memcmp(&block.Pos, &l->Pos, 124));
  EXPECT_FLOAT_EQ(31.0f, block.ShadowTransparency);
  EXPECT_FLOAT_EQ(28.0f, block.ZWCorrection.x);
  // Once the light has a depth map region, its own Type (4) is copied.
  l->HasShadowAllocation = 1;
  LightSource_CopyShaderBlock(*l, &block);
  EXPECT_EQ(4, block.Type);
}

// ---- the depth atlas ----

TEST_F(LightSourceAPI, AtlasResolutionIsSetByTheFirstShadowCasterOrTheHost) {
  // The value -1 means no resolution has been chosen and there is no atlas yet.
  EXPECT_EQ(-1, Int(Id::LightSource_GetDepthAtlasResolution));
  Point();
  // A shadowless light does not make the atlas.
  EXPECT_EQ(-1, Int(Id::LightSource_GetDepthAtlasResolution));
  Spot();
  // The first shadow caster makes the atlas at the default 1024.
  EXPECT_EQ(1024, Int(Id::LightSource_GetDepthAtlasResolution));
  gpu::Texture2D* first = Engine().m_DepthAtlas.pTexture;
  ASSERT_NE(nullptr, first);
  // Only 1024, 2048, 4096 and 8192 are accepted. Each bad value yields exactly one message and
  // leaves the texture and resolution as they were.
  for (const int bad : {1000, 0, -1024, 16384}) {
    Invoke(Id::LightSource_SetDepthAtlasResolution, {I(bad)});
    EXPECT_EQ(Strings{"LightSource_SetDepthAtlasResolution: " + std::to_string(bad) +
                      " is not a valid resolution for the depth buffer. WidthAndHeight must be 1024, 2048, 4096 or "
                      "8192."},
              Messages());
  }
  EXPECT_EQ(first, Engine().m_DepthAtlas.pTexture);
  EXPECT_EQ(1024, Int(Id::LightSource_GetDepthAtlasResolution));

  // Takes a level-2 region, whose side is 1/4 of the atlas, and records its area, 1/16 = 0.0625,
  // as allocated. The resize must undo both.
  Engine().m_pDepthAltasQuadAllocator->AllocateRegion(2);
  Engine().m_PartAllocatedOfDepthAtlas = 0.0625f;
  Invoke(Id::LightSource_SetDepthAtlasResolution, {I(2048)});
  EXPECT_EQ(2048, Int(Id::LightSource_GetDepthAtlasResolution));
  EXPECT_EQ(2048, Engine().m_DepthAtlas.Height);
  EXPECT_NE(nullptr, Engine().m_DepthAtlas.pShaderResourceView);
  EXPECT_EQ(0.0f, Engine().m_PartAllocatedOfDepthAtlas);
  // The allocator is whole again: level 0 can be had.
  EXPECT_EQ(1.0f, Engine().m_pDepthAltasQuadAllocator->AllocateRegion(0).MaxU);
  // A later shadow caster keeps 2048 instead of restoring the default.
  Spot();
  EXPECT_EQ(2048, Int(Id::LightSource_GetDepthAtlasResolution));
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(LightSourceAPI, SameResolutionKeepsTheAtlasButClearsTheShadows) {
  LightSource_Struct* l = Record(Spot());
  gpu::Texture2D* atlas = Engine().m_DepthAtlas.pTexture;
  // These flags are set by hand so that the call can be seen clearing them.
  l->HasShadowAllocation = 1;
  Engine().m_DepthAtlasAllocationDenied = 1;
  // The same size keeps the texture but drops every light's region and the denied flag.
  Invoke(Id::LightSource_SetDepthAtlasResolution, {I(1024)});
  EXPECT_EQ(atlas, Engine().m_DepthAtlas.pTexture);
  EXPECT_EQ(0, l->HasShadowAllocation);
  EXPECT_EQ(0, Engine().m_DepthAtlasAllocationDenied);
  // An atlas whose texture is gone (its creation failed) is made again by the same size.
  DepthBuffer_Release(&Engine().m_DepthAtlas);
  // With the texture released, the same size makes the texture and both views again.
  Invoke(Id::LightSource_SetDepthAtlasResolution, {I(1024)});
  EXPECT_NE(nullptr, Engine().m_DepthAtlas.pTexture);
  EXPECT_NE(nullptr, Engine().m_DepthAtlas.pDepthStencilView);
  EXPECT_NE(nullptr, Engine().m_DepthAtlas.pShaderResourceView);
  EXPECT_EQ(Strings{}, Messages());
}

// A control that has not been started.
class LightSourceBeforeStart : public LightSourceAPI {
 protected:
  // Replaces the base SetUp: it only builds the control and attaches the window, so the engine
  // stays uninitiated until a test calls Engine_Initiate.
  void SetUp() override {
    m_Ctrl = new CQUELMCtrl(TheQUELMApp());
    m_Ctrl->SetWindow(&m_Window);
  }
};

TEST_F(LightSourceBeforeStart, CreatorsRefuseButSettingsAreKept) {
  struct Case {
    Id id;
    const char* name;
    int arguments;
  };
  const Case cases[] = {
      {Id::LightSource_Create_Point_Shadowless, "LightSource_Create_Point_Shadowless", 7},
      {Id::LightSource_Create_Sun_Shadowless, "LightSource_Create_Sun_Shadowless", 6},
      {Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowless, "LightSource_Create_Spotlight_RoundAndSoft_Shadowless", 15},
      {Id::LightSource_Create_Spotlight_Atlas_Shadowless, "LightSource_Create_Spotlight_Atlas_Shadowless", 19},
      {Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
       "LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting", 18},
      {Id::LightSource_Create_Spotlight_Atlas_Shadowcasting, "LightSource_Create_Spotlight_Atlas_Shadowcasting", 22},
      {Id::LightSource_Create_Sun_Shadowcasting_SingleLayer, "LightSource_Create_Sun_Shadowcasting_SingleLayer", 20},
  };
  for (const Case& c : cases) {
    // Each creator gets its exact argument count, all the int 1, so the only reason left to refuse
    // is the stopped engine. Order does not matter because every argument is the same.
    std::vector<VARIANT> args(size_t(c.arguments), I(1));
    DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
    VARIANT result{};
    UINT argErr = 0;
    ASSERT_EQ(S_OK, m_Ctrl->Invoke(DISPID(c.id), GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr));
    // A refused creator returns 0, which is no reference.
    EXPECT_EQ(0, result.lVal);
    EXPECT_EQ(Strings{std::string(c.name) + ": The engine is not running."}, Messages());
  }
  // No record was made, and no atlas resolution was chosen.
  EXPECT_EQ(0, Engine().m_LightSources.m_Count);
  EXPECT_EQ(-1, Int(Id::LightSource_GetDepthAtlasResolution));
  // Ambient light and ClearShadows need no running engine and raise no message.
  Invoke(Id::LightSource_SetAmbientLight, {F(0.5f), F(0.25f), F(0)});
  Invoke(Id::LightSource_GetAmbientLight_OutV3);
  EXPECT_EQ((std::array<float, 4>{0.5f, 0.25f, 0, 0}), Register1());
  Invoke(Id::LightSource_ClearShadows);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(LightSourceBeforeStart, AResolutionSetBeforeTheStartIsTheAtlasOfTheStart) {
  // Before the start, each valid value replaces the last without making a texture; 2048 wins.
  Invoke(Id::LightSource_SetDepthAtlasResolution, {I(4096)});
  Invoke(Id::LightSource_SetDepthAtlasResolution, {I(2048)});
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(2048, Int(Id::LightSource_GetDepthAtlasResolution));
  EXPECT_EQ(nullptr, Engine().m_DepthAtlas.pTexture);

  // Engine_Initiate makes the atlas at the stored 2048, with both views.
  ASSERT_EQ(1, Int(Id::Engine_Initiate));
  EXPECT_EQ(Strings{}, Messages());
  const DepthBuffer& atlas = Engine().m_DepthAtlas;
  ASSERT_NE(nullptr, atlas.pTexture);
  EXPECT_NE(nullptr, atlas.pDepthStencilView);
  EXPECT_NE(nullptr, atlas.pShaderResourceView);
  gpu::D3D11_TEXTURE2D_DESC desc;
  atlas.pTexture->GetDesc(&desc);
  EXPECT_EQ(2048u, desc.Width);
  EXPECT_EQ(2048u, desc.Height);
  // The first shadow caster finds the atlas there and keeps it.
  gpu::Texture2D* texture = atlas.pTexture;
  Spot();
  EXPECT_EQ(texture, atlas.pTexture);
  EXPECT_EQ(2048, Int(Id::LightSource_GetDepthAtlasResolution));
  // The same size again, now that the engine runs, keeps the atlas it has.
  Invoke(Id::LightSource_SetDepthAtlasResolution, {I(2048)});
  EXPECT_EQ(texture, atlas.pTexture);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(LightSourceBeforeStart, AnUnsizedAtlasIsNotCreatedAtStart) {
  // Without a chosen resolution, the start makes no atlas, and the resolution stays -1.
  ASSERT_EQ(1, Int(Id::Engine_Initiate));
  EXPECT_EQ(-1, Int(Id::LightSource_GetDepthAtlasResolution));
  EXPECT_EQ(nullptr, Engine().m_DepthAtlas.pTexture);
}

}  // namespace
