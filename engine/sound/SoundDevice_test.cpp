/*
 * Tests the sound device's start, the listener placement and the distance scale against a loopback
 * device. Each start is checked with one device call made to fail. The checks cover the queued
 * message and how many of the device, primary buffer and listener remain. Positions and
 * orientations are read back from the listener and from 3D buffers, to see how the stored unscaled
 * values reach the device.
 */
#include "engine/sound/SoundDevice.h"

#include <gtest/gtest.h>

#include "engine/sound/testing/SoundTestSupport.h"

namespace {

using Messages = std::vector<std::string>;

class SoundDeviceTest : public ::testing::Test {
 protected:
  // InitSound is left to each test so the failure cases can start fresh engines with a fault
  // already injected.
  void SetUp() override {
    audio::ClearFaults();
    audio::UseLoopbackAsDefaultDevice(44100);
    m_Engine.m_pMessageQueue = &m_Queue;
  }
  void TearDown() override {
    audio::ClearFaults();
    audio::UseLoopbackAsDefaultDevice(0);
  }
  void Orientation(audio::D3DVECTOR& front, audio::D3DVECTOR& top) {
    m_Engine.m_pListener->GetOrientation(&front, &top);
  }
  audio::D3DVECTOR ListenerAt() {
    audio::D3DVECTOR p;
    m_Engine.m_pListener->GetPosition(&p);
    return p;
  }
  MessageQueue m_Queue;
  SoundTestEngine m_Engine;
};

// The start's own placement faces the listener along +z with +y as its top.
TEST_F(SoundDeviceTest, StartsTheDeviceAndFacesTheListenerForward) {
  ASSERT_TRUE(InitSound(m_Engine));
  EXPECT_NE(m_Engine.m_pSoundEngineInterface, nullptr);
  EXPECT_NE(m_Engine.m_pMixingBuffer, nullptr);
  EXPECT_TRUE(m_Engine.m_pMixingBuffer->IsPrimary());
  audio::D3DVECTOR front, top;
  Orientation(front, top);
  EXPECT_EQ(front.z, 1.0f);
  EXPECT_EQ(top.y, 1.0f);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

TEST_F(SoundDeviceTest, WithoutSoundHardwareTheDefaultDeviceStillStarts) {
  audio::UseLoopbackAsDefaultDevice(0);
  EXPECT_TRUE(InitSound(m_Engine));
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

TEST_F(SoundDeviceTest, EachFailingStepEndsTheStartWithItsMessage) {
  struct Case {
    audio::Call call;
    int skip;
    const char* message;
    // Steps stop at the first failure, so made counts the pointers set by earlier steps: a failed
    // cooperative level or mixing buffer leaves only the device, a failed listener query leaves
    // two, and the last step leaves all three.
    int made;  // how many of device, mixing buffer and listener exist afterwards
  };
  const Case cases[] = {
      {audio::Call::DirectSoundCreate8, 0, "InitSound: Could not initialize direct sound 8.", 0},
      {audio::Call::SetCooperativeLevel, 0, "InitSound: Could not set the cooperative level.", 1},
      {audio::Call::CreateSoundBuffer, 0, "InitSound: Could not create the mixing buffer.", 1},
      {audio::Call::QueryListener, 0, "InitSound: Could not get the listener interface.", 2},
      // The placement's own deferred SetPosition comes first, then the immediate one.
      {audio::Call::ListenerSetPosition, 1, "InitSound: Could not set the initial listener position.", 3},
  };
  for (const Case& c : cases) {
    // A fresh engine per case, so pointers made by an earlier case are not counted.
    SoundTestEngine engine;
    engine.m_pMessageQueue = &m_Queue;
    audio::InjectFault(c.call, c.skip);
    EXPECT_FALSE(InitSound(engine)) << c.message;
    EXPECT_EQ(TakeMessages(m_Queue), Messages{c.message});
    const int made = (engine.m_pSoundEngineInterface != nullptr) + (engine.m_pMixingBuffer != nullptr) +
                     (engine.m_pListener != nullptr);
    EXPECT_EQ(made, c.made) << c.message;
    audio::ClearFaults();
  }
}

TEST_F(SoundDeviceTest, PlacingTheListenerOrientsAndScales) {
  ASSERT_TRUE(InitSound(m_Engine));
  // Set on the engine directly, so only the placement applies it. The stored z of 3 reaches the
  // device as 6.
  m_Engine.m_MetersPerDistanceUnit = 2.0f;
  struct Case {
    float front[3], up[3];
    audio::D3DVECTOR wantFront, wantTop;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 5}, {0, 1, 1}, {0, 0, 5}, {0, 1, 0}},  // front as given, top made orthogonal
      {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // zero up becomes +Y
  };
  const float position[3] = {1.0f, 2.0f, 3.0f};
  for (const Case& c : cases) {
    Sound_PlaceGlobalListener(m_Engine, position, c.front, c.up);
    audio::D3DVECTOR front, top;
    Orientation(front, top);
    EXPECT_FLOAT_EQ(front.x, c.wantFront.x);
    EXPECT_FLOAT_EQ(front.z, c.wantFront.z);
    EXPECT_NEAR(top.x, c.wantTop.x, 1e-6);
    EXPECT_NEAR(top.y, c.wantTop.y, 1e-6);
    EXPECT_NEAR(top.z, c.wantTop.z, 1e-6);
  }
  EXPECT_EQ(ListenerAt().z, 6.0f);
  EXPECT_EQ(m_Engine.m_ListenerPosition[2], 3.0f);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());

  // A zero front, or an up along the front, is refused by the device; the position still moves.
  const float zero[3] = {0, 0, 0}, y[3] = {0, 1, 0}, there[3] = {4, 0, 0};
  Sound_PlaceGlobalListener(m_Engine, there, zero, y);
  Sound_PlaceGlobalListener(m_Engine, there, y, y);
  EXPECT_EQ(TakeMessages(m_Queue), (Messages{"Sound_PlaceGlobalListener: Could not set the orientation.",
                                             "Sound_PlaceGlobalListener: Could not set the orientation."}));
  EXPECT_EQ(ListenerAt().x, 8.0f);

  struct Fault {
    audio::Call call;
    const char* message;
  };
  // Each fault hits the first call of its kind. Only that step's message is queued, because the
  // placement goes on to its other steps.
  for (Fault f : {Fault{audio::Call::ListenerSetPosition, "Sound_PlaceGlobalListener: Could not set the position."},
                  {audio::Call::ListenerSetOrientation, "Sound_PlaceGlobalListener: Could not set the orientation."},
                  {audio::Call::CommitDeferredSettings, "Sound_PlaceGlobalListener: Could not commit deferred settings."}}) {
    audio::InjectFault(f.call);
    Sound_PlaceGlobalListener(m_Engine, there, cases[0].front, cases[0].up);
    EXPECT_EQ(TakeMessages(m_Queue), Messages{f.message});
  }
}

TEST_F(SoundDeviceTest, TheScaleRePlacesThreeDSoundsAndTheListenerOnce) {
  ASSERT_TRUE(InitSound(m_Engine));
  auto* sound = new SoundClass(&m_Queue, true, m_Engine.m_pSoundEngineInterface, 8000, 1, 100, 2, 1.0f);
  auto* plain = new SoundClass(&m_Queue, false, m_Engine.m_pSoundEngineInterface, 8000, 1, 100, 1, 1.0f);
  m_Engine.Add(sound);
  m_Engine.Add(plain);
  // Copy 1 sits at x = 1 and the listener at x = 2, both in engine units.
  sound->Set3DPosition(1, 1.0f, 0.0f, 0.0f);
  const float at[3] = {2, 0, 0}, front[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  Sound_PlaceGlobalListener(m_Engine, at, front, up);

  // At 2.5 meters per unit, copy 1's buffer holds 1 × 2.5 and the listener 2 × 2.5 = 5. The plain
  // sound is skipped.
  Sound_SetMetersPerDistanceUnit(m_Engine, 2.5f);
  audio::D3DVECTOR p;
  sound->GetCopy(1)->p3DBuffer->GetPosition(&p);
  EXPECT_EQ(p.x, 2.5f);
  EXPECT_EQ(ListenerAt().x, 5.0f);
  EXPECT_EQ(sound->GetMetersPerDistanceUnit(), 2.5f);
  EXPECT_EQ(plain->GetMetersPerDistanceUnit(), 1.0f);  // plain sounds are not asked
  EXPECT_TRUE(TakeMessages(m_Queue).empty());

  // The same value again re-places nothing: a failing device call is never reached.
  audio::InjectFault(audio::Call::Buffer3DSetPosition);
  // The value equals the current scale, so the function returns before any sound is rescaled; 3.0
  // reaches the 3D sound and its failing SetPosition.
  Sound_SetMetersPerDistanceUnit(m_Engine, 2.5f);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
  Sound_SetMetersPerDistanceUnit(m_Engine, 3.0f);
  EXPECT_EQ(TakeMessages(m_Queue), Messages{"SoundClass::SetMetersPerDistanceUnit: Could not rescale position.\n"});
  audio::ClearFaults();

  // With the factor 0 everything sits at the device's origin.
  Sound_SetMetersPerDistanceUnit(m_Engine, 0.0f);
  sound->GetCopy(1)->p3DBuffer->GetPosition(&p);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(ListenerAt().x, 0.0f);
  float stored[3];
  sound->Get3DPosition(1, stored);
  EXPECT_EQ(stored[0], 1.0f);
}

}  // namespace
