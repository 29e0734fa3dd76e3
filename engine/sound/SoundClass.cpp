// SoundClass: construction, the playing copies' buffers and their settings, sample access.
#include "engine/sound/SoundClass.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Limits.h"
#include "engine/core/MessageQueue.h"
#include "engine/sound/SoundBuffer_Struct.h"
#include "platform/audio/DirectSound.h"

namespace {
// More copies than this cannot be real (each one is a device buffer of its own): the array's
// byte count is treated as an allocation that failed.
constexpr int64_t kMaxCopyArrayBytes = int64_t(1) << 22;

// A value as a 16-bit sample: value x 32767 rounded half away from zero, clamped.
inline int16_t SampleFromValue(float value) {
  // Scaling by 32767 keeps full scale symmetric: 0.5 gives 16383.5, which rounds to 16384, and 1.0
  // gives 32767. Only values below -1 can reach -32768. For example, -2.0 scales to -65534 and is
  // clamped to -32768.
  const float scaled = std::round(value * 32767.0f);
  return scaled >= 32767.0f    ? int16_t(32767)
         : scaled <= -32768.0f ? int16_t(-32768)
                               : static_cast<int16_t>(scaled);
}

// Calls Release on the object, if there is one, and then nulls the caller's pointer, so a second
// call on the same field does nothing.
template <class T>
void ReleaseAndClear(T*& object) {
  if (object) object->Release();
  object = nullptr;
}
}  // namespace

// Safe to call on a null record or a record whose sound was never made. Clearing the pointer means
// a repeated release does not delete the sound twice.
void SoundBuffer_Struct_Release(SoundBuffer_Struct* record) {
  if (record && record->pSoundClass) {
    delete record->pSoundClass;
    record->pSoundClass = nullptr;
  }
}

// Each early return leaves the object unusable but still destructible: m_pCopies stays null, so
// m_CopyCount stays 0. The delegating constructor and the destructor both rely on that.
SoundClass::SoundClass(int copyCount, audio::Device* device, bool is3D, bool editable,
                       MessageQueue* queue, float metersPerDistanceUnit)
    : m_pMessageQueue(queue) {
  if (!device) {
    Queue(u"SoundClass::SoundClass: Could not initiate without an engine.\n");
    return;
  }
  m_MetersPerDistanceUnit = metersPerDistanceUnit;
  m_pDevice = device;
  m_Is3D = is3D;
  m_Editable = editable;
  // A copy count of zero or less, or a byte count above the cap, skips the allocation, so it lands
  // in the same failure branch as an allocation that returned null. The product is taken in 64
  // bits so that a large count cannot overflow before the comparison.
  if (copyCount >= 1 && int64_t(copyCount) * int64_t(sizeof(SoundCopy)) <= kMaxCopyArrayBytes)
    m_pCopies.reset(new (std::nothrow) SoundCopy[copyCount]);
  if (!m_pCopies) {
    Queue(u"SoundClass::SoundClass: Could not allocate sound array.\n");
    return;
  }
  m_CopyCount = copyCount;
  audio::DSCAPS caps;
  // If the device cannot report its secondary-buffer rate range, a fixed range is used instead.
  // SpeedToFrequency clamps into that range.
  if (audio::Failed(m_pDevice->GetCaps(&caps))) {
    m_MinimumSampleRate = 11025;
    m_MaximumSampleRate = 44100;
    Queue(u"SoundClass::SoundClass: Could not get sound capabilities.\n");
  } else {
    m_MinimumSampleRate = static_cast<int32_t>(caps.dwMinSecondarySampleRate);
    m_MaximumSampleRate = static_cast<int32_t>(caps.dwMaxSecondarySampleRate);
  }
}

