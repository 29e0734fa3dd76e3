// Image files: DDS, PNG, BMP and JPG in and out, checked through the textures they make.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/gpu/testing/GpuTestUtil.h"
#include "platform/gpu/ImageFiles.h"
#include "platform/gpu/testing/RgbaImageFile.h"
#include "platform/os/WideText.h"
#include "platform/os/testing/FileTestSupport.h"

namespace gpu::test {
namespace {

namespace fs = std::filesystem;

// Writes x little-endian at byte offset at, first growing v with zeros when it is too short;
// MakeDds relies on that growth to lay out the DX10 extension past the 128-byte base header.
void Put(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  if (v.size() < at + 4) v.resize(at + 4, 0);
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// A DDS file: header fields given, payload appended. dx10Format 0 writes a legacy header with
// the given pixel-format flags, FourCC, bit count and masks.
struct DdsSpec {
  // Defaults make a 1x1 file with no depth and no mip count; mips 0 leaves the mip-count flag out
  // of the header flags.
  uint32_t width = 1, height = 1, depth = 0, mips = 0;
  // 0x4 marks the pixel format as given by FourCC; tests that want uncompressed texels switch to
  // 0x41 with bits and the four channel masks.
  uint32_t pfFlags = 0x4, fourCC = 0, bits = 0, masks[4] = {};
  uint32_t caps2 = 0;
  // These fields are written only when dx10Format is non-zero; dimension 3 makes a 2D texture, and
  // one test sets 2 to get a 1D one.
  uint32_t dx10Format = 0, dx10Dimension = 3, dx10Misc = 0, dx10ArraySize = 1;
};
// Offsets follow the DDS layout: magic at 0, header size 124 at 4, height before width at 12 and
// 16, pixel-format size 32 at 76. Writing height first matters for non-square files such as the
// 4x2 mip test. For a DX10 file the five Puts from 128 grow f to 148 bytes, so the payload starts
// at 148 instead of 128.
std::vector<uint8_t> MakeDds(const DdsSpec& s, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f(128, 0);
  std::memcpy(f.data(), "DDS ", 4);
  Put(f, 4, 124);
  // 0x1007 is the base header flags; the mip-count and depth flags are added only when those
  // fields are non-zero.
  Put(f, 8, 0x1007 | (s.mips ? 0x20000 : 0) | (s.depth ? 0x800000 : 0));
  Put(f, 12, s.height);
  Put(f, 16, s.width);
  Put(f, 24, s.depth);
  Put(f, 28, s.mips);
  Put(f, 76, 32);
  // A DX10 file always gets FourCC-type pixel flags, whatever pfFlags holds.
  Put(f, 80, s.dx10Format ? 0x4 : s.pfFlags);
  Put(f, 84, s.dx10Format ? 0x30315844 : s.fourCC);  // "DX10"
  Put(f, 88, s.bits);
  for (int i = 0; i < 4; ++i) Put(f, 92 + 4 * size_t(i), s.masks[i]);
  Put(f, 112, s.caps2);
  if (s.dx10Format) {
    Put(f, 128, s.dx10Format);
    Put(f, 132, s.dx10Dimension);
    Put(f, 136, s.dx10Misc);
    Put(f, 140, s.dx10ArraySize);
    Put(f, 144, 0);
  }
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// Each test gets a fresh temporary folder, removed in TearDown, so file names can repeat across
// tests.
class Images : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // The process id keeps test processes running at once from sharing a folder.
    m_Dir = fs::temp_directory_path() / ("quelm_gpu_images_" + std::to_string(::getpid()));
    fs::create_directories(m_Dir);
  }
  void TearDown() override {
    GpuTest::TearDown();
    std::error_code ec;
    // The error_code overload reports instead of throwing, so a folder that cannot be removed does
    // not fail the test.
    fs::remove_all(m_Dir, ec);
  }
  // The loaders take wide paths, so the UTF-8 path is converted here.
  WString PathOf(const std::string& name) { return FromUtf8((m_Dir / name).string()); }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // any Load reads the file.
    std::ofstream(m_Dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Checks the HRESULT against the expected one and adopts whatever texture came back; a failed
  // load yields an empty Ref, which callers test with ASSERT_TRUE.
  Ref<Resource> Load(const std::string& name, HRESULT expected = S_OK) {
    Resource* r = nullptr;
    EXPECT_EQ(D3DX11CreateTextureFromFileW(m_Device.get(), PathOf(name).c_str(), nullptr, nullptr, &r, nullptr), expected) << name;
    return Ref<Resource>::Adopt(r);
  }
  // Subresource bytes of a texture, tight rows, through a staging copy.
  std::vector<uint8_t> Bytes(Resource* r, uint32_t sub, uint32_t rowBytes, uint32_t rows) {
    Ref<Resource> staging;
    if (r->GetType() == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
      D3D11_TEXTURE2D_DESC d;
      static_cast<Texture2D*>(r)->GetDesc(&d);
      // MiscFlags is cleared on the 2D copy, so a cube texture's flag is not carried onto the
      // staging texture.
      d.Usage = D3D11_USAGE_STAGING; d.BindFlags = 0; d.CPUAccessFlags = D3D11_CPU_ACCESS_READ; d.MiscFlags = 0;
      Texture2D* s = nullptr;
      EXPECT_EQ(m_Device->CreateTexture2D(&d, nullptr, &s), S_OK);
      staging = Ref<Resource>::Adopt(s);
    } else if (r->GetType() == D3D11_RESOURCE_DIMENSION_TEXTURE3D) {
      D3D11_TEXTURE3D_DESC d;
      static_cast<Texture3D*>(r)->GetDesc(&d);
      d.Usage = D3D11_USAGE_STAGING; d.BindFlags = 0; d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
      Texture3D* s = nullptr;
      EXPECT_EQ(m_Device->CreateTexture3D(&d, nullptr, &s), S_OK);
      staging = Ref<Resource>::Adopt(s);
    } else {
      D3D11_TEXTURE1D_DESC d;
      static_cast<Texture1D*>(r)->GetDesc(&d);
      d.Usage = D3D11_USAGE_STAGING; d.BindFlags = 0; d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
      Texture1D* s = nullptr;
      EXPECT_EQ(m_Device->CreateTexture1D(&d, nullptr, &s), S_OK);
      staging = Ref<Resource>::Adopt(s);
    }
    m_Context->CopyResource(staging.get(), r);
    D3D11_MAPPED_SUBRESOURCE m;
    EXPECT_EQ(m_Context->Map(staging.get(), sub, D3D11_MAP_READ, 0, &m), S_OK);
    std::vector<uint8_t> out(size_t(rowBytes) * rows);
    // If Map failed and left pData null, no rows are copied and the result stays all zero, so the
    // byte checks fail rather than crash.
    for (uint32_t y = 0; y < rows && m.pData; ++y)
      std::memcpy(&out[size_t(y) * rowBytes], static_cast<const uint8_t*>(m.pData) + size_t(y) * m.RowPitch, rowBytes);
    m_Context->Unmap(staging.get(), sub);
    return out;
  }
  fs::path m_Dir;
};

// The 2x2 orientation image: a PNG with four corner colours, drawn full-screen; the corners
// come back where they are in the file.
TEST_F(Images, PngCornersLandInTheirCorners) {
  // Row-major 2x2 texels: red, green on the top row, blue, white below, matching tl, tr, bl and br
  // further down.
  const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  WriteFile("corners.png", RgbaImageFile(RgbaFileFormat::Png, rgba, 2, 2));
  Ref<Resource> tex = Load("corners.png");
  ASSERT_TRUE(tex);
  D3DX11_IMAGE_INFO info;
  ASSERT_EQ(D3DX11GetImageInfoFromFileW(PathOf("corners.png").c_str(), nullptr, &info, nullptr), S_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.Height, 2u);
  EXPECT_EQ(info.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  EXPECT_EQ(info.ImageFileFormat, D3DX11_IFF_PNG);
  EXPECT_EQ(info.ResourceDimension, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
  D3D11_TEXTURE2D_DESC d;
  static_cast<Texture2D*>(tex.get())->GetDesc(&d);
  EXPECT_EQ(d.MipLevels, 2u);  // a full chain is made for files without mips

  auto srv = Srv(tex.get());
  D3D11_SAMPLER_DESC sd;
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  // MaxLOD 0 keeps sampling on the top level, so the generated 1x1 mip cannot blend the corners.
  sd.MaxLOD = 0;
  Ref<SamplerState> sampler;
  ASSERT_EQ(m_Device->CreateSamplerState(&sd, sampler.put()), S_OK);
  // With a 4x4 target each texel covers a 2x2 block of pixels, so each checked corner pixel lies
  // wholly inside one texel.
  Target(4, 4);
  ShaderResourceView* v = srv.get();
  SamplerState* s = sampler.get();
  m_Context->PSSetShaderResources(0, 1, &v);
  m_Context->PSSetSamplers(0, 1, &s);
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("Texture2D t : register(t0); SamplerState s : register(s0);\n"
              "float4 PS(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return t.Sample(s, uv); }").get(),
           3);
  const auto p = ReadBack();
  const Pixel tl{1, 0, 0, 1}, tr{0, 1, 0, 1}, bl{0, 0, 1, 1}, br{1, 1, 1, 1};
  EXPECT_EQ(At(p, 0, 0), tl);
  EXPECT_EQ(At(p, 3, 0), tr);
  EXPECT_EQ(At(p, 0, 3), bl);
  EXPECT_EQ(At(p, 3, 3), br);
}

TEST_F(Images, BmpAndJpgLoadAsRgba) {
  std::vector<uint8_t> rgba(8 * 8 * 4);
  // Every texel is (200, 100, 50, 255).
  for (size_t i = 0; i < rgba.size(); i += 4) { rgba[i] = 200; rgba[i + 1] = 100; rgba[i + 2] = 50; rgba[i + 3] = 255; }
  WriteFile("a.bmp", RgbaImageFile(RgbaFileFormat::Bmp, rgba.data(), 8, 8));
  WriteFile("a.jpg", RgbaImageFile(RgbaFileFormat::Jpg, rgba.data(), 8, 8));
  for (const char* name : {"a.bmp", "a.jpg"}) {
    Ref<Resource> tex = Load(name);
    ASSERT_TRUE(tex);
    // 32 bytes is a row of 8 texels at 4 bytes each; only the first texel is checked, within 3 to
    // allow for JPG's lossy coding.
    const auto bytes = Bytes(tex.get(), 0, 32, 8);
    EXPECT_NEAR(bytes[0], 200, 3) << name;
    EXPECT_NEAR(bytes[1], 100, 3) << name;
    EXPECT_NEAR(bytes[2], 50, 3) << name;
    EXPECT_EQ(bytes[3], 255) << name;
  }
  D3DX11_IMAGE_INFO info;
  ASSERT_EQ(D3DX11GetImageInfoFromFileW(PathOf("a.jpg").c_str(), nullptr, &info, nullptr), S_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DX11_IFF_JPG);
}

TEST_F(Images, DdsWithMipsKeepsEveryLevel) {
  DdsSpec s;
  s.width = 4; s.height = 2; s.mips = 3;
  s.pfFlags = 0x41; s.bits = 32;  // RGB with alpha, R in the low byte
  s.masks[0] = 0xff; s.masks[1] = 0xff00; s.masks[2] = 0xff0000; s.masks[3] = 0xff000000;
  std::vector<uint8_t> payload;
  for (uint8_t level = 0; level < 3; ++level) {
    // Texels per level are 4x2 = 8, then 2x1 = 2, then 1x1 = 1, so the payload is 11 texels or 44
    // bytes, each starting with 10 times the level plus its index.
    const uint32_t texels = std::max(1u, 4u >> level) * std::max(1u, 2u >> level);
    for (uint32_t i = 0; i < texels; ++i) payload.insert(payload.end(), {uint8_t(10 * level + i), 1, 2, 3});
  }
  WriteFile("m.dds", MakeDds(s, payload));
  Ref<Resource> tex = Load("m.dds");
  ASSERT_TRUE(tex);
  D3D11_TEXTURE2D_DESC d;
  static_cast<Texture2D*>(tex.get())->GetDesc(&d);
  EXPECT_EQ(d.MipLevels, 3u);
  EXPECT_EQ(d.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  // Level 0 rows are 16 bytes; byte 12 is the first byte of texel 3, which is 10 * 0 + 3 = 3.
  EXPECT_EQ(Bytes(tex.get(), 0, 16, 2)[12], 3);
  // Level 1 is 2x1; byte 4 opens texel 1, which is 10 * 1 + 1 = 11.
  EXPECT_EQ(Bytes(tex.get(), 1, 8, 1)[4], 11);
  // Level 2 is 1x1 and its only texel starts with 10 * 2 = 20.
  EXPECT_EQ(Bytes(tex.get(), 2, 4, 1)[0], 20);
}

TEST_F(Images, DdsBlockCompressedFormatsLoadAndSample) {
  // One 4x4 block of each: BC1 solid colour 0xF800 (red), BC4 with both endpoints 255.
  struct Case {
    const char* name;
    DdsSpec spec;
    std::vector<uint8_t> block;
    DXGI_FORMAT format;
  };
  DdsSpec bc1, bc4, bc7;
  bc1.width = bc1.height = 4; bc1.fourCC = 0x31545844;  // "DXT1"
  bc4.width = bc4.height = 4; bc4.fourCC = 0x55344342;  // "BC4U"
  bc7.width = bc7.height = 4; bc7.dx10Format = DXGI_FORMAT_BC7_UNORM;
  // BC7 mode 6 block, all endpoints and indices zero except the colour endpoints set to max.
  std::vector<uint8_t> bc7Block(16, 0xff);
  // Only the first byte is changed from 0xff; it carries the mode selection.
  bc7Block[0] = 0x40;
  const Case cases[] = {
      {"bc1.dds", bc1, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, DXGI_FORMAT_BC1_UNORM},
      {"bc4.dds", bc4, {255, 255, 0, 0, 0, 0, 0, 0}, DXGI_FORMAT_BC4_UNORM},
      {"bc7.dds", bc7, bc7Block, DXGI_FORMAT_BC7_UNORM},
  };
  // A 4x4 texture is one block, so one row of block-size bytes, 8 for BC1 and BC4 and 16 for BC7,
  // must come back exactly as written.
  for (const Case& c : cases) {
    WriteFile(c.name, MakeDds(c.spec, c.block));
    D3DX11_IMAGE_INFO info;
    ASSERT_EQ(D3DX11GetImageInfoFromFileW(PathOf(c.name).c_str(), nullptr, &info, nullptr), S_OK) << c.name;
    EXPECT_EQ(info.Format, c.format) << c.name;
    Ref<Resource> tex = Load(c.name);
    ASSERT_TRUE(tex) << c.name;
    EXPECT_EQ(Bytes(tex.get(), 0, uint32_t(c.block.size()), 1), c.block) << c.name;
  }
  // The BC1 block samples as red.
  Ref<Resource> tex = Load("bc1.dds");
  auto srv = Srv(tex.get());
  ShaderResourceView* v = srv.get();
  // A 1x1 target is enough; Load at (1, 1) reads a texel of the single block, whose indices are
  // all zero and so all take the solid red endpoint.
  Target(1, 1);
  m_Context->PSSetShaderResources(0, 1, &v);
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("Texture2D t : register(t0);\n"
              "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return t.Load(int3(1, 1, 0)); }").get(),
           3);
  const Pixel red{1, 0, 0, 1};
  // The red endpoint has every red bit set and no green or blue, so it decodes to exactly 1, 0, 0
  // and an exact compare holds.
  EXPECT_EQ(ReadBack()[0], red);
}

TEST_F(Images, DdsCubeVolumeArrayAndOneDimensional) {
  // Cube: six 1x1 faces, face i holds (i*40, 0, 0, 255); a direction picks its face.
  DdsSpec cube;
  cube.pfFlags = 0x41; cube.bits = 32;
  cube.masks[0] = 0xff; cube.masks[1] = 0xff00; cube.masks[2] = 0xff0000; cube.masks[3] = 0xff000000;
  // 0x200 marks a cube map and 0xFC00 sets all six face bits; the malformed-file test keeps just
  // one of them.
  cube.caps2 = 0x200 | 0xFC00;
  std::vector<uint8_t> faces;
  // Face i is red i * 40, so face 3 reads 120 and face 4 reads 160 in the checks below.
  for (uint8_t i = 0; i < 6; ++i) faces.insert(faces.end(), {uint8_t(i * 40), 0, 0, 255});
  WriteFile("cube.dds", MakeDds(cube, faces));
  D3DX11_IMAGE_INFO info;
  ASSERT_EQ(D3DX11GetImageInfoFromFileW(PathOf("cube.dds").c_str(), nullptr, &info, nullptr), S_OK);
  EXPECT_EQ(info.ArraySize, 6u);
  EXPECT_EQ(info.MiscFlags, uint32_t(D3D11_RESOURCE_MISC_TEXTURECUBE));
  Ref<Resource> cubeTex = Load("cube.dds");
  ASSERT_TRUE(cubeTex);
  D3D11_SHADER_RESOURCE_VIEW_DESC cd;
  cd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
  Ref<ShaderResourceView> cubeView;
  ASSERT_EQ(m_Device->CreateShaderResourceView(cubeTex.get(), &cd, cubeView.put()), S_OK);

  // Volume: 1x1x2 with two slices; DX10 array of two 1x1 float layers; 1D of two texels.
  DdsSpec vol = cube;
  vol.caps2 = 0x200000;
  vol.depth = 2;
  // Slice 0 has red 10 and slice 1 red 250.
  WriteFile("vol.dds", MakeDds(vol, {10, 0, 0, 255, 250, 0, 0, 255}));
  DdsSpec arr;
  // The default DX10 dimension 3 with array size 2 gives a 2D array of two 1x1 float layers, 16
  // bytes each.
  arr.dx10Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  arr.dx10ArraySize = 2;
  std::vector<uint8_t> layers(32);
  const float layerValues[8] = {0.25f, 0, 0, 1, 0.75f, 0, 0, 1};
  std::memcpy(layers.data(), layerValues, 32);
  WriteFile("arr.dds", MakeDds(arr, layers));
  DdsSpec one;
  one.width = 2;
  one.dx10Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  // Dimension 2 makes a 1D texture; height keeps its default of 1.
  one.dx10Dimension = 2;
  WriteFile("one.dds", MakeDds(one, {5, 0, 0, 255, 100, 0, 0, 255}));
  Ref<Resource> volTex = Load("vol.dds"), arrTex = Load("arr.dds"), oneTex = Load("one.dds");
  ASSERT_TRUE(volTex && arrTex && oneTex);
  EXPECT_EQ(volTex->GetType(), D3D11_RESOURCE_DIMENSION_TEXTURE3D);
  EXPECT_EQ(oneTex->GetType(), D3D11_RESOURCE_DIMENSION_TEXTURE1D);
  Ref<ShaderResourceView> volView, arrView, oneView;
  ASSERT_EQ(m_Device->CreateShaderResourceView(volTex.get(), nullptr, volView.put()), S_OK);
  ASSERT_EQ(m_Device->CreateShaderResourceView(arrTex.get(), nullptr, arrView.put()), S_OK);
  ASSERT_EQ(m_Device->CreateShaderResourceView(oneTex.get(), nullptr, oneView.put()), S_OK);

  D3D11_SAMPLER_DESC sd;
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  Ref<SamplerState> sampler;
  ASSERT_EQ(m_Device->CreateSamplerState(&sd, sampler.put()), S_OK);
  SamplerState* s = sampler.get();
  ShaderResourceView* views[4] = {cubeView.get(), volView.get(), arrView.get(), oneView.get()};
  // One pixel per kind of texture; pixel centres sit at x = 0.5, 1.5, 2.5 and 3.5, so each p.x
  // test in the shader picks one column.
  Target(4, 1);
  m_Context->PSSetShaderResources(0, 4, views);
  m_Context->PSSetSamplers(0, 1, &s);
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("TextureCube c : register(t0); Texture3D v : register(t1); Texture2DArray a : register(t2);\n"
              "Texture1D o : register(t3); SamplerState s : register(s0);\n"
              "float4 PS(float4 p : SV_POSITION) : SV_TARGET {\n"
              "  if (p.x < 1) return float4(c.Sample(s, float3(0, -1, 0)).r, c.Sample(s, float3(0, 0, 1)).r, 0, 1);\n"
              "  if (p.x < 2) return float4(v.Sample(s, float3(0.5, 0.5, 0.25)).r, v.Sample(s, float3(0.5, 0.5, 0.75)).r, 0, 1);\n"
              "  if (p.x < 3) return float4(a.Sample(s, float3(0.5, 0.5, 0)).r, a.Sample(s, float3(0.5, 0.5, 1)).r, 0, 1);\n"
              "  return float4(o.Sample(s, 0.25).r, o.Sample(s, 0.75).r, 0, 1); }").get(),
           3);
  const auto p = ReadBack();
  // Both samples of each kind are packed into red and green of that kind's pixel.
  EXPECT_NEAR(p[0][0], 120 / 255.0f, 1e-5f);  // -Y is face 3
  EXPECT_NEAR(p[0][1], 160 / 255.0f, 1e-5f);  // +Z is face 4
  EXPECT_NEAR(p[1][0], 10 / 255.0f, 1e-5f);
  EXPECT_NEAR(p[1][1], 250 / 255.0f, 1e-5f);
  // The array layers are 32-bit floats, so they come back exactly and are compared with EXPECT_EQ.
  EXPECT_EQ(p[2][0], 0.25f);
  EXPECT_EQ(p[2][1], 0.75f);
  EXPECT_NEAR(p[3][0], 5 / 255.0f, 1e-5f);
  EXPECT_NEAR(p[3][1], 100 / 255.0f, 1e-5f);
}

TEST_F(Images, MalformedFilesFailWithoutATexture) {
  DdsSpec ok;
  ok.pfFlags = 0x41; ok.bits = 32;
  ok.masks[0] = 0xff; ok.masks[1] = 0xff00; ok.masks[2] = 0xff0000; ok.masks[3] = 0xff000000;
  const std::vector<uint8_t> pixel = {1, 2, 3, 4};
  // Each case copies the valid spec, applies one change and builds a whole file from it, so only
  // that change makes it bad.
  auto with = [&](auto change) { DdsSpec s = ok; change(s); return MakeDds(s, pixel); };
  std::vector<uint8_t> badMagic = MakeDds(ok, pixel);
  badMagic[0] = 'X';
  std::vector<uint8_t> badSize = MakeDds(ok, pixel);
  // Byte 4 is the low byte of the header-size field, which MakeDds sets to 124.
  badSize[4] = 100;
  std::vector<uint8_t> truncated = MakeDds(ok, pixel);
  // Dropping one byte leaves 3 of the 4 texel bytes.
  truncated.pop_back();
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"bad magic", badMagic},
      {"bad header size", badSize},
      {"truncated pixels", truncated},
      {"header only", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 60)},
      {"zero width", with([](DdsSpec& s) { s.width = 0; })},
      {"huge", with([](DdsSpec& s) { s.width = s.height = 0x40000000; })},
      {"too many mips", with([](DdsSpec& s) { s.mips = 5; })},
      {"unknown fourcc", with([](DdsSpec& s) { s.pfFlags = 0x4; s.fourCC = 0x12345678; })},
      {"unknown dx10 format", with([](DdsSpec& s) { s.dx10Format = 9999; })},
      {"dx10 zero array", with([](DdsSpec& s) { s.dx10Format = DXGI_FORMAT_R8G8B8A8_UNORM; s.dx10ArraySize = 0; })},
      {"dx10 bad dimension", with([](DdsSpec& s) { s.dx10Format = DXGI_FORMAT_R8G8B8A8_UNORM; s.dx10Dimension = 7; })},
      {"cube missing faces", with([](DdsSpec& s) { s.caps2 = 0x200 | 0x400; })},
      {"depth format", with([](DdsSpec& s) { s.dx10Format = DXGI_FORMAT_D32_FLOAT; })},
      {"not an image", {'h', 'e', 'l', 'l', 'o'}},
  };
  // Every case overwrites the same file; both the texture loader and the info reader must fail on
  // it.
  for (const auto& [name, bytes] : cases) {
    WriteFile("bad.dds", bytes);
    Load("bad.dds", E_FAIL);
    D3DX11_IMAGE_INFO info;
    EXPECT_EQ(D3DX11GetImageInfoFromFileW(PathOf("bad.dds").c_str(), nullptr, &info, nullptr), E_FAIL) << name;
  }
  Load("missing.png", E_FAIL);
  Resource* r = nullptr;
  // A null device or a null path is an argument error, unlike a missing file, which fails as
  // E_FAIL.
  EXPECT_EQ(D3DX11CreateTextureFromFileW(nullptr, PathOf("missing.png").c_str(), nullptr, nullptr, &r, nullptr), E_INVALIDARG);
  EXPECT_EQ(D3DX11CreateTextureFromFileW(m_Device.get(), nullptr, nullptr, nullptr, &r, nullptr), E_INVALIDARG);
}

