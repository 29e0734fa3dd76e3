// Test helper: renders a loopback device and measures what each stereo channel carries.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/DirectSound.h"

namespace audio {

struct ChannelLevels {
  double left = 0.0, right = 0.0;  // RMS, in sample units
  double Total() const { return std::sqrt(left * left + right * right); }
};

inline ChannelLevels RenderLevels(Device* device, int frames) {
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  device->RenderSamples(samples.data(), frames);
  double l = 0.0, r = 0.0;
  for (int i = 0; i < frames; ++i) {
    l += double(samples[2 * i]) * samples[2 * i];
    r += double(samples[2 * i + 1]) * samples[2 * i + 1];
  }
  return {std::sqrt(l / frames), std::sqrt(r / frames)};
}

// OpenAL fades every change of gain over the next mix; rendering this much first measures the
// settled state.
inline void Settle(Device* device) { RenderLevels(device, 2048); }

// A sine tone of the given amplitude, 16-bit mono.
inline std::vector<int16_t> SineTone(int frames, double hz, int rate, double amplitude) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    s[i] = int16_t(std::lround(amplitude * std::sin(2.0 * 3.14159265358979 * hz * i / rate)));
  return s;
}

}  // namespace audio
