// A small DirectSound-like sound device on OpenAL Soft: the device, its primary buffer with the
// 3D listener, secondary buffers (plain or 3D) that hold a whole sound each, and the calls the
// engine makes on them, with DirectSound's results, flags, units and limits. Every buffer is one
// OpenAL source playing one OpenAL buffer. DirectSound is left-handed and OpenAL right-handed,
// so z is negated on the way in and out. Objects are reference counted like COM objects: each
// Query* adds a reference that the caller gives back with Release.
#pragma once
#include <cstdint>

namespace audio {

using HRESULT = int32_t;
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
inline bool Failed(HRESULT hr) { return hr < 0; }

constexpr uint32_t DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2, DSSCL_EXCLUSIVE = 3, DSSCL_WRITEPRIMARY = 4;
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x01, DSBCAPS_CTRL3D = 0x10, DSBCAPS_CTRLFREQUENCY = 0x20,
                   DSBCAPS_CTRLPAN = 0x40, DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1, DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
constexpr uint32_t DS3D_IMMEDIATE = 0, DS3D_DEFERRED = 1;
constexpr int32_t DSBVOLUME_MIN = -10000, DSBVOLUME_MAX = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100, DSBFREQUENCY_MAX = 200000;
constexpr uint32_t DSBSIZE_MIN = 4, DSBSIZE_MAX = 0x0FFFFFFF;
constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};

struct DSBUFFERDESC {
  uint32_t dwSize = 36;
  uint32_t dwFlags = 0;
  uint32_t dwBufferBytes = 0;
  uint32_t dwReserved = 0;
  const WAVEFORMATEX* lpwfxFormat = nullptr;
};

struct DSCAPS {
  uint32_t dwSize = 96;  // the size DirectSound 8 expects
  uint32_t dwFlags = 0;
  uint32_t dwMinSecondarySampleRate = 0;
  uint32_t dwMaxSecondarySampleRate = 0;
  uint32_t dwPrimaryBuffers = 0;
  uint32_t dwMaxHwMixingAllBuffers = 0;
  uint32_t dwMaxHw3DAllBuffers = 0;
  uint32_t dwFreeHw3DAllBuffers = 0;
};

struct D3DVECTOR {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// COM-style reference count: the last Release destroys the object.
template <class T>
class RefCounted {
 public:
  uint32_t AddRef() { return ++m_RefCount; }
  uint32_t Release() {
    const uint32_t left = --m_RefCount;
    if (left == 0) delete static_cast<T*>(this);
    return left;
  }

 private:
  uint32_t m_RefCount = 1;
};

class Device;
// Opens the default device (name null) or a loopback device; the creators below use it.
HRESULT OpenDevice(const char* name, bool loopback, uint32_t rate, Device** device);
class Buffer;
class Buffer3D;
class Listener;

// Creates the device on the default output; with no sound hardware it opens a silent output
// (OpenAL's loopback device, never rendered) so that programs still start. The device GUID of
// DirectSound is not needed: only the default device is ever opened.
HRESULT DirectSoundCreate8(Device** device);
// A device that renders only when asked (tests): 16-bit stereo at the given rate, no HRTF.
HRESULT CreateLoopbackDevice(uint32_t sampleRate, Device** device);

// Test seam: makes the given call fail (with DSERR_GENERIC) after it has succeeded `skip` more
// times; CreateSoundBufferNull makes CreateSoundBuffer succeed without a buffer. The plan is
// kept per thread and cleared by ClearFaults.
enum class Call {
  DirectSoundCreate8, SetCooperativeLevel, CreateSoundBuffer, CreateSoundBufferNull, GetCaps,
  QueryBuffer8, Query3DBuffer, QueryListener, Lock, Unlock, Play, Stop, SetCurrentPosition,
  GetStatus, SetVolume, SetFrequency, Buffer3DSetPosition, ListenerSetPosition,
  ListenerSetOrientation, CommitDeferredSettings, Count
};
void InjectFault(Call call, int skip = 0);
void ClearFaults();
// Test seam: DirectSoundCreate8 on this thread opens a loopback device of this rate (0: the
// default device again), so that a program's own start can be measured.
void UseLoopbackAsDefaultDevice(uint32_t sampleRate);
// Test seam: the memory all secondary buffers of a device may hold on this thread (0: half of
// the machine's memory, the normal budget).
void LimitBufferMemory(uint64_t bytes);

class Device : public RefCounted<Device> {
 public:
  // The level is only checked: OpenAL shares the output whatever the level.
  HRESULT SetCooperativeLevel(void* hwnd, uint32_t level);
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, Buffer** buffer);
  HRESULT GetCaps(DSCAPS* caps);