// A file that begins as no DDS, BMP, PNG or JPG file does is refused by both readers from its
// head, however long it is: the bytes the process read show that the rest is left alone.
TEST_F(Images, FilesOfNoImageHeadAreRefusedFromTheirHead) {
  // Without the process's read-byte counter the read limit below cannot be checked.
  if (os_test::BytesReadByProcess() == 0) GTEST_SKIP() << "the system does not count the bytes read";
  // Each head is the empty string, plain text, or the start of a DDS, BMP, PNG or JPG signature
  // that stops before it is complete.
  const std::string heads[] = {"", "DDS", "B", "\x89PNG\r\n\x1a", "\xFF", "hello"};
  for (const std::string& head : heads) {
    // A 64 MiB sparse file holds the head followed by zeros without taking that space on disk.
    if (!os_test::MakeSparseFile(m_Dir / "big.png", head, uintmax_t(64) << 20)) GTEST_SKIP() << "no sparse file here";
    const uint64_t before = os_test::BytesReadByProcess();
    D3DX11_IMAGE_INFO info;
    EXPECT_EQ(D3DX11GetImageInfoFromFileW(PathOf("big.png").c_str(), nullptr, &info, nullptr), E_FAIL) << head;
    Load("big.png", E_FAIL);
    // Both calls together must read under 1 MiB of the 64 MiB file.
    EXPECT_LT(os_test::BytesReadByProcess() - before, uint64_t(1) << 20) << head;
  }
}

