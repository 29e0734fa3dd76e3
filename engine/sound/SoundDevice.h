// The engine's sound device: InitSound starts it (device, cooperative level, primary buffer,
// listener, listener placement) as the first step of the engine's start, and the listener
// placement and the meters-per-distance-unit scale keep the listener and every 3D copy where
// the host put them. The functions take the engine and use only its sound members:
// m_pSoundEngineInterface, m_pMixingBuffer, m_pListener, m_hWnd, m_MetersPerDistanceUnit,
// m_ListenerPosition, m_pMessageQueue, and for the scale the sound buffer collection
// m_SoundBuffers (m_Count, Get<SoundBuffer_Struct>(i)).
#pragma once
#include <vector>

#include "engine/sound/SoundBuffer_Struct.h"
#include "platform/audio/DirectSound.h"

class MessageQueue;
class SoundClass;

// The engine's sound members, seen through references.
struct SoundDeviceRefs {
  audio::Device*& pSoundEngineInterface;
  audio::Buffer*& pMixingBuffer;
  audio::Listener*& pListener;
  void* hWnd;
  float& MetersPerDistanceUnit;
  float* ListenerPosition;  // 3 floats
  MessageQueue* pMessageQueue;
};

template <class Engine>
SoundDeviceRefs SoundDeviceOf(Engine& engine) {
  return {engine.m_pSoundEngineInterface, engine.m_pMixingBuffer, engine.m_pListener,
          engine.m_hWnd, engine.m_MetersPerDistanceUnit, engine.m_ListenerPosition,
          engine.m_pMessageQueue};
}

bool InitSoundDevice(const SoundDeviceRefs& engine);
void PlaceGlobalListener(const SoundDeviceRefs& engine, const float position[3],
                         const float front[3], const float up[3]);
void SetMetersPerDistanceUnit(const SoundDeviceRefs& engine, float meters,
                              const std::vector<SoundClass*>& sounds);
// Releases the listener, the primary buffer and the device, in that order.
void ReleaseSoundDevice(const SoundDeviceRefs& engine);

// Starts the sound device; true when it runs. Each failing step queues its message and ends
// the start, keeping what was made.
template <class Engine>
bool InitSound(Engine& engine) {
  return InitSoundDevice(SoundDeviceOf(engine));
}

// Stores the position (unscaled), orients the listener (front as given, top made orthogonal)
// and commits.
template <class Engine>
void Sound_PlaceGlobalListener(Engine& engine, const float position[3], const float front[3],
                               const float up[3]) {
  PlaceGlobalListener(SoundDeviceOf(engine), position, front, up);
}

// Stores the factor and re-places every 3D sound's copies and the listener with it.
template <class Engine>
void Sound_SetMetersPerDistanceUnit(Engine& engine, float meters) {
  std::vector<SoundClass*> sounds;
  for (int i = 0; i < engine.m_SoundBuffers.m_Count; ++i) {
    SoundBuffer_Struct* record = engine.m_SoundBuffers.template Get<SoundBuffer_Struct>(i);
    if (record && record->pSoundClass) sounds.push_back(record->pSoundClass);
  }
  SetMetersPerDistanceUnit(SoundDeviceOf(engine), meters, sounds);
}
