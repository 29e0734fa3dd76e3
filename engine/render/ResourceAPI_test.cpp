// Shaders and textures through the control's interface: files found and shared by name,
// compile outcomes, and a texture's corners drawn over a surface; and files of every kind the
// engine loads far larger than what their readers take from them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/ByteArray.h"
#include "engine/core/Guard.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/DeviceShaderCompiler.h"
#include "engine/render/testing/RenderTestFixture.h"
#include "engine/render/ShaderTexts.h"
#include "engine/models/ModelStructs.h"
#include "platform/audio/DirectSound.h"
#include "platform/gpu/ImageData.h"
#include "platform/gpu/testing/RgbaImageFile.h"
#include "platform/os/Paths.h"
#include "platform/os/testing/FileTestSupport.h"
#include "testing/FifoWatchdog.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class ResourceAPI : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    m_Dir = fs::temp_directory_path() / ("quelm_resources_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir / "Media");
    m_OldFolder = GetCurrentDirectoryW();
    SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryW(m_OldFolder.c_str());
    fs::remove_all(m_Dir);
    RenderTest::TearDown();
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(m_Dir / "Media" / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void WriteText(const std::string& name, const std::string& text) { std::ofstream(m_Dir / "Media" / name) << text; }
  // Numbers in use in the reference table, of every kind: a failed load leaves this as it was.
  int NumbersInUse() {
    const ReferenceTable& table = m_Ctrl->m_EngineCore.m_ReferenceTable;
    int n = 0;
    for (int i = 0; i < table.m_Count; i++) n += table.m_pEntries[i].InUse;
    return n;
  }
  int Load(Id method, const std::string& name) {
    PutText(name);
    return Int(method);
  }
  // A 2 x 2 image: red, green on the top row; blue, white below.
  static std::vector<uint8_t> Corners(gpu::RgbaFileFormat format) {
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return gpu::test::RgbaImageFile(format, rgba, 2, 2);
  }

  fs::path m_Dir;
  WString m_OldFolder;
};

constexpr char kMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
VS_to_PS VS(VS_structure input) { VS_to_PS output; output.Pos = mul(input.Pos, WorldToImage); return output; }
float4 PS(VS_to_PS input) : SV_TARGET { return InstanceColor; }
)";

