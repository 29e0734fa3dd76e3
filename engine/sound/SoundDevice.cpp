// The sound device's start, the listener and the distance scale.
#include "engine/sound/SoundDevice.h"

#include <cmath>
#include <exception>

#include "engine/core/MessageQueue.h"
#include "engine/core/VectorMath.h"
#include "engine/sound/SoundClass.h"

namespace {

// A message is dropped when the engine has no queue.
void Queue(const SoundDeviceRefs& e, const char16_t* text) {
  if (e.pMessageQueue) e.pMessageQueue->Insert(text);
}

// Runs one step; an exception thrown inside is reported with the step's own text.
template <class Step>
bool Guarded(const SoundDeviceRefs& e, const char16_t* failure, Step step) {
  try {
    return step();
  } catch (const std::exception&) {
    Queue(e, failure);
    return true;  // the start goes on with the next step
  }
}

// failure is queued when run returns a failing code, and guard when run throws. run writes the
// engine's pointers through the references, so later steps use what earlier ones made.
struct InitStep {
  const char16_t* failure;
  const char16_t* guard;
  audio::HRESULT (*run)(const SoundDeviceRefs&);
};

// The order is required: the cooperative level and the mixing buffer need the device, the listener
// is queried from the mixing buffer, and the placement needs the listener.
const InitStep kInitSteps[] = {
    {u"InitSound: Could not initialize direct sound 8.",
     u"InitSound: Access violation while initializing direct sound 8.",
     [](const SoundDeviceRefs& e) { return audio::DirectSoundCreate8(&e.pSoundEngineInterface); }},
    {u"InitSound: Could not set the cooperative level.",
     u"InitSound: Access violation while setting the cooperative level.",
     [](const SoundDeviceRefs& e) {
       return e.pSoundEngineInterface->SetCooperativeLevel(e.hWnd, audio::DSSCL_PRIORITY);
     }},
    {u"InitSound: Could not create the mixing buffer.",
     u"InitSound: Access violation while creating the mixing buffer.",
     [](const SoundDeviceRefs& e) {
       audio::DSBUFFERDESC desc;
       desc.dwSize = 36;
       // The listener is obtained from a primary buffer made with 3D control.
       desc.dwFlags = audio::DSBCAPS_PRIMARYBUFFER | audio::DSBCAPS_CTRL3D | audio::DSBCAPS_CTRLVOLUME;
       return e.pSoundEngineInterface->CreateSoundBuffer(&desc, &e.pMixingBuffer);
     }},
    {u"InitSound: Could not get the listener interface.",
     u"InitSound: Access violation while getting the listener interface.",
     [](const SoundDeviceRefs& e) { return e.pMixingBuffer->QueryListener(&e.pListener); }},
    {u"InitSound: Could not set the initial listener position.",
     u"InitSound: Access violation while setting the initial listener position.",
     [](const SoundDeviceRefs& e) {
       const float position[3] = {0.0f, 0.0f, 0.0f}, front[3] = {0.0f, 0.0f, 1.0f},
                   up[3] = {0.0f, 1.0f, 0.0f};
       // The placement queues its own messages and does not decide the step's outcome. Only the
       // immediate SetPosition after it does, which is why the start test fails the second
       // SetPosition call.
       PlaceGlobalListener(e, position, front, up);
       return e.pListener->SetPosition(0.0f, 0.0f, 0.0f, audio::DS3D_IMMEDIATE);
     }},
};

}  // namespace

// The first step whose call fails ends the start with false and leaves what earlier steps made. A
// step that throws queues its guard text, and the start goes on to the next step.
bool InitSoundDevice(const SoundDeviceRefs& engine) {
  for (const InitStep& step : kInitSteps) {
    const bool ok = Guarded(engine, step.guard, [&] {
      if (!audio::Failed(step.run(engine))) return true;
      Queue(engine, step.failure);
      return false;
    });
    if (!ok) return false;
  }
  return true;
}

void PlaceGlobalListener(const SoundDeviceRefs& engine, const float position[3],
                         const float front[3], const float up[3]) {
  // The position is stored unscaled before the listener check, so a later scale change can
  // re-place the listener from it.
  for (int i = 0; i < 3; ++i) engine.ListenerPosition[i] = position[i];
  const Float3 F{front[0], front[1], front[2]};
  const Float3 f = NormalizeVector(F);
  const Float3 u = NormalizeVector({up[0], up[1], up[2]});
  // side = f × u and top = side × f, so top is orthogonal to the front. For front (0, 0, 5) and up
  // (0, 1, 1), f is (0, 0, 1) and side is (-1, 0, 0), which makes top (0, 1, 0).
  const Float3 side = NormalizeVector(CrossProduct(f, u));
  const Float3 top = NormalizeVector(CrossProduct(side, f));
  audio::Listener* listener = engine.pListener;
  if (!listener) return;
  // Device positions are engine units times this factor: (1, 2, 3) at 2 becomes (2, 4, 6).
  const float m = engine.MetersPerDistanceUnit;
  if (audio::Failed(listener->SetPosition(position[0] * m, position[1] * m, position[2] * m,
                                          audio::DS3D_DEFERRED)))
    Queue(engine, u"Sound_PlaceGlobalListener: Could not set the position.");
  // The front goes as given; the device refuses one that leaves it no orientation (zero, or along
  // the top), and the commit still runs.
  if (audio::Failed(listener->SetOrientation(F.x, F.y, F.z, top.x, top.y, top.z, audio::DS3D_DEFERRED)))
    Queue(engine, u"Sound_PlaceGlobalListener: Could not set the orientation.");
  // The deferred position and orientation take effect together here, even after one of them
  // failed.
  if (audio::Failed(listener->CommitDeferredSettings()))
    Queue(engine, u"Sound_PlaceGlobalListener: Could not commit deferred settings.");
}

void SetMetersPerDistanceUnit(const SoundDeviceRefs& engine, float meters,
                              const std::vector<SoundClass*>& sounds) {
  // The exact comparison makes a repeated value re-place nothing, with no device call.
  if (meters == engine.MetersPerDistanceUnit) return;
  engine.MetersPerDistanceUnit = meters;
  // Only 3D sounds are rescaled; null entries are skipped.
  for (SoundClass* sound : sounds)
    if (sound && sound->Is3D()) sound->SetMetersPerDistanceUnit(meters);
  const float* p = engine.ListenerPosition;
  // The listener is re-placed from its stored unscaled position. Having no listener queues the
  // same text as a failed call.
  if (!engine.pListener ||
      audio::Failed(engine.pListener->SetPosition(p[0] * meters, p[1] * meters, p[2] * meters,
                                                  audio::DS3D_IMMEDIATE)))
    Queue(engine, u"Sound_PlaceGlobalListener: Could not set the position.");
}

// The listener and the primary buffer go before the device they came from. Each pointer is set to
// null, so a second call releases nothing.
void ReleaseSoundDevice(const SoundDeviceRefs& engine) {
  if (engine.pListener) engine.pListener->Release();
  engine.pListener = nullptr;
  if (engine.pMixingBuffer) engine.pMixingBuffer->Release();
  engine.pMixingBuffer = nullptr;
  if (engine.pSoundEngineInterface) engine.pSoundEngineInterface->Release();
  engine.pSoundEngineInterface = nullptr;
}
