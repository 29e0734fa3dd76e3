/*
 * Tests the DirectSound-like device by rendering a loopback device at 44100 Hz and measuring
 * per-channel RMS with the meter helpers; two more tests open the real default device. The
 * LoopbackTest fixture makes a fresh device for each test, builds mono 16-bit tone buffers, 3D
 * buffers and the listener through its helpers, and records each one in its members so that
 * TearDown releases them. Throughout, a total level below 1.0 counts as silence and one above
 * 1000.0 as sound.
 */
#include "platform/audio/DirectSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <dlfcn.h>

#include "platform/audio/LoopbackMeter.h"

namespace audio {
namespace {

constexpr int kRate = 44100;

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fault plans are kept per thread, so a plan left by an earlier test could otherwise fail this
    // device's creation.
    ClearFaults();
    ASSERT_EQ(CreateLoopbackDevice(kRate, &m_Device), DS_OK);
  }
  void TearDown() override {
    // Release order: 3D interfaces before their buffers, listener before the primary, device last,
    // since each object keeps a raw pointer to its buffer, primary or device.
    for (Buffer3D* b : m_3D) b->Release();
    for (Buffer* b : m_Buffers) b->Release();
    if (m_Listener) m_Listener->Release();
    if (m_Primary) m_Primary->Release();
    m_Device->Release();
    ClearFaults();
  }

  // The numbers must agree or CreateSoundBuffer refuses them: block align is 1 channel × 2 bytes =
  // 2, and the average rate is 44100 × 2 = 88200 bytes a second.
  static WAVEFORMATEX Mono16() {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = kRate;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = kRate * 2;
    f.wBitsPerSample = 16;
    return f;
  }

  // A mono 16-bit buffer holding a 1 kHz tone of `frames` frames.
  Buffer* Tone(int frames, uint32_t flags, double amplitude = 8000.0) {
    const WAVEFORMATEX f = Mono16();
    DSBUFFERDESC d;
    d.dwFlags = flags;
    // Two bytes a frame: 4410 frames make 8820 bytes, a tenth of a second at kRate.
    d.dwBufferBytes = uint32_t(frames) * 2;
    d.lpwfxFormat = &f;
    Buffer* b = nullptr;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&d, &b), DS_OK);
    // A failed creation, including one injected with CreateSoundBufferNull, yields null here and
    // records nothing for TearDown.
    if (!b) return nullptr;
    std::vector<int16_t> tone = SineTone(frames, 1000.0, kRate, amplitude);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // Locks the whole buffer from offset 0 as one region, with no second region asked for; memcpy
    // copies the n1 bytes Lock granted.
    EXPECT_EQ(b->Lock(0, d.dwBufferBytes, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    std::memcpy(p1, tone.data(), n1);
    EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    m_Buffers.push_back(b);
    return b;
  }

  Buffer3D* Make3D(Buffer* b) {
    Buffer3D* b3 = nullptr;
    EXPECT_EQ(b->Query3DBuffer(&b3), DS_OK);
    m_3D.push_back(b3);
    return b3;
  }

  // Creates the primary with a listener; call it at most once per test, since a second call would
  // overwrite m_Primary and m_Listener without releasing them.
  Listener* MakeListener() {
    DSBUFFERDESC d;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&d, &m_Primary), DS_OK);
    EXPECT_EQ(m_Primary->QueryListener(&m_Listener), DS_OK);
    return m_Listener;
  }

  bool Playing(Buffer* b) {
    uint32_t status = 0;
    // If GetStatus fails, status stays 0 and the buffer reads as not playing.
    b->GetStatus(&status);
    return status & DSBSTATUS_PLAYING;
  }

  Device* m_Device = nullptr;
  Buffer* m_Primary = nullptr;
  Listener* m_Listener = nullptr;
  std::vector<Buffer*> m_Buffers;
  std::vector<Buffer3D*> m_3D;
};