TEST_F(ResourceAPI, TexturesAreFoundInOrderAndSharedByName) {
  Write("Stone.png", Corners(gpu::RgbaFileFormat::Png));
  Write("Stone.bmp", Corners(gpu::RgbaFileFormat::Bmp));
  const int stone = Load(Id::Texture_Load_InSB, "Media\\Stone.jpg");
  ASSERT_NE(0, stone);
  EXPECT_EQ(2, Int(Id::Texture_GetWidth, {I(stone)}));
  Invoke(Id::Texture_GetFilename_OutSB, {I(stone)});
  EXPECT_EQ(std::u16string(u"Stone"), std::u16string(m_Ctrl->m_StringBuffer.m_pCharacters));
  // The bmp came before the png; another folder and case give the same texture.
  EXPECT_EQ(stone, Load(Id::Texture_Load_InSB, "Other/STONE"));
  Write("Wood.jpg", Corners(gpu::RgbaFileFormat::Jpg));
  const int wood = Load(Id::Texture_Load_InSB, "media/wood.dds");
  EXPECT_NE(0, wood);
  EXPECT_NE(stone, wood);
  EXPECT_EQ(Strings{}, Messages());

  EXPECT_EQ(0, Load(Id::Texture_Load_InSB, "Media/Missing"));
  const Strings missing = Messages();
  ASSERT_EQ(1u, missing.size());
  EXPECT_EQ(0u, missing[0].find("Texture_Load: \"Media/Missing\" could not be found with the extensions dds, bmp, png and jpg"));
  EXPECT_EQ(0, Load(Id::Texture_Load_InSB, "Bad(1)"));
  EXPECT_EQ(0, Load(Id::Texture_Load_InSB, std::string(260, 'a')));
  const Strings refused = Messages();
  ASSERT_EQ(2u, refused.size());
  EXPECT_NE(std::string::npos, refused[0].find("may not contain illegal characters"));
  EXPECT_NE(std::string::npos, refused[1].find("was too long"));
  Invoke(Id::Texture_Unlock, {I(stone)});
  Invoke(Id::Texture_Unlock, {I(stone)});
  EXPECT_EQ(Strings{"Texture_Unlock: The texture was already unlocked. This call could have unlocked something else and cause errors."},
            Messages());
  Invoke(Id::Texture_UseAsDefaultTexture, {I(0)});
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ResourceAPI, TextureCornersDrawnOverASurfaceKeepTheirPlaces) {
  Write("Corners.png", Corners(gpu::RgbaFileFormat::Png));
  const int texture = Load(Id::Texture_Load_InSB, "Media/Corners");
  const int surface = Int(Id::DrawSurface_CreateFixed, {I(4), I(4), I(0), I(0)});
  ASSERT_NE(0, texture);
  ASSERT_NE(0, surface);
  EngineCore& engine = m_Ctrl->m_EngineCore;
  // A post-effect pixel shader after the engine's own vertex shader, on the quad, with the
  // samplers the start bound.
  DeviceShaderCompiler compiler;
  ShaderCompileContext compile{engine.m_pMessageQueue, &compiler};
  ByteArray* code = nullptr;
  ASSERT_EQ(1, CompileShaderFromString("float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Sample(samClampedConstant, PixelPos / Dimensions); }",
                                       compile, ShaderKind_PostEffect, "PS", "ps_4_0", &code));
  gpu::Ref<gpu::PixelShader> ps;
  ASSERT_TRUE(gpu::SUCCEEDED(engine.m_pd3dDevice->CreatePixelShader(code->m_pData, code->m_Length, nullptr, ps.put())));
  delete code;
  CBPostEffect constants = {};
  constants.Dimensions = {4, 4};
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  context->UpdateSubresource(engine.m_pCBPostEffect, 0, nullptr, &constants, 0, 0);
  DrawSurface_Struct* target = engine.DrawSurfacePointerFromID(surface);
  gpu::RenderTargetView* rtv = target->m_pCurrentColorInput;
  context->OMSetRenderTargets(1, &rtv, nullptr);
  gpu::D3D11_VIEWPORT viewport;
  viewport.Width = viewport.Height = 4;
  context->RSSetViewports(1, &viewport);
  context->RSSetState(engine.m_StateDoubleFace);
  context->IASetInputLayout(engine.m_PostEffectVS.pInputLayout);
  context->IASetPrimitiveTopology(gpu::D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  const uint32_t stride = 12, offset = 0;
  context->IASetVertexBuffers(0, 1, &engine.m_pQuad_VertexBuffer, &stride, &offset);
  context->VSSetShader(engine.m_PostEffectVS.pVS, nullptr, 0);
  context->PSSetShader(ps.get(), nullptr, 0);
  context->PSSetConstantBuffers(0, 1, &engine.m_pCBPostEffect);
  gpu::ShaderResourceView* input = engine.m_Textures.Get<Texture_Struct>(0)->m_pColorOutput;
  context->PSSetShaderResources(0, 1, &input);
  context->Draw(6, 0);
  context->OMSetRenderTargets(0, nullptr, nullptr);
  target->m_HasContent = 1;

  struct Corner {
    int x, y;
    std::array<float, 4> color;
  };
  for (const Corner& c : {Corner{0, 0, {1, 0, 0, 1}}, Corner{3, 0, {0, 1, 0, 1}}, Corner{0, 3, {0, 0, 1, 1}},
                          Corner{3, 3, {1, 1, 1, 1}}, Corner{1, 2, {0, 0, 1, 1}}}) {
    Invoke(Id::DrawSurface_GetPixelColor_OutV4, {I(surface), I(c.x), I(c.y)});
    EXPECT_EQ(c.color, Register1()) << c.x << "," << c.y;
  }
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ResourceAPI, RefusedCachedByteCodeIsCompiledAgainAndRewritten) {
  // Damaged.hlsl is Water.hlsl under another name, so Water's cache files have its keys; copied
  // with their byte code damaged, they pass the header checks and the device refuses them.
  WriteText("Water.hlsl", kMaterial);
  WriteText("Damaged.hlsl", kMaterial);
  ASSERT_NE(0, Load(Id::Shader_LoadAsMaterial_InSB, "Media/Water"));
  const fs::path cache = m_Dir / "Media" / "Precompiled";
  auto bytesOf = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const char* stage : {"VSO", "PSO"}) {
    std::vector<uint8_t> bytes = bytesOf(cache / (std::string("Water.") + stage));
    ASSERT_GT(bytes.size(), 32u);
    std::fill(bytes.begin() + 24, bytes.end(), uint8_t('x'));
    std::ofstream(cache / (std::string("Damaged.") + stage), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const int damaged = Load(Id::Shader_LoadAsMaterial_InSB, "Media/Damaged");
  ASSERT_NE(0, damaged);
  EXPECT_EQ(Strings{}, Messages());
  const Shader_Struct* record = m_Ctrl->m_EngineCore.ShaderPointerFromID(damaged, false);
  EXPECT_TRUE(record->m_Compiled);
  EXPECT_NE(nullptr, record->m_pVS);
  EXPECT_NE(nullptr, record->m_pPS);
  for (const char* stage : {"VSO", "PSO"})
    EXPECT_EQ(bytesOf(cache / (std::string("Water.") + stage)), bytesOf(cache / (std::string("Damaged.") + stage)))
        << stage << " is written again";
}

TEST_F(ResourceAPI, ATextureLoadStepThatThrowsQueuesItsGuardText) {
  // As for shaders: every step made to throw in turn gives no texture, no record left behind
  // and the step's own text.
  Write("Kept.png", Corners(gpu::RgbaFileFormat::Png));
  ASSERT_NE(0, Load(Id::Texture_Load_InSB, "Media/Kept"));
  struct Case {
    const char16_t* step;
    const char* name;
  } cases[] = {{u"while getting an existing texture", "Media/Kept"},
               {u"while setting the lock flag", "Media/Kept"},
               {u"while trying to find the file of any matching extension", "Media/Kept2"},
               {u"in the outer part of the real loading code", "Media/Kept2"},
               {u"while calling D3DX11GetImageInfoFromFile", "Media/Kept2"},
               {u"while calling D3DX11CreateTextureFromFile", "Media/Kept2"},
               {u"while getting the texture description", "Media/Kept2"},
               {u"while getting the texture format", "Media/Kept2"},
               {u"while creating the shader resource view", "Media/Kept2"},
               {u"while releasing the resource", "Media/Kept2"},
               {u"while adding the texture to the collection", "Media/Kept2"},
               {u"while duplicating the texture's filename", "Media/Kept3"},
               {u"in the outer layer", "Media/Kept2"}};
  Write("Kept2.png", Corners(gpu::RgbaFileFormat::Png));
  Write("Kept3.png", Corners(gpu::RgbaFileFormat::Png));
  for (const Case& c : cases) {
    const std::u16string text = u"EngineCore::Texture_Load: Access violation " + std::u16string(c.step) +
                                u". Filename = \"%s\".\n";
    StepFault fault{text.c_str()};
    const int numbers = NumbersInUse(), textures = m_Ctrl->m_EngineCore.m_Textures.m_Count;
    m_Ctrl->m_EngineCore.m_pStepFault = &fault;
    EXPECT_EQ(0, Load(Id::Texture_Load_InSB, c.name)) << ToUtf8(c.step);
    m_Ctrl->m_EngineCore.m_pStepFault = nullptr;
    EXPECT_EQ(1, fault.hits) << ToUtf8(c.step);
    EXPECT_EQ(numbers, NumbersInUse()) << ToUtf8(c.step);
    EXPECT_EQ(textures, m_Ctrl->m_EngineCore.m_Textures.m_Count) << ToUtf8(c.step);
    EXPECT_EQ(Strings{"EngineCore::Texture_Load: Access violation " + ToUtf8(c.step) + ". Filename = \"" + c.name + "\".\n"},
              Messages());
  }
  EXPECT_NE(0, Load(Id::Texture_Load_InSB, "Media/Kept2")) << "nothing is left over by the faults";
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ResourceAPI, AShaderLoadStepThatThrowsQueuesItsGuardText) {
  // Each step made to throw in turn: the load gives no shader, leaves no record behind and
  // queues the step's own text with the path. The lookup's steps throw on a second load of the
  // same name.
  WriteText("Kept.hlsl", kMaterial);
  ASSERT_NE(0, Load(Id::Shader_LoadAsMaterial_InSB, "Media/Kept"));
  const char16_t* const steps[] = {
      u"calling CompileShaderFromFile for the vertex shader", u"calling CreateVertexShader",
      u"choosing the material input layout", u"releasing a good vertex shader ByteArray",
      u"calling CompileShaderFromFile for the pixel shader", u"calling CreatePixelShader",
      u"releasing a good pixel shader ByteArray", u"calling CompileShaderFromFile for the geometry shader",
      u"adding the shader to the collection", u"duplicating the shader's filename",
      u"getting the existing shader", u"setting the lock flag"};
  int n = 0;
  for (const char16_t* step : steps) {
    const std::u16string text = u"EngineCore::Shader_Load: Access violation while " + std::u16string(step) +
                                u". Filename = \"%s\".\n";
    const bool lookup = std::u16string_view(step).find(u"existing") != std::u16string_view::npos ||
                        std::u16string_view(step).find(u"lock flag") != std::u16string_view::npos;
    const std::string name = lookup ? "Media/Kept" : "Media/New" + std::to_string(n++);
    if (!lookup) WriteText(name.substr(6) + ".hlsl", kMaterial);
    StepFault fault{text.c_str()};
    const int numbers = NumbersInUse(), shaders = m_Ctrl->m_EngineCore.m_Shaders.m_Count;
    m_Ctrl->m_EngineCore.m_pStepFault = &fault;
    EXPECT_EQ(0, Load(Id::Shader_LoadAsMaterial_InSB, name)) << ToUtf8(step);
    m_Ctrl->m_EngineCore.m_pStepFault = nullptr;
    EXPECT_EQ(1, fault.hits) << ToUtf8(step);
    EXPECT_EQ(numbers, NumbersInUse()) << ToUtf8(step);
    EXPECT_EQ(shaders, m_Ctrl->m_EngineCore.m_Shaders.m_Count) << ToUtf8(step);
    EXPECT_EQ(Strings{"EngineCore::Shader_Load: Access violation while " + ToUtf8(step) + ". Filename = \"" + name + "\".\n"},
              Messages());
  }
  // The outer guards hold what their steps do not catch.
  for (const char16_t* outer : {u"EngineCore::Shader_Load: Access violation in the outer part of the real shader loading code. Filename = \"%s\".\n",
                                u"EngineCore::Shader_Load: Access violation in the outer part of the code. Filename = \"%s\".\n"}) {
    StepFault fault{outer};
    m_Ctrl->m_EngineCore.m_pStepFault = &fault;
    EXPECT_EQ(0, Load(Id::Shader_LoadAsMaterial_InSB, "Media/Other"));
    m_Ctrl->m_EngineCore.m_pStepFault = nullptr;
    const Strings messages = Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(0u, messages[0].find("EngineCore::Shader_Load: Access violation in the outer part of the"));
  }
  WriteText("Other.hlsl", kMaterial);
  EXPECT_NE(0, Load(Id::Shader_LoadAsMaterial_InSB, "Media/Other")) << "nothing is left over by the faults";
  EXPECT_EQ(Strings{}, Messages());
}

// A FIFO where a shader's cache file or a texture is expected is not waited on: the shader is
// compiled from its source and the texture is found but not loaded.
TEST_F(ResourceAPI, FifosInPlaceOfFilesNeverBlockALoad) {
  WriteText("Water.hlsl", kMaterial);
  fs::create_directories(m_Dir / "Media" / "Precompiled");
  FifoWatchdog cache((m_Dir / "Media" / "Precompiled" / "Water.VSO").string());
  FifoWatchdog texture((m_Dir / "Media" / "Stone.dds").string());
  ASSERT_TRUE(cache.Made() && texture.Made());
  EXPECT_NE(0, Load(Id::Shader_LoadAsMaterial_InSB, "Media/Water"));
  EXPECT_EQ(0, Load(Id::Texture_Load_InSB, "Media/Stone"));
  EXPECT_FALSE(cache.Blocked());
  EXPECT_FALSE(texture.Blocked());
  // The shader's cache is not written over the FIFO either; the texture's message names the file.
  const Strings messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ("Texture_Load: \"Media/Stone.dds\" was found but could not be loaded.", messages.back());
}

// Short files that declare images of 16384 x 16384 pixels are found but not loaded.
TEST_F(ResourceAPI, ShortImagesThatDeclareHugeSizesAreFoundButNotLoaded) {
  for (const char* extension : {"png", "jpg"}) {
    fs::copy_file(std::string(QUELM_GPU_TESTDATA) + "/declares_16384_square." + extension,
                  m_Dir / "Media" / (std::string("Huge.") + extension), fs::copy_options::overwrite_existing);
    EXPECT_EQ(0, Load(Id::Texture_Load_InSB, "Media/Huge")) << extension;
    EXPECT_EQ(Strings{"Texture_Load: \"Media/Huge." + std::string(extension) + "\" was found but could not be loaded."},
              Messages());
    fs::remove(m_Dir / "Media" / (std::string("Huge.") + extension));
  }
}

// A progressive JPEG cut among the counts of a Huffman table (the library warns of the file's end,
// then fails on the table) is found but not loaded; an Adobe CMYK JPEG loads, and so do one whose
// only fault is a missing end marker and one whose scan holds more than its frame header declares
// (the rows it declares, the rest passed over as stray bytes).
TEST_F(ResourceAPI, DamagedJpegsAreFoundButNotLoadedAndCmykOnesLoad) {
  for (const char* name : {"progressive_64x64_cut", "cmyk_adobe_16x16"})
    fs::copy_file(std::string(QUELM_GPU_TESTDATA) + "/" + name + ".jpg", m_Dir / "Media" / (std::string(name) + ".jpg"));
  std::vector<uint8_t> noise(64 * 64 * 4);
  uint32_t seed = 1;
  for (uint8_t& b : noise) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  const std::vector<uint8_t> jpg = gpu::test::RgbaImageFile(gpu::RgbaFileFormat::Jpg, noise.data(), 64, 64);
  ASSERT_TRUE(jpg.size() > 2 && jpg.end()[-2] == 0xFF && jpg.end()[-1] == 0xD9);
  Write("NoEnd.jpg", std::vector<uint8_t>(jpg.begin(), jpg.end() - 2));
  // The frame header declares 32 rows: the scan holds 64. The writer's headers hold no other
  // 0xFF 0xC0 before it.
  const uint8_t frame[] = {0xFF, 0xC0};
  std::vector<uint8_t> overrun = jpg;
  const auto sof = std::search(overrun.begin(), overrun.end(), std::begin(frame), std::end(frame));
  ASSERT_LT(sof + 6, overrun.end());
  sof[6] = 32;
  Write("Overrun.jpg", overrun);
  EXPECT_EQ(0, Load(Id::Texture_Load_InSB, "Media/progressive_64x64_cut"));
  EXPECT_EQ(Strings{"Texture_Load: \"Media/progressive_64x64_cut.jpg\" was found but could not be loaded."}, Messages());
  const int cmyk = Load(Id::Texture_Load_InSB, "Media/cmyk_adobe_16x16");
  ASSERT_NE(0, cmyk);
  EXPECT_EQ(16, Int(Id::Texture_GetWidth, {I(cmyk)}));
  const int noEnd = Load(Id::Texture_Load_InSB, "Media/NoEnd");
  EXPECT_NE(0, noEnd);
  EXPECT_EQ(64, Int(Id::Texture_GetHeight, {I(noEnd)}));
  const int halfHeight = Load(Id::Texture_Load_InSB, "Media/Overrun");
  EXPECT_NE(0, halfHeight);
  EXPECT_EQ(32, Int(Id::Texture_GetHeight, {I(halfHeight)}));
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ResourceAPI, ShadersLoadCompileAndShare) {
  WriteText("Water.hlsl", kMaterial);
  const int water = Load(Id::Shader_LoadAsMaterial_InSB, "Media/Water.hlsl");
  ASSERT_NE(0, water);
  EXPECT_EQ(Strings{}, Messages()) << "no geometry stage is no fault";
  Shader_Struct* record = m_Ctrl->m_EngineCore.ShaderPointerFromID(water, false);
  EXPECT_TRUE(record->m_Compiled);
  EXPECT_NE(nullptr, record->m_pVS);
  EXPECT_NE(nullptr, record->m_pInputLayout);
  EXPECT_NE(nullptr, record->m_pPS);
  EXPECT_EQ(nullptr, record->m_pGS);
  EXPECT_TRUE(fs::exists(m_Dir / "Media" / "Precompiled" / "Water.VSO"));
  EXPECT_EQ(water, Load(Id::Shader_LoadAsPostEffect_InSB, "Other\\WATER"));

  // A later stage that does not compile leaves no stage behind; the record is kept as it is.
  WriteText("Broken.hlsl", std::string(kMaterial) + "float4 GS() { return undefined; }\n");
  const int broken = Load(Id::Shader_LoadAsMaterial_InSB, "Media/Broken");
  ASSERT_NE(0, broken);
  const Strings errors = Messages();
  ASSERT_EQ(1u, errors.size());
  EXPECT_NE(std::string::npos, errors[0].find("At line 5 column")) << errors[0];
  Shader_Struct* notCompiled = m_Ctrl->m_EngineCore.ShaderPointerFromID(broken, false);
  EXPECT_FALSE(notCompiled->m_Compiled);
  EXPECT_EQ(nullptr, notCompiled->m_pVS);
  EXPECT_EQ(nullptr, notCompiled->m_pPS);
  EXPECT_EQ(broken, Load(Id::Shader_LoadAsMaterial_InSB, "Media/Broken"));
  EXPECT_EQ(Strings{}, Messages()) << "not compiled again";

  WriteText("Effect.hlsl", "float4 PS(VS_to_PS input) : SV_TARGET { return float4(PixelPos, 0, 1); }\n");
  const int effect = Load(Id::Shader_LoadAsPostEffect_InSB, "Media/Effect");
  ASSERT_NE(0, effect);
  EXPECT_EQ(effect, Load(Id::Shader_LoadAsMaterial_InSB, "Media/Effect"));
  Invoke(Id::Shader_UseAsDefaultMaterialShader, {I(effect)});
  EXPECT_EQ(Strings{"Shader_UseAsDefaultMaterialShader: The shader is a valid shader but not a material shader."}, Messages());
  // Loaded as a material, a source without VS is refused by the compiler's X3501 line.
  WriteText("NoVertex.hlsl", "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return p; }\n");
  EXPECT_NE(0, Load(Id::Shader_LoadAsMaterial_InSB, "Media/NoVertex"));
  const Strings noVertex = Messages();
  ASSERT_EQ(1u, noVertex.size());
  EXPECT_NE(std::string::npos, noVertex[0].find("error X3501")) << noVertex[0];

  EXPECT_EQ(0, Load(Id::Shader_LoadAsDrawShader_InSB, "Media/Absent"));
  EXPECT_EQ(0, Load(Id::Shader_LoadAsMaterial_InSB, "What?"));
  EXPECT_EQ(0, Load(Id::Shader_LoadAsMaterial_InSB, std::string(260, 'b')));
  const Strings refused = Messages();
  ASSERT_EQ(3u, refused.size());
  EXPECT_EQ(0u, refused[0].find("Shader_Load: The shader \"Media/Absent.hlsl\" could not be found from the path"));
  EXPECT_NE(std::string::npos, refused[1].find("may not contain illegal characters"));
  EXPECT_NE(std::string::npos, refused[2].find("was too long"));
  Invoke(Id::Shader_Unlock, {I(water)});
  Invoke(Id::Shader_Unlock, {I(water)});
  EXPECT_EQ(Strings{"Shader_Unlock: The shader was already unlocked. This call could have unlocked something else and cause errors."},
            Messages());
  Invoke(Id::Shader_SetGlobalTime, {F(2.5f)});
  EXPECT_EQ(2.5f, Invoke(Id::Shader_GetGlobalTime).value.fltVal);
}

// Files far larger than what their readers take from them: each is refused, or read, from its
// first bytes, without reading the rest. The files are sparse (zeros after what the row writes,
// no disk) unless a row writes its zeros; the proof is the bytes the process read. Sounds play
// on the loopback device.
class LargeFiles : public ResourceAPI {
 protected:
  void SetUp() override {
    audio::UseLoopbackAsDefaultDevice(44100);
    ResourceAPI::SetUp();
  }
  void TearDown() override {
    ResourceAPI::TearDown();
    audio::UseLoopbackAsDefaultDevice(0);
  }
};

// Over the largest image file the engine makes room for, and that largest one.
constexpr uintmax_t kHugeImage = uintmax_t(2) << 30;
constexpr uintmax_t kLargestImage = (uintmax_t(1) << 30) - 1;
constexpr uintmax_t kLong = uintmax_t(64) << 20;
// Samples of one copy more than the engine takes for all copies of a sound.
constexpr uint32_t kTooManySamples = (uint32_t(256) << 20) + 2;
// Far less than any of the files: what the loads may read, with the process's other reads.
constexpr uint64_t kMostRead = uint64_t(1) << 20;
// Larger than the process could hold: a file the loads would have to read whole is refused.
const uintmax_t kOverMemory = uintmax_t(::sysconf(_SC_PHYS_PAGES)) * uintmax_t(::sysconf(_SC_PAGESIZE)) + (uintmax_t(1) << 20);

// The canonical 44-byte header of a 16-bit mono WAV file whose samples take dataSize bytes.
std::string WaveHeader(uint32_t dataSize) {
  std::string h = "RIFF....WAVEfmt ";
  auto put = [&h](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) h += char(value >> (8 * i));
  };
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // one channel
  put(44100, 4);
  put(88200, 4);
  put(2, 2);
  put(16, 2);
  h += "data";
  put(dataSize, 4);
  return h;
}

// Writes head and zeros after it up to size bytes, all of them on the disk.
bool WriteZeros(const fs::path& path, const std::string& head, uintmax_t size) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  const std::string zeros(size_t(1) << 20, '\0');
  for (uintmax_t left = size - head.size(); out && left > 0;) {
    const size_t n = size_t(std::min<uintmax_t>(left, zeros.size()));
    out.write(zeros.data(), std::streamsize(n));
    left -= n;
  }
  return bool(out.flush());
}

