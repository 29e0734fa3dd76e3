// One sound of the engine: its format, its 16-bit samples while they may be edited, and a fixed
// number of playing copies, each a secondary buffer of the sound device holding the whole sound,
// so that one sound can be heard several times at once. A sound is plain or 3D (mono, each copy
// placed around the listener), and editable (samples kept) or not (dropped once the copies hold
// them). Every message goes into the sound's queue; nothing is thrown.
#pragma once
#include <cstdint>
#include <memory>

class MessageQueue;
namespace audio {
class Device;
class Buffer;
class Buffer3D;
}  // namespace audio

// The canonical 44-byte RIFF/WAVE header of a 16-bit PCM sound, as stored in files.
#pragma pack(push, 1)
struct WaveHeader {
  char Riff[4];
  uint32_t RiffSize;
  char Wave[4];
  char Fmt[4];
  uint32_t FmtSize;
  uint16_t FormatTag;
  uint16_t Channels;
  uint32_t SamplesPerSec;
  uint32_t AvgBytesPerSec;
  uint16_t BlockAlign;
  uint16_t BitsPerSample;
  char Data[4];
  uint32_t DataSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveHeader) == 44);

struct SoundCopy {
  audio::Buffer* pSecondaryBuffer = nullptr;  // owned
  audio::Buffer3D* p3DBuffer = nullptr;       // owned, 3D sounds only
  float Position[3] = {0.0f, 0.0f, 0.0f};     // engine units, unscaled
  float Speed = 1.0f;
  float Volume = 1.0f;
};

class SoundClass {
 public:
  // An empty sound with its copies; a creator loads or fills it.
  SoundClass(int copyCount, audio::Device* device, bool is3D, bool editable, MessageQueue* queue,
             float metersPerDistanceUnit);
  // An editable sound of silence with its buffers made; loaded when they could be made.
  SoundClass(MessageQueue* queue, bool is3D, audio::Device* device, int samplesPerSecond,
             int channels, int samplesPerChannel, int copyCount, float metersPerDistanceUnit);
  ~SoundClass();
  SoundClass(const SoundClass&) = delete;
  SoundClass& operator=(const SoundClass&) = delete;

  bool AllocateNewWaveData(int samplesPerSecond, int channels, int samplesPerChannel);
  // (Re)makes every copy's buffers from the wave data and applies each copy's stored volume,
  // speed and 3D position to them again.
  bool UpdateBuffers();

  bool Play(int index, bool fromBeginning, bool looping);
  bool Stop(int index);
  bool IsPlaying(int index);
  bool SetVolume(int index, float volume);
  float GetVolume(int index);
  bool SetSpeed(int index, float speed);
  float GetSpeed(int index);
  bool Set3DPosition(int index, float x, float y, float z);
  // Writes the stored position into out (0, 0, 0 when the copy cannot be read).
  void Get3DPosition(int index, float out[3]);
  void SetMetersPerDistanceUnit(float meters);

  float ReadWaveData(int channel, int time);
  bool WriteWaveData(int channel, int time, float value);
  // The first n samples of one channel at once, each stored as WriteWaveData stores it; the
  // caller has checked that the channel and n fit the wave data (n values, none NaN).
  void StoreChannel(int channel, const float* values, int n);

  // Files: WAV (16-bit PCM) and the compressed TVK1 format, chosen by extension.
  bool Load(const char16_t* fileName);
  bool LoadWaveFile(const char16_t* fileName);
  bool LoadTVK1File(const char16_t* fileName);
  bool Save(const char16_t* fileName);
  bool SaveWaveFile(const char16_t* fileName);
  bool SaveTVK1File(const char16_t* fileName);

  // Hundredths of a decibel for a linear volume: 300 per halving, -10000 to 0.
  static int32_t VolumeToAttenuation(float volume);
  // The frequency a speed plays at, clamped to the device's range; a speed whose product with
  // the rate is out of the 64-bit range or not a number plays at the maximum.
  static uint32_t SpeedToFrequency(float speed, uint32_t samplesPerSecond, int32_t minimum, int32_t maximum);

  // What the API and the debug report read.
  bool IsLoaded() const { return m_Loaded; }
  // The loading creator marks the sound made once its file was read.
  void SetLoaded(bool loaded) { m_Loaded = loaded; }
  bool Is3D() const { return m_Is3D; }
  bool IsEditable() const { return m_Editable; }
  int GetNumberOfCopies() const { return m_CopyCount; }
  int GetLastPlayedIndex() const { return m_LastPlayedIndex; }
  int GetSamplesPerSecond() const { return static_cast<int>(m_WaveHeader.SamplesPerSec); }
  uint16_t GetNumberOfChannels() const { return m_WaveHeader.Channels; }
  int GetDataSize() const { return static_cast<int>(m_WaveHeader.DataSize); }
  // Data size / (channels x 2); 0 for a sound without channels.
  int GetNumberOfSamplesPerChannel() const;
  bool HasWaveData() const { return m_pWaveData != nullptr; }
  const SoundCopy* GetCopy(int index) const;
  const WaveHeader& GetWaveHeader() const { return m_WaveHeader; }
  float GetMetersPerDistanceUnit() const { return m_MetersPerDistanceUnit; }

 private:
  void Queue(const char16_t* text);
  bool CheckIndex(int index, const char16_t* outOfBound);
  bool CheckSecondary(int index, const char16_t* outOfBound, const char16_t* noBuffer);
  // Stops every copy (only a loaded sound has copies that may play) and releases its buffers.
  void ReleaseCopies();
  bool ApplyCopySettings(SoundCopy& copy);
  bool CheckSample(int channel, int time, const char16_t* const messages[5]);
  void FreeWaveData();
  // Whether every copy of dataSize bytes of sound fits the engine's limit; queues why not.
  bool CopiesFit(uint32_t dataSize);

  std::unique_ptr<uint8_t[]> m_pWaveData;
  audio::Device* m_pDevice = nullptr;
  int32_t m_MinimumSampleRate = 11025;
  int32_t m_MaximumSampleRate = 44100;
  std::unique_ptr<SoundCopy[]> m_pCopies;
  float m_MetersPerDistanceUnit = 1.0f;
  MessageQueue* m_pMessageQueue = nullptr;
  WaveHeader m_WaveHeader = {};
  bool m_Loaded = false;
  int32_t m_CopyCount = 0;
  bool m_Editable = false;
  bool m_Is3D = false;
  int32_t m_LastPlayedIndex = 0;
};
