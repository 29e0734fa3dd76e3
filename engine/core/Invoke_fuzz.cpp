// Invoke with arbitrary DISPIDs and arguments on a started engine: every call must come back
// with a result code, never crash, and leave the control usable. Each input gets a control of
// its own on a headless window, started as the host tests start it, in a media folder holding a
// texture, shaders, a model, a sound and a FIFO named like a texture. The window changes its
// size between calls, as a host's does when its user drags it; each input starts at 32 x 24.
// Input: a sequence of steps. Each begins with two method bytes: a method of the table; a raw
// DISPID in four more bytes (255 255); a file name from the table below put into the string
// buffer (255 254, then a byte choosing the name); or a new client size for the window (255 253,
// then a byte each for the width and the height less one). A call goes on with an argument count, then
// per argument a kind byte and four value bytes; the kind may be a reference kept from an
// earlier result (live, deleted since, or of another kind than the call wants). Legal arguments
// that would make one call allocate or fill without measure are folded into a small range first
// (kBounds below), so that a run that times out has found a fault, not a slow valid input.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Limits.h"
#include "engine/core/Module.h"
#include "platform/audio/DirectSound.h"
#include "platform/os/WideText.h"
#include "platform/os/Window.h"
#include "testing/ResidentMemory.h"

namespace {

using Id = quelm_dispatch::Id;

// Calls that would undo the setting the input runs in (the start, the process's current folder).
bool Skipped(DISPID id) {
  return id == static_cast<DISPID>(Id::Engine_Initiate) ||
         id == static_cast<DISPID>(Id::Engine_SetCurrentDirectory_InSB) ||
         id == static_cast<DISPID>(Id::Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB);
}

// Names the string buffer can be given, in the media folder: the media files with and without
// extensions, a FIFO, a folder, a missing file, names to save under and names the checks refuse.
// They are given whole (the process's current folder stays where the fuzzer was started, whose
// own paths may be relative).
constexpr const char16_t* kFileNames[] = {
    u"Media/DefaultTexture",  u"Media/DefaultTexture.png", u"Media\\DefaultMaterialShader", u"Media/ShadowCaster.hlsl",
    u"Media/Model_Room.vqt",  u"media/MODEL_ROOM",         u"Media/Beep.wav",               u"Media/Pipe",
    u"Media/Pipe.vqt",        u"Media/Pipe.wav",           u"Media",                        u"Media/Missing",
    u"Saved/Out.png",         u"Saved/Out.jpg",            u"Saved/Out.bmp",                u"Saved/Out.dds",
    u"Saved/Out.vqt",         u"Saved/Out.wav",            u"Saved/Out.tvk",                u"Bad(1)",
    u"",                      u"Media/Effect.hlsl",        u"Media/Quad.hlsl",
};

// A post effect and a draw shader that read their first two inputs, so that inputs are bound.
constexpr const char* kEffectShader =
    "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Load(int3(PixelPos, 0)) + tex_1.Load(int3(0, 0, 0)); }\n";
constexpr const char* kQuadShader =
    "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Load(int3(0, 0, 0)) * Color + tex_1.Load(int3(1, 1, 0)); }\n";

namespace fs = std::filesystem;

fs::path MediaRoot() { return fs::temp_directory_path() / ("quelm_invoke_fuzz_" + std::to_string(::getpid())); }
void RemoveMediaFolder() {
  std::error_code ignored;
  fs::remove_all(MediaRoot(), ignored);
}

// The media folder, made anew for each start (an input may have saved over its files) and
// removed at the process's exit; the current folder stays there.
bool MakeMediaFolder() {
  const fs::path root = MediaRoot();
  std::error_code ignored;
  fs::remove_all(root / "Media", ignored);
  fs::create_directories(root / "Media");
  fs::create_directories(root / "Saved");
  for (const char* name : {"DefaultTexture.png", "DefaultMaterialShader.hlsl", "ShadowCaster.hlsl", "Model_Room.vqt"})
    fs::copy_file(fs::path(QUELM_FUZZ_MEDIA) / name, root / "Media" / name, fs::copy_options::overwrite_existing);
  // A mono 16-bit wave of 8 samples.
  static const uint8_t kWave[] = {'R', 'I', 'F', 'F', 52, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                  0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 16, 0, 0, 0,
                                  0, 0, 0, 16, 0, 32, 0, 16, 0, 0, 0, 240, 0, 224, 0, 240};
  if (std::FILE* f = std::fopen((root / "Media" / "Beep.wav").c_str(), "wb")) {
    std::fwrite(kWave, 1, sizeof kWave, f);
    std::fclose(f);
  }
  for (const auto& [name, text] : {std::pair{"Effect.hlsl", kEffectShader}, std::pair{"Quad.hlsl", kQuadShader}})
    if (std::FILE* f = std::fopen((root / "Media" / name).c_str(), "wb")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  for (const char* name : {"Pipe.dds", "Pipe.hlsl", "Pipe.vqt", "Pipe.wav"}) ::mkfifo((root / "Media" / name).c_str(), 0600);
  static const bool once = std::atexit(RemoveMediaFolder) == 0;
  return once;
}

// Arguments whose legal values make one call cost seconds under the sanitizers, by the storage it
// allocates and zeroes or the pixels, triangles and samples it fills: a draw surface near the
// device's 16384-pixel side holds gigabytes, and the driver zeroes every byte. A legal value above
// `fold` is brought into (0, fold] by whole multiples of `fold`, so that it stays legal; values
// the engine refuses (above `largest`, below 1, not a number) go on as they are, so every refusal
// is still reached (the limits themselves are tested at their edges by the engine's own tests).
// The client area here is at most 256 pixels a side.
struct Bound {
  Id method;
  int parameter;   // counted from the first
  double largest;  // the largest value the engine takes
  double fold;
};
constexpr double kSide = 256;  // of a fixed draw or CPU surface, and the adders of an auto-sized one
constexpr Bound kBounds[] = {
    {Id::SetLengthOfStringBuffer, 0, quelm_limits::kMaxStringBufferLength, 1 << 12},
    {Id::DrawSurface_CreateFixed, 0, 8192, kSide},
    {Id::DrawSurface_CreateFixed, 1, 8192, kSide},
    // trunc(client side x multiplier) + adder: from a multiplier of 16385 on, the side is refused
    // whatever the window.
    {Id::DrawSurface_CreateAutoSized, 0, quelm_limits::kMaxTextureSide + 1, 2},
    {Id::DrawSurface_CreateAutoSized, 1, quelm_limits::kMaxTextureSide + 1, 2},
    {Id::DrawSurface_CreateAutoSized, 2, 8192, kSide},
    {Id::DrawSurface_CreateAutoSized, 3, 8192, kSide},
    {Id::CPUSurface_CreateFixed, 0, 8192, kSide},
    {Id::CPUSurface_CreateFixed, 1, 8192, kSide},
    // 4096 and 8192 become 2048 (the atlas starts at 1024): each change makes the atlas anew.
    {Id::LightSource_SetDepthAtlasResolution, 0, 8192, 2048},
    // Any count is taken (clamped to the model's limit).
    {Id::Model_Part_Create_InSB, 1, INT32_MAX, 1 << 12},
    // Copies: no more than the engine's byte limit allows of the smallest sound (two 16-bit samples).
    {Id::Sound_Buffer_CreateEmpty, 0, quelm_limits::kMaxSoundBytesOfAllCopies / 4, 8},
    {Id::Sound_Buffer_CreateEmpty, 4, audio::DSBSIZE_MAX / 2, 1 << 16},
    {Id::Sound_Buffer_LoadFromFile_InSB, 0, quelm_limits::kMaxSoundBytesOfAllCopies / 4, 8},
};

// The value the dispatcher reads from an argument; NaN for a kind that holds no number.
double Asked(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4: return v.lVal;
    case VT_I2: return v.iVal;
    case VT_BOOL: return v.boolVal ? -1 : 0;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    default: return std::nan("");
  }
}

// A real given for a whole parameter is rounded on its way there: up to half above `largest`
// still arrives as a legal value.
void Fold(VARIANT& v, const Bound& bound) {
  const double asked = Asked(v);
  if (!(asked > bound.fold && asked < bound.largest + 0.5)) return;
  const double rest = std::fmod(asked, bound.fold);
  const double folded = rest > 0 ? rest : bound.fold;
  if (v.vt == VT_R4) v.fltVal = float(folded);
  else if (v.vt == VT_R8) v.dblVal = folded;
  else if (v.vt == VT_I2) v.iVal = SHORT(folded);
  else v.lVal = LONG(folded);
}

struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<int32_t>(v);
  }
};

