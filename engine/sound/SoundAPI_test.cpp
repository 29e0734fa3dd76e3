// The Sound_ methods through Invoke, as a host calls them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/Module.h"
#include "engine/sound/testing/SoundTestSupport.h"

namespace {

using Id = quelm_dispatch::Id;
using Messages = std::vector<std::string>;
// Dispatch IDs are the Id values cast, so the same enum drives both Invoke and the raw IDispatch
// call.
constexpr DISPID D(Id id) { return static_cast<DISPID>(id); }
VARIANT I(int v) { return VariantI4(v); }
VARIANT F(float v) { return VariantR4(v); }

// The loopback device is made the default before the control exists and reset only after Release.
// Each test thus builds and tears down its sound objects against the same device.
class SoundAPI : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::UseLoopbackAsDefaultDevice(44100);
    ctrl = new CQUELMCtrl(TheQUELMApp());
  }
  void TearDown() override {
    ctrl->Release();
    audio::UseLoopbackAsDefaultDevice(0);
  }
  // Tests that need a running engine call this first. The creators and listener test leaves it out
  // to check the refusals of a stopped engine.
  void Start() {
    ASSERT_TRUE(InitSound(ctrl->m_EngineCore));
    engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  }
  InvokeResult Invoke(Id id, std::initializer_list<VARIANT> args = {}) { return Call(ctrl, D(id), args); }
  Messages Taken() { return TakeMessages(ctrl->Queue()); }
  // The 3D flag is passed as a plain int, so a test can send 256 and check that only its low byte
  // counts.
  int CreateEmpty(int copies, int is3D, int rate, int channels, int samples) {
    return Invoke(Id::Sound_Buffer_CreateEmpty, {I(copies), I(is3D), I(rate), I(channels), I(samples)}).value.lVal;
  }

  CQUELMCtrl* ctrl = nullptr;
};

// Before Start, each creator and listener setter queues its "before starting the engine" message
// and nothing else. The INT_MIN arguments show the running check comes before any size is
// computed.
TEST_F(SoundAPI, CreatorsAndTheListenerNeedARunningEngine) {
  ctrl->WriteTextToStringBuffer(u"Shot");
  EXPECT_EQ(Invoke(Id::Sound_Buffer_LoadFromFile_InSB, {I(1), I(0), I(0)}).value.lVal, -1);
  EXPECT_EQ(CreateEmpty(1, 0, 44100, 1, 100), -1);
  EXPECT_EQ(CreateEmpty(1, 0, 44100, INT_MIN, INT_MIN), -1);  // no size is computed from these
  Invoke(Id::Sound_PlaceGlobalListener, {F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(1), F(0)});
  Invoke(Id::Sound_SetMetersPerDistanceUnit, {F(2)});
  // The setter was refused, so the getter, which has no running check, still shows the initial 1.
  EXPECT_EQ(Invoke(Id::Sound_GetMetersPerDistanceUnit).value.fltVal, 1.0f);
  EXPECT_EQ(Taken(),
            (Messages{"Sound_Buffer_LoadFromFile_InSB: You can't create a sound buffer before starting the engine.",
                      "Sound_Buffer_CreateEmpty: You can't create a sound buffer before starting the engine.",
                      "Sound_Buffer_CreateEmpty: You can't create a sound buffer before starting the engine.",
                      "Sound_PlaceGlobalListener: You can't place the listener before starting the engine.",
                      "Sound_SetMetersPerDistanceUnit: You can't set the meters per distance before starting the engine."}));
}

