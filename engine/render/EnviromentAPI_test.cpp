// The Enviroment_ methods: defaults, unchecked setters and the sky slot's use counting.
#include "testing/EngineTestAccess.h"
#include "engine/render/testing/RenderTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Float reads a method's float result; NewInstance makes an instance record directly in the
// engine, giving an ID to pass as a reference.
class EnviromentAPI : public RenderTest {
 protected:
  float Float(Id id, std::initializer_list<VARIANT> args = {}) { return Invoke(id, args).value.fltVal; }
  Instance_Struct* NewInstance() { return engine_test::CreateRecord<Instance_Struct>(m_Ctrl->m_EngineCore); }
};

TEST_F(EnviromentAPI, DefaultsAndUncheckedSetters) {
  struct Setting {
    Id get, set;
    float fresh, stored;
  };
  // Each row pairs a getter and setter with the fresh engine's value and a value no check would
  // allow, such as a negative clip plane.
  const Setting settings[] = {
      {Id::Enviroment_GetFarClipPlane, Id::Enviroment_SetFarClipPlane, 100.0f, -3.0f},
      {Id::Enviroment_GetNearClipPlane, Id::Enviroment_SetNearClipPlane, 0.01f, -1.0f},
      {Id::Enviroment_GetMaxFogIntensity, Id::Enviroment_SetMaxFogIntensity, 0.0f, 7.5f},
      {Id::Enviroment_GetMediumHighDetailLimit, Id::Enviroment_SetMediumHighDetailLimit, 25.0f, 0.0f},
      {Id::Enviroment_GetLowMediumDetailLimit, Id::Enviroment_SetLowMediumDetailLimit, 50.0f, -50.0f},
  };
  for (const Setting& s : settings) {
    EXPECT_EQ(s.fresh, Float(s.get));
    Invoke(s.set, {F(s.stored)});
    EXPECT_EQ(s.stored, Float(s.get));
  }
  // Register 9 is seeded so the check below proves the getter clears registers it does not write.
  m_Ctrl->m_Registers[9] = 4.0f;
  Invoke(Id::Enviroment_GetBackgroundColor_OutV4);
  // A fresh engine's background is opaque black.
  EXPECT_EQ((std::array<float, 4>{0, 0, 0, 1}), Register1());
  EXPECT_EQ(0.0f, m_Ctrl->m_Registers[9]) << "all registers are cleared first";
  Invoke(Id::Enviroment_SetBackgroundColor, {F(2), F(-1), F(0.5f), F(0)});
  Invoke(Id::Enviroment_GetBackgroundColor_OutV4);
  EXPECT_EQ((std::array<float, 4>{2, -1, 0.5f, 0}), Register1()) << "not clamped";
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(EnviromentAPI, SkySlotHoldsOneUse) {
  EngineCore& engine = m_Ctrl->m_EngineCore;
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(0)});
  EXPECT_EQ(Strings{}, Messages()) << "emptying an empty slot";

  Instance_Struct* a = NewInstance();
  Instance_Struct* b = NewInstance();
  // Taking the slot counts one use on a; the same instance again keeps it at 1.
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(a->Header.ID)});
  EXPECT_EQ(1, a->Header.UseCount);
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(a->Header.ID)});
  EXPECT_EQ(1, a->Header.UseCount) << "the same instance again";
  // Moving the slot to b hands the use over from a.
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(b->Header.ID)});
  EXPECT_EQ(0, a->Header.UseCount);
  EXPECT_EQ(1, b->Header.UseCount);
  EXPECT_EQ(b, engine.m_pSkyInstance);
  // Deleting b while it holds the slot is refused with a message, so b stays in use; a, now
  // unused, deletes without one.
  engine.Instance_Delete(b);
  EXPECT_EQ(Strings{"You tried to delete a Instance before deleting 1 things that are using it!"}, Messages());
  engine.Instance_Delete(a);
  EXPECT_EQ(Strings{}, Messages());

  // A light source's number: the lookup's wrong-kind message, then the reference message.
  LightSource_Struct* light = engine_test::CreateRecord<LightSource_Struct>(engine);
  const int id = light->Header.ID;
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(id)});
  EXPECT_EQ((Strings{std::to_string(id) + " does not refer to a Instance.",
                     "Enviroment_UseAsSkyInstance: Instance equals " + std::to_string(id) +
                         " and is not a valid Instance reference."}),
            Messages());
  EXPECT_EQ(b, engine.m_pSkyInstance) << "a refused number leaves the slot";

  // Emptying the slot drops b's use.
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(0)});
  EXPECT_EQ(nullptr, engine.m_pSkyInstance);
  EXPECT_EQ(0, b->Header.UseCount);
  // The count is forced to 0 while b still sits in the slot, so emptying takes it below zero; the
  // engine reports that and leaves the count at 0.
  b->Header.UseCount = 0;
  engine.m_pSkyInstance = b;  // a slot whose use was lost: emptying reports the negative count
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(0)});
  EXPECT_EQ(Strings{"A use counter was negative. Report how you got this error if you found it in the latest version of the graphics engine."},
            Messages());
  EXPECT_EQ(0, b->Header.UseCount);
}

TEST_F(EnviromentAPI, WorksBeforeTheEngineStarts) {
  // A control that was never started: the settings live in its engine core, so setting, reading
  // and updating detail levels work and queue nothing.
  CQUELMCtrl* stopped = new CQUELMCtrl(TheQUELMApp());
  Call(stopped, static_cast<DISPID>(Id::Enviroment_SetFarClipPlane), {F(12)});
  EXPECT_EQ(12.0f, Call(stopped, static_cast<DISPID>(Id::Enviroment_GetFarClipPlane)).value.fltVal);
  Call(stopped, static_cast<DISPID>(Id::Enviroment_UpdateAutomaticDetailLevels), {F(0), F(0), F(0)});
  EXPECT_EQ(nullptr, stopped->Queue().TakeFirst());
  stopped->Release();
}

}  // namespace
