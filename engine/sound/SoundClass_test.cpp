/*
 * Tests SoundClass against a loopback sound device, rendering its output, reading back its buffers
 * and checking the queued messages. Each test starts the engine's device with InitSound. Sounds
 * are made silent by the second constructor; WriteWaveData fills them, and UpdateBuffers copies
 * the samples into every copy's buffers. Copies are then played, changed or stopped. Single device
 * calls are made to fail with InjectFault, so each failing step must report its own text and leave
 * the copies made before it usable.
 */
#include "engine/sound/SoundClass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/sound/testing/SoundTestSupport.h"
#include "platform/audio/LoopbackMeter.h"

namespace {

using Messages = std::vector<std::string>;
// Both the loopback device's rate and every tone's rate, so speed 1.0 plays at 44100 Hz and kRate
// frames last one second.
constexpr int kRate = 44100;

class SoundTest : public ::testing::Test {
 protected:
  // Faults from an earlier test are cleared, and the loopback is made the default before InitSound
  // so the device it creates is the loopback. The queue is emptied so each test sees only its own
  // messages.
  void SetUp() override {
    audio::ClearFaults();
    audio::UseLoopbackAsDefaultDevice(kRate);
    m_Engine.m_pMessageQueue = &m_Queue;
    ASSERT_TRUE(InitSound(m_Engine));
    TakeMessages(m_Queue);
  }
  void TearDown() override {
    audio::ClearFaults();
    audio::UseLoopbackAsDefaultDevice(0);
  }
  audio::Device* Device() { return m_Engine.m_pSoundEngineInterface; }

  // An editable sound holding a 1 kHz tone in every channel, owned by the engine.
  SoundClass* Tone(int copies, bool is3D, int channels = 1, int frames = kRate) {
    // The samples written below reach the copies only through UpdateBuffers. Dividing by 32767
    // undoes WriteWaveData's scaling, so 8000 is stored back as 8000.
    auto* sound = new SoundClass(&m_Queue, is3D, Device(), kRate, channels, frames, copies,
                                 m_Engine.m_MetersPerDistanceUnit);
    std::vector<int16_t> tone = audio::SineTone(frames, 1000.0, kRate, 8000.0);
    for (int c = 0; c < channels; ++c)
      for (int t = 0; t < frames; ++t) sound->WriteWaveData(c, t, tone[t] / 32767.0f);
    EXPECT_TRUE(sound->UpdateBuffers());
    m_Engine.Add(sound);
    return sound;
  }
  // Settle first, then measure 4410 frames, a tenth of a second at kRate, summed over the
  // channels.
  double Level() {
    audio::Settle(Device());
    return audio::RenderLevels(Device(), 4410).Total();
  }

  MessageQueue m_Queue;
  SoundTestEngine m_Engine;
};

// Each copy has its own play state and position. Two copies in step double the level, and stopping
// one brings it back.
TEST_F(SoundTest, CopiesPlayStopAndResumeEachOnTheirOwn) {
  SoundClass* sound = Tone(2, false);
  ASSERT_TRUE(sound->IsLoaded());
  EXPECT_LT(Level(), 1.0);
  ASSERT_TRUE(sound->Play(0, true, true));
  const double one = Level();
  EXPECT_GT(one, 1000.0);
  // Restarting copy 0 from its first sample puts it in step with copy 1, which starts next;
  // without this their phases would differ and the sum would not reach twice one copy's level.
  ASSERT_TRUE(sound->Play(0, true, true));  // in step with copy 1
  ASSERT_TRUE(sound->Play(1, true, true));
  EXPECT_EQ(sound->GetLastPlayedIndex(), 1);
  EXPECT_TRUE(sound->IsPlaying(0));
  EXPECT_TRUE(sound->IsPlaying(1));
  // Two copies in step add up to twice the amplitude.
  EXPECT_NEAR(Level() / one, 2.0, 0.1);
  ASSERT_TRUE(sound->Stop(1));
  EXPECT_FALSE(sound->IsPlaying(1));
  EXPECT_NEAR(Level() / one, 1.0, 0.05);
  ASSERT_TRUE(sound->Stop(0));
  EXPECT_LT(Level(), 1.0);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());