TEST_F(SoundAPI, AListenerOrientationThatCannotBeIsRefusedByTheDeviceAndThePlacementGoesOn) {
  Start();
  struct Case {
    float front[3], up[3];
    const char* message;  // nullptr: none
  };
  // A zero front, a front along the up vector, and a zero up that normalises to such a one leave
  // the device no orientation; a zero up beside a front across +Y is +Y.
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0}, "Sound_PlaceGlobalListener: Could not set the orientation."},
      {{0, 1, 0}, {0, 1, 0}, "Sound_PlaceGlobalListener: Could not set the orientation."},
      {{0, 1, 0}, {0, 0, 0}, "Sound_PlaceGlobalListener: Could not set the orientation."},
      {{0, 0, NAN}, {0, 1, 0}, "Sound_PlaceGlobalListener: Could not set the orientation."},
      {{0, 0, 1}, {0, 0, 0}, nullptr},
      {{1, 2, 3}, {0.5f, -1, 0.25f}, nullptr},
  };
  // Each case gets its own X, so reading the position back proves the placement of that case
  // happened.
  float x = 0;
  for (const Case& c : cases) {
    x += 1;
    Invoke(Id::Sound_PlaceGlobalListener, {F(x), F(2), F(3), F(c.front[0]), F(c.front[1]), F(c.front[2]),
                                           F(c.up[0]), F(c.up[1]), F(c.up[2])});
    EXPECT_EQ(Taken(), c.message ? Messages{c.message} : Messages{}) << x;
    // The position and the commit are attempted whatever became of the orientation.
    audio::D3DVECTOR at;
    // Even when the orientation is refused, the position of this case is applied.
    ctrl->m_EngineCore.m_pListener->GetPosition(&at);
    EXPECT_EQ(at.x, x);
    audio::D3DVECTOR front, top;
    ctrl->m_EngineCore.m_pListener->GetOrientation(&front, &top);
    // The front is compared only when no message was expected, since a refused orientation leaves
    // the previous one.
    if (!c.message) {
      EXPECT_EQ(front.y, c.front[1]) << x;  // the front as given
    }
  }
}

// A direction does not depend on its length: fronts and ups of any finite length are placed
// without a message, the front as given; where both are longer than the 0.00001 under which the
// engine takes +Y, the listener's top is the one of the unit vectors.
TEST_F(SoundAPI, TheListenerIsOrientedWhateverTheLengthsOfItsVectors) {
  Start();
  struct Direction {
    float x, y, z;
  };
  const struct {
    Direction front, up;
  } bases[] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 2, 3}, {0.5f, -1, 0.25f}}, {{-3, 0.5f, 2}, {0, 0, 1}}};
  // The scales run from subnormal 1e-44 to 1e38. Each scaled base vector stays finite, because the
  // largest component, 3, times 1e38 is still below the float maximum.
  const float scales[] = {1, 1e19f, 1e20f, 1e38f, 1e-11f, 1e-30f, 1e-44f};
  for (const auto& base : bases) {
    Invoke(Id::Sound_PlaceGlobalListener, {F(0), F(0), F(0), F(base.front.x), F(base.front.y), F(base.front.z),
                                           F(base.up.x), F(base.up.y), F(base.up.z)});
    // The unscaled base must be accepted, and its top is the reference that the scaled placements
    // are compared with.
    ASSERT_EQ(Taken(), Messages{});
    audio::D3DVECTOR unitFront, unitTop;
    ctrl->m_EngineCore.m_pListener->GetOrientation(&unitFront, &unitTop);
    for (const float sf : scales)
      for (const float su : scales) {
        SCOPED_TRACE(testing::Message() << "front " << base.front.x << " " << base.front.y << " " << base.front.z
                                        << " times " << sf << ", up times " << su);
        const Direction f{base.front.x * sf, base.front.y * sf, base.front.z * sf};
        const Direction u{base.up.x * su, base.up.y * su, base.up.z * su};
        Invoke(Id::Sound_PlaceGlobalListener, {F(1), F(2), F(3), F(f.x), F(f.y), F(f.z), F(u.x), F(u.y), F(u.z)});
        EXPECT_EQ(Taken(), Messages{});
        audio::D3DVECTOR front, top;
        ctrl->m_EngineCore.m_pListener->GetOrientation(&front, &top);
        EXPECT_EQ(front.x, f.x);
        EXPECT_EQ(front.y, f.y);
        EXPECT_EQ(front.z, f.z);
        // Only scales of at least 1 keep both vectors above the length under which +Y is taken, so
        // only then must the top match.
        if (sf >= 1 && su >= 1) {
          EXPECT_NEAR(top.x, unitTop.x, 1e-6);
          EXPECT_NEAR(top.y, unitTop.y, 1e-6);
          EXPECT_NEAR(top.z, unitTop.z, 1e-6);
        }
      }
  }
}