// Builds the base object as editable and then gives it silent wave data. m_Loaded is set only once
// every copy has a device buffer, so a partial failure leaves the sound not loaded.
SoundClass::SoundClass(MessageQueue* queue, bool is3D, audio::Device* device,
                       int samplesPerSecond, int channels, int samplesPerChannel, int copyCount,
                       float metersPerDistanceUnit)
    : SoundClass(copyCount, device, is3D, true, queue, metersPerDistanceUnit) {
  if (!m_pCopies) return;
  if (!AllocateNewWaveData(samplesPerSecond, channels, samplesPerChannel)) return;
  // 16-bit PCM stores silence as zero bytes, so clearing the block makes every sample read back as
  // 0.0.
  std::memset(m_pWaveData.get(), 0, m_WaveHeader.DataSize);  // every sample 0.0
  if (UpdateBuffers())
    m_Loaded = true;
  else
    Queue(u"SoundClass::SoundClass: Could not update buffers after creating an empty sound.\n");
}

// A loaded sound stops each copy before its buffers go (a copy left without buffers by a failed
// update says so, as its other calls do). A sound that was never loaded never reached the host
// and never played: its buffers are only released, so that a refused load with many copies
// queues no message per copy that would crowd the load's own messages out of the queue.
SoundClass::~SoundClass() {
  // m_Loaded decides, inside ReleaseCopies, whether each copy is stopped before its buffers are
  // released.
  FreeWaveData();
  ReleaseCopies();
}

void SoundClass::Queue(const char16_t* text) {
  if (m_pMessageQueue) m_pMessageQueue->Insert(text);
}

void SoundClass::FreeWaveData() { m_pWaveData.reset(); }

int SoundClass::GetNumberOfSamplesPerChannel() const {
  // A frame is one 16-bit sample for each channel. With 2 channels and DataSize 400 the frame is 4
  // bytes, giving 100 samples per channel. With zero channels the method returns 0 instead of
  // dividing by zero.
  const uint32_t frame = uint32_t(m_WaveHeader.Channels) * 2u;
  return frame ? static_cast<int>(m_WaveHeader.DataSize / frame) : 0;
}

const SoundCopy* SoundClass::GetCopy(int index) const {
  // Returns null for any index outside 0..m_CopyCount-1, including every index when the copy array
  // was never made.
  return index >= 0 && index < m_CopyCount ? &m_pCopies[index] : nullptr;
}

bool SoundClass::AllocateNewWaveData(int samplesPerSecond, int channels, int samplesPerChannel) {
  // The size is computed in 64 bits, so a large channel count times sample count cannot wrap
  // before it is compared with the device limit. For example, 2 channels and 44100 samples give
  // 176400 bytes.
  const int64_t dataSize = int64_t(channels) * int64_t(samplesPerChannel) * 2;
  if (channels < 0 || samplesPerChannel < 0 || dataSize > int64_t(audio::DSBSIZE_MAX)) {
    Queue(u"SoundClass::AllocateNewWaveData: The sound is larger than a sound buffer can hold.\n");
    return false;
  }
  WaveHeader& h = m_WaveHeader;
  std::memcpy(h.Riff, "RIFF", 4);
  // Under the WAV layout, 36 counts the header bytes that follow the RIFF size field up to the
  // sample data. So 176400 bytes of data give a RiffSize of 176436.
  h.RiffSize = uint32_t(dataSize) + 36;
  std::memcpy(h.Wave, "WAVE", 4);
  std::memcpy(h.Fmt, "fmt ", 4);
  h.FmtSize = 16;
  h.FormatTag = 1;
  h.Channels = static_cast<uint16_t>(channels);
  h.SamplesPerSec = static_cast<uint32_t>(samplesPerSecond);
  h.AvgBytesPerSec = static_cast<uint32_t>(samplesPerSecond) * uint32_t(channels) * 2u;
  h.BlockAlign = static_cast<uint16_t>(channels * 2);
  h.BitsPerSample = 16;
  std::memcpy(h.Data, "data", 4);
  h.DataSize = uint32_t(dataSize);
  FreeWaveData();
  // At least one byte is allocated, so a zero-length sound still has a non-null data pointer.
  // UpdateBuffers and CheckSample test that pointer.
  m_pWaveData.reset(new (std::nothrow) uint8_t[dataSize > 0 ? dataSize : 1]);
  if (!m_pWaveData) {
    Queue(u"SoundClass::AllocateNewWaveData: Could not allocate the sound buffer.\n");
    return false;
  }
  return true;
}