TEST_F(Images, FloatSurfacesSaveAsDdsPngBmpAndJpg) {
  // 1.5 and -1 lie outside [0, 1], so the 8-bit formats must clamp them while DDS keeps them.
  const float texels[2][4] = {{0.25f, 0.5f, 1.5f, 1}, {-1, 0.75f, 0.1f, 0.5f}};
  Ref<Texture2D> surface = Texture(2, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                   texels, 32);
  const struct {
    const char* name;
    D3DX11_IMAGE_FILE_FORMAT format;
  } files[] = {{"s.dds", D3DX11_IFF_DDS}, {"s.png", D3DX11_IFF_PNG}, {"s.bmp", D3DX11_IFF_BMP}, {"s.jpg", D3DX11_IFF_JPG}};
  for (const auto& f : files)
    ASSERT_EQ(D3DX11SaveTextureToFileW(m_Context.get(), surface.get(), f.format, PathOf(f.name).c_str()), S_OK) << f.name;

  std::ifstream in(m_Dir / "s.dds", std::ios::binary);
  std::vector<uint8_t> dds((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ImageData image;
  ASSERT_TRUE(ReadDds(dds.data(), dds.size(), image));
  EXPECT_EQ(image.format, DXGI_FORMAT_R32G32B32A32_FLOAT);
  EXPECT_EQ(std::memcmp(image.subresources[0].data(), texels, 32), 0);  // floats kept unclamped

  Ref<Resource> png = Load("s.png");
  ASSERT_TRUE(png);
  // Each channel is scaled by 255, rounded and clamped: 0.25 gives 64, 0.5 gives 128, 1.5 gives
  // 255, -1 gives 0, 0.75 gives 191 and 0.1 gives 26.
  const std::vector<uint8_t> expected = {64, 128, 255, 255, 0, 191, 26, 128};
  EXPECT_EQ(Bytes(png.get(), 0, 8, 1), expected);
  for (const char* name : {"s.bmp", "s.jpg"}) {
    Ref<Resource> t = Load(name);
    ASSERT_TRUE(t);
    const auto b = Bytes(t.get(), 0, 8, 1);
    // The tolerance covers JPG's lossy coding; the first texel's red should be near 64.
    EXPECT_NEAR(b[0], 64, 24) << name;
    EXPECT_EQ(b[3], 255) << name;  // saved without alpha
  }
  // A format value the saver does not accept is an argument error, while a path in a folder that
  // does not exist fails as E_FAIL.
  EXPECT_EQ(D3DX11SaveTextureToFileW(m_Context.get(), surface.get(), D3DX11_IMAGE_FILE_FORMAT(2), PathOf("x").c_str()), E_INVALIDARG);
  EXPECT_EQ(D3DX11SaveTextureToFileW(m_Context.get(), surface.get(), D3DX11_IFF_PNG, u"/nonexistent-folder/x.png"), E_FAIL);
}

}  // namespace
}  // namespace gpu::test
