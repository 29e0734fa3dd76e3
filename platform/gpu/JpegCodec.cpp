// JPEG files through libjpeg-turbo's libjpeg API, with an error manager of our own: every fatal
// error of the library, and every warning that means damaged or missing data, stops the decode
// and refuses the file, whatever came before it. Stray bytes are no damage, and a file whose only
// fault is a missing end marker is read when all of its image data is there.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h

#include "platform/gpu/RgbaCodecs.h"

namespace gpu {
namespace {

// Files written at this quality without chroma subsampling keep colours within a few steps.
constexpr int kQuality = 95;

// A progressive file with more scans than this is refused rather than decoded for minutes.
constexpr int kMaxScans = 500;

// The warnings after which the image is still whole: header fields the library reads past (an
// unknown Adobe transform or JFIF revision, scan parameters that a sequential file ignores, a
// damaged colour profile), and stray bytes before a marker. Scanners and webcams write those
// before restart markers, encoders pad with them between scans and before the end marker; the
// library passes over them having decoded every block, as every viewer does. The end of the data
// is judged by where it comes (IsHarmless); every other warning says that the data is damaged or
// missing.
constexpr int kHarmlessWarnings[] = {JWRN_ADOBE_XFORM, JWRN_BOGUS_ICC, JWRN_EXTRANEOUS_DATA, JWRN_JFIF_MAJOR,
                                     JWRN_NOT_SEQUENTIAL};

struct ErrorManager {
  jpeg_error_mgr library;  // first, so that the library's pointer to it is one to the whole
  std::jmp_buf stop;
  // The data ended before its end marker, after the first scan had begun; the library reads an
  // end marker in its place. Whether the image is whole is decided once its data is read.
  bool dataEnded = false;
  // The components that a scan has covered, one bit per component index.
  unsigned scannedComponents = 0;
};

ErrorManager& ErrorsOf(j_common_ptr info) { return *reinterpret_cast<ErrorManager*>(info->err); }

// Ends the library call in progress: back to the step of Session::Run that made it.
[[noreturn]] void Stop(j_common_ptr info) { std::longjmp(ErrorsOf(info).stop, 1); }

// Whether a warning of the decompressor leaves the image whole.
bool IsHarmless(j_decompress_ptr info) {
  if (info->err->msg_code == JWRN_JPEG_EOF) {
    // Before the first scan the header is cut short. Later, all of the data may be there but
    // the end marker: data missing inside a scan gives the library's warning of a scan cut
    // short as soon as the decoder needs it, and missing scans are found by ImageIsWhole.
    if (info->input_scan_number == 0) return false;
    ErrorsOf(reinterpret_cast<j_common_ptr>(info)).dataEnded = true;
    return true;
  }
  return std::find(std::begin(kHarmlessWarnings), std::end(kHarmlessWarnings), info->err->msg_code) !=
         std::end(kHarmlessWarnings);
}

// Trace messages (level 0 and up) are dropped.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && !(info->is_decompressor && IsHarmless(reinterpret_cast<j_decompress_ptr>(info)))) Stop(info);
}

// Notes the components of the scan whose header was read last.
void NoteScan(j_decompress_ptr info) {
  for (int i = 0; i < info->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
    if (const jpeg_component_info* component = info->cur_comp_info[i])
      ErrorsOf(reinterpret_cast<j_common_ptr>(info)).scannedComponents |= 1u << component->component_index;
}

// Called while the library reads: before each scan's first data, among other times.
void OnProgress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) Stop(info);
  NoteScan(reinterpret_cast<j_decompress_ptr>(info));
}

// Whether every coefficient of every component was read, for a file whose data ended before its
// end marker, once the decompressor has read all the data: in a progressive file every
// coefficient at full precision, in a sequential one every component in a scan.
bool ImageIsWhole(j_decompress_ptr info) {
  if (info->progressive_mode) {
    if (!info->coef_bits) return false;
    for (int c = 0; c < info->num_components; ++c)
      for (int k = 0; k < DCTSIZE2; ++k)
        if (info->coef_bits[c][k] != 0) return false;
    return true;
  }
  NoteScan(info);  // the last scan, or the only one
  return ErrorsOf(reinterpret_cast<j_common_ptr>(info)).scannedComponents == (1u << info->num_components) - 1;
}

