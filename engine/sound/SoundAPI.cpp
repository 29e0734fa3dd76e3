// The Sound_ methods: sound buffers loaded, created, edited, saved and played in copies, the
// listener and the distance scale. Each checks the engine state and the reference, reports into
// the queue and calls one SoundClass or sound device operation.
#include <cmath>
#include <new>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Guard.h"
#include "engine/core/Limits.h"
#include "engine/sound/SoundBuffer_Struct.h"
#include "engine/sound/SoundClass.h"
#include "engine/sound/SoundDevice.h"
#include "platform/audio/DirectSound.h"

namespace {

// A flag declared long counts as set when its lowest byte is not 0.
bool Flag(BOOL value) { return (value & 0xFF) != 0; }

// The creators' common steps: a record from the collection, its sound made by `make`; a sound
// that could not be made takes its record with it.
template <class Make>
SoundBuffer_Struct* CreateSoundBuffer(EngineCore& engine, Make make) {
  // The record is taken from the engine and appended before the sound exists. The sound is stored
  // in the record before it is checked, so the record handed to SoundBuffer_Delete on failure
  // carries whatever `make` produced. The caller only ever sees a complete record or null.
  SoundBuffer_Struct* record = engine.SoundBuffer_GetMemory();
  if (!record) return nullptr;
  if (!engine.SoundBuffer_Append(record)) return nullptr;
  SoundClass* sound = make();
  record->pSoundClass = sound;
  // Two cases count as failure here: a null from the nothrow allocation, and a sound whose
  // IsLoaded is false. In both the record is deleted at once, so a refused creation leaves the
  // engine's sound buffer count as it was. The tests check this with a count of 0 after the device
  // refuses a rate, and a count still at 2 after a failed load.
  if (!sound || !sound->IsLoaded()) {
    engine.SoundBuffer_Delete(record);
    return nullptr;
  }
  return record;
}

}  // namespace

// Builds the sound with the engine's sound interface, message queue and current meters per
// distance unit. It then loads the file into it, and CreateSoundBuffer keeps or discards the
// record according to IsLoaded.
SoundBuffer_Struct* SoundBuffer_LoadFromFile(EngineCore& engine, const char16_t* fileName, int copies,
                                             bool is3D, bool editable) {
  return CreateSoundBuffer(engine, [&]() -> SoundClass* {
    auto* sound = new (std::nothrow) SoundClass(copies, engine.m_pSoundEngineInterface, is3D, editable,
                                                engine.m_pMessageQueue, engine.m_MetersPerDistanceUnit);
    // Load runs only when the constructor kept at least one copy, and its result becomes the
    // loaded flag. With no copies the flag stays as the constructor left it. In the tests, 10000
    // copies fail inside the sound with an UpdateBuffers message, and no record remains.
    if (sound && sound->GetNumberOfCopies() > 0) sound->SetLoaded(sound->Load(fileName));
    return sound;
  });
}

// No Load step here: the constructor alone decides whether the empty sound counts as loaded. A
// sample rate the device refuses therefore ends as a null record and the caller's "Could not
// create" message.
SoundBuffer_Struct* SoundBuffer_CreateEmpty(EngineCore& engine, int copies, bool is3D, int samplesPerSecond,
                                            int channels, int samplesPerChannel) {
  return CreateSoundBuffer(engine, [&] {
    return new (std::nothrow) SoundClass(engine.m_pMessageQueue, is3D, engine.m_pSoundEngineInterface,
                                         samplesPerSecond, channels, samplesPerChannel, copies,
                                         engine.m_MetersPerDistanceUnit);
  });
}