void SoundClass::ReleaseCopies() {
  // Stop is called only for a loaded sound, as the destructor's comment explains. The 3D interface
  // is released before the secondary buffer it was obtained from.
  for (int i = 0; i < m_CopyCount; ++i) {
    if (m_Loaded) Stop(i);
    ReleaseAndClear(m_pCopies[i].p3DBuffer);
    ReleaseAndClear(m_pCopies[i].pSecondaryBuffer);
  }
}

bool SoundClass::CopiesFit(uint32_t dataSize) {
  // The product is taken in 64 bits so that many copies of a large sound cannot overflow into a
  // small total.
  if (int64_t(dataSize) * m_CopyCount <= quelm_limits::kMaxSoundBytesOfAllCopies) return true;
  Queue(u"SoundClass::UpdateBuffers: The copies of the sound together would be larger than the engine allows.\n");
  return false;
}

bool SoundClass::UpdateBuffers() {
  if (!m_pWaveData) return false;
  // Checked before the old buffers go, so a refused sound keeps playing as it was.
  if (!CopiesFit(m_WaveHeader.DataSize)) return false;
  // All old buffers are released before any new one is made, so the old and new sets never exist
  // side by side.
  ReleaseCopies();
  audio::WAVEFORMATEX format;
  format.wFormatTag = audio::WAVE_FORMAT_PCM;
  format.nChannels = m_WaveHeader.Channels;
  format.nSamplesPerSec = m_WaveHeader.SamplesPerSec;
  format.nAvgBytesPerSec = m_WaveHeader.AvgBytesPerSec;
  format.nBlockAlign = m_WaveHeader.BlockAlign;
  format.wBitsPerSample = m_WaveHeader.BitsPerSample;
  format.cbSize = 0;
  audio::DSBUFFERDESC desc;
  desc.dwSize = 36;
  desc.dwFlags = audio::DSBCAPS_CTRLFREQUENCY | audio::DSBCAPS_CTRLVOLUME |
                 (m_Is3D ? audio::DSBCAPS_CTRL3D : 0u);
  desc.dwBufferBytes = m_WaveHeader.DataSize;
  desc.lpwfxFormat = &format;

  // A failure returns at once. Copies before it hold new buffers, and copies after it hold none,
  // which their per-copy calls report as a NULL SecondaryBuffer.
  for (int i = 0; i < m_CopyCount; ++i) {
    SoundCopy& copy = m_pCopies[i];
    audio::Buffer* temp = nullptr;
    if (audio::Failed(m_pDevice->CreateSoundBuffer(&desc, &temp))) {
      Queue(u"SoundClass::UpdateBuffers: Could not create the temporary sound buffer.\n");
      return false;
    }
    if (!temp) {
      Queue(u"SoundClass::UpdateBuffers: Could not create tempBuffer.\n");
      return false;
    }
    // The copy keeps the interface obtained from the temporary buffer. The temporary reference is
    // released whether or not that query succeeded.
    const audio::HRESULT hr = temp->QueryBuffer8(&copy.pSecondaryBuffer);
    temp->Release();
    if (audio::Failed(hr)) {
      copy.pSecondaryBuffer = nullptr;
      Queue(u"SoundClass::UpdateBuffers: Could not create the secondary sound buffer.\n");
      return false;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The lock covers the whole buffer from offset 0, so the wave data is copied only into the
    // first region, n1 bytes long.
    if (audio::Failed(copy.pSecondaryBuffer->Lock(0, m_WaveHeader.DataSize, &p1, &n1, &p2, &n2, 0))) {
      Queue(u"SoundClass::UpdateBuffers: Could not lock the secondary sound buffer.\n");
      return false;
    }
    std::memcpy(p1, m_pWaveData.get(), n1);
    if (audio::Failed(copy.pSecondaryBuffer->Unlock(p1, n1, p2, n2))) {
      Queue(u"SoundClass::UpdateBuffers: Could not unlock the secondary buffer.\n");
      return false;
    }
    // The 3D interface is requested only for 3D sounds. Set3DPosition and SetMetersPerDistanceUnit
    // skip or refuse copies without one.
    if (m_Is3D && audio::Failed(copy.pSecondaryBuffer->Query3DBuffer(&copy.p3DBuffer))) {
      copy.p3DBuffer = nullptr;
      Queue(u"SoundClass::UpdateBuffers: Could not get the 3D interface to the secondary sound buffer.\n");
      return false;
    }
    // New buffers start at the device's defaults; give them what the copy was last set to,
    // so that what the getters report is what is heard.
    if (!ApplyCopySettings(copy)) {
      Queue(u"SoundClass::UpdateBuffers: Could not apply the volume, speed and position of a copy.\n");
      return false;
    }
  }
  return true;
}

// The speed multiplies the sound's own sample rate, and the result is clamped to the device range.
// For example, speed 1.5 at 22050 Hz gives 33075 Hz. A speed of -1 at 22050 wraps to 4294945246,
// and NaN gives 0xFFFFFFFF; both end at the maximum.
uint32_t SoundClass::SpeedToFrequency(float speed, uint32_t samplesPerSecond, int32_t minimum, int32_t maximum) {
  const float product = speed * static_cast<float>(samplesPerSecond);
  // Truncated to 64 bits, low 32 bits taken unsigned: a negative product is a huge frequency.
  // A product outside the 64-bit range, or none at all (not a number), is never converted.
  uint32_t hz;
  if (!(product < 9.2e18f && product > -9.2e18f))
    hz = 0xFFFFFFFFu;
  else
    hz = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product)));
  if (hz < static_cast<uint32_t>(minimum)) hz = static_cast<uint32_t>(minimum);
  if (hz > static_cast<uint32_t>(maximum)) hz = static_cast<uint32_t>(maximum);
  return hz;
}