void PutName(CQUELMCtrl& ctrl, const char16_t* name) {
  const WString text(name);
  VARIANT length{};
  length.vt = VT_I4;
  length.lVal = LONG(text.size());
  DISPPARAMS params{&length, nullptr, 1, 0};
  VARIANT result{};
  ctrl.Invoke(static_cast<DISPID>(Id::SetLengthOfStringBuffer), GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  for (size_t i = 0; i < text.size(); ++i) {
    VARIANT args[2]{};  // reverse order: the character, then its 1-based position
    args[0].vt = VT_I2;
    args[0].iVal = SHORT(text[i]);
    args[1].vt = VT_I4;
    args[1].lVal = LONG(i + 1);
    DISPPARAMS two{args, nullptr, 2, 0};
    ctrl.Invoke(static_cast<DISPID>(Id::WriteToStringBuffer), GUID_NULL, 0, DISPATCH_METHOD, &two, &result, nullptr, nullptr);
  }
}

constexpr int kStartWidth = 32, kStartHeight = 24;
HeadlessWindow& HostWindow() {
  static HeadlessWindow window{kStartWidth, kStartHeight};
  return window;
}

// Starting takes far longer than an input's calls, so a started control serves a number of
// inputs before a new one is started; one that an input stopped is replaced at once, and so is
// one whose objects, kept from earlier inputs, hold much memory: large surfaces are legal, and
// the fuzzer's memory limit is meant for what one input asks, not for what 63 before it kept.
CQUELMCtrl* StartedControl() {
  constexpr int kInputsPerStart = 64;
  constexpr long kKeptMiB = 1536;
  HeadlessWindow& window = HostWindow();
  // Released at exit, before the window, so that no engine thread outlives the run.
  struct Kept {
    CQUELMCtrl* ctrl = nullptr;
    void Release() {
      if (ctrl) ctrl->Release();
      ctrl = nullptr;
    }
    ~Kept() { Release(); }
  };
  static Kept kept;
  CQUELMCtrl*& ctrl = kept.ctrl;
  static int inputs = 0;
  if (ctrl && (++inputs >= kInputsPerStart || !ctrl->m_EngineCore.m_Running || ResidentMiB() > kKeptMiB))
    kept.Release();
  if (!ctrl) {
    if (!MakeMediaFolder()) __builtin_trap();
    inputs = 0;
    ctrl = new CQUELMCtrl(TheQUELMApp());
    ctrl->SetWindow(&window);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT started{};
    ctrl->Invoke(static_cast<DISPID>(Id::Engine_Initiate), GUID_NULL, 0, DISPATCH_METHOD, &none, &started, nullptr, nullptr);
  }
  return ctrl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostWindow().SetClientSize(kStartWidth, kStartHeight);
  CQUELMCtrl* ctrl = StartedControl();
  // Results of earlier calls, kept as references for later ones.
  std::vector<int32_t> kept;
  Reader in{data, size};
  for (int step = 0; step < 64 && in.size > 0; ++step) {
    unsigned method = in.Byte() << 8;
    method |= in.Byte();
    if (method == 0xFFFE) {
      static const WString root = FromUtf8(MediaRoot().string()) + u"/";
      const char16_t* name = kFileNames[in.Byte() % std::size(kFileNames)];
      PutName(*ctrl, *name ? (root + name).c_str() : name);
      continue;
    }
    if (method == 0xFFFD) {
      const int width = 1 + in.Byte();
      HostWindow().SetClientSize(width, 1 + in.Byte());
      continue;
    }
    const DISPID id = method == 0xFFFF ? in.Int() : quelm_methods::kMethods[method % quelm_methods::kMethodCount].dispid;
    if (Skipped(id)) continue;
    std::vector<VARIANT> args(in.Byte() % 7);
    for (VARIANT& v : args) {
      static constexpr VARTYPE kKinds[] = {VT_I4, VT_R4, VT_I2, VT_BOOL, VT_R8, VT_EMPTY, 99, VT_I4 | 0x8000};
      v = VARIANT{};
      const VARTYPE kind = kKinds[in.Byte() % std::size(kKinds)];
      const int32_t bits = in.Int();
      if (kind == (VT_I4 | 0x8000)) {  // a kept reference, or 0 before there is one
        v.vt = VT_I4;
        v.lVal = kept.empty() ? 0 : kept[uint32_t(bits) % kept.size()];
        continue;
      }
      v.vt = kind;
      if (v.vt == VT_R8) v.dblVal = static_cast<double>(bits) * 0.25;
      else if (v.vt == VT_R4) std::memcpy(&v.fltVal, &bits, 4);
      else v.lVal = bits;
    }
    for (const Bound& bound : kBounds)
      if (id == static_cast<DISPID>(bound.method) && bound.parameter < int(args.size()))
        Fold(args[args.size() - 1 - size_t(bound.parameter)], bound);  // reverse order
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT result{};
    UINT argErr = 0;
    if (ctrl->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr) == S_OK && result.vt == VT_I4 &&
        result.lVal > 0 && kept.size() < 32)
      kept.push_back(result.lVal);
  }
  // Each input starts with an empty queue, so that its messages are queued, not dropped.
  while (char16_t* text = ctrl->Queue().TakeFirst()) MessageQueue::FreeText(text);
  return 0;
}