namespace {

// The record's sound, or null after the lookup's and the method's messages.
SoundClass* SoundOf(CQUELMCtrl& control, const char16_t* method, int id) {
  // LookUp queues its own messages and fills ref.p only on success. The second check covers a
  // record that exists but holds no sound. Every method built on this returns before touching the
  // sound in either case.
  RefParam<SoundBuffer_Struct> ref{u"SoundBuffer", id};
  if (!control.LookUp(method, ref)) return nullptr;
  if (!ref.p->pSoundClass) {
    control.m_pMessageQueue->InsertFormatted(u"%s: The sound buffer does not have an allocation.", method);
    return nullptr;
  }
  return ref.p->pSoundClass;
}

// Runs a step; false when it threw (the caller reports it with the method's guard text).
template <class Step>
bool Guarded(Step step) {
  // Any exception, whatever its type, becomes false. Work the step did before throwing is not
  // undone, so callers assign their results inside the step and keep a default outside it.
  try {
    step();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// The checks run in a fixed order: engine running, then copies. Each refusal queues one message
// and returns -1, and a file is only touched after both pass. A success returns the record's ID.
int CQUELMCtrl::Sound_Buffer_LoadFromFile_InSB(int NumberOfCopies, BOOL LoadAs3DSound, BOOL LoadAsEditable) {
  if (!m_EngineCore.m_Running) {
    m_pMessageQueue->Insert(u"Sound_Buffer_LoadFromFile_InSB: You can't create a sound buffer before starting the engine.");
    return -1;
  }
  if (NumberOfCopies < 1) {
    m_pMessageQueue->Insert(u"Sound_Buffer_LoadFromFile_InSB: NumberOfCopies < 1.");
    return -1;
  }
  // The pointer is read once. The same text is given to the load and quoted in both failure
  // messages, so a message names exactly the file that was tried.
  const char16_t* name = m_StringBuffer.m_pCharacters;
  SoundBuffer_Struct* record = nullptr;
  if (!Guarded([&] {
        record = SoundBuffer_LoadFromFile(m_EngineCore, name, NumberOfCopies, Flag(LoadAs3DSound),
                                          Flag(LoadAsEditable));
      })) {
    m_pMessageQueue->InsertFormatted(u"Sound_Buffer_LoadFromFile_InSB: Access violation while loading the sound %s.", name);
    return -1;
  }
  if (!record) {
    m_pMessageQueue->InsertFormatted(u"Sound_Buffer_LoadFromFile_InSB: Could not load the sound %s.", name);
    return -1;
  }
  return record->Header.ID;
}

// Every refusal is computed first and then reported in table order. Only the first refused entry
// is queued, and the call returns -1.
int CQUELMCtrl::Sound_Buffer_CreateEmpty(int NumberOfCopies, BOOL CreateAs3DSound, int SamplesPerSecond,
                                         int NumberOfChannels, int NumberOfSamplesPerChannel) {
  struct Check {
    bool refused;
    const char16_t* message;
  };
  // Flag reads only the lowest byte. A host passing 256 gets a plain, not 3D, sound, which also
  // lets it have several channels.
  const bool is3D = Flag(CreateAs3DSound);
  // Sizes only once the counts are known to be positive (below INT_MAX each, the products fit).
  const bool counted = NumberOfCopies >= 1 && NumberOfChannels >= 1 && NumberOfSamplesPerChannel >= 2;
  // Each sample takes two bytes per channel. For example, 0x7FFF channels of 0x7FFFF samples give
  // 32767 × 524287 × 2, about 3.4e10 bytes. That is well inside int64 and is refused by the sound
  // buffer size check.
  const int64_t bytes = counted ? int64_t(NumberOfChannels) * NumberOfSamplesPerChannel * 2 : 0;
  // The limit is divided by the copies rather than the bytes multiplied by them, so no product of
  // three ints is ever formed. For positive integers, bytes <= limit / copies holds exactly when
  // bytes × copies <= limit. When the counts are not all valid, this check passes, so the earlier
  // entries give the message.
  const bool allCopiesFit = !counted || bytes <= quelm_limits::kMaxSoundBytesOfAllCopies / NumberOfCopies;
  // The order of the entries decides which message a caller gets when several arguments are wrong.
  // For example, copies INT_MIN with channels INT_MIN reports NumberOfCopies, while copies 1 with
  // channels INT_MIN reports NumberOfChannels. A stopped engine outranks everything.
  const Check checks[] = {
      {!m_EngineCore.m_Running, u"Sound_Buffer_CreateEmpty: You can't create a sound buffer before starting the engine."},
      {NumberOfCopies < 1, u"Sound_Buffer_CreateEmpty: NumberOfCopies < 1. You can't play that sound."},
      {SamplesPerSecond < 1, u"Sound_Buffer_CreateEmpty: SamplesPerSecond < 1. That would make the sound impossible to play."},
      {NumberOfChannels < 1, u"Sound_Buffer_CreateEmpty: NumberOfChannels < 1. You need at least one channel to store sound in."},
      {NumberOfSamplesPerChannel < 2, u"Sound_Buffer_CreateEmpty: NumberOfSamplesPerChannel < 2. One sample per channel will not make a real sound."},
      {is3D && NumberOfChannels > 1, u"Sound_Buffer_CreateEmpty: You can not create a 3D sound with multiple channels because each channel need it's own position to make a difference."},
      {bytes > int64_t(audio::DSBSIZE_MAX), u"Sound_Buffer_CreateEmpty: The sound would be larger than a sound buffer can hold."},
      {!allCopiesFit, u"Sound_Buffer_CreateEmpty: The copies of the sound together would be larger than the engine allows."},
  };
  // Stops at the first refusal, so exactly one message is queued for rejected arguments.
  for (const Check& c : checks) {
    if (c.refused) {
      m_pMessageQueue->Insert(c.message);
      return -1;
    }
  }
  SoundBuffer_Struct* record = nullptr;
  // The record is assigned inside the step, so a throw leaves it null and only the
  // access-violation text is queued.
  if (!Guarded([&] {
        record = ::SoundBuffer_CreateEmpty(m_EngineCore, NumberOfCopies, is3D, SamplesPerSecond,
                                           NumberOfChannels, NumberOfSamplesPerChannel);
      })) {
    m_pMessageQueue->Insert(u"Sound_Buffer_CreateEmpty: Access violation while creating the an empty sound buffer.");
    return -1;
  }
  // A null record without a throw means the allocation, the append or the sound itself failed.
  // Messages the sound queued itself come before this one.
  if (!record) {
    m_pMessageQueue->Insert(u"Sound_Buffer_CreateEmpty: Could not create an empty sound buffer.");
    return -1;
  }
  return record->Header.ID;
}

// Save takes its file name from the string buffer. When it fails, any reason it queued, such as an
// unknown extension, comes before this method's message.
void CQUELMCtrl::Sound_Buffer_Editable_SaveToFile_InSB(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_Editable_SaveToFile_InSB", SoundBuffer);
  if (sound && !sound->Save(m_StringBuffer.m_pCharacters))
    m_pMessageQueue->Insert(u"Sound_Buffer_Editable_SaveToFile_InSB: The sound could not be saved.");
}

// Uses LookUp directly rather than SoundOf, so a record with no sound can still be deleted and no
// "does not have an allocation" message is queued.
void CQUELMCtrl::Sound_Buffer_Delete(int SoundBuffer) {
  RefParam<SoundBuffer_Struct> ref{u"SoundBuffer", SoundBuffer};
  if (LookUp(u"Sound_Buffer_Delete", ref)) m_EngineCore.SoundBuffer_Delete(ref.p);
}

// Play's result is not checked, so playing an invalid copy queues nothing from this method.
void CQUELMCtrl::Sound_Buffer_Play(int SoundBuffer, int Index, BOOL FromBeginning, BOOL Looping) {
  if (SoundClass* sound = SoundOf(*this, u"Sound_Buffer_Play", SoundBuffer))
    sound->Play(Index, Flag(FromBeginning), Flag(Looping));
}

void CQUELMCtrl::Sound_Buffer_Stop(int SoundBuffer, int Index) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_Stop", SoundBuffer);
  if (sound && !sound->Stop(Index)) m_pMessageQueue->Insert(u"Sound_Buffer_Stop: Could not stop the sound.");
}

// A bad reference and a throw both give 0. `playing` is only set after IsPlaying returns, so a
// throw cannot leave it true.
int CQUELMCtrl::Sound_Buffer_IsPlaying(int SoundBuffer, int Index) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_IsPlaying", SoundBuffer);
  if (!sound) return 0;
  bool playing = false;
  if (!Guarded([&] { playing = sound->IsPlaying(Index); }))
    m_pMessageQueue->Insert(u"Sound_Buffer_IsPlaying: Access violation while getting the status.");
  return playing ? 1 : 0;
}

void CQUELMCtrl::Sound_Buffer_SetSpeed(int SoundBuffer, int Index, float Speed) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_SetSpeed", SoundBuffer);
  if (sound && !sound->SetSpeed(Index, Speed)) m_pMessageQueue->Insert(u"Sound_Buffer_SetSpeed: Could not set the speed.");
}