bool SoundClass::ApplyCopySettings(SoundCopy& copy) {
  bool ok = true;
  // Only settings that differ from the defaults of a freshly created buffer are sent. Using &=
  // instead of returning early means every setting is still tried after one of them fails.
  if (copy.Volume != 1.0f)
    ok &= !audio::Failed(copy.pSecondaryBuffer->SetVolume(VolumeToAttenuation(copy.Volume)));
  if (copy.Speed != 1.0f)
    ok &= !audio::Failed(copy.pSecondaryBuffer->SetFrequency(SpeedToFrequency(
        copy.Speed, m_WaveHeader.SamplesPerSec, m_MinimumSampleRate, m_MaximumSampleRate)));
  // Positions are stored in distance units and sent in meters, with the same scaling as
  // Set3DPosition.
  if (copy.p3DBuffer) {
    const float m = m_MetersPerDistanceUnit;
    ok &= !audio::Failed(copy.p3DBuffer->SetPosition(copy.Position[0] * m, copy.Position[1] * m,
                                                     copy.Position[2] * m, audio::DS3D_IMMEDIATE));
  }
  return ok;
}

bool SoundClass::CheckIndex(int index, const char16_t* outOfBound) {
  if (index >= 0 && index < m_CopyCount) return true;
  Queue(outOfBound);
  return false;
}

// Both messages are queued by the callee, so each caller only returns its failure value.
bool SoundClass::CheckSecondary(int index, const char16_t* outOfBound, const char16_t* noBuffer) {
  if (!CheckIndex(index, outOfBound)) return false;
  if (m_pCopies[index].pSecondaryBuffer) return true;
  Queue(noBuffer);
  return false;
}