TEST_F(LargeFiles, AreDecidedFromTheirFirstBytes) {
  constexpr int kNewRecord = -2;  // a new record's reference number
  const std::string loadFailed = "Sound_Buffer_LoadFromFile_InSB: Could not load the sound Media/";
  const struct Row {
    const char* File;
    std::string Head;  // the file's first bytes; zeros follow up to Size
    uintmax_t Size;
    Id Method;
    std::string Name;  // into the string buffer
    int Result;
    Strings Messages;
    int Parts = -1;  // for a model: its part count
    bool Written = false;  // zeros written to the disk instead of a hole
  } rows[] = {
      // Images over the largest image file there is room for, refused by their size.
      {"Huge.png", "\x89PNG\r\n\x1a\n", kHugeImage, Id::Texture_Load_InSB, "Media/Huge", 0,
       {"Texture_Load: \"Media/Huge.png\" was found but could not be loaded."}},
      {"Huge2.jpg", "\xFF\xD8\xFF", kHugeImage, Id::Texture_Load_InSB, "Media/Huge2", 0,
       {"Texture_Load: \"Media/Huge2.jpg\" was found but could not be loaded."}},
      {"Huge3.dds", "DDS ", kHugeImage, Id::Texture_Load_InSB, "Media/Huge3", 0,
       {"Texture_Load: \"Media/Huge3.dds\" was found but could not be loaded."}},
      {"Huge4.bmp", "BM", kHugeImage, Id::Texture_Load_InSB, "Media/Huge4", 0,
       {"Texture_Load: \"Media/Huge4.bmp\" was found but could not be loaded."}},
      // Images within that size that begin as no image file does, refused from their first bytes:
      // zeros, and heads one byte short of a format's (the rest zeros).
      {"Zeros.png", "", kLargestImage, Id::Texture_Load_InSB, "Media/Zeros", 0,
       {"Texture_Load: \"Media/Zeros.png\" was found but could not be loaded."}},
      {"Zeros2.jpg", "", kLargestImage, Id::Texture_Load_InSB, "Media/Zeros2", 0,
       {"Texture_Load: \"Media/Zeros2.jpg\" was found but could not be loaded."}},
      {"Zeros3.dds", "", kLong, Id::Texture_Load_InSB, "Media/Zeros3", 0,
       {"Texture_Load: \"Media/Zeros3.dds\" was found but could not be loaded."}, -1, true},
      {"Zeros4.bmp", "", kLong, Id::Texture_Load_InSB, "Media/Zeros4", 0,
       {"Texture_Load: \"Media/Zeros4.bmp\" was found but could not be loaded."}, -1, true},
      {"Zeros5.png", "", kLong, Id::Texture_Load_InSB, "Media/Zeros5", 0,
       {"Texture_Load: \"Media/Zeros5.png\" was found but could not be loaded."}, -1, true},
      {"Zeros6.jpg", "", kLong, Id::Texture_Load_InSB, "Media/Zeros6", 0,
       {"Texture_Load: \"Media/Zeros6.jpg\" was found but could not be loaded."}, -1, true},
      {"Short.png", "\x89PNG\r\n\x1a", kLong, Id::Texture_Load_InSB, "Media/Short", 0,
       {"Texture_Load: \"Media/Short.png\" was found but could not be loaded."}},
      {"Short2.dds", "DDS", kLargestImage, Id::Texture_Load_InSB, "Media/Short2", 0,
       {"Texture_Load: \"Media/Short2.dds\" was found but could not be loaded."}},
      {"Short3.bmp", "B", kLargestImage, Id::Texture_Load_InSB, "Media/Short3", 0,
       {"Texture_Load: \"Media/Short3.bmp\" was found but could not be loaded."}},
      {"Short4.jpg", "\xFF", kLong, Id::Texture_Load_InSB, "Media/Short4", 0,
       {"Texture_Load: \"Media/Short4.jpg\" was found but could not be loaded."}},
      // A shader's text ends at its first NUL: the source before it compiles. A file larger than
      // the process could hold is one it cannot read.
      {"Water.hlsl", kMaterial, kLong, Id::Shader_LoadAsMaterial_InSB, "Media/Water", kNewRecord, {}},
      {"Sea.hlsl", kMaterial, kOverMemory, Id::Shader_LoadAsMaterial_InSB, "Media/Sea", kNewRecord,
       {"EngineCore::CompileShaderFromFile: The shader \"Media/Sea.hlsl\" could not be loaded."}},
      // A marked shader is refused for its mark, however much text follows, whatever its size.
      {"Marked.hlsl", "\xEF\xBB\xBF" + std::string(size_t(4) << 20, 'x'), 0, Id::Shader_LoadAsMaterial_InSB,
       "Media/Marked", kNewRecord,
       {"EngineCore::CompileShaderFromFile: The shader \"Media/Marked.hlsl\" is not ANSI encoded. It is encoded as UTF-8"}},
      {"Wide.hlsl", "\xFF\xFE", kOverMemory, Id::Shader_LoadAsMaterial_InSB, "Media/Wide", kNewRecord,
       {"EngineCore::CompileShaderFromFile: The shader \"Media/Wide.hlsl\" is not ANSI encoded. It is encoded as UTF-16 little endian"}},
      // A model's text ends there too; zeros alone are too short for the magic, and a text
      // without the magic is refused from its start.
      {"Zeros.vqt", "", kLong, Id::Model_LoadFromFile_InSB, "Media/Zeros", kNewRecord,
       {"Parser_AddModelDataFromString: The file can't contain the name of the file format because it's too short."}, 0},
      {"Car.vqt", "VQT1\r\n<Part> Name(Body)\r\n\t<Triangle>\r\n\t\tX[2](1.5)\r\n", kLong, Id::Model_LoadFromFile_InSB,
       "Media/Car", kNewRecord, {}, 1},
      {"Other.vqt", "VQT2" + std::string(size_t(4) << 20, 'x'), 0, Id::Model_LoadFromFile_InSB, "Media/Other",
       kNewRecord, {"Parser_AddModelDataFromString: The file does not start with \"VQT1\"."}, 0},
      {"Marked.vqt", "\xEF\xBB\xBFVQT1\r\n", kOverMemory, Id::Model_LoadFromFile_InSB, "Media/Marked", kNewRecord,
       {"Model_LoadFromFile_InSB: The model \"Media/Marked.vqt\" is not ANSI encoded. It is encoded as UTF-8",
        "Parser_AddModelDataFromString: The file does not start with \"VQT1\"."}, 0},
      // A WAV file whose samples are more than the engine takes is refused before they are
      // read, with the buffers' reason; one that declares more than it holds, as before.
      {"Long.wav", WaveHeader(kTooManySamples), 44 + uintmax_t(kTooManySamples), Id::Sound_Buffer_LoadFromFile_InSB,
       "Media/Long.wav", -1,
       {"SoundClass::UpdateBuffers: The copies of the sound together would be larger than the engine allows.\n",
        loadFailed + "Long.wav."}},
      {"Short.wav", WaveHeader(0xFFFFFFF0u), 44 + (uintmax_t(1) << 20), Id::Sound_Buffer_LoadFromFile_InSB,
       "Media/Short.wav", -1,
       {"SoundClass::LoadWaveFile: The file's content could not be retrieved from the file.\n", loadFailed + "Short.wav."}},
  };
  if (os_test::BytesReadByProcess() == 0) GTEST_SKIP() << "the system does not count the bytes read";
  for (const Row& row : rows) {
    const fs::path path = m_Dir / "Media" / row.File;
    if (row.Written) {
      ASSERT_TRUE(WriteZeros(path, row.Head, row.Size)) << row.File;
    } else if (!os_test::MakeSparseFile(path, row.Head, row.Size)) {
      GTEST_SKIP() << "no sparse file of that size here";
    }
    PutText(row.Name);
    const uint64_t before = os_test::BytesReadByProcess();
    const int result = row.Method == Id::Sound_Buffer_LoadFromFile_InSB
                           ? Int(row.Method, {I(1), I(0), I(0)})
                           : Int(row.Method);
    const uint64_t read = os_test::BytesReadByProcess() - before;
    fs::remove(path);
    EXPECT_LT(read, kMostRead) << row.File;
    if (row.Result == kNewRecord) {
      EXPECT_GT(result, 0) << row.File;
    } else {
      EXPECT_EQ(result, row.Result) << row.File;
    }
    EXPECT_EQ(Messages(), row.Messages) << row.File;
    if (row.Parts >= 0 && result > 0) {
      EXPECT_EQ(m_Ctrl->m_EngineCore.PointerFromID<Model_Struct>(result)->Model.m_PartCount, row.Parts) << row.File;
    }
  }
}

}  // namespace