TEST_F(SoundAPI, CreateEmptyChecksEachArgumentInOrder) {
  Start();
  struct Case {
    int copies, is3D, rate, channels, samples;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, "Sound_Buffer_CreateEmpty: NumberOfCopies < 1. You can't play that sound."},
      {1, 0, 0, 0, 0, "Sound_Buffer_CreateEmpty: SamplesPerSecond < 1. That would make the sound impossible to play."},
      {1, 0, 8000, 0, 0, "Sound_Buffer_CreateEmpty: NumberOfChannels < 1. You need at least one channel to store sound in."},
      {1, 0, 8000, 1, 1, "Sound_Buffer_CreateEmpty: NumberOfSamplesPerChannel < 2. One sample per channel will not make a real sound."},
      {1, 1, 8000, 2, 2, "Sound_Buffer_CreateEmpty: You can not create a 3D sound with multiple channels because each channel need it's own position to make a difference."},
      {1, 0, 8000, 2, 0x7FFFFFFF, "Sound_Buffer_CreateEmpty: The sound would be larger than a sound buffer can hold."},
      {1, 0, 8000, 0x7FFF, 0x7FFFF, "Sound_Buffer_CreateEmpty: The sound would be larger than a sound buffer can hold."},
      {INT_MIN, 0, 8000, INT_MIN, INT_MIN, "Sound_Buffer_CreateEmpty: NumberOfCopies < 1. You can't play that sound."},
      {1, 0, 8000, INT_MIN, INT_MIN, "Sound_Buffer_CreateEmpty: NumberOfChannels < 1. You need at least one channel to store sound in."},
      {100, 0, 8000, 1, 1 << 24, "Sound_Buffer_CreateEmpty: The copies of the sound together would be larger than the engine allows."},
      {INT_MAX, 0, 8000, 1, 2, "Sound_Buffer_CreateEmpty: The copies of the sound together would be larger than the engine allows."},
  };
  // Each case must return -1 and queue exactly its own message. The INT_MIN rows show which check
  // wins when several arguments are wrong.
  for (const Case& c : cases) {
    EXPECT_EQ(CreateEmpty(c.copies, c.is3D, c.rate, c.channels, c.samples), -1) << c.message;
    EXPECT_EQ(Taken(), Messages{c.message});
  }
  // The device refuses the rate: nothing is left behind.
  EXPECT_EQ(CreateEmpty(1, 0, 50, 1, 10), -1);
  Messages refused = Taken();
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back(), "Sound_Buffer_CreateEmpty: Could not create an empty sound buffer.");
  EXPECT_EQ(ctrl->m_EngineCore.m_SoundBuffers.m_Count, 0);

  // Two frames are enough; a plain stereo sound is editable; the 3D flag reads its low byte.
  const int two = CreateEmpty(1, 0, 8000, 1, 2);
  ASSERT_GT(two, 0);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_GetNumberOfSamplesPerChannel, {I(two)}).value.lVal, 2);
  // 256 has a zero low byte, so the sound is not 3D, and two channels are therefore allowed.
  const int stereo = CreateEmpty(3, 256, 22050, 2, 100);
  ASSERT_GT(stereo, 0);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_IsEditable, {I(stereo)}).value.lVal, 1);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_Is3DSound, {I(stereo)}).value.lVal, 0);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_GetNumberOfChannels, {I(stereo)}).value.lVal, 2);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_GetNumberOfCopies, {I(stereo)}).value.lVal, 3);
  EXPECT_EQ(Invoke(Id::Engine_GetTypeFromID, {I(stereo)}).value.lVal, 9);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(SoundAPI, EveryMethodRefusesABadReference) {
  Start();
  // A reference made and then deleted gives the "not a valid reference number" case.
  const int deleted = CreateEmpty(1, 0, 8000, 1, 10);
  Invoke(Id::Sound_Buffer_Delete, {I(deleted)});
  ASSERT_TRUE(Taken().empty());
  enum Result { kVoid, kInt, kFloat };
  struct Method {
    Id id;
    const char* name;
    Result result;
    std::vector<VARIANT> rest;  // the arguments after SoundBuffer
  };
  const Method methods[] = {
      {Id::Sound_Buffer_Editable_SaveToFile_InSB, "Sound_Buffer_Editable_SaveToFile_InSB", kVoid, {}},
      {Id::Sound_Buffer_Delete, "Sound_Buffer_Delete", kVoid, {}},
      {Id::Sound_Buffer_Play, "Sound_Buffer_Play", kVoid, {I(0), I(1), I(0)}},
      {Id::Sound_Buffer_Stop, "Sound_Buffer_Stop", kVoid, {I(0)}},
      {Id::Sound_Buffer_IsPlaying, "Sound_Buffer_IsPlaying", kInt, {I(0)}},
      {Id::Sound_Buffer_SetSpeed, "Sound_Buffer_SetSpeed", kVoid, {I(0), F(1)}},
      {Id::Sound_Buffer_GetSpeed, "Sound_Buffer_GetSpeed", kFloat, {I(0)}},
      {Id::Sound_Buffer_SetVolume, "Sound_Buffer_SetVolume", kVoid, {I(0), F(1)}},
      {Id::Sound_Buffer_GetVolume, "Sound_Buffer_GetVolume", kFloat, {I(0)}},
      {Id::Sound_Buffer_3D_SetPosition, "Sound_Buffer_3D_SetPosition", kVoid, {I(0), F(1), F(2), F(3)}},
      {Id::Sound_Buffer_3D_GetPosition_OutV3, "Sound_Buffer_3D_GetPosition_OutV3", kVoid, {I(0)}},
      {Id::Sound_Buffer_GetNumberOfCopies, "Sound_Buffer_GetNumberOfCopies", kInt, {}},
      {Id::Sound_Buffer_GetLastPlayedIndex, "Sound_Buffer_GetLastPlayedIndex", kInt, {}},
      {Id::Sound_Buffer_Is3DSound, "Sound_Buffer_Is3DSound", kInt, {}},
      {Id::Sound_Buffer_IsEditable, "Sound_Buffer_IsEditable", kInt, {}},
      {Id::Sound_Buffer_GetNumberOfChannels, "Sound_Buffer_GetNumberOfChannels", kInt, {}},
      {Id::Sound_Buffer_GetNumberOfSamplesPerChannel, "Sound_Buffer_GetNumberOfSamplesPerChannel", kInt, {}},
      {Id::Sound_Buffer_GetSamplesPerSecond, "Sound_Buffer_GetSamplesPerSecond", kInt, {}},
      {Id::Sound_Buffer_Editable_Update, "Sound_Buffer_Editable_Update", kInt, {}},
      {Id::Sound_Buffer_Editable_SetSample, "Sound_Buffer_Editable_SetSample", kVoid, {I(0), I(0), F(0.5f)}},
      {Id::Sound_Buffer_Editable_GetSample, "Sound_Buffer_Editable_GetSample", kFloat, {I(0), I(0)}},
  };
  // Four kinds of bad reference: null, deleted, pointing to another type, and past the end. Each
  // queues its lookup text and then the method's line.
  struct Bad {
    int id;
    std::string lookup;
  };
  const Bad bads[] = {{0, "A NULL reference was given to a method that don't allow null."},
                      {deleted, std::to_string(deleted) + " is not a valid reference number."},
                      {1, "1 does not refer to a SoundBuffer."},
                      {100000, "100000 is out of bound for the reference numbers."}};
  for (const Method& m : methods) {
    for (const Bad& bad : bads) {
      // X1 is set to 7 so that the OutV3 method's clearing of the registers shows as 0.
      Invoke(Id::SetX1, {F(7)});
      std::vector<VARIANT> args{I(bad.id)};
      args.insert(args.end(), m.rest.begin(), m.rest.end());
      // DISPPARAMS holds arguments last to first, as IDispatch expects, so the list is reversed.
      std::vector<VARIANT> reversed(args.rbegin(), args.rend());
      DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
      VARIANT result{};
      UINT argErr = 0;
      // The raw Invoke is used to get the result VARIANT, which must still be S_OK for a refused
      // reference.
      ASSERT_EQ(ctrl->Invoke(D(m.id), GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr), S_OK) << m.name;
      if (m.result == kInt) {
        EXPECT_EQ(result.lVal, 0) << m.name;
      }
      if (m.result == kFloat) {
        EXPECT_EQ(result.fltVal, 0.0f) << m.name;
      }
      if (m.id == Id::Sound_Buffer_3D_GetPosition_OutV3) {
        EXPECT_EQ(Invoke(Id::GetX1).value.fltVal, 0.0f);
      }
      EXPECT_EQ(Taken(), (Messages{bad.lookup, std::string(m.name) + ": SoundBuffer equals " + std::to_string(bad.id) +
                                                   " and is not a valid SoundBuffer reference."}))
          << m.name << " " << bad.id;
    }
  }
}