bool SoundClass::Play(int index, bool fromBeginning, bool looping) {
  if (!CheckSecondary(index, u"SoundClass::Play: Index is out of bound.\n",
                      u"SoundClass::Play: SecondaryBuffer is NULL.\n"))
    return false;
  // The index is recorded as soon as it passes the checks, even if the position reset or Play that
  // follows fails.
  m_LastPlayedIndex = index;
  audio::Buffer* buffer = m_pCopies[index].pSecondaryBuffer;
  if (fromBeginning && audio::Failed(buffer->SetCurrentPosition(0))) {
    Queue(u"SoundClass::Play: Could not reset time.\n");
    return false;
  }
  if (audio::Failed(buffer->Play(0, 0, looping ? audio::DSBPLAY_LOOPING : 0u))) {
    Queue(u"SoundClass::Play: Could not play the sound.\n");
    return false;
  }
  return true;
}

bool SoundClass::Stop(int index) {
  // An out-of-range index fails with no message, unlike the other per-copy calls. ReleaseCopies
  // only ever passes valid indices.
  if (index < 0 || index >= m_CopyCount) return false;
  if (!m_pCopies[index].pSecondaryBuffer) {
    Queue(u"SoundClass::Stop: SecondaryBuffer is NULL.\n");
    return false;
  }
  if (audio::Failed(m_pCopies[index].pSecondaryBuffer->Stop())) {
    Queue(u"SoundClass::Stop: Could not stop the sound.\n");
    return false;
  }
  return true;
}

bool SoundClass::IsPlaying(int index) {
  if (!CheckSecondary(index, u"SoundClass::IsPlaying: Index is out of bound.\n",
                      u"SoundClass::IsPlaying: SecondaryBuffer is NULL.\n"))
    return false;
  uint32_t status = 0;
  if (audio::Failed(m_pCopies[index].pSecondaryBuffer->GetStatus(&status))) {
    Queue(u"SoundClass::IsPlaying: Failed to get the buffer status.\n");
    return false;
  }
  // Only the playing bit of the status is tested. A looping copy reports playing as well.
  return (status & audio::DSBSTATUS_PLAYING) != 0;
}

// Each halving of the volume lowers the attenuation by 300. So 0.5 gives -300 and 0.25 gives -600.
// Volumes of 1 or more give 0, and zero, negative or NaN volumes give DSBVOLUME_MIN. Very small
// volumes are clamped to DSBVOLUME_MIN.
int32_t SoundClass::VolumeToAttenuation(float volume) {
  if (volume >= 1.0f) return 0;
  if (!(volume > 0.0f)) return audio::DSBVOLUME_MIN;
  const double attenuation = -300.0 * std::log(1.0 / volume) / std::log(2.0);
  if (attenuation <= audio::DSBVOLUME_MIN) return audio::DSBVOLUME_MIN;
  return static_cast<int32_t>(attenuation);
}

bool SoundClass::SetVolume(int index, float volume) {
  if (!CheckSecondary(index, u"SoundClass::SetVolume: Index is out of bound.\n",
                      u"SoundClass::SetVolume: SecondaryBuffer is NULL.\n"))
    return false;
  // NaN is refused here, even though VolumeToAttenuation would map it to DSBVOLUME_MIN, so that a
  // NaN is never stored as the copy's volume.
  if (std::isnan(volume)) {
    Queue(u"SoundClass::SetVolume: The volume is not a number.\n");
    return false;
  }
  if (audio::Failed(m_pCopies[index].pSecondaryBuffer->SetVolume(VolumeToAttenuation(volume)))) {
    Queue(u"SoundClass::SetVolume: Could not set volume.\n");
    return false;
  }
  // The requested value is stored, not the clamped attenuation, and only after the device accepted
  // it. ApplyCopySettings re-sends this value when buffers are rebuilt.
  m_pCopies[index].Volume = volume;
  return true;
}

float SoundClass::GetVolume(int index) {
  if (!CheckSecondary(index, u"SoundClass::GetVolume: Index is out of bound.\n",
                      u"SoundClass::GetVolume: SecondaryBuffer is NULL.\n"))
    return 0.0f;
  // The stored value is returned without querying the device. A failed check returns 0.0.
  return m_pCopies[index].Volume;
}