// A bad reference returns 0.0f after the lookup messages, which the tests check for every float
// getter.
float CQUELMCtrl::Sound_Buffer_GetSpeed(int SoundBuffer, int Index) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_GetSpeed", SoundBuffer);
  return sound ? sound->GetSpeed(Index) : 0.0f;
}

void CQUELMCtrl::Sound_Buffer_SetVolume(int SoundBuffer, int Index, float Volume) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_SetVolume", SoundBuffer);
  if (sound && !sound->SetVolume(Index, Volume)) m_pMessageQueue->Insert(u"Sound_Buffer_SetVolume: Could not set the volume.");
}

float CQUELMCtrl::Sound_Buffer_GetVolume(int SoundBuffer, int Index) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_GetVolume", SoundBuffer);
  return sound ? sound->GetVolume(Index) : 0.0f;
}

void CQUELMCtrl::Sound_Buffer_3D_SetPosition(int SoundBuffer, int Index, float X, float Y, float Z) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_3D_SetPosition", SoundBuffer);
  if (sound && !sound->Set3DPosition(Index, X, Y, Z))
    m_pMessageQueue->Insert(u"Sound_Buffer_3D_SetPosition: Could not set the 3D position.");
}

// The registers are cleared before the lookup, so a failed call leaves X1, Y1 and Z1 at zero
// rather than at a previous result.
void CQUELMCtrl::Sound_Buffer_3D_GetPosition_OutV3(int SoundBuffer, int Index) {
  ClearRegisters();
  if (SoundClass* sound = SoundOf(*this, u"Sound_Buffer_3D_GetPosition_OutV3", SoundBuffer))
    sound->Get3DPosition(Index, m_Registers);
}