  // A stopped copy played without "from beginning" goes on where it stopped.
  SoundClass* shortSound = Tone(1, false, 1, 8820);
  shortSound->Play(0, true, false);
  audio::RenderLevels(Device(), 4410);
  shortSound->Stop(0);
  shortSound->Play(0, false, false);
  audio::RenderLevels(Device(), 4500);
  EXPECT_FALSE(shortSound->IsPlaying(0));
  shortSound->Play(0, true, false);
  audio::RenderLevels(Device(), 4500);
  EXPECT_TRUE(shortSound->IsPlaying(0));
}

// A one-copy sound accepts only index 0. Index 1 and index -1 both fail the check, and each method
// queues its own name before the shared text.
TEST_F(SoundTest, IndexAndBufferChecksQueueTheirMessages) {
  SoundClass* sound = Tone(1, false);
  float position[3];
  sound->Play(1, true, false);
  sound->IsPlaying(-1);
  sound->SetVolume(1, 0.5f);
  sound->GetVolume(1);
  sound->SetSpeed(1, 1.0f);
  sound->GetSpeed(1);
  sound->Set3DPosition(1, 0, 0, 0);
  sound->Get3DPosition(1, position);
  EXPECT_FALSE(sound->Stop(1));  // quietly
  EXPECT_EQ(TakeMessages(m_Queue),
            (Messages{"SoundClass::Play: Index is out of bound.\n",
                      "SoundClass::IsPlaying: Index is out of bound.\n",
                      "SoundClass::SetVolume: Index is out of bound.\n",
                      "SoundClass::GetVolume: Index is out of bound.\n",
                      "SoundClass::SetSpeed: Index is out of bound.\n",
                      "SoundClass::GetSpeed: Index is out of bound.\n",
                      "SoundClass::Set3DPosition: Index is out of bound.\n",
                      "SoundClass::Get3DPosition: Index is out of bound.\n"}));
  // A plain sound has no position, but the getter still reports the stored one.
  EXPECT_FALSE(sound->Set3DPosition(0, 1, 2, 3));
  sound->Get3DPosition(0, position);
  sound->SetMetersPerDistanceUnit(2.0f);
  EXPECT_EQ(TakeMessages(m_Queue),
            (Messages{"SoundClass::Set3DPosition: The sound buffer was not created with 3D position capability.\n",
                      "SoundClass::Get3DPosition: The sound buffer is not a 3D sound and does not have a valid position.\n",
                      "SoundClass::SetMetersPerDistanceUnit: Could not rescale the position because the sound is not a 3D sound.\n"}));
  // The scale stays 1 because a plain sound refuses to be rescaled.
  EXPECT_EQ(sound->GetMetersPerDistanceUnit(), 1.0f);
}

