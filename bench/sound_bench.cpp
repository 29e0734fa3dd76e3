// Sound: TVK1 encode and decode throughput (samples per second), the load of a ten-second stereo
// 44.1 kHz TVK1 file through the control, and the cost of one frame's update of many playing 3D
// copies (every copy moved, then the listener's commit).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/Module.h"
#include "engine/sound/SoundClass.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/testing/SoundTestSupport.h"
#include "engine/sound/TVK1Codec.h"
#include "platform/audio/DirectSound.h"
#include "testing/EngineTestAccess.h"

namespace {

// Ten seconds of a mono signal with tones and some noise, as sample values / 32767.
std::vector<float> TestSignal() {
  std::mt19937 random(1);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  std::vector<float> x(441000);
  for (size_t t = 0; t < x.size(); ++t)
    x[t] = 0.4f * std::sin(t * 0.0627f) + 0.2f * std::sin(t * 0.311f) + noise(random);
  return x;
}

void BM_TVK1Encode(benchmark::State& state) {
  const std::vector<float> x = TestSignal();
  std::vector<uint8_t> codes(x.size());
  TVK1Codec codec(nullptr);
  size_t packedBytes = 0;
  for (auto _ : state) {
    TVK1Codec::EncodeChannel(x.data(), int(x.size()), codes.data());
    std::vector<uint8_t> packed = codec.Pack(codes);
    packedBytes = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(x.size()));
  state.counters["bytes_per_sample"] = double(packedBytes) / double(x.size());
}
BENCHMARK(BM_TVK1Encode)->Unit(benchmark::kMillisecond);

void BM_TVK1Decode(benchmark::State& state) {
  const std::vector<float> x = TestSignal();
  std::vector<uint8_t> codes(x.size());
  TVK1Codec codec(nullptr);
  TVK1Codec::EncodeChannel(x.data(), int(x.size()), codes.data());
  const std::vector<uint8_t> packed = codec.Pack(codes);
  std::vector<float> samples(x.size());
  for (auto _ : state) {
    std::vector<uint8_t> decoded;
    codec.LosslessDecode(packed.data(), packed.size(), decoded);
    TVK1Codec::DecodeChannel(decoded.data(), int(decoded.size()), samples.data());
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(x.size()));
}
BENCHMARK(BM_TVK1Decode)->Unit(benchmark::kMillisecond);

// Sound_Buffer_LoadFromFile_InSB of a ten-second stereo 44.1 kHz TVK1 file, as a host calls it:
// read, unpacked, decoded and made into one playing buffer; items are samples (both channels),
// and real_time_x is how many times faster than the sound plays.
void BM_TVK1LoadThroughTheControl(benchmark::State& state) {
  audio::UseLoopbackAsDefaultDevice(44100);
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  if (!InitSound(ctrl->m_EngineCore)) {
    state.SkipWithError("no sound device");
  } else {
    engine_test::StartWithoutDevice(ctrl->m_EngineCore);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quelm_sound_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::u16string file = FromUtf8((dir / "Ten.tvk").string());
    const std::vector<float> left = TestSignal();
    const int n = int(left.size());
    ctrl->WriteTextToStringBuffer(file.c_str());
    const int made = ctrl->Sound_Buffer_CreateEmpty(1, 0, 44100, 2, n);
    for (int t = 0; t < n; ++t) {
      ctrl->Sound_Buffer_Editable_SetSample(made, t, 0, left[size_t(t)]);
      ctrl->Sound_Buffer_Editable_SetSample(made, t, 1, 0.7f * left[size_t(n - 1 - t)]);
    }
    ctrl->Sound_Buffer_Editable_SaveToFile_InSB(made);
    for (auto _ : state) {
      const int loaded = ctrl->Sound_Buffer_LoadFromFile_InSB(1, 0, 0);
      if (loaded <= 0) {
        state.SkipWithError("the file did not load");
        break;
      }
      state.PauseTiming();
      ctrl->Sound_Buffer_Delete(loaded);
      state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * n);
    state.counters["real_time_x"] =
        benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
  }
  TakeMessages(ctrl->Queue());
  ctrl->Release();
  audio::UseLoopbackAsDefaultDevice(0);
}
BENCHMARK(BM_TVK1LoadThroughTheControl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One frame of a game: every playing 3D copy moves, then the listener commits.
void BM_3DCopiesFrameUpdate(benchmark::State& state) {
  const int copies = int(state.range(0));
  MessageQueue queue;
  SoundTestEngine engine;  // only the sound members of the engine
  engine.m_pMessageQueue = &queue;
  audio::UseLoopbackAsDefaultDevice(44100);
  if (!InitSound(engine)) {
    state.SkipWithError("no sound device");
    return;
  }
  {
    SoundClass sound(&queue, true, engine.m_pSoundEngineInterface, 22050, 1, 2205, copies, 1.0f);
    if (!sound.IsLoaded()) {
      state.SkipWithError("the copies could not be made");
    } else {
      for (int i = 0; i < copies; ++i) sound.Play(i, true, true);
      float phase = 0.0f;
      for (auto _ : state) {
        phase += 0.01f;
        for (int i = 0; i < copies; ++i)
          sound.Set3DPosition(i, 10.0f * std::sin(phase + i), 0.0f, 10.0f * std::cos(phase + i));
        engine.m_pListener->CommitDeferredSettings();
      }
      state.counters["copies_per_ms"] =
          benchmark::Counter(double(copies) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    }
  }
  TakeMessages(queue);
}
BENCHMARK(BM_3DCopiesFrameUpdate)->Arg(64)->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
