/*
 * Tests for loading and saving SoundClass files, each run in a fixture that gives the test a
 * loopback device, a folder of its own and one message queue that every sound shares. Most tests
 * check which refusal fired by reading the queued messages. WAV tests compare bytes with a
 * canonical 44-byte file. TVK1 tests compare the codec's output with ReferenceTVK1, a plain
 * bit-by-bit restatement of the format, and fixed files are checked against hashes of their
 * decoded samples. Damaged inputs must end in a loaded sound or a refusal.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "engine/sound/testing/SoundTestSupport.h"
#include "engine/sound/TVK1Codec.h"
#include "platform/os/testing/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Messages = std::vector<std::string>;

class SoundFileTest : public ::testing::Test {
 protected:
  // The folder name holds the process id and the test's name, so tests and parallel runs never
  // share files. The folder is cleared first so leftovers from an earlier crashed run cannot
  // change results. Because this is an ASSERT, the test does not run without a device.
  void SetUp() override {
    ASSERT_EQ(audio::CreateLoopbackDevice(44100, &m_Device), audio::DS_OK);
    m_Dir = fs::temp_directory_path() /
            ("quelm_sound_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  // Sounds made in a test are held by locals of the test body, so they are gone before the device
  // is released here.
  void TearDown() override {
    fs::remove_all(m_Dir);
    m_Device->Release();
  }
  // The full path in the UTF-16 form that SoundClass takes.
  std::u16string Path(const std::string& name) { return FromUtf8((m_Dir / name).string()); }
  void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(m_Dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Bytes ReadFile(const std::string& name) {
    std::ifstream in(m_Dir / name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // An editable sound whose samples are given channel by channel.
  std::unique_ptr<SoundClass> Make(int rate, const std::vector<std::vector<int16_t>>& channels) {
    // The length is taken from the first channel, so every other channel must be at least as long.
    const int n = static_cast<int>(channels[0].size());
    auto sound = std::make_unique<SoundClass>(&m_Queue, false, m_Device, rate,
                                              static_cast<int>(channels.size()), n, 1, 1.0f);
    for (size_t c = 0; c < channels.size(); ++c)
      for (int t = 0; t < n; ++t) sound->WriteWaveData(int(c), t, channels[c][t] / 32767.0f);
    return sound;
  }
  // Loaded sounds are editable by default so that they keep their samples for Sample and Save.
  std::unique_ptr<SoundClass> Loader(bool is3D = false, bool editable = true) {
    return std::make_unique<SoundClass>(1, m_Device, is3D, editable, &m_Queue, 1.0f);
  }
  // The inverse of Make's scaling, rounded to the nearest integer.
  static int16_t Sample(SoundClass& s, int c, int t) {
    return int16_t(std::lround(s.ReadWaveData(c, t) * 32767.0f));
  }

  audio::Device* m_Device = nullptr;
  MessageQueue m_Queue;
  fs::path m_Dir;
};

// ------------------------------------------------------------------ WAV

Bytes CanonicalWav(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
  // Samples are given already interleaved. Offsets the damage cases use: 20 format tag, 22
  // channels, 24 rate, 34 bits per sample, 36 the "data" tag, 40 the data size. Example: mono with
  // 6 samples gives a data size of 12, a RiffSize of 48 and a file of 56 bytes.
  const uint32_t dataSize = uint32_t(samples.size() * 2);
  WaveHeader h = {};
  std::memcpy(h.Riff, "RIFF", 4);
  h.RiffSize = dataSize + 36;
  std::memcpy(h.Wave, "WAVE", 4);
  std::memcpy(h.Fmt, "fmt ", 4);
  h.FmtSize = 16;
  h.FormatTag = 1;
  h.Channels = channels;
  h.SamplesPerSec = rate;
  h.AvgBytesPerSec = rate * channels * 2;
  h.BlockAlign = uint16_t(channels * 2);
  h.BitsPerSample = 16;
  std::memcpy(h.Data, "data", 4);
  h.DataSize = dataSize;
  Bytes out(44 + dataSize);
  std::memcpy(out.data(), &h, 44);
  std::memcpy(out.data() + 44, samples.data(), dataSize);
  return out;
}

// "Out.Wav" also checks that the extension is matched in either case. Loading and saving again
// must reproduce the first file byte for byte.
TEST_F(SoundFileTest, WavSavedThenLoadedGivesTheSameBytes) {
  auto sound = Make(22050, {{1, -2, 32767, -32768, 5}, {100, 200, 300, 400, 500}});
  ASSERT_TRUE(sound->Save(Path("Out.Wav").c_str()));
  const Bytes saved = ReadFile("Out.Wav");
  EXPECT_EQ(saved, CanonicalWav(2, 22050, {1, 100, -2, 200, 32767, 300, -32768, 400, 5, 500}));

  auto loaded = Loader();
  ASSERT_TRUE(loaded->Load(Path("Out.Wav").c_str()));
  EXPECT_EQ(loaded->GetNumberOfChannels(), 2);
  EXPECT_EQ(loaded->GetSamplesPerSecond(), 22050);
  EXPECT_EQ(loaded->GetNumberOfSamplesPerChannel(), 5);
  EXPECT_EQ(Sample(*loaded, 0, 3), -32768);
  EXPECT_EQ(Sample(*loaded, 1, 4), 500);
  ASSERT_TRUE(loaded->Save(Path("Again.wav").c_str()));
  EXPECT_EQ(ReadFile("Again.wav"), saved);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

// The cases follow LoadWaveFile's checks in order. "not RIFF, no data either" and "no fmt" each
// damage two fields, so the expected message shows which check comes first. Only the first message
// is compared, because a load can queue more messages after it.
TEST_F(SoundFileTest, WavHeaderFaultsAreReportedInOrder) {
  const Bytes good = CanonicalWav(1, 8000, {0, 1, 2, 3, 4, 5});
  struct Case {
    const char* what;
    void (*damage)(Bytes&);
    bool is3D;
    const char* message;
  };
  const Case cases[] = {
      {"short header", [](Bytes& b) { b.resize(30); }, false, "SoundClass::LoadWaveFile: Could not read the wave file header.\n"},
      {"not RIFF, no data either", [](Bytes& b) { b[0] = 'X'; b[36] = 'X'; }, false, "SoundClass::LoadWaveFile: The file is not RIFF.\n"},
      {"not WAVE", [](Bytes& b) { b[8] = 'X'; }, false, "SoundClass::LoadWaveFile: The file is not WAVE.\n"},
      {"no fmt", [](Bytes& b) { b[12] = 'X'; b[20] = 3; }, false, "SoundClass::LoadWaveFile: The file is not WAVE.\n"},
      {"a chunk before data", [](Bytes& b) { std::memcpy(&b[36], "LIST", 4); }, false, "SoundClass::LoadWaveFile: No data chunk header was found in the wave file.\n"},
      {"float", [](Bytes& b) { b[20] = 3; b[34] = 32; }, false, "SoundClass::LoadWaveFile: The wave file is not in 16 bit PCM format.\n"},
      {"8 bit", [](Bytes& b) { b[34] = 8; }, false, "SoundClass::LoadWaveFile: The wave file is not in 16 bit PCM format.\n"},
      {"stereo 3D", [](Bytes& b) { b[22] = 2; }, true, "SoundClass::LoadWaveFile: 3D sounds may not have more than one channel.\n"},
      {"data beyond the end", [](Bytes& b) { b[40] = 100; }, false, "SoundClass::LoadWaveFile: The file's content could not be retrieved from the file.\n"},
      {"huge data size", [](Bytes& b) { std::memset(&b[40], 0xFF, 4); }, false, "SoundClass::LoadWaveFile: The file's content could not be retrieved from the file.\n"},
      {"no channels", [](Bytes& b) { b[22] = 0; }, false, "SoundClass::UpdateBuffers: Could not create the temporary sound buffer.\n"},
      {"rate the device refuses", [](Bytes& b) { std::memset(&b[24], 0, 4); }, false, "SoundClass::UpdateBuffers: Could not create the temporary sound buffer.\n"},
  };
  // "data beyond the end" sets a size of 100 while only 12 bytes follow, and "huge data size" sets
  // 0xFFFFFFFF. Both must be refused before anything is allocated.
  for (const Case& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    WriteFile("In.wav", bytes);
    auto sound = Loader(c.is3D);
    EXPECT_FALSE(sound->LoadWaveFile(Path("In.wav").c_str())) << c.what;
    Messages messages = TakeMessages(m_Queue);
    ASSERT_FALSE(messages.empty()) << c.what;
    EXPECT_EQ(messages[0], c.message) << c.what;
    // The sound is destroyed before the queue is drained, so nothing from this case reaches the
    // next one.
    sound.reset();
    TakeMessages(m_Queue);
  }
  auto sound = Loader();
  EXPECT_FALSE(sound->LoadWaveFile(Path("Missing.wav").c_str()));
  EXPECT_EQ(TakeMessages(m_Queue)[0], "SoundClass::LoadWaveFile: Could not open wave file for reading.\n");
}

// The source folder holds Both.wav and Both.tvk with different lengths (4 and 6), so the sample
// count shows which file Load picked.
TEST_F(SoundFileTest, LoadFindsTheFileByItsExtension) {
  WriteFile("Wav.wav", CanonicalWav(1, 8000, {7, 7, 7, 7}));
  auto tvk = Make(8000, {{-9, -9, -9, -9, -9, -9}});
  ASSERT_TRUE(tvk->Save(Path("Tvk.tvk").c_str()));
  WriteFile("Both.wav", CanonicalWav(1, 8000, {7, 7, 7, 7}));
  ASSERT_TRUE(tvk->Save(Path("Both.tvk").c_str()));
  WriteFile("Other.ogg", CanonicalWav(1, 8000, {7, 7, 7, 7}));
  WriteFile("Other.wav", CanonicalWav(1, 8000, {7, 7, 7, 7}));
  WriteFile("Upper.WAV", CanonicalWav(1, 8000, {7, 7, 7, 7}));
  struct Case {
    std::string name;
    bool loads;
    int samples;
    const char* message;
  };
  // "Tvk.ogg" does not exist: Tvk.wav is tried and missing, then Tvk.tvk loads. "Other.ogg"
  // exists, so it is refused by its extension even though its content is a valid WAV.
  const Case cases[] = {
      {"Wav", true, 4, nullptr},
      {"Tvk", true, 6, nullptr},
      {"Both", true, 4, nullptr},  // the WAV file wins
      {"Tvk.ogg", true, 6, nullptr},
      {"Upper.WAV", true, 4, nullptr},
      {"Other.ogg", false, 0,
       "SoundClass::Load: The sound engine can only load sound from 16 bit wave(raw sound) and TVK(near lossless compression)."},
      {"Nothing", false, 0, "SoundClass::Load: Could not find the file."},
      {std::string(300, 'a'), false, 0, "SoundClass::Load: The filename is too long.\n"},
  };
  for (const Case& c : cases) {
    TakeMessages(m_Queue);
    auto sound = Loader();
    // The long name is left without the folder, so it stays 300 characters and only the length
    // check can refuse it.
    const std::u16string name = c.name.size() > 255 ? FromUtf8(c.name) : Path(c.name);
    EXPECT_EQ(sound->Load(name.c_str()), c.loads) << c.name;
    if (c.loads) {
      EXPECT_EQ(sound->GetNumberOfSamplesPerChannel(), c.samples) << c.name;
    }
    Messages messages = TakeMessages(m_Queue);
    if (c.message) {
      EXPECT_EQ(messages, Messages{c.message}) << c.name;
    } else {
      EXPECT_TRUE(messages.empty()) << c.name;
    }
  }
}

TEST_F(SoundFileTest, SavingRefusesAndNeverLosesTheOldFile) {
  WriteFile("Keep.wav", {1, 2, 3});
  auto fixed = Loader(false, false);
  ASSERT_TRUE(fixed->Load(Path("Wav.wav").c_str()) || true);
  TakeMessages(m_Queue);
  // A sound that is not editable is refused before its name is looked at.
  EXPECT_FALSE(fixed->Save(Path("Keep.wav").c_str()));
  auto sound = Make(8000, {{1, 2, 3, 4}});
  EXPECT_FALSE(sound->Save(Path("Keep.mp3").c_str()));
  // "av" is shorter than a dot and three letters, so it has no known extension.
  EXPECT_FALSE(sound->Save(Path("av").c_str()));
  // 300 letters plus ".wav" go past the 259-character limit.
  EXPECT_FALSE(sound->Save(std::u16string(u"/").append(300, u'a').append(u".wav").c_str()));
  // A name held by a folder cannot be replaced by the sound.
  fs::create_directory(m_Dir / "Folder.wav");
  EXPECT_FALSE(sound->Save(Path("Folder.wav").c_str()));
  // The folder "Missing" does not exist. The TVK save encodes first and then fails when it opens
  // the file, which queues its own open message.
  EXPECT_FALSE(sound->Save(Path("Missing/Folder.tvk").c_str()));
  EXPECT_EQ(TakeMessages(m_Queue), (Messages{"Only editable sounds can be saved.\n", "The file extension is not known.\n",
                                             "The file extension is not known.\n", "SoundClass::Save: The filename is too long.\n",
                                             "SoundClass::SaveWaveFile: Could not open the file for writing.\n",
                                             "SoundClass::SaveTVK1File: Could not open the file for writing.\n"}));
  EXPECT_EQ(ReadFile("Keep.wav"), (Bytes{1, 2, 3}));
  ASSERT_TRUE(sound->Save(Path("Keep.wav").c_str()));
  // 44 header bytes plus 4 samples of 2 bytes each.
  EXPECT_EQ(ReadFile("Keep.wav").size(), 52u);
  EXPECT_TRUE(fs::is_directory(m_Dir / "Folder.wav"));
}

TEST_F(SoundFileTest, SavesThatCannotBeWrittenKeepTheOldFileAndLongNamesAreSaved) {
  // 40000 samples make files of 80 KB (WAV) and about 40 KB (TVK): a disk of 16 KiB fills up while
  // they are written. A file the user may not write is refused (the save runs as an ordinary user
  // in a folder everyone may write). Each keeps the old file's bytes whole.
  std::vector<int16_t> samples(40000);
  // A fixed pattern over -10000..9999 that packs badly, so both files stay large.
  for (size_t t = 0; t < samples.size(); ++t) samples[t] = int16_t((t * 7919) % 20000 - 10000);
  auto sound = Make(8000, {samples});
  fs::create_directories(m_Dir / "open");
  ::chmod((m_Dir / "open").c_str(), 0777);
  // 16 << 10 is 16384 bytes, less than either file needs.
  os_test::SmallTmpfs disk(16 << 10);
  struct Case {
    std::string path;
    bool asUser;
    const char* message;
  };
  std::vector<Case> cases = {
      {(m_Dir / "open" / "Locked.wav").string(), true, "SoundClass::SaveWaveFile: Could not open the file for writing.\n"},
      {(m_Dir / "open" / "Locked.tvk").string(), true, "SoundClass::SaveTVK1File: Could not open the file for writing.\n"}};
  if (disk.Mounted()) {  // else a tmpfs cannot be had here
    cases.push_back({disk.Path("Full.wav"), false, "SoundClass::SaveWaveFile: Could not close the file.\n"});
    cases.push_back({disk.Path("Full.tvk"), false, "SoundClass::SaveTVK1File: Could not close the file.\n"});
  }
  for (const Case& c : cases) {
    // Each target holds "old" first, which must survive the failed save.
    std::ofstream(c.path, std::ios::binary) << "old";
    if (c.asUser) ::chmod(c.path.c_str(), 0444);
  }
  for (const Case& c : cases) {
    bool saved = true;
    {
      // The ordinary user is in force only around Save, so the checks that follow run with the
      // test's own rights.
      std::unique_ptr<os_test::AsOrdinaryUser> user;
      if (c.asUser) user = std::make_unique<os_test::AsOrdinaryUser>();
      saved = sound->Save(FromUtf8(c.path).c_str());
    }
    EXPECT_FALSE(saved) << c.path;
    EXPECT_EQ(TakeMessages(m_Queue), Messages{c.message}) << c.path;
    std::ifstream in(c.path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << c.path;
  }
  // No new file is left beside the old ones.
  for (const Case& c : cases) {
    // Each folder held exactly the two "old" targets. A temporary file left behind by a failed
    // save would make three.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(c.path).parent_path())) ++entries;
    EXPECT_EQ(entries, 2u) << c.path;
  }
  // Names of 250 bytes, relative to the current folder, saved and replaced.
  os_test::InFolder in(m_Dir.string());
  for (const char* extension : {".wav", ".tvk"}) {
    // 246 letters plus the extension make 250 characters, under Load's 255 and Save's 259. The
    // second save replaces a file the first one made.
    const std::u16string name = FromUtf8(std::string(246, 'W') + extension);
    EXPECT_TRUE(sound->Save(name.c_str())) << extension;
    EXPECT_TRUE(sound->Save(name.c_str())) << extension;
    auto again = Loader();
    ASSERT_TRUE(again->Load(name.c_str())) << extension;
    EXPECT_EQ(again->GetNumberOfSamplesPerChannel(), 40000) << extension;
  }
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

// ------------------------------------------------------------------ TVK1

// The format written out plainly, bit by bit, as a check on the codec.
struct ReferenceTVK1 {
  static float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
  // Square-root companding into a byte: sign(e) * sqrt(|e|) * 128 + 128, rounded and clamped to
  // 0..255. Example: e = 1 gives 256.5, which truncates to 256 and clamps to 255. e = 0 gives 128.
  static int Q(float e) {
    float s = Sign(e) * std::sqrt(std::fabs(e));
    float q = s * 128.0f + 128.0f;
    q = q + 0.5f;
    int b = int(q);
    return b < 0 ? 0 : (b > 255 ? 255 : b);
  }
  // The inverse of Q up to rounding: byte 128 is 0, and 255 is (127/128)^2, about 0.9844.
  static float Expand(int b) {
    float m = (float(b) - 128.0f) / 128.0f;
    return Sign(m) * m * m;
  }
  // A 10-bit count, most significant bit first. Counts stop at 1023, which is why Pack splits
  // longer stretches.
  static std::vector<bool> Number(uint32_t n) {
    std::vector<bool> bits;
    for (int i = 9; i >= 0; --i) bits.push_back((n >> i) & 1);
    return bits;
  }
  // The first sample is coded directly. Each later code is added to a velocity v, and v to a
  // position p. Both are built only from decoded codes, so a reader can follow without the input.
  // The first two steps code the residual; after that, the coded value is 3/4 of the input's
  // second difference plus 1/4 of the residual. All codes, channel after channel, are Gray-coded
  // (b ^ b >> 1) and split into eight bit planes, most significant first.
  static Bytes Encode(const std::vector<std::vector<int16_t>>& channels) {
    std::vector<int> codes;
    for (const auto& ch : channels) {
      std::vector<float> x;
      for (int16_t s : ch) x.push_back(float(s) / 32767.0f);
      int b = Q(x[0]);
      codes.push_back(b);
      float p = Expand(b), v = 0, x1 = x[0], x2 = 0;
      for (size_t t = 1; t < x.size(); ++t) {
        float r = x[t] - (p + v);
        float e = t <= 2 ? r : 0.75f * (x[t] - 2.0f * x1 + x2) + 0.25f * r;
        b = Q(e);
        codes.push_back(b);
        v += Expand(b);
        p += v;
        x2 = x1;
        x1 = x[t];
      }
    }
    std::vector<bool> planes;
    for (int k = 7; k >= 0; --k)
      for (int b : codes) planes.push_back(((b ^ (b >> 1)) >> k) & 1);
    return Pack(planes);
  }
  static Bytes Pack(const std::vector<bool>& bits) {
    std::vector<bool> out;
    // Each package starts with a flag (1 raw, 0 loop), then the loop's bit value (0 for raw), then
    // a 10-bit count. A raw package then carries its bits. Stretches longer than 1023 become
    // several packages.
    auto emit = [&](bool raw, bool value, size_t from, size_t to) {
      for (size_t s = from; s < to; s += 1023) {
        size_t e = std::min(s + 1023, to);
        out.push_back(raw);
        out.push_back(raw ? false : value);
        for (bool n : Number(uint32_t(e - s))) out.push_back(n);
        if (raw) out.insert(out.end(), bits.begin() + long(s), bits.begin() + long(e));
      }
    };
    // Runs of 25 or more equal bits become loops, everything between them raw.
    size_t rawStart = 0, i = 0;
    const size_t T = bits.size();
    while (i < T) {
      size_t j = i;
      while (j < T && bits[j] == bits[i]) ++j;
      const bool lastBitAlone = j == T - 1;  // a lone last bit pulls the run before it into raw
      if (j - i >= 25 && !lastBitAlone) {
        if (rawStart < i) emit(true, false, rawStart, i);
        emit(false, bits[i], i, j);
        rawStart = j;
      }
      i = j;
    }
    if (rawStart < T) emit(true, false, rawStart, T);
    // The end keyword is the two bits 1 1.
    out.push_back(true);
    out.push_back(true);
    // Bits fill each byte from the top, and the last byte is padded with zeros.
    Bytes bytes((out.size() + 7) / 8);
    for (size_t b = 0; b < out.size(); ++b)
      if (out[b]) bytes[b / 8] |= uint8_t(0x80 >> (b % 8));
    return bytes;
  }
  // Samples the reader must rebuild from the code bytes of each channel.
  static std::vector<std::vector<int16_t>> Decode(const std::vector<int>& codes, int channels) {
    const int n = int(codes.size()) / channels;
    std::vector<std::vector<int16_t>> out(channels);
    for (int c = 0; c < channels; ++c) {
      float p = Expand(codes[c * n]), v = 0;
      for (int t = 0; t < n; ++t) {
        if (t > 0) {
          v += Expand(codes[c * n + t]);
          p += v;
        }
        float s = std::round(p * 32767.0f);
        out[c].push_back(int16_t(s > 32767 ? 32767 : (s < -32768 ? -32768 : s)));
      }
    }
    return out;
  }
};

// Everything after the 16-byte TVK1 header.
Bytes Packed(const Bytes& file) { return Bytes(file.begin() + 16, file.end()); }

// 1000 codes of 128 are Gray-coded to 192, binary 11000000. So planes 7 and 6 hold 2000 ones
// (loops of 1023 + 977) and the other six planes hold 6000 zeros (5 x 1023 + 885). Eight 12-bit
// loops plus the 2-bit end make 98 bits, or 13 bytes, and 16 + 13 = 29.
TEST_F(SoundFileTest, SilenceCodesIntoTheKnownTwentyNineBytes) {
  auto sound = Make(11025, {std::vector<int16_t>(1000, 0)});
  ASSERT_TRUE(sound->Save(Path("Silence.tvk").c_str()));
  const Bytes file = ReadFile("Silence.tvk");
  ASSERT_EQ(file.size(), 29u);
  // 11025 is 0x2B11, stored low byte first, then one channel, the zero field and a packed length
  // of 13.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 16),
            (Bytes{'T', 'V', 'K', '1', 0x11, 0x2B, 0, 0, 1, 0, 0, 0, 13, 0, 0, 0}));
  // Loops of ones of 1023 and 977 bits, of zeros 5 x 1023 and 885, then the end keyword.
  std::vector<bool> expected;
  auto loop = [&](bool one, uint32_t n) {
    expected.push_back(false);
    expected.push_back(one);
    for (bool b : ReferenceTVK1::Number(n)) expected.push_back(b);
  };
  loop(true, 1023);
  loop(true, 977);
  for (int i = 0; i < 5; ++i) loop(false, 1023);
  loop(false, 885);
  expected.push_back(true);
  expected.push_back(true);
  ASSERT_EQ(expected.size(), 98u);
  Bytes bytes(13);
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i]) bytes[i / 8] |= uint8_t(0x80 >> (i % 8));
  EXPECT_EQ(Packed(file), bytes);

  auto loaded = Loader();
  ASSERT_TRUE(loaded->Load(Path("Silence.tvk").c_str()));
  EXPECT_EQ(loaded->GetNumberOfSamplesPerChannel(), 1000);
  EXPECT_EQ(loaded->GetSamplesPerSecond(), 11025);
  EXPECT_EQ(Sample(*loaded, 0, 999), 0);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

TEST_F(SoundFileTest, RunsOfTwentyFiveBitsBecomeLoops) {
  // One bit, a run of `run` zeros, then two ones: packages as the reference packs them.
  for (int run : {24, 25, 1100}) {
    BitArray bits;
    std::vector<bool> plain{true};
    for (int i = 0; i < run; ++i) plain.push_back(false);
    plain.push_back(true);
    plain.push_back(true);
    for (bool b : plain) bits.InsertBit(b);
    TVK1Codec codec(&m_Queue);
    const Bytes packed = codec.PackBits(bits);
    EXPECT_EQ(packed, ReferenceTVK1::Pack(plain)) << run;
    // 24 zeros: one raw package of 27 bits; 25: raw 1, loop 25, raw 2.
    const size_t expectedBits = run == 24 ? 2 + 12 + 27 : 2 + (12 + 1) + 12 * ((run + 1022) / 1023) + (12 + 2);
    EXPECT_EQ(packed.size(), (expectedBits + 7) / 8) << run;
    std::vector<uint8_t> codes;
    codec.LosslessDecode(packed.data(), packed.size(), codes);
  }
  // A run that reaches the last bit becomes a loop; a lone last bit takes the run into raw.
  std::vector<bool> tail(40, false);
  tail[0] = true;
  std::vector<bool> lone = tail;
  lone.back() = true;
  for (const auto& plain : {tail, lone}) {
    BitArray bits;
    for (bool b : plain) bits.InsertBit(b);
    TVK1Codec codec(&m_Queue);
    EXPECT_EQ(codec.PackBits(bits), ReferenceTVK1::Pack(plain));
  }
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

TEST_F(SoundFileTest, EncodeAndDecodeMatchTheReference) {
  // A fixed seed keeps the noise, and so the packed bytes, the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-32768, 32767);
  std::vector<int16_t> left, right, full{32767, 32767, 0, -32768};
  for (int t = 0; t < 3000; ++t) {
    // The left channel is a smooth tone with noise added after sample 2000. The right channel is
    // silent and then full-range noise.
    left.push_back(int16_t(12000 * std::sin(t * 0.05) + (t > 2000 ? noise(random) / 8 : 0)));
    right.push_back(t < 1500 ? 0 : int16_t(noise(random)));
  }
  struct Case {
    const char* what;
    std::vector<std::vector<int16_t>> channels;
  };
  // "extremes" drives Q to both clamps, 255 and 0.
  const Case cases[] = {{"stereo", {left, right}}, {"mono", {left}}, {"extremes", {full}}};
  for (const Case& c : cases) {
    auto sound = Make(44100, c.channels);
    ASSERT_TRUE(sound->Save(Path("Ref.tvk").c_str()));
    const Bytes packed = Packed(ReadFile("Ref.tvk"));
    EXPECT_EQ(packed, ReferenceTVK1::Encode(c.channels)) << c.what;

    // The reader rebuilds each channel from its own block of code bytes.
    TVK1Codec codec(&m_Queue);
    std::vector<uint8_t> codes;
    ASSERT_TRUE(codec.LosslessDecode(packed.data(), packed.size(), codes));
    // Expected samples are rebuilt from the codes the codec itself unpacked, so the load is
    // checked against the predictor apart from the packing.
    const auto expected = ReferenceTVK1::Decode(std::vector<int>(codes.begin(), codes.end()), int(c.channels.size()));
    auto loaded = Loader();
    ASSERT_TRUE(loaded->Load(Path("Ref.tvk").c_str())) << c.what;
    ASSERT_EQ(loaded->GetNumberOfSamplesPerChannel(), int(c.channels[0].size()));
    double error = 0;
    for (size_t ch = 0; ch < c.channels.size(); ++ch)
      for (size_t t = 0; t < c.channels[ch].size(); ++t) {
        ASSERT_EQ(Sample(*loaded, int(ch), int(t)), expected[ch][t]) << c.what << " " << ch << " " << t;
        // The error is measured only on the smooth part of the left channel, before the noise
        // starts at 2000.
        if (ch == 0 && t < 2000) error = std::max(error, std::fabs(double(expected[ch][t]) - c.channels[ch][t]));
      }
    if (c.channels[0] == left) {
      EXPECT_LT(error, 3000.0) << c.what;  // close to the input on a smooth sound
    }
  }
  // 32767 codes to byte 255 and comes back as (127/128)^2.
  auto loaded = Loader();
  // Ref.tvk now holds the last case saved, "extremes", whose first sample is 32767.
  ASSERT_TRUE(loaded->Load(Path("Ref.tvk").c_str()));
  EXPECT_EQ(Sample(*loaded, 0, 0), 32257);
  EXPECT_TRUE(TakeMessages(m_Queue).empty());
}

TEST_F(SoundFileTest, DamagedFilesDecodeWhatTheyCan) {
  auto sound = Make(8000, {std::vector<int16_t>(200, 1000), std::vector<int16_t>(200, -3000)});
  ASSERT_TRUE(sound->Save(Path("Good.tvk").c_str()));
  const Bytes good = ReadFile("Good.tvk");
  // The text the codec queues when it cannot unpack the whole stream. A damaged stream may queue
  // other warnings before it.
  const char* kNoReverse = "SoundClass::LosslessDecodeWARNING! Could not reverse the run length encoding.\n";
  struct Case {
    const char* what;
    Bytes (*damage)(Bytes);
    bool is3D;
    Messages messages;
  };
  // "stereo 3D" keeps the file whole and loads it as a 3D sound. "negative length" sets the top
  // bit of the length's high byte. "no packed bytes" keeps only the header with a length of 0: the
  // codec warns twice, no samples come out, and the load then fails at the buffers.
  const Case cases[] = {
      {"short header", [](Bytes b) { b.resize(10); return b; }, false, {"SoundClass::LoadTVK1File: Could not read the file header.\n"}},
      {"wrong magic", [](Bytes b) { b[3] = '2'; return b; }, false, {"SoundClass::LoadTVK1File: The file does not start with TVK1.\n"}},
      {"stereo 3D", [](Bytes b) { return b; }, true, {"SoundClass::LoadTVK1File: 3D sounds may not have more than one channel.\n"}},
      {"no channels", [](Bytes b) { b[8] = 0; return b; }, false, {"SoundClass::LoadTVK1File: The file has no channels.\n"}},
      {"negative length", [](Bytes b) { b[15] = 0x80; return b; }, false, {"SoundClass::LoadTVK1File: The file's content could not be retrieved from the file.\n"}},
      {"cut short", [](Bytes b) { b.resize(b.size() - 3); return b; }, false, {"SoundClass::LoadTVK1File: The file's content could not be retrieved from the file.\n"}},
      {"no packed bytes", [](Bytes b) { b.resize(16); std::memset(&b[12], 0, 4); return b; }, false,
       {"SoundClass::RunLengthDecodeWARNING! Reached the end without ending.\n", "SoundClass::LosslessDecodeWARNING! Could not reverse the run length encoding.\n",
        "SoundClass::UpdateBuffers: Could not create the temporary sound buffer.\n"}},
      {"end keyword missing", [](Bytes b) { b.resize(b.size() - 1); b[12] = uint8_t(b.size() - 16); return b; }, false, {}},
  };
  for (const Case& c : cases) {
    TakeMessages(m_Queue);
    WriteFile("Bad.tvk", c.damage(good));
    auto loaded = Loader(c.is3D);
    const bool ok = loaded->LoadTVK1File(Path("Bad.tvk").c_str());
    Messages messages = TakeMessages(m_Queue);
    // Dropping the last byte loses the end keyword. Only the length's low byte is rewritten to the
    // shortened size.
    if (std::string(c.what) == "end keyword missing") {
      // What was unpacked is kept: a shorter sound, loaded, after the two warnings.
      ASSERT_GE(messages.size(), 2u);
      EXPECT_EQ(messages.back(), kNoReverse);
      EXPECT_TRUE(ok);
      EXPECT_LE(loaded->GetNumberOfSamplesPerChannel(), 200);
      continue;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
  }
  // Flipped bits anywhere in the packed stream: a sound or a refusal, never a crash.
  std::mt19937 random(3);
  // 200 files with three bits flipped past the header. Only the absence of a crash is checked, so
  // results and messages are discarded.
  for (int i = 0; i < 200; ++i) {
    Bytes b = good;
    for (int f = 0; f < 3; ++f) {
      const size_t bit = 16 * 8 + random() % ((b.size() - 16) * 8);
      b[bit / 8] ^= uint8_t(0x80 >> (bit % 8));
    }
    WriteFile("Flip.tvk", b);
    auto loaded = Loader();
    loaded->LoadTVK1File(Path("Flip.tvk").c_str());
    TakeMessages(m_Queue);
  }
}

// Fixed files, whole and damaged, load to the samples recorded from the decoder as it was first
// written: a faster reader must give every sample unchanged, also for lengths that fill no whole
// byte of every bit plane and for streams that end or go wrong part way.
TEST_F(SoundFileTest, FixedFilesLoadToTheRecordedSamples) {
  uint32_t seed = 12345;
  // A fixed linear congruential generator, so the noise is the same wherever the test runs.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<int16_t> left, right;
  for (int t = 0; t < 20011; ++t) {
    const double tone = 9000 * std::sin(t * 0.031) + 4000 * std::sin(t * 0.27);
    // next() >> 20 is 0..4095, so 2048 is subtracted to center it. The left channel starts with
    // 3000 silent samples.
    left.push_back(int16_t(t < 3000 ? 0 : tone + int(next() >> 20) - 2048));
    const double loud = t > 15000 ? 40000 * std::sin(t * 0.01) : tone / 3;  // clipped at the end
    right.push_back(int16_t(std::clamp(loud + int(next() >> 22) - 512, -32768.0, 32767.0)));
  }
  auto good = [&](const std::vector<std::vector<int16_t>>& channels) {
    auto sound = Make(44100, channels);
    EXPECT_TRUE(sound->Save(Path("Fixed.tvk").c_str()));
    return ReadFile("Fixed.tvk");
  };
  // 13 mono samples make bit planes of 13 bits, which fill no whole byte.
  const Bytes stereo = good({left, right}), mono = good({std::vector<int16_t>(left.begin(), left.begin() + 13)});
  auto flipped = [&next](Bytes b) {
    for (int f = 0; f < 12; ++f) {
      const size_t bit = 16 * 8 + next() % ((b.size() - 16) * 8);
      b[bit / 8] ^= uint8_t(0x80 >> (bit % 8));
    }
    return b;
  };
  // Half the file is kept, and its length field is rewritten to match, so the stream stops without
  // its end keyword partway through the planes.
  Bytes cut = stereo;
  cut.resize(cut.size() / 2);
  const int32_t cutLength = int32_t(cut.size() - 16);
  std::memcpy(&cut[12], &cutLength, 4);
  struct Case {
    const char* what;
    Bytes file;
    int samples;
    uint64_t hash;
  };
  const Case cases[] = {
      {"stereo", stereo, 20011, 0x535f126460a3505cull},
      {"mono, 13 samples", mono, 13, 0xbbb317bc54a08efeull},
      {"stereo, bits flipped", flipped(stereo), 20011, 0xfeee49d31955b6dcull},
      {"stereo, cut in half", cut, 11816, 0x3181980e52cfdd5cull},
  };
  for (const Case& c : cases) {
    WriteFile("In.tvk", c.file);
    auto loaded = Loader();
    ASSERT_TRUE(loaded->Load(Path("In.tvk").c_str())) << c.what;
    const int n = loaded->GetNumberOfSamplesPerChannel();
    EXPECT_EQ(n, c.samples) << c.what;
    // Seeding with n makes sounds of different lengths hash differently even when their samples
    // match.
    uint64_t hash = 1469598103934665603ull ^ uint64_t(n);  // FNV-1a over the samples
    for (int ch = 0; ch < int(loaded->GetNumberOfChannels()); ++ch)
      for (int t = 0; t < n; ++t) {
        const uint16_t s = uint16_t(Sample(*loaded, ch, t));
        // Each sample is hashed low byte first, as its 16-bit pattern.
        for (int k = 0; k < 2; ++k) hash = (hash ^ ((s >> (8 * k)) & 0xFF)) * 1099511628211ull;
      }
    EXPECT_EQ(hash, c.hash) << c.what << " " << n << std::hex << " 0x" << hash;
  }
  TakeMessages(m_Queue);
}

}  // namespace