// The attenuation is 300 per halving: 0.5 gives -300 and 0.25 gives -600. For 1e-9, log2 is about
// -29.9, and times 300 that is -8969. 1e-11 would give about -10962, so it is clamped to -10000,
// as are 0 and negative volumes. Volumes above 1 clamp to 0.
TEST_F(SoundTest, VolumeAndSpeedMapToTheDevice) {
  struct VolumeCase {
    float volume;
    int32_t attenuation;
  };
  for (VolumeCase c : {VolumeCase{0.5f, -300}, {0.25f, -600}, {0.0f, -10000}, {-1.0f, -10000},
                       {1.0f, 0}, {3.0f, 0}, {1e-9f, -8969}, {1e-11f, -10000}})
    EXPECT_EQ(SoundClass::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;

  // A product that is not a number (an infinite speed at no rate) maps as one out of range.
  for (auto [speed, rate] : {std::pair{NAN, 44100u}, std::pair{INFINITY, 0u}, std::pair{-INFINITY, 0u}})
    EXPECT_EQ(SoundClass::SpeedToFrequency(speed, rate, 100, 200000), 200000u) << speed << " at " << rate;

  SoundClass* sound = Tone(1, false);
  struct SpeedCase {
    float speed;
    uint32_t hz;
  };
  // 2.0 × 44100 = 88200 and 0.5 × 44100 = 22050. Speed 0 gives 0 Hz, which is raised to the device
  // minimum of 100. A negative speed, 100 × 44100 and infinity all land on the maximum of 200000.
  for (SpeedCase c : {SpeedCase{2.0f, 88200}, {0.5f, 22050}, {0.0f, 100}, {-1.0f, 200000},
                      {100.0f, 200000}, {INFINITY, 200000}}) {
    ASSERT_TRUE(sound->SetSpeed(0, c.speed)) << c.speed;
    uint32_t hz = 0;
    sound->GetCopy(0)->pSecondaryBuffer->GetFrequency(&hz);
    EXPECT_EQ(hz, c.hz) << c.speed;
    EXPECT_EQ(sound->GetSpeed(0), c.speed);  // kept as given, even when clamped
  }
  sound->SetSpeed(0, 1.0f);

  // What is heard: -6 dB at half volume.
  sound->Play(0, true, true);
  const double full = Level();
  ASSERT_TRUE(sound->SetVolume(0, 0.5f));
  // Half volume maps to -300 hundredths of a decibel, which is -3 dB; in amplitude that is
  // 10^(-3/20) = 10^-0.15, about 0.708 of the full level.
  EXPECT_NEAR(Level() / full, std::pow(10.0, -0.15), 0.02);
  EXPECT_EQ(sound->GetVolume(0), 0.5f);

  // Not-a-number never reaches the device, and the stored values stay.
  EXPECT_FALSE(sound->SetVolume(0, NAN));
  EXPECT_FALSE(sound->SetSpeed(0, NAN));
  EXPECT_EQ(TakeMessages(m_Queue), (Messages{"SoundClass::SetVolume: The volume is not a number.\n",
                                             "SoundClass::SetSpeed: The speed is not a number.\n"}));
  EXPECT_EQ(sound->GetVolume(0), 0.5f);
  EXPECT_EQ(sound->GetSpeed(0), 1.0f);
}

// Two channels of 10 samples. Valid channels are 0 to 1 and valid times are 0 to 9.
TEST_F(SoundTest, SamplesAreWrittenRoundedAndReadBack) {
  SoundClass sound(&m_Queue, false, Device(), 8000, 2, 10, 1, 1.0f);
  ASSERT_TRUE(sound.IsLoaded());
  struct Case {
    float value;
    int16_t stored;
  };
  // The stored value is the input times 32767, rounded and clamped. 0.00002 × 32767 ≈ 0.66 rounds
  // to 1. 1.0 and -1.0 give ±32767, while -2.0 clamps to -32768. A read divides by 32767 again.
  for (Case c : {Case{1.0f, 32767}, {-1.0f, -32767}, {2.0f, 32767}, {-2.0f, -32768},
                 {0.00002f, 1}, {-0.00002f, -1}, {0.0f, 0}}) {
    ASSERT_TRUE(sound.WriteWaveData(1, 9, c.value));
    EXPECT_FLOAT_EQ(sound.ReadWaveData(1, 9), c.stored / 32767.0f) << c.value;
  }
  // The NaN write is refused, so the sample keeps the silence it was made with.
  EXPECT_FALSE(sound.WriteWaveData(0, 0, NAN));
  EXPECT_EQ(sound.ReadWaveData(0, 0), 0.0f);
  sound.ReadWaveData(2, 0);
  sound.ReadWaveData(0, 10);
  sound.ReadWaveData(0, -1);
  sound.WriteWaveData(-1, 0, 0.0f);
  sound.WriteWaveData(1, 10, 0.0f);
  EXPECT_EQ(TakeMessages(m_Queue), (Messages{"SoundClass::WriteWaveData: The value is not a number.\n",
                                             "SoundClass::ReadWaveData: The channel is out of bound.\n",
                                             "SoundClass::ReadWaveData: The time is out of bound.\n",
                                             "SoundClass::ReadWaveData: The time is out of bound.\n",
                                             "SoundClass::WriteWaveData: The channel is out of bound.\n",
                                             "SoundClass::WriteWaveData: The time is out of bound.\n"}));
  EXPECT_EQ(sound.GetNumberOfSamplesPerChannel(), 10);
  // 2 channels × 10 samples × 2 bytes = 40 bytes.
  EXPECT_EQ(sound.GetDataSize(), 40);
}

// Tone reads the engine's scale, so this sound is built with 2 meters per unit.
TEST_F(SoundTest, UpdateBuffersGivesNewBuffersTheCopiesSettings) {
  m_Engine.m_MetersPerDistanceUnit = 2.0f;
  SoundClass* sound = Tone(2, true);
  ASSERT_TRUE(sound->SetVolume(1, 0.5f));
  ASSERT_TRUE(sound->SetSpeed(1, 2.0f));
  ASSERT_TRUE(sound->Set3DPosition(1, 1.0f, 2.0f, 3.0f));
  // Rebuilding replaces the buffers, yet copy 1 keeps volume 0.5 (-300), speed 2 (88200 Hz) and
  // position (1, 2, 3), which the buffer holds scaled as (2, 4, 6). Copy 0 keeps its default
  // volume, so 0 attenuation.
  ASSERT_TRUE(sound->UpdateBuffers());
  const SoundCopy* copy = sound->GetCopy(1);
  int32_t attenuation = 0;
  uint32_t hz = 0;
  audio::D3DVECTOR position;
  copy->pSecondaryBuffer->GetVolume(&attenuation);
  copy->pSecondaryBuffer->GetFrequency(&hz);
  copy->p3DBuffer->GetPosition(&position);
  EXPECT_EQ(attenuation, -300);
  EXPECT_EQ(hz, 88200u);
  EXPECT_EQ(position.x, 2.0f);
  EXPECT_EQ(position.y, 4.0f);
  EXPECT_EQ(position.z, 6.0f);
  EXPECT_EQ(sound->GetVolume(1), 0.5f);
  sound->GetCopy(0)->pSecondaryBuffer->GetVolume(&attenuation);
  EXPECT_EQ(attenuation, 0);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

TEST_F(SoundTest, UpdateBuffersReportsEachFailingStep) {
  // The fault hits copy `skip`; a copy keeps a secondary buffer once it was queried for it.
  struct Case {
    audio::Call call;
    int skip;
    const char* message;
    bool copy0Made, copy1Made;
  };
  // In the Unlock case copy 1 already holds its queried secondary buffer when unlocking fails, so
  // it counts as made. A null buffer from copy 0's first call leaves both copies without one.
  const Case cases[] = {
      {audio::Call::CreateSoundBuffer, 1, "SoundClass::UpdateBuffers: Could not create the temporary sound buffer.\n", true, false},
      {audio::Call::CreateSoundBufferNull, 0, "SoundClass::UpdateBuffers: Could not create tempBuffer.\n", false, false},
      {audio::Call::QueryBuffer8, 1, "SoundClass::UpdateBuffers: Could not create the secondary sound buffer.\n", true, false},
      {audio::Call::Lock, 0, "SoundClass::UpdateBuffers: Could not lock the secondary sound buffer.\n", true, false},
      {audio::Call::Unlock, 1, "SoundClass::UpdateBuffers: Could not unlock the secondary buffer.\n", true, true},
      {audio::Call::Query3DBuffer, 0, "SoundClass::UpdateBuffers: Could not get the 3D interface to the secondary sound buffer.\n", true, false},
  };
  for (const Case& c : cases) {
    SoundClass* sound = Tone(2, true);
    // Drains Tone's messages so only the failing step's message is compared.
    TakeMessages(m_Queue);
    audio::InjectFault(c.call, c.skip);
    EXPECT_FALSE(sound->UpdateBuffers()) << c.message;
    EXPECT_EQ(TakeMessages(m_Queue), Messages{c.message});
    // Cleared before the checks so the Play below meets no injected fault.
    audio::ClearFaults();
    // Copies made before the failure still play; later ones have no buffer.
    EXPECT_EQ(sound->GetCopy(0)->pSecondaryBuffer != nullptr, c.copy0Made) << c.message;
    EXPECT_EQ(sound->GetCopy(1)->pSecondaryBuffer != nullptr, c.copy1Made) << c.message;
    if (!c.copy1Made) {
      sound->Play(1, true, false);
      EXPECT_EQ(TakeMessages(m_Queue), Messages{"SoundClass::Play: SecondaryBuffer is NULL.\n"});
    }
  }
}

// Each block's message is queued in block order; the failed constructors queue one message each,
// except the Lock case, which queues UpdateBuffers' message and then the constructor's own.
TEST_F(SoundTest, ConstructionFailuresLeaveAnUnloadedSound) {
  {
    SoundClass noDevice(1, nullptr, false, true, &m_Queue, 1.0f);
    EXPECT_EQ(noDevice.GetNumberOfCopies(), 0);
  }
  {
    // No array of 0x7FFFFFFF copies can be allocated, so the sound is left without copies.
    SoundClass tooMany(0x7FFFFFFF, Device(), false, true, &m_Queue, 1.0f);
    EXPECT_EQ(tooMany.GetNumberOfCopies(), 0);
  }
  {
    audio::InjectFault(audio::Call::GetCaps);
    SoundClass noCaps(1, Device(), false, true, &m_Queue, 1.0f);
  }
  {
    // Larger than a sound buffer may be: refused before anything is allocated.
    SoundClass huge(&m_Queue, false, Device(), 44100, 2, 0x7FFFFFFF, 1, 1.0f);
    EXPECT_FALSE(huge.IsLoaded());
    EXPECT_FALSE(huge.HasWaveData());
  }
  {
    audio::InjectFault(audio::Call::Lock);
    SoundClass failed(&m_Queue, false, Device(), 44100, 1, 100, 1, 1.0f);
    EXPECT_FALSE(failed.IsLoaded());
  }
  EXPECT_EQ(TakeMessages(m_Queue),
            (Messages{"SoundClass::SoundClass: Could not initiate without an engine.\n",
                      "SoundClass::SoundClass: Could not allocate sound array.\n",
                      "SoundClass::SoundClass: Could not get sound capabilities.\n",
                      "SoundClass::AllocateNewWaveData: The sound is larger than a sound buffer can hold.\n",
                      "SoundClass::UpdateBuffers: Could not lock the secondary sound buffer.\n",
                      "SoundClass::SoundClass: Could not update buffers after creating an empty sound.\n"}));
}

// The listener starts at the origin facing +z with +y up, so a sound at x = 2 is heard mostly on
// the right.
TEST_F(SoundTest, ThreeDCopiesFollowTheListenerAndTheScale) {
  SoundClass* sound = Tone(1, true);
  ASSERT_TRUE(sound->Set3DPosition(0, 2.0f, 0.0f, 0.0f));
  sound->Play(0, true, true);
  audio::Settle(Device());
  audio::ChannelLevels right = audio::RenderLevels(Device(), 4410);
  EXPECT_GT(right.right, 2.0 * right.left);

  // The listener moves past the sound: it is now on the left.
  const float at[3] = {4.0f, 0.0f, 0.0f}, front[3] = {0.0f, 0.0f, 1.0f}, up[3] = {0.0f, 1.0f, 0.0f};
  // With the listener at x = 4, the same sound lies behind it on the -x side, so it is now on the
  // left.
  Sound_PlaceGlobalListener(m_Engine, at, front, up);
  audio::Settle(Device());
  audio::ChannelLevels left = audio::RenderLevels(Device(), 4410);
  EXPECT_GT(left.left, 2.0 * left.right);

  // In front at 2 units; at 2 meters per unit it is twice as far, so half as loud.
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  Sound_PlaceGlobalListener(m_Engine, origin, front, up);
  sound->Set3DPosition(0, 0.0f, 0.0f, 2.0f);
  const double near = Level();
  // Doubling the scale makes 2 units 4 meters. Half the level at twice the distance is what the
  // 2.0 ratio checks.
  Sound_SetMetersPerDistanceUnit(m_Engine, 2.0f);
  EXPECT_NEAR(near / Level(), 2.0, 0.1);
  float stored[3];
  sound->Get3DPosition(0, stored);
  EXPECT_EQ(stored[2], 2.0f);  // the host's units, unscaled
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

}  // namespace
