// BMP, PNG and JPG files in memory: the variants of BMP that writers produce, round trips through
// each writer, and malformed files of every format refused.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>, which it needs

#include "platform/gpu/ImageData.h"
#include "platform/gpu/ImageFiles.h"
#include "platform/gpu/testing/RgbaImageFile.h"

namespace gpu {
namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;  // 0xAABBGGRR, as R8G8B8A8 bytes read in little-endian order

void Put(Bytes& v, size_t at, uint32_t x, int size = 4) {
  if (v.size() < at + size_t(size)) v.resize(at + size_t(size), 0);
  for (int i = 0; i < size; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// A BMP file: the info header (12 bytes for the old form, else 40 or more), then extra (masks
// or palette), then the pixel rows as given, in file order.
struct BmpSpec {
  uint32_t infoSize = 40;
  int32_t width = 2, height = 2;
  uint32_t bits = 24, compression = 0, colorsUsed = 0;
  Bytes extra, rows;
  uint32_t headerMasks[4] = {};  // written into headers of 56 bytes or more
};
Bytes MakeBmp(const BmpSpec& s) {
  Bytes f(14 + s.infoSize, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put(f, 10, uint32_t(14 + s.infoSize + s.extra.size()));
  Put(f, 14, s.infoSize);
  if (s.infoSize == 12) {
    Put(f, 18, uint32_t(s.width), 2);
    Put(f, 20, uint32_t(s.height), 2);
    Put(f, 22, 1, 2);
    Put(f, 24, s.bits, 2);
  } else {
    Put(f, 18, uint32_t(s.width));
    Put(f, 22, uint32_t(s.height));
    Put(f, 26, 1, 2);
    Put(f, 28, s.bits, 2);
    Put(f, 30, s.compression);
    Put(f, 46, s.colorsUsed);
    if (s.infoSize >= 56)
      for (int i = 0; i < 4; ++i) Put(f, 54 + 4 * size_t(i), s.headerMasks[i]);
  }
  f.insert(f.end(), s.extra.begin(), s.extra.end());
  f.insert(f.end(), s.rows.begin(), s.rows.end());
  Put(f, 2, uint32_t(f.size()));
  return f;
}

Pixels Read(const Bytes& file, uint32_t* width = nullptr) {
  ImageData image;
  if (!ReadRgbaImage(file.data(), file.size(), image) || image.subresources.size() != 1) return {};
  if (width) *width = image.width;
  const Bytes& b = image.subresources[0];
  if (b.size() != size_t(image.width) * image.height * 4) return {};
  Pixels p(b.size() / 4);
  std::memcpy(p.data(), b.data(), b.size());
  return p;
}

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;
// Palette entries and 24-bit pixels are stored blue, green, red.
const Bytes kPalette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};

}  // namespace

// Every variant holds the same picture, red and green on the top row, blue and white below,
// unless it says otherwise; a positive height stores the bottom row first.
TEST(RgbaCodecs, BmpVariantsReadTopRowFirst) {
  const Pixels corners = {kRed, kGreen, kBlue, kWhite};
  BmpSpec bgr;
  bgr.rows = {255, 0, 0, 255, 255, 255, 0, 0, /**/ 0, 0, 255, 0, 255, 0, 0, 0};
  BmpSpec topDown = bgr;
  topDown.height = -2;
  topDown.rows = {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0};
  BmpSpec old = bgr;
  old.infoSize = 12;
  BmpSpec indexed8;
  indexed8.bits = 8;
  indexed8.colorsUsed = 4;
  indexed8.extra = kPalette;
  indexed8.rows = {2, 3, 0, 0, 0, 1, 0, 0};
  BmpSpec indexed4 = indexed8;
  indexed4.bits = 4;
  indexed4.rows = {0x23, 0, 0, 0, 0x01, 0, 0, 0};
  BmpSpec indexed1 = indexed8;  // red and green as the two colours, a 1 0 / 0 1 pattern
  indexed1.bits = 1;
  indexed1.colorsUsed = 2;
  indexed1.rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  BmpSpec beyondPalette = indexed8;  // index 7 of a palette of 4: black
  beyondPalette.rows = {2, 7, 0, 0, 0, 1, 0, 0};
  BmpSpec rgb555;
  rgb555.bits = 16;
  rgb555.rows = {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03};
  BmpSpec rgb565 = rgb555;
  rgb565.compression = 3;
  for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put(rgb565.extra, rgb565.extra.size(), m);
  rgb565.rows = {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07};
  BmpSpec xrgb;  // 32 bits without masks: the fourth bytes all zero read as opaque
  xrgb.bits = 32;
  xrgb.rows = {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  BmpSpec rgbaMasks = xrgb;  // masks in a 56-byte header, red in the low byte, alpha kept
  rgbaMasks.infoSize = 56;
  rgbaMasks.compression = 3;
  rgbaMasks.headerMasks[0] = 0xFF;
  rgbaMasks.headerMasks[1] = 0xFF00;
  rgbaMasks.headerMasks[2] = 0xFF0000;
  rgbaMasks.headerMasks[3] = 0xFF000000;
  rgbaMasks.rows = {0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255};
  const struct {
    const char* name;
    BmpSpec spec;
    Pixels expected;
  } cases[] = {
      {"24 bits bottom-up", bgr, corners},
      {"24 bits top-down", topDown, corners},
      {"12-byte header", old, corners},
      {"8 bits", indexed8, corners},
      {"4 bits", indexed4, corners},
      {"1 bit", indexed1, {kRed, kGreen, kGreen, kRed}},
      {"index past the palette", beyondPalette, {kRed, kGreen, kBlue, 0xFF000000}},
      {"16 bits 5-5-5", rgb555, corners},
      {"16 bits 5-6-5 masks after the header", rgb565, corners},
      {"32 bits without alpha", xrgb, corners},
      {"32 bits with masks and alpha", rgbaMasks, {kRed, kGreen, kBlue, 0x80FFFFFF}},
  };
  for (const auto& c : cases) {
    const Bytes file = MakeBmp(c.spec);
    EXPECT_EQ(Read(file), c.expected) << c.name;
    D3DX11_IMAGE_INFO info;
    ASSERT_EQ(GetImageInfoFromMemory(file.data(), file.size(), &info), S_OK) << c.name;
    EXPECT_EQ(info.Width, 2u) << c.name;
    EXPECT_EQ(info.Height, 2u) << c.name;
    EXPECT_EQ(info.ImageFileFormat, D3DX11_IFF_BMP) << c.name;
  }
}

// Quadrants of 8 x 8 pixels, so that JPEG's blocks are each of one colour.
TEST(RgbaCodecs, EachWriterRoundTripsThroughItsReader) {
  constexpr uint32_t kSide = 16;
  Pixels picture(kSide * kSide);
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) picture[y * kSide + x] = (y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : 0x80FFFFFF));
  const uint8_t* rgba = reinterpret_cast<const uint8_t*>(picture.data());
  const struct {
    RgbaFileFormat format;
    D3DX11_IMAGE_FILE_FORMAT fileFormat;
    int tolerance;
    bool alpha;
  } cases[] = {{RgbaFileFormat::Png, D3DX11_IFF_PNG, 0, true},
               {RgbaFileFormat::Bmp, D3DX11_IFF_BMP, 0, false},
               {RgbaFileFormat::Jpg, D3DX11_IFF_JPG, 3, false}};
  for (const auto& c : cases) {
    const Bytes file = test::RgbaImageFile(c.format, rgba, kSide, kSide);
    ImageData image;
    D3DX11_IMAGE_FILE_FORMAT format;
    ASSERT_EQ(ReadImageFromMemory(file.data(), file.size(), image, &format), S_OK) << c.fileFormat;
    EXPECT_EQ(format, c.fileFormat);
    ASSERT_EQ(image.width, kSide);
    ASSERT_EQ(image.height, kSide);
    const Bytes& got = image.subresources.at(0);
    for (size_t i = 0; i < got.size(); ++i) {
      const int want = i % 4 == 3 && !c.alpha ? 255 : rgba[i];
      ASSERT_NEAR(got[i], want, c.tolerance) << "format " << c.fileFormat << " byte " << i;
    }
  }
  EXPECT_TRUE(test::RgbaImageFile(RgbaFileFormat::Png, rgba, 0, kSide).empty());
  EXPECT_TRUE(test::RgbaImageFile(RgbaFileFormat::Bmp, rgba, 16385, 1).empty());
}

TEST(RgbaCodecs, MalformedFilesAreRefused) {
  const Pixels quad = {kRed, kGreen, kBlue, kWhite};
  const uint8_t* rgba = reinterpret_cast<const uint8_t*>(quad.data());
  const Bytes png = test::RgbaImageFile(RgbaFileFormat::Png, rgba, 2, 2);
  const Bytes jpg = test::RgbaImageFile(RgbaFileFormat::Jpg, rgba, 2, 2);
  Bytes badCrc = png;
  badCrc[20] ^= 1;  // inside the header chunk
  Pixels noise(64 * 64);
  uint32_t seed = 1;
  for (uint32_t& p : noise) p = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
  const Bytes noisyJpg = test::RgbaImageFile(RgbaFileFormat::Jpg, reinterpret_cast<const uint8_t*>(noise.data()), 64, 64);
  // Code lengths that count 257 codes in a table of at most 256.
  const Bytes huffmanOverflow = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x14, 0x00, 0, 0, 0, 0, 0, 0, 0,
                                 0,    0,    0,    0,    0,    0,    0,    0xFF, 0x02};
  BmpSpec bmp;
  bmp.rows = Bytes(16, 0);
  auto bmpWith = [&](auto change) {
    BmpSpec s = bmp;
    change(s);
    return MakeBmp(s);
  };
  Bytes bmpCut = MakeBmp(bmp);
  bmpCut.pop_back();
  Bytes bmpPlanes = MakeBmp(bmp);
  bmpPlanes[26] = 2;
  Bytes paletteCut = bmpWith([](BmpSpec& s) { s.bits = 8; s.colorsUsed = 200; s.extra = kPalette; s.rows.clear(); });
  const std::pair<const char*, Bytes> cases[] = {
      {"png signature only", Bytes(png.begin(), png.begin() + 8)},
      {"png cut in half", Bytes(png.begin(), png.begin() + long(png.size() / 2))},
      {"png bad crc", badCrc},
      {"jpg huffman table overflow", huffmanOverflow},
      {"jpg cut after the start", Bytes(jpg.begin(), jpg.begin() + 4)},
      {"bmp header only", Bytes(bmpCut.begin(), bmpCut.begin() + 30)},
      {"bmp pixels cut", bmpCut},
      {"bmp 7 bits", bmpWith([](BmpSpec& s) { s.bits = 7; })},
      {"bmp run-length", bmpWith([](BmpSpec& s) { s.bits = 8; s.compression = 1; })},
      {"bmp masks on 24 bits", bmpWith([](BmpSpec& s) { s.compression = 3; })},
      {"bmp zero width", bmpWith([](BmpSpec& s) { s.width = 0; })},
      {"bmp too wide", bmpWith([](BmpSpec& s) { s.width = 16385; })},
      {"bmp most negative height", bmpWith([](BmpSpec& s) { s.height = INT32_MIN; })},
      {"bmp header size 20", bmpWith([](BmpSpec& s) { s.infoSize = 20; })},
      {"bmp two planes", bmpPlanes},
      {"bmp palette cut", paletteCut},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
  };
  for (const auto& [name, bytes] : cases) {
    ImageData image;
    EXPECT_EQ(ReadImageFromMemory(bytes.data(), bytes.size(), image, nullptr), E_FAIL) << name;
    D3DX11_IMAGE_INFO info;
    EXPECT_EQ(GetImageInfoFromMemory(bytes.data(), bytes.size(), &info), E_FAIL) << name;
  }
  // A JPEG whose data ends early has a whole header: its size is told, its pixels are refused.
  const Bytes halfJpg(noisyJpg.begin(), noisyJpg.begin() + long(noisyJpg.size() / 2));
  ImageData image;
  EXPECT_EQ(ReadImageFromMemory(halfJpg.data(), halfJpg.size(), image, nullptr), E_FAIL);
  D3DX11_IMAGE_INFO info;
  EXPECT_EQ(GetImageInfoFromMemory(halfJpg.data(), halfJpg.size(), &info), S_OK);
}

