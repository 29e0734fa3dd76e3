// SoundClass's files: choosing the format by extension, the WAV reader and writer, and the
// TVK1 file around its codec. Saves go to a temporary file that replaces the old one only once
// it is complete, so a failed save keeps the old file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/MessageQueue.h"
#include "engine/sound/SoundClass.h"
#include "engine/sound/TVK1Codec.h"
#include "engine/core/TextFunctions.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/WideText.h"

namespace {

std::string FilePath(const char16_t* name) { return ResolvePath(name ? name : u""); }

bool FileExists(const char16_t* name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(FilePath(name), ec);
}

// Whether the name ends in "." and the three letters, in either case.
bool HasExtension(const char16_t* name, const char* letters) {
  const size_t n = wcslen16(name);
  if (n < 4 || name[n - 4] != u'.') return false;
  for (int i = 0; i < 3; ++i) {
    char16_t c = name[n - 3 + i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != char16_t(letters[i])) return false;
  }
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Closes the file, reporting whether everything written reached it.
bool Close(File& file) { return std::fclose(file.release()) == 0; }

#pragma pack(push, 1)
struct TVK1Header {
  char Magic[4];
  int32_t SamplesPerSecond;
  uint16_t Channels;
  uint16_t Zero;
  int32_t PackedLength;
};
#pragma pack(pop)
static_assert(sizeof(TVK1Header) == 16);

// Bytes left in the file from the current position.
long RemainingBytes(std::FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end - here;
}

}  // namespace

bool SoundClass::Load(const char16_t* fileName) {
  const size_t length = wcslen16(fileName);
  if (length > 255) {
    Queue(u"SoundClass::Load: The filename is too long.\n");
    return false;
  }
  if (!FileExists(fileName)) {
    char16_t other[260];
    if (replaceAfterDot(fileName ? fileName : u"", other, u"wav") && FileExists(other))
      return LoadWaveFile(other);
    if (replaceAfterDot(fileName ? fileName : u"", other, u"tvk") && FileExists(other))
      return LoadTVK1File(other);
    Queue(u"SoundClass::Load: Could not find the file.");
    return false;
  }
  if (HasExtension(fileName, "wav")) return LoadWaveFile(fileName);
  if (HasExtension(fileName, "tvk")) return LoadTVK1File(fileName);
  Queue(u"SoundClass::Load: The sound engine can only load sound from 16 bit wave(raw sound) and TVK(near lossless compression).");
  return false;
}

bool SoundClass::LoadWaveFile(const char16_t* fileName) {
  File file(OpenFileForReading(fileName ? fileName : u""));
  if (!file) {
    Queue(u"SoundClass::LoadWaveFile: Could not open wave file for reading.\n");
    return false;
  }
  WaveHeader& h = m_WaveHeader;
  if (std::fread(&h, 1, sizeof(WaveHeader), file.get()) != sizeof(WaveHeader)) {
    Queue(u"SoundClass::LoadWaveFile: Could not read the wave file header.\n");
    return false;
  }
  if (std::memcmp(h.Riff, "RIFF", 4) != 0) {
    Queue(u"SoundClass::LoadWaveFile: The file is not RIFF.\n");
    return false;
  }
  if (std::memcmp(h.Wave, "WAVE", 4) != 0 || std::memcmp(h.Fmt, "fmt ", 4) != 0) {
    Queue(u"SoundClass::LoadWaveFile: The file is not WAVE.\n");
    return false;
  }
  if (std::memcmp(h.Data, "data", 4) != 0) {
    Queue(u"SoundClass::LoadWaveFile: No data chunk header was found in the wave file.\n");
    return false;
  }
  if (h.FormatTag != 1 || h.BitsPerSample != 16) {
    Queue(u"SoundClass::LoadWaveFile: The wave file is not in 16 bit PCM format.\n");
    return false;
  }
  if (m_Is3D && h.Channels != 1) {
    Queue(u"SoundClass::LoadWaveFile: 3D sounds may not have more than one channel.\n");
    return false;
  }
  FreeWaveData();
  // A size beyond the file's end cannot be read: refuse it before allocating that much.
  const long remaining = RemainingBytes(file.get());
  const bool fits = remaining >= 0 && uint64_t(h.DataSize) <= uint64_t(remaining);
  // Nor is room taken for a sound whose copies the buffers would refuse.
  if (fits && !CopiesFit(h.DataSize)) return false;
  if (fits) {
    m_pWaveData.reset(new (std::nothrow) uint8_t[h.DataSize ? h.DataSize : 1]);
    if (!m_pWaveData) {
      Queue(u"SoundClass::LoadWaveFile: Could not allocate the temporary sound buffer.\n");
      return false;
    }
  }
  if (!fits || std::fread(m_pWaveData.get(), 1, h.DataSize, file.get()) != h.DataSize) {
    FreeWaveData();
    Queue(u"SoundClass::LoadWaveFile: The file's content could not be retrieved from the file.\n");
    return false;
  }
  if (!Close(file)) {
    Queue(u"SoundClass::LoadWaveFile: Could not close the file.\n");
    return false;
  }
  if (!UpdateBuffers()) return false;
  if (!m_Editable) FreeWaveData();
  return true;
}

bool SoundClass::Save(const char16_t* fileName) {
  if (!m_Editable) {
    Queue(u"Only editable sounds can be saved.\n");
    return false;
  }
  if (wcslen16(fileName) > 259) {
    Queue(u"SoundClass::Save: The filename is too long.\n");
    return false;
  }
  if (HasExtension(fileName, "wav")) return SaveWaveFile(fileName);
  if (HasExtension(fileName, "tvk")) return SaveTVK1File(fileName);
  Queue(u"The file extension is not known.\n");
  return false;
}

bool SoundClass::SaveWaveFile(const char16_t* fileName) {
  ReplacingFile writer(FilePath(fileName));
  if (!m_pWaveData || !writer.Open()) {
    Queue(u"SoundClass::SaveWaveFile: Could not open the file for writing.\n");
    return false;
  }
  writer.Write(&m_WaveHeader, sizeof(WaveHeader));
  writer.Write(m_pWaveData.get(), m_WaveHeader.DataSize);
  if (!writer.Commit()) {
    Queue(u"SoundClass::SaveWaveFile: Could not close the file.\n");
    return false;
  }
  return true;
}

bool SoundClass::SaveTVK1File(const char16_t* fileName) {
  if (!m_pWaveData || m_WaveHeader.Channels == 0) {
    Queue(u"SoundClass::SaveTVK1File: Could not open the file for writing.\n");
    return false;
  }
  const int channels = m_WaveHeader.Channels;
  const int n = static_cast<int>(m_WaveHeader.DataSize / 2 / channels);
  std::vector<uint8_t> codes(size_t(channels) * size_t(n));
  std::vector<float> samples(static_cast<size_t>(n));
  for (int c = 0; c < channels; ++c) {
    for (int t = 0; t < n; ++t) samples[t] = ReadWaveData(c, t);
    TVK1Codec::EncodeChannel(samples.data(), n, codes.data() + size_t(c) * n);
  }
  TVK1Codec codec(m_pMessageQueue);
  const std::vector<uint8_t> packed = codec.Pack(codes);

  ReplacingFile writer(FilePath(fileName));
  if (!writer.Open()) {
    Queue(u"SoundClass::SaveTVK1File: Could not open the file for writing.\n");
    return false;
  }
  TVK1Header header;
  std::memcpy(header.Magic, "TVK1", 4);
  header.SamplesPerSecond = static_cast<int32_t>(m_WaveHeader.SamplesPerSec);
  header.Channels = m_WaveHeader.Channels;
  header.Zero = 0;
  header.PackedLength = static_cast<int32_t>(packed.size());
  writer.Write(&header, sizeof(header));
  writer.Write(packed.data(), packed.size());
  if (!writer.Commit()) {
    Queue(u"SoundClass::SaveTVK1File: Could not close the file.\n");
    return false;
  }
  return true;
}

bool SoundClass::LoadTVK1File(const char16_t* fileName) {
  File file(OpenFileForReading(fileName ? fileName : u""));
  if (!file) {
    Queue(u"SoundClass::LoadTVK1File: Could not open wave file for reading.\n");
    return false;
  }
  TVK1Header header;
  if (std::fread(&header, 1, sizeof(header), file.get()) != sizeof(header)) {
    Queue(u"SoundClass::LoadTVK1File: Could not read the file header.\n");
    return false;
  }
  if (std::memcmp(header.Magic, "TVK1", 4) != 0) {
    Queue(u"SoundClass::LoadTVK1File: The file does not start with TVK1.\n");
    return false;
  }
  if (m_Is3D && header.Channels != 1) {
    Queue(u"SoundClass::LoadTVK1File: 3D sounds may not have more than one channel.\n");
    return false;
  }
  if (header.Channels == 0) {
    Queue(u"SoundClass::LoadTVK1File: The file has no channels.\n");
    return false;
  }
  const long remaining = RemainingBytes(file.get());
  std::vector<uint8_t> packed;
  bool read = header.PackedLength >= 0 && remaining >= 0 && header.PackedLength <= remaining;
  if (read) {
    packed.resize(size_t(header.PackedLength));
    read = std::fread(packed.data(), 1, packed.size(), file.get()) == packed.size();
  }
  if (!read) {
    Queue(u"SoundClass::LoadTVK1File: The file's content could not be retrieved from the file.\n");
    return false;
  }
  if (!Close(file)) {
    Queue(u"SoundClass::LoadTVK1File: Could not close the file.\n");
    return false;
  }
  std::vector<uint8_t> codes;
  TVK1Codec codec(m_pMessageQueue);
  codec.LosslessDecode(packed.data(), packed.size(), codes);
  const int channels = header.Channels;
  const int n = static_cast<int>(codes.size() / size_t(channels));
  if (!AllocateNewWaveData(header.SamplesPerSecond, channels, n)) return false;
  std::vector<float> samples(static_cast<size_t>(n));
  for (int c = 0; c < channels; ++c) {
    // Each step adds at most 1 to the velocity: the decoded values stay finite, never NaN.
    TVK1Codec::DecodeChannel(codes.data() + size_t(c) * n, n, samples.data());
    StoreChannel(c, samples.data(), n);
  }
  if (!UpdateBuffers()) return false;
  if (!m_Editable) FreeWaveData();
  return true;
}
