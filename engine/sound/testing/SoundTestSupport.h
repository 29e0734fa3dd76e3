// Test and benchmark helpers: an engine with only the sound members, started on a loopback device, and the
// queue's messages read back as UTF-8.
#pragma once
#include <string>
#include <vector>

#include "engine/core/MessageQueue.h"
#include "engine/core/testing/UtilTestSupport.h"
#include "engine/sound/SoundBuffer_Struct.h"
#include "engine/sound/SoundClass.h"
#include "engine/sound/SoundDevice.h"
#include "platform/audio/DirectSound.h"
#include "platform/os/WideText.h"

struct SoundTestEngine {
  audio::Device* m_pSoundEngineInterface = nullptr;
  audio::Buffer* m_pMixingBuffer = nullptr;
  audio::Listener* m_pListener = nullptr;
  void* m_hWnd = nullptr;
  float m_MetersPerDistanceUnit = 1.0f;
  float m_ListenerPosition[3] = {0.0f, 0.0f, 0.0f};
  MessageQueue* m_pMessageQueue = nullptr;
  struct {
    int m_Count = 0;
    std::vector<SoundBuffer_Struct*> records;
    template <class Record> Record* Get(int i) { return records[i]; }
  } m_SoundBuffers;

  void Add(SoundClass* sound) {
    auto* record = new SoundBuffer_Struct;
    record->pSoundClass = sound;
    m_SoundBuffers.records.push_back(record);
    m_SoundBuffers.m_Count++;
  }
  ~SoundTestEngine() {
    for (SoundBuffer_Struct* r : m_SoundBuffers.records) {
      SoundBuffer_Struct_Release(r);
      delete r;
    }
    ReleaseSoundDevice(SoundDeviceOf(*this));
  }
};

// Every waiting message, oldest first, emptying the queue.
inline std::vector<std::string> TakeMessages(MessageQueue& queue) { return Drain(queue); }