bool SoundClass::SetSpeed(int index, float speed) {
  if (!CheckSecondary(index, u"SoundClass::SetSpeed: Index is out of bound.\n",
                      u"SoundClass::SetSpeed: SecondaryBuffer is NULL.\n"))
    return false;
  if (std::isnan(speed)) {
    Queue(u"SoundClass::SetSpeed: The speed is not a number.\n");
    return false;
  }
  const uint32_t hz = SpeedToFrequency(speed, m_WaveHeader.SamplesPerSec, m_MinimumSampleRate,
                                       m_MaximumSampleRate);
  if (audio::Failed(m_pCopies[index].pSecondaryBuffer->SetFrequency(hz))) {
    Queue(u"SoundClass::SetSpeed: Could not set speed.\n");
    return false;
  }
  // The unclamped requested speed is stored. GetSpeed can therefore report, say, 4.0 while the
  // device plays at its maximum rate.
  m_pCopies[index].Speed = speed;
  return true;
}

float SoundClass::GetSpeed(int index) {
  if (!CheckSecondary(index, u"SoundClass::GetSpeed: Index is out of bound.\n",
                      u"SoundClass::GetSpeed: SecondaryBuffer is NULL.\n"))
    return 0.0f;
  return m_pCopies[index].Speed;
}

bool SoundClass::Set3DPosition(int index, float x, float y, float z) {
  if (!CheckIndex(index, u"SoundClass::Set3DPosition: Index is out of bound.\n")) return false;
  SoundCopy& copy = m_pCopies[index];
  // The 3D interface is checked before m_Is3D. A non-3D sound never has one, so it fails with the
  // first message.
  if (!copy.p3DBuffer) {
    Queue(u"SoundClass::Set3DPosition: The sound buffer was not created with 3D position capability.\n");
    return false;
  }
  if (!m_Is3D) {
    Queue(u"SoundClass::Set3DPosition: Could not set position because the sound is not a 3D sound.\n");
    return false;
  }
  const float m = m_MetersPerDistanceUnit;
  if (audio::Failed(copy.p3DBuffer->SetPosition(x * m, y * m, z * m, audio::DS3D_IMMEDIATE))) {
    Queue(u"SoundClass::Set3DPosition: Could not set position.\n");
    return false;
  }
  // The position is stored in distance units, not meters. SetMetersPerDistanceUnit can then
  // rescale it later: with 0.5 meters per unit, x = 4 is sent as 2 m.
  copy.Position[0] = x;
  copy.Position[1] = y;
  copy.Position[2] = z;
  return true;
}

void SoundClass::Get3DPosition(int index, float out[3]) {
  // The output is zeroed first, so every failure leaves the caller with the origin.
  out[0] = out[1] = out[2] = 0.0f;
  if (!CheckSecondary(index, u"SoundClass::Get3DPosition: Index is out of bound.\n",
                      u"SoundClass::Get3DPosition: SecondaryBuffer is NULL.\n"))
    return;
  // For a non-3D sound the message is only a warning; the stored position is still copied out.
  if (!m_Is3D)
    Queue(u"SoundClass::Get3DPosition: The sound buffer is not a 3D sound and does not have a valid position.\n");
  std::memcpy(out, m_pCopies[index].Position, sizeof(float) * 3);
}

void SoundClass::SetMetersPerDistanceUnit(float meters) {
  if (!m_Is3D) {
    Queue(u"SoundClass::SetMetersPerDistanceUnit: Could not rescale the position because the sound is not a 3D sound.\n");
    return;
  }
  // The scale is stored before any copy is updated. Copies rebuilt later by UpdateBuffers use it
  // even if the loop stops at a failing copy.
  m_MetersPerDistanceUnit = meters;
  for (int i = 0; i < m_CopyCount; ++i) {
    SoundCopy& copy = m_pCopies[i];
    if (!copy.p3DBuffer) continue;
    if (audio::Failed(copy.p3DBuffer->SetPosition(copy.Position[0] * meters, copy.Position[1] * meters,
                                                  copy.Position[2] * meters, audio::DS3D_IMMEDIATE))) {
      Queue(u"SoundClass::SetMetersPerDistanceUnit: Could not rescale position.\n");
      return;
    }
  }
}