namespace {

Bytes TestFile(const std::string& name) {
  std::ifstream in(std::string(QUELM_GPU_TESTDATA) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The peak memory of this process in bytes.
long PeakBytes() {
  rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

// What a read in a child process did, as the bits of its exit status.
enum : int { kHeaderRead = 1, kPixelsRead = 2, kTookMemory = 4 };

// Reads a file in a child of its own, whose peak memory starts at what it holds at the fork. The
// pixels are read only once the header read has refused the file, so a reader that lets a file
// through its checks never makes the image the file declares.
int ReadInChild(const Bytes& file) {
  const pid_t child = ::fork();
  if (child == 0) {
    const long before = PeakBytes();
    int result = 0;
    D3DX11_IMAGE_INFO info;
    ImageData image;
    if (GetImageInfoFromMemory(file.data(), file.size(), &info) != E_FAIL)
      result |= kHeaderRead;
    else if (ReadImageFromMemory(file.data(), file.size(), image, nullptr) != E_FAIL)
      result |= kPixelsRead;
    if (PeakBytes() - before > (64L << 20)) result |= kTookMemory;
    ::_exit(result);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The file with `bytes` of comment segments after its start marker.
Bytes WithComments(const Bytes& file, size_t bytes) {
  Bytes out(file.begin(), file.begin() + 2);
  while (bytes > 0) {
    const size_t n = std::min<size_t>(bytes, 65533);
    out.insert(out.end(), {0xFF, 0xFE, uint8_t((n + 2) >> 8), uint8_t(n + 2)});
    out.insert(out.end(), n, 'x');
    bytes -= n;
  }
  out.insert(out.end(), file.begin() + 2, file.end());
  return out;
}

// A JPEG's markers in file order, each with the offset of its 0xFF byte: segments are passed over
// by their lengths, a scan's data up to the first marker that is not a restart marker (0xFF 0x00
// and 0xFF 0xD0 to 0xD7 belong to the data).
struct Marker {
  size_t at;
  uint8_t code;
};
std::vector<Marker> Markers(const Bytes& file) {
  std::vector<Marker> markers;
  for (size_t at = 2; at + 2 <= file.size() && file[at] == 0xFF;) {
    const uint8_t code = file[at + 1];
    markers.push_back({at, code});
    if (code == 0xD9 || at + 4 > file.size()) break;
    at += 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    if (code == 0xDA)
      while (at + 1 < file.size() && !(file[at] == 0xFF && file[at + 1] != 0 && (file[at + 1] & 0xF8) != 0xD0)) ++at;
  }
  return markers;
}

// The offset of the file's first marker `code` at or after `from`, or 0 when there is none.
size_t MarkerAt(const Bytes& file, uint8_t code, size_t from = 0) {
  for (const Marker& m : Markers(file))
    if (m.code == code && m.at >= from) return m.at;
  return 0;
}

// The offset of the n-th of the file's markers `code`, from 0 (from -1, the last, backwards), or 0.
size_t NthMarker(const Bytes& file, uint8_t code, int n) {
  std::vector<size_t> found;
  for (const Marker& m : Markers(file))
    if (m.code == code) found.push_back(m.at);
  const long index = n < 0 ? long(found.size()) + n : n;
  return index >= 0 && index < long(found.size()) ? found[size_t(index)] : 0;
}

size_t SegmentEnd(const Bytes& file, size_t at) { return at + 2 + (size_t(file.at(at + 2)) << 8 | file.at(at + 3)); }

// The file with the successive-approximation byte of its first scan header set, which a
// sequential file ignores (the decoder warns about it first).
Bytes WithScanAhAl(Bytes file) {
  const size_t scan = MarkerAt(file, 0xDA);
  if (scan == 0) return {};
  file.at(SegmentEnd(file, scan) - 1) = 0x11;
  return file;
}

Bytes FirstHalf(const Bytes& file) { return Bytes(file.begin(), file.begin() + long(file.size() / 2)); }
Bytes FirstBytes(const Bytes& file, size_t n) { return Bytes(file.begin(), file.begin() + long(std::min(n, file.size()))); }

// The file without its end marker, all of its scan data kept.
Bytes WithoutEnd(const Bytes& file) {
  const std::vector<Marker> markers = Markers(file);
  if (markers.empty() || markers.back().code != 0xD9) return {};
  return FirstBytes(file, markers.back().at);
}

// The file cut among the code counts of the first Huffman table in its second half: the library
// finds the end of the data (a warning), then counts made of the bytes it puts there (an error).
Bytes CutInsideLaterHuffmanTable(const Bytes& file) {
  const size_t at = MarkerAt(file, 0xC4, file.size() / 2);
  if (at == 0 || file.size() - at < 21) return {};
  return FirstBytes(file, at + 5 + 8);  // marker, length, table number, half of the 16 counts
}

// The file with the image height in its frame header changed.
Bytes WithHeight(Bytes file, uint16_t height) {
  size_t frame = MarkerAt(file, 0xC0);
  if (frame == 0) frame = MarkerAt(file, 0xC2);
  if (frame == 0) return {};
  file.at(frame + 5) = uint8_t(height >> 8);
  file.at(frame + 6) = uint8_t(height);
  return file;
}

// The file without any segment of marker `code`.
Bytes WithoutSegments(Bytes file, uint8_t code) {
  const std::vector<Marker> markers = Markers(file);
  for (auto m = markers.rbegin(); m != markers.rend(); ++m)
    if (m->code == code) file.erase(file.begin() + long(m->at), file.begin() + long(SegmentEnd(file, m->at)));
  return file;
}

// The offsets of the markers that end the file's scans (the first marker after each scan's data).
std::vector<size_t> ScanEnds(const Bytes& file) {
  const std::vector<Marker> markers = Markers(file);
  std::vector<size_t> ends;
  for (size_t i = 0; i + 1 < markers.size(); ++i)
    if (markers[i].code == 0xDA) ends.push_back(markers[i + 1].at);
  return ends;
}

// The offsets of the restart markers inside the file's scans.
std::vector<size_t> RestartMarkers(const Bytes& file) {
  std::vector<size_t> found;
  const std::vector<Marker> markers = Markers(file);
  for (size_t i = 0; i + 1 < markers.size(); ++i)
    if (markers[i].code == 0xDA)
      for (size_t at = SegmentEnd(file, markers[i].at); at + 1 < markers[i + 1].at; ++at)
        if (file[at] == 0xFF && (file[at + 1] & 0xF8) == 0xD0) found.push_back(at);
  return found;
}

// The file with `count` bytes that belong to no segment put before each marker at the offsets
// given. After a scan's data, the library notices only what its Huffman decoder did not read
// ahead (up to 8 bytes).
Bytes WithStrayBytes(Bytes file, std::vector<size_t> at, size_t count = 16) {
  if (at.empty() || std::find(at.begin(), at.end(), size_t(0)) != at.end()) return {};
  std::sort(at.rbegin(), at.rend());  // from the last, so that the offsets before stay good
  for (const size_t where : at)
    for (size_t i = 0; i < count; ++i) file.insert(file.begin() + long(where), uint8_t(0x10 + i));
  return file;
}

Bytes WithByteFlipped(Bytes file, size_t at, uint8_t bits) {
  file.at(at) ^= bits;
  return file;
}

// A JPEG made with the library's own compressor, for the kinds of file the writer does not make:
// square pixels of 1 byte (grey), 3 (RGB) or 4 (CMYK, as the file is to store them), stored as `file`,
// without chroma subsampling, progressive or not (or in the scans given), with or without an
// Adobe marker, with the standard Huffman tables or ones made for the image (optimized).
struct JpegSpec {
  J_COLOR_SPACE input = JCS_RGB, file = JCS_YCbCr;
  bool progressive = false, adobe = false, optimized = false;
  std::vector<jpeg_scan_info> scans = {};
  int restartInRows = 0;  // a restart marker after every so many rows of blocks, or none
};
Bytes MakeJpeg(const JpegSpec& s, const Bytes& pixels, uint32_t side) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = info.image_height = side;
  info.input_components = s.input == JCS_CMYK ? 4 : s.input == JCS_GRAYSCALE ? 1 : 3;
  info.in_color_space = s.input;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, s.file);
  jpeg_set_quality(&info, 95, TRUE);
  for (int i = 0; i < info.num_components; ++i) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  info.write_Adobe_marker = s.adobe;
  info.optimize_coding = s.optimized;
  info.restart_in_rows = s.restartInRows;
  if (s.progressive) jpeg_simple_progression(&info);
  if (!s.scans.empty()) {
    info.scan_info = s.scans.data();
    info.num_scans = int(s.scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < side) {
    JSAMPROW row = const_cast<uint8_t*>(&pixels.at(size_t(info.next_scanline) * side * size_t(info.input_components)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes file(buffer, buffer + length);
  std::free(buffer);
  return file;
}

// A progression of 960 scans, each of one coefficient of one of three components: its first four
// bits left out, then added one by one.
std::vector<jpeg_scan_info> ScanPerCoefficientBit() {
  std::vector<jpeg_scan_info> scans;
  for (int component = 0; component < 3; ++component)
    for (int k = 0; k < 64; ++k)
      for (int al = 4; al >= 0; --al) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.component_index[0] = component;
        scan.Ss = scan.Se = k;
        scan.Ah = al == 4 ? 0 : al + 1;
        scan.Al = al;
        scans.push_back(scan);
      }
  return scans;
}

// A sequential file in three scans, one per component.
std::vector<jpeg_scan_info> ScanPerComponent() {
  std::vector<jpeg_scan_info> scans(3);
  for (int component = 0; component < 3; ++component) {
    scans[size_t(component)].comps_in_scan = 1;
    scans[size_t(component)].component_index[0] = component;
    scans[size_t(component)].Se = 63;
  }
  return scans;
}

}  // namespace

TEST(RgbaCodecs, ShortFilesThatDeclareHugeImagesAreRefusedWithoutTheirMemory) {
  // A 69-byte PNG, a 159-byte JPEG and a 263-byte arithmetic-coded JPEG whose headers declare
  // 16384 x 16384 pixels (the last is a 16 x 16 file with its size raised); the JPEG again with
  // 320 KiB of comments, which hold no image data, and with its scan header's ignored
  // successive-approximation byte set besides, whose warning comes before the one of its end.
  const Bytes jpg = TestFile("declares_16384_square.jpg");
  ASSERT_EQ(jpg.size(), 159u);
  const Bytes padded = WithComments(jpg, 320 << 10);
  const std::pair<const char*, Bytes> files[] = {
      {"png", TestFile("declares_16384_square.png")},
      {"jpg", jpg},
      {"arithmetic jpg", TestFile("declares_16384_square_arithmetic.jpg")},
      {"jpg with comments", padded},
      {"jpg with comments and Ah/Al set", WithScanAhAl(padded)},
  };
  ASSERT_EQ(files[0].second.size(), 69u);
  ASSERT_EQ(files[2].second.size(), 263u);
  for (const auto& [name, file] : files)
    EXPECT_EQ(ReadInChild(file), 0) << name << ": 1 the header read succeeded, 2 the pixel read, 4 more than 64 MiB were taken";
}

TEST(RgbaCodecs, JpegsWithDamagedDataAreRefusedAndCmykOnesLoadAsRgb) {
  uint32_t seed = 1;
  Bytes noise(64 * 64 * 4);  // the RGB files take the first three quarters
  for (uint8_t& b : noise) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  const Bytes baseline = MakeJpeg({}, noise, 64);
  const Bytes progressive = MakeJpeg({.progressive = true}, noise, 64);
  const Bytes threeScans = MakeJpeg({.scans = ScanPerComponent()}, noise, 64);
  const Bytes restarts = MakeJpeg({.restartInRows = 1}, noise, 64);
  const Bytes optimizedCmyk = MakeJpeg({.input = JCS_CMYK, .file = JCS_CMYK, .optimized = true}, noise, 64);
  // A change in the middle of the scan that puts the Huffman decoder out of step: the blocks end
  // before the data does, and the library passes over the rest as stray bytes.
  const size_t scanData = SegmentEnd(baseline, MarkerAt(baseline, 0xDA));
  const Bytes changedByte = WithByteFlipped(baseline, (scanData + baseline.size()) / 2 + 37, 0x10);
  Bytes cutThenEnd = FirstHalf(baseline);
  cutThenEnd.insert(cutThenEnd.end(), {0xFF, 0xD9});
  // Quadrants of 8 x 8 pixels in inks: cyan, magenta and yellow, half black, none; Adobe's files
  // store each ink inverted (255 is none). The grey picture's quadrants go from black to white.
  Bytes inks(16 * 16 * 4), invertedInks(inks.size()), greys(16 * 16);
  const uint8_t quadrantInks[4][4] = {{255, 0, 0, 0}, {0, 255, 255, 0}, {0, 0, 0, 128}, {0, 0, 0, 0}};
  for (size_t i = 0; i < inks.size(); ++i) {
    const size_t pixel = i / 4, x = pixel % 16, y = pixel / 16;
    inks[i] = quadrantInks[(y / 8) * 2 + x / 8][i % 4];
    invertedInks[i] = uint8_t(255 - inks[i]);
    if (i % 4 == 0) greys[pixel] = uint8_t(85 * ((y / 8) * 2 + x / 8));
  }
  const Pixels quadrants = {0xFFFFFF00, kRed, 0xFF7F7F7F, kWhite};  // cyan, red, grey, white
  struct Case {
    std::string name;
    Bytes file;
    bool loads;
    Pixels expected = {};         // the quadrants' colours, when they are checked
    const Bytes* same = nullptr;  // a file whose pixels these must be exactly, when they are checked,
    uint32_t sameRows = 64;       // in this many rows from the top
  };
  std::vector<Case> cases = {
      {"baseline", baseline, true},
      {"progressive", progressive, true},
      {"baseline with Ah/Al set", WithScanAhAl(baseline), true},
      {"progressive cut in half", FirstHalf(progressive), false},
      {"progressive cut inside a Huffman table", CutInsideLaterHuffmanTable(progressive), false},
      {"baseline with Ah/Al set cut in half", FirstHalf(WithScanAhAl(baseline)), false},
      {"progressive in 960 scans", MakeJpeg({.scans = ScanPerCoefficientBit()}, noise, 64), false},
      // The scans' data running out before their blocks do, or out of step with its restart markers.
      {"baseline cut in half, then its end marker", cutThenEnd, false},
      {"baseline declaring twice its height", WithHeight(baseline, 128), false},
      {"restart marker out of order", WithByteFlipped(restarts, RestartMarkers(restarts).at(2) + 1, 0x04), false},
      // Data left over after the blocks that the frame header declares, or after a change that put
      // the decoder out of step, or read with the standard Huffman tables in place of the file's
      // own: the library decodes every block and passes over the rest as stray bytes, as every
      // viewer does.
      {"baseline declaring half its height", WithHeight(baseline, 32), true, {}, &baseline, 32},
      {"progressive declaring half its height", WithHeight(progressive, 32), true, {}, &progressive, 32},
      {"baseline with a byte of its scan changed", changedByte, true},
      {"optimized cmyk", optimizedCmyk, true},
      {"optimized cmyk without its Huffman tables", WithoutSegments(optimizedCmyk, 0xC4), true},
      // Stray bytes wherever they come: between header segments, before a scan, after each scan,
      // before restart markers.
      {"baseline with stray bytes between header segments", WithStrayBytes(baseline, {MarkerAt(baseline, 0xDB)}), true, {}, &baseline},
      {"baseline with stray bytes before its scan", WithStrayBytes(baseline, {MarkerAt(baseline, 0xDA)}), true, {}, &baseline},
      {"sequential in three scans with stray bytes after each", WithStrayBytes(threeScans, ScanEnds(threeScans)), true, {}, &threeScans},
      {"restart markers", restarts, true, {}, &baseline},
      {"12 stray bytes before each restart marker", WithStrayBytes(restarts, RestartMarkers(restarts), 12), true, {}, &restarts},
      // All scan data there, only the end marker missing; or data missing besides.
      {"baseline without its end marker", WithoutEnd(baseline), true, {}, &baseline},
      {"baseline cut inside its end marker", FirstBytes(baseline, baseline.size() - 1), true, {}, &baseline},
      {"progressive without its end marker", WithoutEnd(progressive), true, {}, &progressive},
      {"sequential in three scans without its end marker", WithoutEnd(threeScans), true, {}, &threeScans},
      {"baseline without its end marker and last data byte", FirstBytes(baseline, baseline.size() - 3), false},
      {"progressive without its end marker and last data byte", FirstBytes(progressive, progressive.size() - 3), false},
      {"progressive cut before its last scan", FirstBytes(progressive, NthMarker(progressive, 0xDA, -1)), false},
      {"sequential in three scans cut before its last scan", FirstBytes(threeScans, NthMarker(threeScans, 0xDA, -1)), false},
      {"grey", MakeJpeg({.input = JCS_GRAYSCALE, .file = JCS_GRAYSCALE}, greys, 16), true,
       {0xFF000000, 0xFF555555, 0xFFAAAAAA, kWhite}},
      {"cmyk", MakeJpeg({.input = JCS_CMYK, .file = JCS_CMYK}, inks, 16), true, quadrants},
      {"adobe cmyk", MakeJpeg({.input = JCS_CMYK, .file = JCS_CMYK, .adobe = true}, invertedInks, 16), true, quadrants},
      {"adobe ycck", MakeJpeg({.input = JCS_CMYK, .file = JCS_YCCK, .adobe = true}, invertedInks, 16), true, quadrants},
  };
  // Encoders pad before the end marker, and between progressive scans.
  for (size_t n = 1; n <= 16; ++n) {
    cases.push_back({std::to_string(n) + " stray bytes before the end marker", WithStrayBytes(baseline, ScanEnds(baseline), n), true,
                     {}, &baseline});
    cases.push_back({std::to_string(n) + " stray bytes after each progressive scan",
                     WithStrayBytes(progressive, ScanEnds(progressive), n), true, {}, &progressive});
  }
  for (const Case& c : cases) {
    ImageData image;
    if (c.file.size() <= 2) {
      ADD_FAILURE() << c.name << ": the file was not made";
      continue;
    }
    EXPECT_EQ(ReadImageFromMemory(c.file.data(), c.file.size(), image, nullptr), c.loads ? S_OK : E_FAIL) << c.name;
    if (image.subresources.empty()) continue;
    const Bytes& got = image.subresources.at(0);
    if (c.same) {
      ImageData clean;
      ASSERT_EQ(ReadImageFromMemory(c.same->data(), c.same->size(), clean, nullptr), S_OK) << c.name;
      const size_t bytes = size_t(c.sameRows) * clean.width * 4;
      ASSERT_EQ(image.width, clean.width) << c.name;
      ASSERT_EQ(got.size(), bytes) << c.name;
      EXPECT_TRUE(std::equal(got.begin(), got.end(), clean.subresources.at(0).begin())) << c.name << ": other pixels";
    }
    if (c.expected.empty()) continue;
    ASSERT_EQ(image.width, 16u) << c.name;
    for (size_t q = 0; q < 4; ++q) {
      const size_t at = ((q / 2 * 8 + 4) * 16 + q % 2 * 8 + 4) * 4;
      for (size_t channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(got[at + channel], uint8_t(c.expected[q] >> (8 * channel)), 4) << c.name << " quadrant " << q << " channel " << channel;
    }
  }
}

TEST(RgbaCodecs, ArithmeticCodedJpegsAreRefused) {
  // A whole 16 x 16 file: arithmetic coding can claim a huge image in a few bytes and does not
  // show where its data ends, so no such file is read.
  const Bytes file = TestFile("arithmetic_16x16.jpg");
  ImageData image;
  D3DX11_IMAGE_INFO info;
  EXPECT_EQ(ReadImageFromMemory(file.data(), file.size(), image, nullptr), E_FAIL);
  EXPECT_EQ(GetImageInfoFromMemory(file.data(), file.size(), &info), E_FAIL);
}

TEST(RgbaCodecs, SolidColourImagesPassTheChecksOfTheirLength) {
  // Large images of one colour compress best: the checks of a file's length let them through.
  constexpr uint32_t kSide = 2048;
  const Pixels solid(kSide * kSide, 0xFF336699u);
  for (RgbaFileFormat format : {RgbaFileFormat::Png, RgbaFileFormat::Jpg}) {
    const Bytes file = test::RgbaImageFile(format, reinterpret_cast<const uint8_t*>(solid.data()), kSide, kSide);
    ImageData image;
    ASSERT_EQ(ReadImageFromMemory(file.data(), file.size(), image, nullptr), S_OK) << int(format) << ": " << file.size();
    EXPECT_EQ(image.width, kSide);
  }
}

}  // namespace gpu