TEST_F(SoundAPI, SamplesThroughTheInterface) {
  Start();
  const int sound = CreateEmpty(1, 0, 8000, 2, 10);
  Invoke(Id::Sound_Buffer_Editable_SetSample, {I(sound), I(9), I(1), F(0.5f)});
  // A 0.5 written reads back as 16384 / 32767, about 0.500015, not 0.5 itself.
  EXPECT_FLOAT_EQ(Invoke(Id::Sound_Buffer_Editable_GetSample, {I(sound), I(9), I(1)}).value.fltVal, 16384 / 32767.0f);
  Invoke(Id::Sound_Buffer_Editable_SetSample, {I(sound), I(10), I(0), F(0.5f)});
  Invoke(Id::Sound_Buffer_Editable_SetSample, {I(sound), I(0), I(2), F(0.5f)});
  // NaN passes the index checks and is refused by WriteWaveData itself. Only that message is
  // queued, not an access violation.
  Invoke(Id::Sound_Buffer_Editable_SetSample, {I(sound), I(0), I(0), F(NAN)});
  EXPECT_EQ(Invoke(Id::Sound_Buffer_Editable_GetSample, {I(sound), I(-1), I(0)}).value.fltVal, 0.0f);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_Editable_GetSample, {I(sound), I(0), I(-1)}).value.fltVal, 0.0f);
  EXPECT_EQ(Taken(), (Messages{"Sound_Buffer_Editable_SetSample: Time 10 is out of bound [0..9].",
                               "Sound_Buffer_Editable_SetSample: Channel 2 is out of bound [0..1].",
                               "SoundClass::WriteWaveData: The value is not a number.\n",
                               "Sound_Buffer_Editable_GetSample: Time -1 is out of bound [0..9].",
                               "Sound_Buffer_Editable_GetSample: Channel -1 is out of bound [0..1]."}));
  // The refused writes leave the buffer updatable.
  EXPECT_EQ(Invoke(Id::Sound_Buffer_Editable_Update, {I(sound)}).value.lVal, 1);
}