// messages: no data (not editable), no data, channel, time, bit depth.
bool SoundClass::CheckSample(int channel, int time, const char16_t* const messages[5]) {
  // The first message is chosen when the sound is not editable, and the second when it is editable
  // but has no data.
  if (!m_pWaveData) {
    Queue(m_Editable ? messages[1] : messages[0]);
    return false;
  }
  if (channel < 0 || channel >= int(m_WaveHeader.Channels)) {
    Queue(messages[2]);
    return false;
  }
  // For stereo, BlockAlign is 4. Time 10 on channel 1 gives offset 42, and bytes 42 and 43 must
  // both lie below DataSize.
  const int64_t offset = int64_t(time) * m_WaveHeader.BlockAlign + int64_t(channel) * 2;
  if (offset < 0 || offset + 1 > int64_t(m_WaveHeader.DataSize) - 1) {
    Queue(messages[3]);
    return false;
  }
  if (m_WaveHeader.BitsPerSample != 16) {
    Queue(messages[4]);
    return false;
  }
  return true;
}

// memcpy reads the sample regardless of alignment. -32768 reads back slightly below -1.0, and
// every other sample falls within -1..1.
float SoundClass::ReadWaveData(int channel, int time) {
  static const char16_t* const kMessages[5] = {
      u"SoundClass::ReadWaveData: Only editable sounds can use this method.\n",
      u"SoundClass::ReadWaveData: The wave data does not exist.\n",
      u"SoundClass::ReadWaveData: The channel is out of bound.\n",
      u"SoundClass::ReadWaveData: The time is out of bound.\n",
      u"SoundClass::ReadWaveData: Unsupported bit depth!\n"};
  if (!CheckSample(channel, time, kMessages)) return 0.0f;
  int16_t sample;
  std::memcpy(&sample, m_pWaveData.get() + int64_t(time) * m_WaveHeader.BlockAlign + channel * 2, 2);
  return static_cast<float>(sample) / 32767.0f;
}

bool SoundClass::WriteWaveData(int channel, int time, float value) {
  static const char16_t* const kMessages[5] = {
      u"SoundClass::WriteWaveData: Only editable sounds can use this method.\n",
      u"SoundClass::WriteWaveData: The wave data does not exist.\n",
      u"SoundClass::WriteWaveData: The channel is out of bound.\n",
      u"SoundClass::WriteWaveData: The time is out of bound.\n",
      u"WriteWaveData: Unsupported bit depth!\n"};
  if (!CheckSample(channel, time, kMessages)) return false;
  // NaN would pass both clamps in SampleFromValue unchanged, so it is refused before conversion.
  if (std::isnan(value)) {
    Queue(u"SoundClass::WriteWaveData: The value is not a number.\n");
    return false;
  }
  const int16_t sample = SampleFromValue(value);
  std::memcpy(m_pWaveData.get() + int64_t(time) * m_WaveHeader.BlockAlign + channel * 2, &sample, 2);
  return true;
}

// Performs no checks. The caller must ensure the wave data exists, channel is below Channels, and
// n does not exceed the samples per channel. Each step of BlockAlign bytes moves to the next frame
// of the interleaved data.
void SoundClass::StoreChannel(int channel, const float* values, int n) {
  uint8_t* out = m_pWaveData.get() + channel * 2;
  const size_t step = m_WaveHeader.BlockAlign;
  for (int t = 0; t < n; ++t, out += step) {
    const int16_t sample = SampleFromValue(values[t]);
    std::memcpy(out, &sample, 2);
  }
}