TEST_F(LoopbackTest, PlayStopResumeAndLoop) {
  // 4410 frames, so 8820 bytes and a tenth of a second.
  Buffer* b = Tone(4410, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY);
  EXPECT_LT(RenderLevels(m_Device, 1024).Total(), 1.0);  // nothing plays yet
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_GT(RenderLevels(m_Device, 2000).Total(), 1000.0);
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_FALSE(Playing(b));
  uint32_t stoppedAt = 0;
  b->GetCurrentPosition(&stoppedAt, nullptr);
  // Stopped after 2000 rendered frames at 2 bytes each: about 4000 bytes, allowed 400 either way.
  EXPECT_NEAR(double(stoppedAt), 4000.0, 400.0);  // bytes: 2000 frames in
  EXPECT_LT(RenderLevels(m_Device, 1024).Total(), 1.0);
  // Resuming plays only what was left: about 2410 frames.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_GT(RenderLevels(m_Device, 2000).Total(), 1000.0);
  // 2000 + 1000 rendered frames exceed the 2410 left, so the sound has ended by now.
  RenderLevels(m_Device, 1000);
  EXPECT_FALSE(Playing(b));
  EXPECT_LT(RenderLevels(m_Device, 1024).Total(), 1.0);
  // Looping keeps going over many lengths of the sound.
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Each render is exactly one length of the sound, five lengths in all.
  for (int i = 0; i < 5; ++i) EXPECT_GT(RenderLevels(m_Device, 4410).Total(), 1000.0);
  uint32_t status = 0;
  b->GetStatus(&status);
  // The status must have exactly these two bits and no others.
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // SetCurrentPosition(0) on a finished copy plays it again from the start.
  b->Stop();
  b->Play(0, 0, 0);
  // 5000 frames are more than the whole 4410-frame sound, so the non-looping play ends wherever it
  // resumed.
  RenderLevels(m_Device, 5000);
  EXPECT_FALSE(Playing(b));
  EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
  b->Play(0, 0, 0);
  EXPECT_GT(RenderLevels(m_Device, 4000).Total(), 1000.0);
}