TEST_F(SoundAPI, PlaysSavesLoadsAndScales) {
  Start();
  // Two copies of a 3D mono sound, one second long at 22050 samples per second.
  const int sound = CreateEmpty(2, 1, 22050, 1, 22050);
  Invoke(Id::Sound_Buffer_Play, {I(sound), I(1), I(1), I(1)});
  EXPECT_EQ(Invoke(Id::Sound_Buffer_IsPlaying, {I(sound), I(1)}).value.lVal, 1);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_GetLastPlayedIndex, {I(sound)}).value.lVal, 1);
  Invoke(Id::Sound_Buffer_Stop, {I(sound), I(1)});
  EXPECT_EQ(Invoke(Id::Sound_Buffer_IsPlaying, {I(sound), I(1)}).value.lVal, 0);
  Invoke(Id::Sound_Buffer_SetSpeed, {I(sound), I(0), F(2)});
  EXPECT_EQ(Invoke(Id::Sound_Buffer_GetSpeed, {I(sound), I(0)}).value.fltVal, 2.0f);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_GetSamplesPerSecond, {I(sound)}).value.lVal, 22050);
  // A NaN volume queues the sound's reason and then this method's message. Stopping copy 5 of two
  // queues one message.
  Invoke(Id::Sound_Buffer_SetVolume, {I(sound), I(0), F(NAN)});
  Invoke(Id::Sound_Buffer_Stop, {I(sound), I(5)});
  Invoke(Id::Sound_Buffer_3D_SetPosition, {I(sound), I(0), F(1), F(2), F(3)});
  Invoke(Id::Sound_Buffer_3D_GetPosition_OutV3, {I(sound), I(0)});
  EXPECT_EQ(Invoke(Id::GetZ1).value.fltVal, 3.0f);
  EXPECT_EQ(Taken(), (Messages{"SoundClass::SetVolume: The volume is not a number.\n",
                               "Sound_Buffer_SetVolume: Could not set the volume.",
                               "Sound_Buffer_Stop: Could not stop the sound."}));

  // -2 is reported and stored as 0, and a later NaN is refused outright, so the getter still reads
  // 0.
  Invoke(Id::Sound_SetMetersPerDistanceUnit, {F(-2)});
  EXPECT_EQ(Invoke(Id::Sound_GetMetersPerDistanceUnit).value.fltVal, 0.0f);
  Invoke(Id::Sound_SetMetersPerDistanceUnit, {F(NAN)});
  EXPECT_EQ(Invoke(Id::Sound_GetMetersPerDistanceUnit).value.fltVal, 0.0f);
  Invoke(Id::Sound_PlaceGlobalListener, {F(1), F(0), F(0), F(0), F(0), F(1), F(0), F(1), F(0)});
  EXPECT_EQ(ctrl->m_EngineCore.m_ListenerPosition[0], 1.0f);
  EXPECT_EQ(Taken(), (Messages{"Sound_SetMetersPerDistanceUnit: The length in meters per length unit is negative.",
                               "Sound_SetMetersPerDistanceUnit: The length in meters per length unit is not a number."}));

  const auto dir = std::filesystem::temp_directory_path() / ("quelm_sound_api_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::u16string base = FromUtf8((dir / "Saved").string());
  // The .tvk save queues nothing, while the .xyz save queues the extension message and then the
  // method's message.
  ctrl->WriteTextToStringBuffer((base + u".tvk").c_str());
  Invoke(Id::Sound_Buffer_Editable_SaveToFile_InSB, {I(sound)});
  ctrl->WriteTextToStringBuffer((base + u".xyz").c_str());
  Invoke(Id::Sound_Buffer_Editable_SaveToFile_InSB, {I(sound)});
  EXPECT_EQ(Taken(), (Messages{"The file extension is not known.\n",
                               "Sound_Buffer_Editable_SaveToFile_InSB: The sound could not be saved."}));
  // The extensionless name is loaded with 2 copies as 3D but not editable, so Editable_Update
  // returns 0 with its message.
  ctrl->WriteTextToStringBuffer(base.c_str());
  const int loaded = Invoke(Id::Sound_Buffer_LoadFromFile_InSB, {I(2), I(1), I(0)}).value.lVal;
  ASSERT_GT(loaded, 0);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_IsEditable, {I(loaded)}).value.lVal, 0);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_GetNumberOfSamplesPerChannel, {I(loaded)}).value.lVal, 22050);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_Editable_Update, {I(loaded)}).value.lVal, 0);
  EXPECT_EQ(Taken(), Messages{"Sound_Buffer_Editable_Update: Could not update the buffers."});
  // 10000 copies of the file's 44100 bytes are more than the engine takes: nothing is made, and
  // the copies that never got a buffer add nothing to the reason and the method's refusal.
  EXPECT_EQ(Invoke(Id::Sound_Buffer_LoadFromFile_InSB, {I(10000), I(0), I(0)}).value.lVal, -1);
  // The reason comes from the sound and the refusal from the method. The buffer count stays at the
  // two made before.
  EXPECT_EQ(Taken(), (Messages{"SoundClass::UpdateBuffers: The copies of the sound together would be larger than the engine allows.\n",
                               "Sound_Buffer_LoadFromFile_InSB: Could not load the sound " + ToUtf8(base) + "."}));
  EXPECT_EQ(ctrl->m_EngineCore.m_SoundBuffers.m_Count, 2);

  ctrl->WriteTextToStringBuffer((base + u"Missing").c_str());
  // A missing file queues the sound's message and then the load failure. Copies of 0 are refused
  // before any file is tried.
  EXPECT_EQ(Invoke(Id::Sound_Buffer_LoadFromFile_InSB, {I(40), I(0), I(0)}).value.lVal, -1);
  EXPECT_EQ(Invoke(Id::Sound_Buffer_LoadFromFile_InSB, {I(0), I(0), I(0)}).value.lVal, -1);
  const std::string missing = ToUtf8(base + u"Missing");
  EXPECT_EQ(Taken(), (Messages{"SoundClass::Load: Could not find the file.",
                               "Sound_Buffer_LoadFromFile_InSB: Could not load the sound " + missing + ".",
                               "Sound_Buffer_LoadFromFile_InSB: NumberOfCopies < 1."}));
  EXPECT_EQ(ctrl->m_EngineCore.m_SoundBuffers.m_Count, 2);
  // The folder is removed only at the end. A test that fails earlier on an ASSERT leaves it
  // behind.
  std::filesystem::remove_all(dir);
}

}  // namespace