int CQUELMCtrl::Sound_Buffer_GetNumberOfCopies(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_GetNumberOfCopies", SoundBuffer);
  return sound ? sound->GetNumberOfCopies() : 0;
}

int CQUELMCtrl::Sound_Buffer_GetLastPlayedIndex(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_GetLastPlayedIndex", SoundBuffer);
  return sound ? sound->GetLastPlayedIndex() : 0;
}

int CQUELMCtrl::Sound_Buffer_Is3DSound(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_Is3DSound", SoundBuffer);
  // This parses as (sound && sound->Is3D()) ? 1 : 0, so a failed lookup gives 0 without calling
  // Is3D.
  return sound && sound->Is3D() ? 1 : 0;
}

int CQUELMCtrl::Sound_Buffer_IsEditable(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_IsEditable", SoundBuffer);
  return sound && sound->IsEditable() ? 1 : 0;
}

int CQUELMCtrl::Sound_Buffer_GetNumberOfChannels(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_GetNumberOfChannels", SoundBuffer);
  return sound ? sound->GetNumberOfChannels() : 0;
}

int CQUELMCtrl::Sound_Buffer_GetNumberOfSamplesPerChannel(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_GetNumberOfSamplesPerChannel", SoundBuffer);
  return sound ? sound->GetNumberOfSamplesPerChannel() : 0;
}

int CQUELMCtrl::Sound_Buffer_GetSamplesPerSecond(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_GetSamplesPerSecond", SoundBuffer);
  return sound ? sound->GetSamplesPerSecond() : 0;
}

// Returns 1 only when UpdateBuffers succeeds. A sound loaded as not editable gives 0 with this
// message, as the tests expect.
int CQUELMCtrl::Sound_Buffer_Editable_Update(int SoundBuffer) {
  SoundClass* sound = SoundOf(*this, u"Sound_Buffer_Editable_Update", SoundBuffer);
  if (!sound) return 0;
  if (sound->UpdateBuffers()) return 1;
  m_pMessageQueue->Insert(u"Sound_Buffer_Editable_Update: Could not update the buffers.");
  return 0;
}

namespace {
// The channel and time checks of the sample methods, with their method's texts.
bool CheckSampleIndices(MessageQueue& queue, const char16_t* method, SoundClass& sound, int time, int channel) {
  // The channel is checked before the time, so a call with both out of range reports only the
  // channel. The bound shown is the last valid index: two channels give "[0..1]". An empty sound
  // would show -1.
  const int channels = sound.GetNumberOfChannels();
  if (channel < 0 || channel >= channels) {
    queue.InsertFormatted(u"%s: Channel %i is out of bound [0..%i].", method, channel, channels - 1);
    return false;
  }
  const int samples = sound.GetNumberOfSamplesPerChannel();
  if (time < 0 || time >= samples) {
    queue.InsertFormatted(u"%s: Time %i is out of bound [0..%i].", method, time, samples - 1);
    return false;
  }
  return true;
}
}  // namespace

void CQUELMCtrl::Sound_Buffer_Editable_SetSample(int SoundBuffer, int Time, int Channel, float newValue) {
  const char16_t* method = u"Sound_Buffer_Editable_SetSample";
  SoundClass* sound = SoundOf(*this, method, SoundBuffer);
  // Indices are checked before the guarded step, so WriteWaveData only ever sees a channel and
  // time inside the sound. A NaN value passes here and is refused by the sound with its own
  // message.
  if (!sound || !CheckSampleIndices(*m_pMessageQueue, method, *sound, Time, Channel)) return;
  if (!Guarded([&] { sound->WriteWaveData(Channel, Time, newValue); }))
    m_pMessageQueue->Insert(u"Sound_Buffer_Editable_SetSample: Access violation while setting a new value for a sample.");
}