  // Loopback devices only: mixes `frames` stereo frames of 16-bit samples into out.
  bool RenderSamples(int16_t* out, int frames);
  bool IsLoopback() const { return m_Loopback; }
  uint32_t SampleRate() const { return m_SampleRate; }

  // Makes this device's context the current one before OpenAL calls.
  void Select();
  // Deferred 3D settings waiting for CommitDeferredSettings.
  // Applies at once, or keeps the object for the commit when apply is DS3D_DEFERRED.
  template <class Object>
  HRESULT ApplyOrDefer(Object* object, uint32_t apply) {
    if (apply == DS3D_DEFERRED)
      Defer(object);
    else
      object->Apply();
    return DS_OK;
  }
  void Defer(Buffer3D* buffer);
  void Defer(Listener* listener);
  void Forget(Buffer3D* buffer);
  void Forget(Listener* listener);
  HRESULT CommitDeferredSettings();

 private:
  friend HRESULT OpenDevice(const char*, bool, uint32_t, Device**);
  friend class RefCounted<Device>;
  friend class Buffer;
  Device() = default;
  ~Device();
  struct Impl;
  Impl* m_pImpl = nullptr;
  bool m_Loopback = false;
  uint32_t m_SampleRate = 0;
};

// IDirectSoundBuffer / IDirectSoundBuffer8: the primary buffer or a secondary buffer.
class Buffer : public RefCounted<Buffer> {
 public:
  HRESULT QueryBuffer8(Buffer** buffer8);
  HRESULT Query3DBuffer(Buffer3D** buffer3d);
  HRESULT QueryListener(Listener** listener);

  HRESULT Lock(uint32_t offset, uint32_t bytes, void** audio1, uint32_t* bytes1, void** audio2,
               uint32_t* bytes2, uint32_t flags);
  HRESULT Unlock(void* audio1, uint32_t bytes1, void* audio2, uint32_t bytes2);
  HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags);
  // Stops and keeps the play position, so that the next Play resumes.
  HRESULT Stop();
  HRESULT SetCurrentPosition(uint32_t bytes);
  HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write);
  HRESULT GetStatus(uint32_t* status);
  HRESULT SetVolume(int32_t hundredthsOfDecibel);
  HRESULT GetVolume(int32_t* hundredthsOfDecibel);
  HRESULT SetFrequency(uint32_t hz);
  HRESULT GetFrequency(uint32_t* hz);

  bool IsPrimary() const { return (m_Flags & DSBCAPS_PRIMARYBUFFER) != 0; }
  uint32_t Flags() const { return m_Flags; }
  uint32_t Source() const { return m_Source; }

 private:
  friend class Device;
  friend class Buffer3D;
  friend class Listener;
  friend class RefCounted<Buffer>;
  Buffer(Device* device, uint32_t flags) : m_pDevice(device), m_Flags(flags) {}
  ~Buffer();
  HRESULT Upload();
  Device* m_pDevice;
  uint32_t m_Flags;
  uint32_t m_Source = 0;
  uint32_t m_ALBuffer = 0;
  int m_ALFormat = 0;
  WAVEFORMATEX m_Format;
  uint8_t* m_pData = nullptr;
  uint32_t m_Bytes = 0;
  bool m_Locked = false;
  bool m_Looping = false;
  int32_t m_Volume = 0;
  uint32_t m_Frequency = 0;
};

// IDirectSound3DBuffer of a secondary buffer made with DSBCAPS_CTRL3D.
class Buffer3D : public RefCounted<Buffer3D> {
 public:
  HRESULT SetPosition(float x, float y, float z, uint32_t apply);
  HRESULT GetPosition(D3DVECTOR* position);
  // Puts the pending settings into effect (at once, or at the commit when deferred).
  void Apply();

 private:
  friend class Buffer;
  friend class RefCounted<Buffer3D>;
  explicit Buffer3D(Buffer* buffer) : m_pBuffer(buffer) {}
  ~Buffer3D();
  Buffer* m_pBuffer;
  D3DVECTOR m_Position, m_Pending;
};

// IDirectSound3DListener of the primary buffer.
class Listener : public RefCounted<Listener> {
 public:
  HRESULT SetPosition(float x, float y, float z, uint32_t apply);
  HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                         float topZ, uint32_t apply);
  HRESULT CommitDeferredSettings();
  HRESULT GetPosition(D3DVECTOR* position);
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top);
  void Apply();

 private:
  friend class Buffer;
  friend class RefCounted<Listener>;
  explicit Listener(Buffer* primary) : m_pPrimary(primary) {}
  ~Listener();
  Buffer* m_pPrimary;
  D3DVECTOR m_Position, m_Front{0, 0, 1}, m_Top{0, 1, 0};
  D3DVECTOR m_PendingPosition, m_PendingFront{0, 0, 1}, m_PendingTop{0, 1, 0};
};

}  // namespace audio
