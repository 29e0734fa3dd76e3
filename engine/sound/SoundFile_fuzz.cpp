// Feeds outside bytes to the sound file readers: the first byte picks WAV or TVK1 and plain or
// 3D, the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/core/MessageQueue.h"
#include "engine/sound/SoundClass.h"
#include "platform/audio/DirectSound.h"
#include "platform/os/WideText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One device for the whole run, closed at exit so that its thread has ended before the
  // leak check.
  struct Owner {
    audio::Device* device = nullptr;
    Owner() { audio::CreateLoopbackDevice(44100, &device); }
    ~Owner() {
      if (device) device->Release();
    }
  };
  static Owner owner;
  audio::Device* device = owner.device;
  if (!device || size < 1) return 0;
  const bool tvk = data[0] & 1, is3D = data[0] & 2, editable = data[0] & 4;
  const std::string path = "/tmp/quelm_sound_fuzz_" + std::to_string(getpid()) + (tvk ? ".tvk" : ".wav");
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  MessageQueue queue;
  {
    SoundClass sound(1, device, is3D, editable, &queue, 1.0f);
    const WString name = FromUtf8(path);
    if (sound.Load(name.c_str()) && sound.IsEditable()) {
      const int n = sound.GetNumberOfSamplesPerChannel();
      sound.ReadWaveData(0, n - 1);
      sound.WriteWaveData(sound.GetNumberOfChannels() - 1, n / 2, 0.5f);
    }
  }
  while (char16_t* text = queue.TakeFirst()) MessageQueue::FreeText(text);
  std::remove(path.c_str());
  return 0;
}