float CQUELMCtrl::Sound_Buffer_Editable_GetSample(int SoundBuffer, int Time, int Channel) {
  const char16_t* method = u"Sound_Buffer_Editable_GetSample";
  SoundClass* sound = SoundOf(*this, method, SoundBuffer);
  if (!sound || !CheckSampleIndices(*m_pMessageQueue, method, *sound, Time, Channel)) return 0.0f;
  // 0.0f is returned for a bad reference, a bad index or a throw alike. A caller can only tell
  // these apart by the queue.
  float value = 0.0f;
  if (!Guarded([&] { value = sound->ReadWaveData(Channel, Time); }))
    m_pMessageQueue->Insert(u"Sound_Buffer_Editable_GetSample: Access violation while setting a new value for a sample.");
  return value;
}

void CQUELMCtrl::Sound_PlaceGlobalListener(float Pos_X, float Pos_Y, float Pos_Z, float Front_X, float Front_Y,
                                           float Front_Z, float Up_X, float Up_Y, float Up_Z) {
  if (!m_EngineCore.m_Running) {
    m_pMessageQueue->Insert(u"Sound_PlaceGlobalListener: You can't place the listener before starting the engine.");
    return;
  }
  // The nine floats are grouped into three vectors. How a zero or parallel orientation is handled
  // is left to the engine function, which queues its own message.
  const float position[3] = {Pos_X, Pos_Y, Pos_Z}, front[3] = {Front_X, Front_Y, Front_Z}, up[3] = {Up_X, Up_Y, Up_Z};
  if (!Guarded([&] { ::Sound_PlaceGlobalListener(m_EngineCore, position, front, up); }))
    m_pMessageQueue->Insert(u"Sound_PlaceGlobalListener: Access violation while placing the listener.");
}

// Refusal order: engine not running, then NaN, then negative. NaN needs its own test because NaN <
// 0 is false. A negative value is reported and still applied as 0; for example -2 leaves the scale
// at 0.
void CQUELMCtrl::Sound_SetMetersPerDistanceUnit(float Meters) {
  if (!m_EngineCore.m_Running) {
    m_pMessageQueue->Insert(u"Sound_SetMetersPerDistanceUnit: You can't set the meters per distance before starting the engine.");
    return;
  }
  if (std::isnan(Meters)) {
    m_pMessageQueue->Insert(u"Sound_SetMetersPerDistanceUnit: The length in meters per length unit is not a number.");
    return;
  }
  if (Meters < 0.0f) {
    m_pMessageQueue->Insert(u"Sound_SetMetersPerDistanceUnit: The length in meters per length unit is negative.");
    Meters = 0.0f;
  }
  if (!Guarded([&] { ::Sound_SetMetersPerDistanceUnit(m_EngineCore, Meters); }))
    m_pMessageQueue->Insert(u"Sound_SetMetersPerDistanceUnit: Access violation while setting the meters per distance.");
}

// There is no running check. Before the engine starts this returns the engine's current value,
// which the tests expect to be 1.
float CQUELMCtrl::Sound_GetMetersPerDistanceUnit() {
  float meters = 0.0f;
  if (!Guarded([&] { meters = m_EngineCore.m_MetersPerDistanceUnit; }))
    m_pMessageQueue->Insert(u"Sound_GetMetersPerDistanceUnit: Access violation while getting the meters per distance.");
  return meters;
}

QUELM_DISPATCH_FAMILY(Sound, Sound_Buffer_LoadFromFile_InSB, Sound_Buffer_Editable_SaveToFile_InSB,
                      Sound_Buffer_Delete, Sound_Buffer_Play, Sound_Buffer_Stop, Sound_Buffer_SetSpeed,
                      Sound_Buffer_SetVolume, Sound_Buffer_3D_SetPosition, Sound_Buffer_GetNumberOfCopies,
                      Sound_Buffer_Is3DSound, Sound_Buffer_IsEditable, Sound_Buffer_GetLastPlayedIndex,
                      Sound_PlaceGlobalListener, Sound_Buffer_IsPlaying, Sound_Buffer_GetSpeed,
                      Sound_Buffer_GetVolume, Sound_Buffer_3D_GetPosition_OutV3, Sound_SetMetersPerDistanceUnit,
                      Sound_GetMetersPerDistanceUnit, Sound_Buffer_GetNumberOfChannels,
                      Sound_Buffer_GetNumberOfSamplesPerChannel, Sound_Buffer_GetSamplesPerSecond,
                      Sound_Buffer_CreateEmpty, Sound_Buffer_Editable_Update, Sound_Buffer_Editable_SetSample,
                      Sound_Buffer_Editable_GetSample)
