// The DirectSound-like device on OpenAL Soft.
#include "platform/audio/DirectSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace audio {

namespace {

// Per-thread countdowns, one per Call. InjectFault(call, skip) stores skip + 1, and each Fault
// check counts it down, so skip = 2 lets two calls pass and fails the third. After it fires the
// counter sits at 0 and later calls pass again.
thread_local int t_Faults[static_cast<int>(Call::Count)] = {};  // 0 = none, n = fail on the nth call

bool Fault(Call call) {
  int& f = t_Faults[static_cast<int>(call)];
  if (f == 0) return false;
  // Only the call that brings the counter to zero fails. A counter of 0 is never decremented, so
  // it cannot go negative.
  return --f == 0;
}

// Test settings for this thread only. A nonzero rate makes DirectSoundCreate8 open a loopback
// device at that rate, and a nonzero limit replaces the memory budget derived from the machine.
thread_local uint32_t t_LoopbackDefaultRate = 0;
thread_local uint64_t t_BufferMemoryLimit = 0;

bool Finite3(float x, float y, float z) {
  // Rejects NaN and either infinity in any component before a value is stored as pending 3D state.
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// A direction of floats taken in double: a float's square lies between about 2e-90 and 1.2e77,
// and products of two floats are exact there, so no length or cross product of finite floats
// overflows or vanishes, whatever their size.
struct Direction {
  double x, y, z;
  double Length2() const { return x * x + y * y + z * z; }
  Direction Cross(const Direction& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

// OpenAL takes the listener's vectors in float and normalises them itself, squaring each part:
// a front of 1e20 would become infinite there, and one of 1e-11 would be left unnormalised.
// The layer hands it unit vectors, with z negated (DirectSound is left-handed).
void UnitForOpenAl(const D3DVECTOR& v, ALfloat* out) {
  // Converting to double first lets tiny and huge floats divide without overflow. For example, (0,
  // 0, 2e30) gives length 2e30 and out = (0, 0, -1).
  const Direction d{v.x, v.y, v.z};
  const double length = std::sqrt(d.Length2());
  out[0] = ALfloat(d.x / length);
  out[1] = ALfloat(d.y / length);
  out[2] = ALfloat(-d.z / length);
}

// OpenAL Soft reports every backend it fails to open on stderr, and ALSA, which it loads,
// prints its own configuration errors there too: on a machine without a sound card that is a
// dozen lines of library noise before the engine falls back to a silent device. OpenAL Soft
// reads its log level once, on its first call, so it is set before any; a level the user set
// is kept, so the library's log can still be had.
void QuietOpenAlLog() {
  static std::once_flag once;
  // The third argument of setenv is 0, so a level already in the environment is kept. call_once
  // makes this run once per process, however many devices are opened.
  std::call_once(once, [] { setenv("ALSOFT_LOGLEVEL", "0", 0); });
}

// ALSA's error handler is a process-wide setting: a silent one is put in only while the
// default device is opened, and the handler before it comes back afterwards. ALSA is reached
// through the loader because OpenAL Soft loads it itself and it may be absent.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

// Does nothing; its signature must match ALSA's variadic handler type so it can be installed
// through the setter.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaErrorsSilenced {
 public:
  AlsaErrorsSilenced() {
    // Opened once per process and never closed, so the function pointers taken from it stay valid.
    // When the library is absent, nothing is silenced and nothing is restored.
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    // The setter and the current-handler variable are both needed: without the old handler it
    // could not be put back. If either is missing, m_Set is cleared so the destructor does
    // nothing.
    m_Set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    auto* current = static_cast<AlsaErrorHandler*>(dlsym(alsa, "snd_lib_error"));
    if (!m_Set || !current) {
      m_Set = nullptr;
      return;
    }
    // The previous handler is read before the silent one is installed, so the restore puts back
    // exactly what was there.
    m_Previous = *current;
    m_Set(&SilentAlsaError);
  }
  ~AlsaErrorsSilenced() {
    // Restores only when the constructor actually installed the silent handler.
    if (m_Set) m_Set(m_Previous);
  }
  // Not copyable, so the previous handler is restored exactly once.
  AlsaErrorsSilenced(const AlsaErrorsSilenced&) = delete;
  AlsaErrorsSilenced& operator=(const AlsaErrorsSilenced&) = delete;

 private:
  AlsaSetErrorHandler m_Set = nullptr;
  AlsaErrorHandler m_Previous = nullptr;
};

ALCdevice* OpenDefaultOutput(const char* name) {
  // The guard lives only for the alcOpenDevice call, so ALSA's messages are silenced just while
  // the device is opened.
  AlsaErrorsSilenced quiet;
  return alcOpenDevice(name);
}

}  // namespace

// skip counts the calls that still succeed: skip = 0 fails the very next call.
void InjectFault(Call call, int skip) { t_Faults[static_cast<int>(call)] = skip + 1; }
// Resets every counter of the calling thread only.
void ClearFaults() { std::fill(std::begin(t_Faults), std::end(t_Faults), 0); }
void UseLoopbackAsDefaultDevice(uint32_t sampleRate) { t_LoopbackDefaultRate = sampleRate; }
void LimitBufferMemory(uint64_t bytes) { t_BufferMemoryLimit = bytes; }

// ---------------------------------------------------------------- device

struct Device::Impl {
  // The context made on this device. Buffers and listeners act on it only after Device::Select
  // makes it current.
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Set only for loopback devices; RenderSamples refuses non-loopback devices before it would be
  // used.
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  // Optional extension entry points; either may be null, in which case deferred commits apply
  // their changes one call at a time.
  LPALDEFERUPDATESSOFT deferUpdates = nullptr;
  LPALPROCESSUPDATESSOFT processUpdates = nullptr;
  // Each 3D buffer appears at most once (Defer checks for it) and is removed by Forget when the
  // buffer goes away.
  std::vector<Buffer3D*> deferred3D;
  // At most one listener is deferred; a later Defer replaces it.
  Listener* deferredListener = nullptr;
  uint64_t bufferBytes = 0;  // samples held by all secondary buffers, ours and OpenAL's copies
};

namespace {
// Sound buffers may hold at most half of the machine's memory: past that an allocation that
// the system promised would be taken back by ending the process when the samples are written.
uint64_t BufferMemoryBudget() {
  // The test limit wins when it is set.
  if (t_BufferMemoryLimit) return t_BufferMemoryLimit;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // If the system cannot report its memory, the budget is 2 GiB.
  if (pages <= 0 || pageSize <= 0) return uint64_t(1) << 31;
  // For example, 8 GiB of RAM gives a 4 GiB budget. Since each buffer counts twice its size, that
  // allows 2 GiB of requested buffer bytes in all.
  return uint64_t(pages) * uint64_t(pageSize) / 2;
}
}  // namespace

HRESULT OpenDevice(const char* name, bool loopback, uint32_t rate, Device** out) {
  QuietOpenAlLog();
  // Built on the stack and copied to the heap only once everything has succeeded, so the early
  // returns leak nothing.
  Device::Impl impl;
  std::vector<ALCint> attributes;
  if (loopback) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    impl.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // Both loopback extension functions are required; without them there is no device at all.
    if (!open || !impl.renderSamples) return DSERR_NODRIVER;
    impl.device = open(nullptr);
    // The loopback output is fixed at stereo 16-bit samples at the requested rate, with HRTF and
    // the output limiter off.
    attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                  ALC_FREQUENCY, static_cast<ALCint>(rate), ALC_HRTF_SOFT, ALC_FALSE,
                  ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
  } else {
    impl.device = OpenDefaultOutput(name);
  }
  // Covers a failed loopback open as well as no default output device.
  if (!impl.device) return DSERR_NODRIVER;
  // More voices than the default 256, so that many copies can play at once.
  attributes.insert(attributes.end(), {ALC_MONO_SOURCES, 2048, ALC_STEREO_SOURCES, 256, 0});
  impl.context = alcCreateContext(impl.device, attributes.data());
  if (!impl.context) {
    alcCloseDevice(impl.device);
    return DSERR_NODRIVER;
  }
  // The new context is made current so that the extension lookups and the distance model apply to
  // it. The previous context is restored only if there was one, so with none the new context stays
  // current.
  ALCcontext* previous = alcGetCurrentContext();
  alcMakeContextCurrent(impl.context);
  impl.deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
  impl.processUpdates =
      reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
  // Inverse distance, clamped between each 3D source's reference and maximum distances, which
  // CreateSoundBuffer sets.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  if (previous) alcMakeContextCurrent(previous);

  Device* device = new (std::nothrow) Device();
  Device::Impl* kept = new (std::nothrow) Device::Impl(impl);
  // If either allocation fails, both are freed and the OpenAL context and device are torn down.
  // The caller gets no partial device.
  if (!device || !kept) {
    delete device;
    delete kept;
    alcDestroyContext(impl.context);
    alcCloseDevice(impl.device);
    return DSERR_OUTOFMEMORY;
  }
  device->m_pImpl = kept;
  device->m_Loopback = loopback;
  ALCint frequency = static_cast<ALCint>(rate);
  // A loopback device renders at the rate it was asked for; a real device reports the rate it
  // chose.
  if (!loopback) alcGetIntegerv(impl.device, ALC_FREQUENCY, 1, &frequency);
  device->m_SampleRate = static_cast<uint32_t>(frequency);
  *out = device;
  return DS_OK;
}

// Tries, in order: the injected fault, a loopback device forced by the test setting, the real
// default output, and finally a silent loopback device at 44100 Hz.
HRESULT DirectSoundCreate8(Device** device) {
  if (!device) return DSERR_INVALIDPARAM;
  *device = nullptr;
  if (Fault(Call::DirectSoundCreate8)) return DSERR_NODRIVER;
  if (t_LoopbackDefaultRate) return OpenDevice(nullptr, true, t_LoopbackDefaultRate, device);
  if (OpenDevice(nullptr, false, 0, device) == DS_OK) return DS_OK;
  // No sound hardware: a device that is never rendered plays into silence. The user is told
  // once per process, since every sound after this is inaudible.
  static std::once_flag told;
  // The once_flag is static, so the notice is printed once per process, on every thread together.
  std::call_once(told, [] {
    std::fputs("QUELM: No sound output device could be opened; sounds play silently.\n", stderr);
  });
  return OpenDevice(nullptr, true, 44100, device);
}

HRESULT CreateLoopbackDevice(uint32_t sampleRate, Device** device) {
  if (!device) return DSERR_INVALIDPARAM;
  *device = nullptr;
  // Rates outside 8000 to 192000 Hz are refused before any device is opened.
  if (sampleRate < 8000 || sampleRate > 192000) return DSERR_INVALIDPARAM;
  return OpenDevice(nullptr, true, sampleRate, device);
}

Device::~Device() {
  // The context is released from being current before it is destroyed.
  if (alcGetCurrentContext() == m_pImpl->context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(m_pImpl->context);
  alcCloseDevice(m_pImpl->device);
  delete m_pImpl;
}

void Device::Select() {
  // Switches contexts only when another one is current, so repeated calls on the same device cost
  // a single query.
  if (alcGetCurrentContext() != m_pImpl->context) alcMakeContextCurrent(m_pImpl->context);
}

HRESULT Device::SetCooperativeLevel(void* /*hwnd*/, uint32_t level) {
  if (Fault(Call::SetCooperativeLevel)) return DSERR_GENERIC;
  // Only checks that the level is in range; the window handle is ignored.
  return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT Device::GetCaps(DSCAPS* caps) {
  if (Fault(Call::GetCaps)) return DSERR_GENERIC;
  // Only a structure that declares its size as 96 is filled. Just the secondary rate limits and
  // the primary buffer count are written.
  if (!caps || caps->dwSize != 96) return DSERR_INVALIDPARAM;
  caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  caps->dwPrimaryBuffers = 1;
  return DS_OK;
}

bool Device::RenderSamples(int16_t* out, int frames) {
  // Only loopback devices can be rendered by hand. out must hold 2 × frames 16-bit values, since
  // the loopback format is stereo.
  if (!m_Loopback || !out || frames <= 0) return false;
  m_pImpl->renderSamples(m_pImpl->device, out, frames);
  return true;
}

void Device::Defer(Buffer3D* buffer) {
  auto& list = m_pImpl->deferred3D;
  // A buffer changed several times before a commit is applied only once.
  if (std::find(list.begin(), list.end(), buffer) == list.end()) list.push_back(buffer);
}
void Device::Defer(Listener* listener) { m_pImpl->deferredListener = listener; }
void Device::Forget(Listener* listener) {
  if (m_pImpl->deferredListener == listener) m_pImpl->deferredListener = nullptr;
}
void Device::Forget(Buffer3D* buffer) {
  auto& list = m_pImpl->deferred3D;
  // Called from the 3D buffer's destructor, so a commit never calls Apply on a destroyed object.
  list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
}

HRESULT Device::CommitDeferredSettings() {
  Select();
  // Between deferUpdates and processUpdates, OpenAL holds back the changes so all deferred
  // positions take effect together.
  if (m_pImpl->deferUpdates) m_pImpl->deferUpdates();
  for (Buffer3D* b : m_pImpl->deferred3D) b->Apply();
  m_pImpl->deferred3D.clear();
  if (m_pImpl->deferredListener) m_pImpl->deferredListener->Apply();
  m_pImpl->deferredListener = nullptr;
  if (m_pImpl->processUpdates) m_pImpl->processUpdates();
  // alGetError also reports any error still pending from earlier OpenAL calls on this context.
  return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

// DirectSound's own limits on a secondary buffer's format and size.
static HRESULT CheckSecondary(const DSBUFFERDESC& desc) {
  const WAVEFORMATEX* f = desc.lpwfxFormat;
  // Example of a format that passes: 16-bit stereo at 44100 Hz needs nBlockAlign 4 and
  // nAvgBytesPerSec 176400.
  if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (f->nChannels < 1 || f->nChannels > 2) return DSERR_BADFORMAT;
  if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return DSERR_BADFORMAT;
  if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX)
    return DSERR_INVALIDPARAM;
  if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return DSERR_INVALIDPARAM;
  if (f->nAvgBytesPerSec != f->nSamplesPerSec * f->nBlockAlign) return DSERR_INVALIDPARAM;
  if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  // 3D buffers must be mono.
  if ((desc.dwFlags & DSBCAPS_CTRL3D) && f->nChannels != 1) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT Device::CreateSoundBuffer(const DSBUFFERDESC* desc, Buffer** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (Fault(Call::CreateSoundBuffer)) return DSERR_GENERIC;
  // Reports success while leaving *out null.
  if (Fault(Call::CreateSoundBufferNull)) return DS_OK;
  // Two descriptor sizes are accepted, 36 and 20 bytes.
  if (!desc || (desc->dwSize != 36 && desc->dwSize != 20)) return DSERR_INVALIDPARAM;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat || (desc->dwFlags & DSBCAPS_CTRLFREQUENCY))
      return DSERR_INVALIDPARAM;
    // A primary buffer owns no samples or OpenAL objects; it is the handle for listener gain and
    // for the listener.
    Buffer* primary = new (std::nothrow) Buffer(this, desc->dwFlags);
    if (!primary) return DSERR_OUTOFMEMORY;
    // Each buffer holds a reference on its device; the buffer's destructor releases it.
    AddRef();
    *out = primary;
    return DS_OK;
  }
  HRESULT hr = CheckSecondary(*desc);
  if (Failed(hr)) return hr;

  // Counted twice: once for this layer's copy of the samples and once for OpenAL's copy. A 1 MB
  // buffer uses 2 MB of the budget.
  const uint64_t held = 2 * uint64_t(desc->dwBufferBytes);
  if (m_pImpl->bufferBytes + held > BufferMemoryBudget()) return DSERR_OUTOFMEMORY;
  Buffer* b = new (std::nothrow) Buffer(this, desc->dwFlags);
  if (!b) return DSERR_OUTOFMEMORY;
  AddRef();
  // Charged before the allocations below. A failure then goes through Release, and the destructor
  // subtracts the same amount.
  m_pImpl->bufferBytes += held;
  b->m_Format = *desc->lpwfxFormat;
  b->m_Bytes = desc->dwBufferBytes;
  b->m_Frequency = b->m_Format.nSamplesPerSec;
  b->m_pData = new (std::nothrow) uint8_t[b->m_Bytes];
  const bool mono = b->m_Format.nChannels == 1;
  b->m_ALFormat = b->m_Format.wBitsPerSample == 16 ? (mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16)
                                                   : (mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8);
  Select();
  // Clears any stale error so the two checks below report only these generate calls.
  alGetError();
  alGenSources(1, &b->m_Source);
  if (alGetError() != AL_NO_ERROR) b->m_Source = 0;
  alGenBuffers(1, &b->m_ALBuffer);
  if (alGetError() != AL_NO_ERROR) b->m_ALBuffer = 0;
  if (!b->m_pData || !b->m_Source || !b->m_ALBuffer) {
    // The destructor copes with a zero source, a zero buffer or null data, so partial creation
    // unwinds through the normal release path.
    b->Release();
    return DSERR_OUTOFMEMORY;
  }
  // Silence until the owner writes the samples (8-bit PCM is unsigned).
  std::memset(b->m_pData, b->m_Format.wBitsPerSample == 8 ? 0x80 : 0, b->m_Bytes);
  if (desc->dwFlags & DSBCAPS_CTRL3D) {
    // 3D sources are placed in world space and fade with distance.
    alSourcei(b->m_Source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(b->m_Source, AL_REFERENCE_DISTANCE, 1.0f);    // DirectSound's default min distance
    alSourcef(b->m_Source, AL_MAX_DISTANCE, 1.0e9f);        // and max distance
    alSourcef(b->m_Source, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Non-3D sources stay at the listener with no rolloff, so their volume never depends on
    // distance.
    alSourcei(b->m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(b->m_Source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  alSource3f(b->m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  // Uploads the silence just written, so the source has a buffer attached before the first Play.
  if (Failed(b->Upload())) {
    b->Release();
    return DSERR_OUTOFMEMORY;
  }
  *out = b;
  return DS_OK;
}

// ---------------------------------------------------------------- buffers

Buffer::~Buffer() {
  // The device is made current only when there are OpenAL objects to delete.
  if (m_Source || m_ALBuffer) {
    m_pDevice->Select();
    if (m_Source) {
      alSourceStop(m_Source);
      // The buffer is detached before deletion, because OpenAL refuses to delete a buffer still
      // attached to a source.
      alSourcei(m_Source, AL_BUFFER, 0);
      alDeleteSources(1, &m_Source);
    }
    if (m_ALBuffer) alDeleteBuffers(1, &m_ALBuffer);
  }
  delete[] m_pData;
  // Gives back the budget charged in CreateSoundBuffer; primary buffers were never charged.
  if (!IsPrimary()) m_pDevice->m_pImpl->bufferBytes -= 2 * uint64_t(m_Bytes);
  // Released last, since the lines above still use the device.
  m_pDevice->Release();
}

HRESULT Buffer::QueryBuffer8(Buffer** buffer8) {
  if (!buffer8) return DSERR_INVALIDPARAM;
  *buffer8 = nullptr;
  // Returns this same object with one more reference; primary buffers have no such interface here.
  if (Fault(Call::QueryBuffer8) || IsPrimary()) return DSERR_GENERIC;
  AddRef();
  *buffer8 = this;
  return DS_OK;
}

HRESULT Buffer::Query3DBuffer(Buffer3D** buffer3d) {
  if (!buffer3d) return DSERR_INVALIDPARAM;
  *buffer3d = nullptr;
  if (Fault(Call::Query3DBuffer) || IsPrimary() || !(m_Flags & DSBCAPS_CTRL3D))
    return DSERR_CONTROLUNAVAIL;
  // Each query creates a new wrapper, which keeps this buffer alive until the wrapper is
  // destroyed.
  Buffer3D* b = new (std::nothrow) Buffer3D(this);
  if (!b) return DSERR_OUTOFMEMORY;
  AddRef();
  *buffer3d = b;
  return DS_OK;
}

HRESULT Buffer::QueryListener(Listener** listener) {
  if (!listener) return DSERR_INVALIDPARAM;
  *listener = nullptr;
  // Only a primary buffer created with 3D control yields a listener.
  if (Fault(Call::QueryListener) || !IsPrimary() || !(m_Flags & DSBCAPS_CTRL3D))
    return DSERR_CONTROLUNAVAIL;
  Listener* l = new (std::nothrow) Listener(this);
  if (!l) return DSERR_OUTOFMEMORY;
  AddRef();
  *listener = l;
  return DS_OK;
}

HRESULT Buffer::Upload() {
  m_pDevice->Select();
  // The play state and byte offset are read before the source is stopped, so playback can resume
  // where it was.
  ALint state = AL_INITIAL, offset = 0;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  alGetSourcei(m_Source, AL_BYTE_OFFSET, &offset);
  alSourceStop(m_Source);
  // OpenAL cannot refill a buffer that is attached to a source, so it is detached first.
  alSourcei(m_Source, AL_BUFFER, 0);
  alGetError();
  // A trailing partial frame is not sent: for example, 10 bytes with nBlockAlign 4 uploads 8.
  const uint32_t whole = m_Bytes - m_Bytes % m_Format.nBlockAlign;  // only whole frames play
  alBufferData(m_ALBuffer, m_ALFormat, m_pData, static_cast<ALsizei>(whole),
               static_cast<ALsizei>(m_Format.nSamplesPerSec));
  alSourcei(m_Source, AL_BUFFER, static_cast<ALint>(m_ALBuffer));
  if (alGetError() != AL_NO_ERROR) return DSERR_OUTOFMEMORY;
  // A paused source is restarted at the saved offset and then paused again, so it keeps both its
  // position and its paused state.
  if (state == AL_PLAYING || state == AL_PAUSED) {
    alSourcei(m_Source, AL_BYTE_OFFSET, offset);
    alSourcePlay(m_Source);
    if (state == AL_PAUSED) alSourcePause(m_Source);
  }
  return DS_OK;
}

HRESULT Buffer::Lock(uint32_t offset, uint32_t bytes, void** audio1, uint32_t* bytes1,
                     void** audio2, uint32_t* bytes2, uint32_t flags) {
  if (Fault(Call::Lock)) return DSERR_GENERIC;
  if (IsPrimary()) return DSERR_INVALIDCALL;
  if (!audio1 || !bytes1) return DSERR_INVALIDPARAM;
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = m_Bytes;
  }
  // After the whole-buffer override, the range must start inside the buffer and be 1 to m_Bytes
  // bytes long.
  if (offset >= m_Bytes || bytes == 0 || bytes > m_Bytes) return DSERR_INVALIDPARAM;
  // Wraps around the end: in a 1000-byte buffer, offset 900 with 300 bytes gives 100 bytes at 900
  // and then 200 bytes at the start.
  const uint32_t first = std::min(bytes, m_Bytes - offset);
  *audio1 = m_pData + offset;
  *bytes1 = first;
  // A region that wraps needs the second pointer; *audio1 and *bytes1 have already been written by
  // this point.
  if (first < bytes && !audio2) return DSERR_INVALIDPARAM;
  if (audio2) *audio2 = first < bytes ? m_pData : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  m_Locked = true;
  return DS_OK;
}

HRESULT Buffer::Unlock(void* audio1, uint32_t /*bytes1*/, void* /*audio2*/, uint32_t /*bytes2*/) {
  if (Fault(Call::Unlock)) return DSERR_GENERIC;
  // The sizes passed in are ignored; the whole buffer is uploaded again.
  if (!m_Locked || !audio1) return DSERR_INVALIDPARAM;
  m_Locked = false;
  return Upload();
}

HRESULT Buffer::Play(uint32_t /*reserved*/, uint32_t /*priority*/, uint32_t flags) {
  if (Fault(Call::Play)) return DSERR_GENERIC;
  // Playing or stopping the primary buffer is accepted and does nothing.
  if (IsPrimary()) return DS_OK;
  m_pDevice->Select();
  // The looping flag is updated on every call, but a source that is already playing is not
  // restarted.
  m_Looping = (flags & DSBPLAY_LOOPING) != 0;
  alSourcei(m_Source, AL_LOOPING, m_Looping ? AL_TRUE : AL_FALSE);
  ALint state = AL_INITIAL;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(m_Source);
  return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

HRESULT Buffer::Stop() {
  if (Fault(Call::Stop)) return DSERR_GENERIC;
  if (IsPrimary()) return DS_OK;
  m_pDevice->Select();
  ALint state = AL_INITIAL;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  // Pausing keeps the play position, and alSourcePlay in Play resumes from there.
  if (state == AL_PLAYING) alSourcePause(m_Source);
  return DS_OK;
}

HRESULT Buffer::SetCurrentPosition(uint32_t bytes) {
  if (Fault(Call::SetCurrentPosition)) return DSERR_GENERIC;
  if (IsPrimary()) return DSERR_INVALIDCALL;
  if (bytes >= m_Bytes) return DSERR_INVALIDPARAM;
  m_pDevice->Select();
  // Rounded down to a whole frame: 1003 with nBlockAlign 4 becomes 1000.
  bytes -= bytes % m_Format.nBlockAlign;
  ALint state = AL_INITIAL;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) alSourceRewind(m_Source);  // a finished copy starts again from here
  alSourcei(m_Source, AL_BYTE_OFFSET, static_cast<ALint>(bytes));
  return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

HRESULT Buffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  m_pDevice->Select();
  ALint offset = 0;
  alGetSourcei(m_Source, AL_BYTE_OFFSET, &offset);
  // The play and write positions both report the source's current byte offset.
  if (play) *play = static_cast<uint32_t>(offset);
  if (write) *write = static_cast<uint32_t>(offset);
  return DS_OK;
}

HRESULT Buffer::GetStatus(uint32_t* status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = 0;
  if (Fault(Call::GetStatus)) return DSERR_GENERIC;
  if (IsPrimary()) return DS_OK;
  m_pDevice->Select();
  ALint state = AL_INITIAL;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  // A paused or finished source reports a status of 0.
  if (state == AL_PLAYING) *status = DSBSTATUS_PLAYING | (m_Looping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT Buffer::SetVolume(int32_t volume) {
  if (Fault(Call::SetVolume)) return DSERR_GENERIC;
  if (!(m_Flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  m_pDevice->Select();
  // The volume is in hundredths of a decibel. For example, -600 gives 10^-0.3 ≈ 0.50 and 0 gives
  // full gain.
  const float gain = static_cast<float>(std::pow(10.0, volume / 2000.0));
  // On the primary buffer the volume is the listener's overall gain.
  if (IsPrimary())
    alListenerf(AL_GAIN, gain);
  else
    alSourcef(m_Source, AL_GAIN, gain);
  m_Volume = volume;
  return DS_OK;
}

HRESULT Buffer::GetVolume(int32_t* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  *volume = m_Volume;
  return DS_OK;
}

HRESULT Buffer::SetFrequency(uint32_t hz) {
  if (Fault(Call::SetFrequency)) return DSERR_GENERIC;
  if (IsPrimary() || !(m_Flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  // 0 selects the format's own rate.
  if (hz == 0) hz = m_Format.nSamplesPerSec;  // DSBFREQUENCY_ORIGINAL
  if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  m_pDevice->Select();
  // The pitch is the ratio to the recorded rate: a 22050 Hz buffer played at 44100 Hz gets pitch
  // 2.
  alSourcef(m_Source, AL_PITCH, static_cast<float>(hz) / static_cast<float>(m_Format.nSamplesPerSec));
  m_Frequency = hz;
  return DS_OK;
}

HRESULT Buffer::GetFrequency(uint32_t* hz) {
  if (!hz) return DSERR_INVALIDPARAM;
  *hz = m_Frequency;
  // The primary buffer still writes its stored value but reports the control as unavailable.
  return IsPrimary() ? DSERR_CONTROLUNAVAIL : DS_OK;
}

// ---------------------------------------------------------------- 3D buffer and listener

Buffer3D::~Buffer3D() {
  // The buffer is removed from the device's deferred list before it is destroyed, so a later
  // commit cannot reach it.
  m_pBuffer->m_pDevice->Forget(this);
  m_pBuffer->Release();
}

void Buffer3D::Apply() {
  // The pending position becomes the reported one only here, so GetPosition shows what was last
  // applied.
  m_Position = m_Pending;
  m_pBuffer->m_pDevice->Select();
  // z is negated to turn DirectSound's left-handed coordinates into OpenAL's right-handed ones.
  alSource3f(m_pBuffer->m_Source, AL_POSITION, m_Position.x, m_Position.y, -m_Position.z);
}

HRESULT Buffer3D::SetPosition(float x, float y, float z, uint32_t apply) {
  if (Fault(Call::Buffer3DSetPosition)) return DSERR_GENERIC;
  // Any apply value above DS3D_DEFERRED is refused. The position is kept as pending until the
  // device applies it.
  if (!Finite3(x, y, z) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  m_Pending = {x, y, z};
  return m_pBuffer->m_pDevice->ApplyOrDefer(this, apply);
}

HRESULT Buffer3D::GetPosition(D3DVECTOR* position) {
  if (!position) return DSERR_INVALIDPARAM;
  *position = m_Position;
  return DS_OK;
}

Listener::~Listener() {
  // The listener is removed from the device before it goes, so a commit never applies a destroyed
  // listener.
  m_pPrimary->m_pDevice->Forget(this);
  m_pPrimary->Release();
}

void Listener::Apply() {
  // All three values move from pending to applied together, so the reported orientation matches
  // what OpenAL was given.
  m_Position = m_PendingPosition;
  m_Front = m_PendingFront;
  m_Top = m_PendingTop;
  m_pPrimary->m_pDevice->Select();
  alListener3f(AL_POSITION, m_Position.x, m_Position.y, -m_Position.z);
  ALfloat orientation[6];
  UnitForOpenAl(m_Front, orientation);
  UnitForOpenAl(m_Top, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
}

HRESULT Listener::SetPosition(float x, float y, float z, uint32_t apply) {
  if (Fault(Call::ListenerSetPosition)) return DSERR_GENERIC;
  if (!Finite3(x, y, z) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  m_PendingPosition = {x, y, z};
  return m_pPrimary->m_pDevice->ApplyOrDefer(this, apply);
}

HRESULT Listener::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz,
                                 uint32_t apply) {
  if (Fault(Call::ListenerSetOrientation)) return DSERR_GENERIC;
  if (!Finite3(fx, fy, fz) || !Finite3(tx, ty, tz) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  // A zero vector or a top along the front gives no orientation; the length of either does not
  // matter: the angle between them is measured (its sine below 1e-5 counts as along).
  const Direction front{fx, fy, fz}, top{tx, ty, tz};
  const double f2 = front.Length2(), t2 = top.Length2();
  // The test is independent of scale. For front (1,0,0) and top (0,1e-6,0), the cross length² is
  // 1e-12, far above 1e-10 × 1 × 1e-12, so it is accepted. A top of (2,0,0) gives 0 and is
  // refused.
  if (f2 == 0 || t2 == 0 || front.Cross(top).Length2() < 1e-10 * f2 * t2) return DSERR_INVALIDPARAM;
  m_PendingFront = {fx, fy, fz};
  m_PendingTop = {tx, ty, tz};
  return m_pPrimary->m_pDevice->ApplyOrDefer(this, apply);
}

HRESULT Listener::CommitDeferredSettings() {
  if (Fault(Call::CommitDeferredSettings)) return DSERR_GENERIC;
  // Commits everything deferred on the device, the 3D buffers as well as this listener.
  return m_pPrimary->m_pDevice->CommitDeferredSettings();
}

HRESULT Listener::GetPosition(D3DVECTOR* position) {
  if (!position) return DSERR_INVALIDPARAM;
  *position = m_Position;
  return DS_OK;
}

HRESULT Listener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
  if (!front || !top) return DSERR_INVALIDPARAM;
  *front = m_Front;
  *top = m_Top;
  return DS_OK;
}

}  // namespace audio