TEST_F(LoopbackTest, VolumeIsHundredthsOfDecibelAndFrequencyIsPitch) {
  Buffer* b = Tone(44100, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY);
  b->Play(0, 0, DSBPLAY_LOOPING);
  const double full = RenderLevels(m_Device, 4410).Total();
  // -600 hundredths is -6 dB, an amplitude ratio of 10^(-6/20) = 10^-0.3, about 0.501; Settle
  // first because OpenAL fades the gain change over the next mix.
  ASSERT_EQ(b->SetVolume(-600), DS_OK);  // -6 dB: about half the amplitude
  Settle(m_Device);
  EXPECT_NEAR(RenderLevels(m_Device, 4410).Total() / full, std::pow(10.0, -0.3), 0.03);
  // -10000 is -100 dB, a factor of 1e-5, so even an amplitude of 8000 falls far below 1.0.
  ASSERT_EQ(b->SetVolume(DSBVOLUME_MIN), DS_OK);
  Settle(m_Device);
  EXPECT_LT(RenderLevels(m_Device, 4410).Total(), 1.0);
  // The valid range is -10000 to 0; 1 and -10001 are one step outside each end.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  b->Stop();

  // At twice the frequency a sound of 4410 frames ends after about 2205.
  Buffer* shortTone = Tone(4410, DSBCAPS_CTRLFREQUENCY);
  // 88200 Hz is inside 100 to 200000; 4410 frames at twice the rate last 2205 output frames, so
  // rendering 2400 ends them.
  ASSERT_EQ(shortTone->SetFrequency(2 * kRate), DS_OK);
  uint32_t hz = 0;
  shortTone->GetFrequency(&hz);
  EXPECT_EQ(hz, 2u * kRate);
  shortTone->Play(0, 0, 0);
  RenderLevels(m_Device, 2400);
  EXPECT_FALSE(Playing(shortTone));
  // 200001 and 99 are one step outside each end of the frequency range.
  EXPECT_EQ(shortTone->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
  EXPECT_EQ(shortTone->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
  // This buffer has only DSBCAPS_CTRLFREQUENCY, so a volume call is refused as unavailable rather
  // than as a bad value.
  EXPECT_EQ(shortTone->SetVolume(-100), DSERR_CONTROLUNAVAIL);  // made without volume control
}

TEST_F(LoopbackTest, ThreeDSoundIsPannedAndFallsOffWithDistance) {
  Listener* listener = MakeListener();
  // Faces +z with +y up; a side counts as panned when its level is more than twice the other's.
  ASSERT_EQ(listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
  Buffer* b = Tone(44100, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME);
  Buffer3D* b3 = Make3D(b);
  b->Play(0, 0, DSBPLAY_LOOPING);

  // Left-handed: +x is on the right of a listener facing +z.
  b3->SetPosition(3, 0, 0, DS3D_IMMEDIATE);
  Settle(m_Device);
  ChannelLevels right = RenderLevels(m_Device, 4410);
  EXPECT_GT(right.right, 2.0 * right.left);
  b3->SetPosition(-3, 0, 0, DS3D_IMMEDIATE);
  Settle(m_Device);
  ChannelLevels left = RenderLevels(m_Device, 4410);
  EXPECT_GT(left.left, 2.0 * left.right);

  // 1/d beyond the minimum distance of 1: twice as far is half as loud.
  b3->SetPosition(0, 0, 2, DS3D_IMMEDIATE);
  Settle(m_Device);
  const double at2 = RenderLevels(m_Device, 4410).Total();
  b3->SetPosition(0, 0, 4, DS3D_IMMEDIATE);
  Settle(m_Device);
  const double at4 = RenderLevels(m_Device, 4410).Total();
  EXPECT_NEAR(at2 / at4, 2.0, 0.1);

  // Deferred settings wait for the commit.
  b3->SetPosition(0, 0, 2, DS3D_DEFERRED);
  Settle(m_Device);
  EXPECT_NEAR(RenderLevels(m_Device, 4410).Total(), at4, at4 * 0.05);
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  Settle(m_Device);
  EXPECT_NEAR(RenderLevels(m_Device, 4410).Total(), at2, at2 * 0.05);

  // Moving the listener past the sound puts it on the other side.
  b3->SetPosition(2, 0, 0, DS3D_IMMEDIATE);
  // The sound at x = 2 lies 2 units to -x of a listener at x = 4 still facing +z, so it is on the
  // left.
  listener->SetPosition(4, 0, 0, DS3D_IMMEDIATE);
  Settle(m_Device);
  ChannelLevels behind = RenderLevels(m_Device, 4410);
  EXPECT_GT(behind.left, 2.0 * behind.right);
}

// The listener's vectors give its orientation whatever their lengths, down to the smallest and
// up to the largest floats: facing +x with +y up, a sound at -z is on the right.
TEST_F(LoopbackTest, TheListenerTurnsTheSameWayWhateverTheLengthsOfItsVectors) {
  Listener* listener = MakeListener();
  Buffer* b = Tone(44100, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME);
  Buffer3D* b3 = Make3D(b);
  b->Play(0, 0, DSBPLAY_LOOPING);
  // Each case gives the length of the front vector along +x and of the top vector along +y: up to
  // 3.4e38, down to subnormals such as 1e-40 and 1e-45, and huge paired with tiny.
  const struct {
    float front, top;
  } cases[] = {{1, 1}, {1e20f, 1}, {3.4e38f, 1}, {1e-11f, 1}, {1e-30f, 1e-30f}, {1e-45f, 3e38f}, {2e19f, 1e-40f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "front " << c.front << ", top " << c.top);
    // Every case starts from the same orientation, facing +z with +y up.
    ASSERT_EQ(listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(listener->SetOrientation(c.front, 0, 0, 0, c.top, 0, DS3D_IMMEDIATE), DS_OK);
    b3->SetPosition(0, 0, -3, DS3D_IMMEDIATE);
    Settle(m_Device);
    const ChannelLevels right = RenderLevels(m_Device, 4410);
    EXPECT_GT(right.right, 2.0 * right.left);
    b3->SetPosition(0, 0, 3, DS3D_IMMEDIATE);
    Settle(m_Device);
    const ChannelLevels left = RenderLevels(m_Device, 4410);
    EXPECT_GT(left.left, 2.0 * left.right);
    D3DVECTOR front, top;
    listener->GetOrientation(&front, &top);
    // Compared exactly: the vectors are kept as given, not scaled to unit length.
    EXPECT_EQ(front.x, c.front);  // kept as given
    EXPECT_EQ(top.y, c.top);
  }
}

TEST_F(LoopbackTest, PlainBuffersIgnoreTheListener) {
  Listener* listener = MakeListener();
  Buffer* b = Tone(44100, DSBCAPS_CTRLVOLUME);
  b->Play(0, 0, DSBPLAY_LOOPING);
  const ChannelLevels centre = RenderLevels(m_Device, 4410);
  // A plain buffer plays centred, left and right within 1.0, and moving the listener 100 units
  // leaves that level unchanged.
  EXPECT_NEAR(centre.left, centre.right, 1.0);
  listener->SetPosition(100, 0, 0, DS3D_IMMEDIATE);
  Settle(m_Device);
  const ChannelLevels moved = RenderLevels(m_Device, 4410);
  EXPECT_NEAR(moved.left, centre.left, 1.0);
  Buffer3D* none = nullptr;
  // Only a buffer made with DSBCAPS_CTRL3D has a 3D interface.
  EXPECT_EQ(b->Query3DBuffer(&none), DSERR_CONTROLUNAVAIL);
}

TEST_F(LoopbackTest, RefusesWhatDirectSoundRefuses) {
  struct Case {
    const char* what;
    uint16_t tag, channels, bits, align;
    uint32_t rate, average, bytes, flags;
    HRESULT expected;
  };
  // Fields follow Case: tag, channels, bits, align, rate, average, bytes, flags. Unsupported
  // formats (tag 3, no channels, 24 bits) give DSERR_BADFORMAT; inconsistent or out-of-range
  // numbers give DSERR_INVALIDPARAM, e.g. 22050 × 2 = 44100 expected but 44000 given, 3 bytes
  // below DSBSIZE_MIN, or CTRL3D on stereo.
  const Case cases[] = {
      {"valid stereo", 1, 2, 16, 4, 22050, 88200, 400, DSBCAPS_CTRLVOLUME, DS_OK},
      {"float format", 3, 1, 32, 4, 22050, 88200, 400, 0, DSERR_BADFORMAT},
      {"no channels", 1, 0, 16, 0, 22050, 0, 400, 0, DSERR_BADFORMAT},
      {"24 bits", 1, 1, 24, 3, 22050, 66150, 300, 0, DSERR_BADFORMAT},
      {"wrong block align", 1, 2, 16, 2, 22050, 44100, 400, 0, DSERR_INVALIDPARAM},
      {"wrong average", 1, 1, 16, 2, 22050, 44000, 400, 0, DSERR_INVALIDPARAM},
      {"rate too low", 1, 1, 16, 2, 99, 198, 400, 0, DSERR_INVALIDPARAM},
      {"rate too high", 1, 1, 16, 2, 200001, 400002, 400, 0, DSERR_INVALIDPARAM},
      {"3 bytes", 1, 1, 16, 2, 22050, 44100, 3, 0, DSERR_INVALIDPARAM},
      {"too large", 1, 1, 16, 2, 22050, 44100, DSBSIZE_MAX + 1, 0, DSERR_INVALIDPARAM},
      {"stereo 3D", 1, 2, 16, 4, 22050, 88200, 400, DSBCAPS_CTRL3D, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX f;
    f.wFormatTag = c.tag;
    f.nChannels = c.channels;
    f.wBitsPerSample = c.bits;
    f.nBlockAlign = c.align;
    f.nSamplesPerSec = c.rate;
    f.nAvgBytesPerSec = c.average;
    DSBUFFERDESC d;
    d.dwFlags = c.flags;
    d.dwBufferBytes = c.bytes;
    d.lpwfxFormat = &f;
    Buffer* b = nullptr;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&d, &b), c.expected) << c.what;
    // The output is non-null exactly when creation succeeds.
    EXPECT_EQ(b != nullptr, c.expected == DS_OK) << c.what;
    if (b) b->Release();
  }
  Listener* listener = MakeListener();
  // A zero front is refused, and so are a front and top along the same line, (0,1,0) and (0,2,0).
  EXPECT_EQ(listener->SetOrientation(0, 0, 0, 0, 1, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener->SetOrientation(0, 1, 0, 0, 2, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  // A zero vector or one along the other gives no orientation, however long or short they are.
  const float zero[3] = {0, 0, 0}, tiny[3] = {0, 1e-45f, 0}, huge[3] = {0, 3.4e38f, 0}, back[3] = {0, -2, 0};
  const float skewedHuge[3] = {3e38f, -2e38f, 1e38f}, skewedTiny[3] = {-3e-44f, 2e-44f, -1e-44f};
  const float* refused[][2] = {{zero, huge},  {huge, zero},  {tiny, huge},       {huge, back},
                               {tiny, tiny},  {back, tiny},  {skewedHuge, skewedTiny}};
  for (const auto& r : refused)
    EXPECT_EQ(listener->SetOrientation(r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], DS3D_IMMEDIATE),
              DSERR_INVALIDPARAM)
        << r[0][1] << " " << r[1][1];
  // An infinite component or a NaN is refused too.
  EXPECT_EQ(listener->SetOrientation(0, 0, 1, 0, INFINITY, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener->SetPosition(NAN, 0, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

TEST_F(LoopbackTest, InjectedFaultsFailTheChosenCallOnce) {
  InjectFault(Call::Play, 1);
  Buffer* b = Tone(441, 0);
  // With skip 1, the first Play succeeds, the second fails, and the third succeeds again: the
  // fault fires once.
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_GENERIC);
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  InjectFault(Call::CreateSoundBufferNull);
  DSBUFFERDESC d;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER;
  // A non-null start value shows the call really writes null to the output.
  Buffer* none = reinterpret_cast<Buffer*>(1);
  EXPECT_EQ(m_Device->CreateSoundBuffer(&d, &none), DS_OK);
  EXPECT_EQ(none, nullptr);
}

TEST_F(LoopbackTest, BuffersStayWithinTheMemoryBudget) {
  // The first buffer is 400 frames = 800 bytes, counted as 1600; the second 800 bytes would add
  // 1600 more, 3200 in all, over 2000.
  LimitBufferMemory(2000);  // each buffer counts twice: OpenAL keeps a copy of the samples
  Buffer* first = Tone(400, 0);
  const WAVEFORMATEX f = Mono16();
  DSBUFFERDESC d;
  d.dwBufferBytes = 800;
  d.lpwfxFormat = &f;
  Buffer* second = nullptr;
  EXPECT_EQ(m_Device->CreateSoundBuffer(&d, &second), DSERR_OUTOFMEMORY);
  EXPECT_EQ(second, nullptr);
  // Cleared so TearDown does not release the first buffer a second time.
  m_Buffers.clear();
  first->Release();
  // With the first gone, only 1600 counted bytes remain in use, inside the budget.
  ASSERT_EQ(m_Device->CreateSoundBuffer(&d, &second), DS_OK);
  second->Release();
  // Puts back the normal budget for later tests on this thread.
  LimitBufferMemory(0);
}

TEST(DefaultDevice, OpensWithOrWithoutSoundHardware) {
  Device* device = nullptr;
  ASSERT_EQ(DirectSoundCreate8(&device), DS_OK);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  DSCAPS caps;
  ASSERT_EQ(device->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwMinSecondarySampleRate, DSBFREQUENCY_MIN);
  EXPECT_EQ(caps.dwMaxSecondarySampleRate, DSBFREQUENCY_MAX);
  // Release returning 0 shows that none of these calls left an extra reference.
  EXPECT_EQ(device->Release(), 0u);
}

// A host's own ALSA error handler gets none of the errors of opening the default device and is
// in place again afterwards; neither ALSA nor OpenAL Soft writes to stderr meanwhile.
int g_HostAlsaErrors = 0;
// Has the signature of ALSA's error handler and only counts its calls.
void HostAlsaError(const char*, int, const char*, int, const char*, ...) { ++g_HostAlsaErrors; }

TEST(DefaultDevice, OpeningItLeavesTheSoundLibrariesQuietAndTheHostsHandlerInPlace) {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // Loaded on its own with RTLD_LOCAL; without ALSA the handler checks are skipped but the stderr
  // checks still run.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  auto set = alsa ? reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))
                  : nullptr;
  // snd_lib_error is the variable holding ALSA's current handler, read back after the open.
  auto* current = alsa ? static_cast<Handler*>(dlsym(alsa, "snd_lib_error")) : nullptr;
  if (set && current) set(&HostAlsaError);

  testing::internal::CaptureStderr();
  Device* device = nullptr;
  const HRESULT opened = DirectSoundCreate8(&device);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(opened, DS_OK);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
  EXPECT_EQ(said.find("AL lib:"), std::string::npos) << said;
  if (set && current) {
    EXPECT_EQ(*current, &HostAlsaError);
    EXPECT_EQ(g_HostAlsaErrors, 0);
    set(nullptr);
  }
  if (alsa) dlclose(alsa);
}

}  // namespace
}  // namespace audio