// A libjpeg decompressor or compressor under our error manager.
template <class Info>
class Session {
 public:
  Session() {
    m_Info.err = jpeg_std_error(&m_Errors.library);
    m_Errors.library.error_exit = Stop;
    m_Errors.library.emit_message = OnMessage;
  }
  ~Session() { jpeg_destroy(reinterpret_cast<j_common_ptr>(&m_Info)); }  // nothing before the library's create
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Info& info() { return m_Info; }

  // Runs a step of library calls; false when the library stopped it. The jump skips the step's
  // own frame, so a step holds no locals with destructors.
  template <class Step>
  bool Run(const Step& step) {
    if (setjmp(m_Errors.stop)) return false;
    step(m_Info);
    return true;
  }

 private:
  Info m_Info{};
  ErrorManager m_Errors{};
};

bool IsRestartMarker(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Where the entropy-coded data that starts at `at` ends: at the first marker other than a
// restart marker (a stuffed zero byte and fill bytes belong to the data), or the file's end.
size_t EndOfScanData(const uint8_t* data, size_t size, size_t at) {
  while (at < size) {
    const auto* ff = static_cast<const uint8_t*>(std::memchr(data + at, 0xFF, size - at));
    if (!ff || ff + 1 == data + size) return size;
    at = size_t(ff - data);
    const uint8_t next = ff[1];
    if (next != 0x00 && next != 0xFF && !IsRestartMarker(next)) return at;
    at += next == 0xFF ? 1 : 2;
  }
  return size;
}

// The bytes of entropy-coded data in the file: each scan's, from the end of its header to the
// marker that ends it. Tables, comments and application segments do not count; stray bytes
// between segments are passed over as the library passes over them.
uint64_t EntropyCodedBytes(const uint8_t* data, size_t size) {
  uint64_t total = 0;
  for (size_t at = 2; at + 4 <= size;) {
    const uint8_t marker = data[at + 1];
    if (data[at] != 0xFF || marker == 0xFF || marker == 0x00) {
      ++at;
      continue;
    }
    if (marker == 0xD9) break;  // end of image
    if (marker == 0x01 || IsRestartMarker(marker)) {  // markers without a length
      at += 2;
      continue;
    }
    at += 2 + (size_t(data[at + 2]) << 8 | data[at + 3]);
    if (marker != 0xDA || at >= size) continue;
    const size_t end = EndOfScanData(data, size, at);
    total += end - at;
    at = end;
  }
  return total;
}

// Whether the scans are long enough for the image the header declares. Each 8 x 8 block of the
// full-resolution component takes at least one bit of Huffman-coded data (its DC code), so a
// short file that declares a huge image is refused before its pixels are allocated; half a bit
// a block is allowed.
bool DataCanHoldImage(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
  const uint64_t blocks = (uint64_t(width) + 7) / 8 * ((uint64_t(height) + 7) / 8);
  return EntropyCodedBytes(data, size) * 16 >= blocks;
}

// The colour spaces read, each with what the library gives for it: RGBA with opaque alpha, or
// CMYK (YCCK converted to it), which CmykToRgba turns into RGBA.
struct ColorRead {
  J_COLOR_SPACE file, output;
};
constexpr ColorRead kColorReads[] = {{JCS_GRAYSCALE, JCS_EXT_RGBA}, {JCS_RGB, JCS_EXT_RGBA}, {JCS_YCbCr, JCS_EXT_RGBA},
                                     {JCS_CMYK, JCS_CMYK},          {JCS_YCCK, JCS_CMYK}};

// CMYK pixels as RGBA in place: each colour is what its ink and the black ink leave of white.
// Adobe's files, which carry its marker, store every ink inverted (255 is no ink).
void CmykToRgba(std::vector<uint8_t>& pixels, bool inverted) {
  const unsigned flip = inverted ? 0 : 255;
  for (size_t at = 0; at < pixels.size(); at += 4) {
    const unsigned black = pixels[at + 3] ^ flip;
    for (size_t c = 0; c < 3; ++c) pixels[at + c] = uint8_t(((pixels[at + c] ^ flip) * black + 127) / 255);
    pixels[at + 3] = 255;
  }
}

// Compressed bytes go to a sink each time the library has filled a buffer of them, and the rest
// at the end; a sink that takes none stops the library.
struct SinkDestination {
  jpeg_destination_mgr library;  // first, as in ErrorManager
  const FileSink* sink;
  uint8_t buffer[1 << 16];

  static SinkDestination& Of(j_compress_ptr info) { return *reinterpret_cast<SinkDestination*>(info->dest); }
  static void Give(j_compress_ptr info, size_t size) {
    SinkDestination& d = Of(info);
    if (size && !(*d.sink)(d.buffer, size)) Stop(reinterpret_cast<j_common_ptr>(info));
    d.library.next_output_byte = d.buffer;
    d.library.free_in_buffer = sizeof d.buffer;
  }
  static void Start(j_compress_ptr info) { Give(info, 0); }
  // Called when the whole buffer is written (the library's count of the room left may be stale).
  static boolean Full(j_compress_ptr info) {
    Give(info, sizeof Of(info).buffer);
    return TRUE;
  }
  static void End(j_compress_ptr info) { Give(info, sizeof Of(info).buffer - Of(info).library.free_in_buffer); }
};

}  // namespace

bool ReadJpg(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  if (size > ULONG_MAX) return false;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;
  Session<jpeg_decompress_struct> session;
  if (!session.Run([&](jpeg_decompress_struct& info) {
        jpeg_create_decompress(&info);
        info.progress = &progress;
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
      }))
    return false;
  jpeg_decompress_struct& info = session.info();
  const uint32_t width = info.image_width, height = info.image_height;
  const ColorRead* color = std::find_if(std::begin(kColorReads), std::end(kColorReads),
                                        [&](const ColorRead& c) { return c.file == info.jpeg_color_space; });
  // Arithmetic coding spends far less than a bit on a flat block and gives no sign when its data
  // ends early, so a few hundred bytes could claim any image: such files are not read, as the
  // image loaders of the device's platform do not read them either.
  if (color == std::end(kColorReads) || width == 0 || height == 0 || width > kMaxRgbaImageSide || height > kMaxRgbaImageSide ||
      info.arith_code || !DataCanHoldImage(data, size, width, height))
    return false;
  ImageData image = RgbaImageOfSize(width, height);
  if (!headerOnly) {
    // A progressive file's scans are all read here, before the pixels are allocated.
    info.out_color_space = color->output;
    if (!session.Run([](jpeg_decompress_struct& info) { jpeg_start_decompress(&info); })) return false;
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    if (!session.Run([&](jpeg_decompress_struct& info) {
          while (info.output_scanline < height) {
            JSAMPROW row = pixels.data() + size_t(info.output_scanline) * width * 4;
            if (jpeg_read_scanlines(&info, &row, 1) == 0) break;  // finishing then fails: too few rows
          }
        }))
      return false;
    // The image data is all read (a file of more than one scan was read whole by the start), and
    // the library's records of the image are still there: finishing frees them.
    if (ErrorsOf(reinterpret_cast<j_common_ptr>(&info)).dataEnded && !ImageIsWhole(&info)) return false;
    if (!session.Run([](jpeg_decompress_struct& info) { jpeg_finish_decompress(&info); })) return false;
    if (color->output == JCS_CMYK) CmykToRgba(pixels, info.saw_Adobe_marker);
    image.subresources.push_back(std::move(pixels));
  }
  out = std::move(image);
  return true;
}

bool EncodeJpg(const RgbaSource& source, const FileSink& sink) {
  auto destination = std::make_unique<SinkDestination>();
  destination->library = {nullptr, 0, SinkDestination::Start, SinkDestination::Full, SinkDestination::End};
  destination->sink = &sink;
  const uint32_t band = RgbaBandRows(source);
  std::vector<uint8_t> rgba(source.whole ? 0 : band * source.RowBytes());
  std::vector<JSAMPROW> rows(band);
  Session<jpeg_compress_struct> session;
  return session.Run([&](jpeg_compress_struct& info) {
    jpeg_create_compress(&info);
    info.dest = &destination->library;
    info.image_width = source.width;
    info.image_height = source.height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;  // the fourth byte of each pixel is skipped, so the file has no alpha
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < source.height) {
      const uint32_t first = info.next_scanline, count = std::min(band, source.height - first);
      const uint8_t* pixels = source.Rows(first, count, rgba.data());
      if (!pixels) Stop(reinterpret_cast<j_common_ptr>(&info));
      for (uint32_t r = 0; r < count; ++r) rows[r] = const_cast<uint8_t*>(pixels) + r * source.RowBytes();
      // The library takes as many rows as it can; the rest of the band is read again.
      jpeg_write_scanlines(&info, rows.data(), count);
    }
    jpeg_finish_compress(&info);
  });
}

}  // namespace gpu
