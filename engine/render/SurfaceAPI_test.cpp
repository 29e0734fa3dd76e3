// Draw surfaces and CPU surfaces through the control's interface on a started engine.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "engine/core/ResourceRelease.h"
#include "engine/render/DrawSurfaceLogic.h"
#include "engine/render/testing/RenderTestFixture.h"
#include "platform/gpu/ImageData.h"
#include "platform/os/testing/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class SurfaceAPI : public RenderTest {
 protected:
  // Returns the new surface's ID, or 0 when the arguments are refused (see ArgumentChecks); depth
  // and extra default to one depth buffer and no extra colour buffer.
  int CreateFixed(int w, int h, int depth = 1, int extra = 0) {
    return Int(Id::DrawSurface_CreateFixed, {I(w), I(h), I(depth), I(extra)});
  }
  // The OutV4 call does not return the colour; it leaves it in the first output register, so the
  // register is read right after the call and before any other call can overwrite it.
  std::array<float, 4> Pixel(int surface, int x, int y) {
    Invoke(Id::DrawSurface_GetPixelColor_OutV4, {I(surface), I(x), I(y)});
    return Register1();
  }
  void SetPixel(int surface, int x, int y, std::array<float, 4> c) {
    Invoke(Id::DrawSurface_SetPixelColor, {I(surface), I(x), I(y), F(c[0]), F(c[1]), F(c[2]), F(c[3])});
  }
  // Reaches the engine's record directly so tests can inspect fields such as m_Width, m_SwapState
  // and m_HasContent that the interface does not expose.
  DrawSurface_Struct* Record(int id) { return m_Ctrl->m_EngineCore.DrawSurfacePointerFromID(id); }
};

// Expects exact float equality: a fill and a set pixel must come back bit for bit, so any
// conversion through a narrower format would fail here.
TEST_F(SurfaceAPI, FillAndReadBackExactly) {
  const int surface = CreateFixed(8, 4);
  // IDs 0 and 1 are taken (0 is never valid and 1 is the final draw surface), so the first created
  // object is expected to get 2.
  EXPECT_EQ(2, surface) << "the first object after the final draw surface";
  EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), Pixel(surface, 1, 1));
  EXPECT_EQ(Strings{}, Messages()) << "a surface without content reads zeros silently";
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(0.25f), F(0.5f), F(0.75f), F(1)});
  EXPECT_EQ((std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}), Pixel(surface, 7, 3));
  // Values far outside 0..1 and a zero alpha check that storage neither clamps nor premultiplies.
  SetPixel(surface, 2, 1, {-1.5f, 1e6f, 0.125f, 0});
  EXPECT_EQ((std::array<float, 4>{-1.5f, 1e6f, 0.125f, 0}), Pixel(surface, 2, 1));
  // A neighbouring pixel must keep the fill, so SetPixel touches one texel only.
  EXPECT_EQ((std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}), Pixel(surface, 3, 1));
  EXPECT_EQ(Strings{}, Messages());
}

// A fill that no draw came to keeps no storage alive: neither that of a surface deleted after it
// nor the buffers that a resize replaced. The device holds as many objects afterwards as before
// the surface was made, and a resized surface as many as a fresh one; the last fill still shows.
TEST_F(SurfaceAPI, FilledSurfacesGiveBackTheirStorage) {
  const gpu::Device& device = *m_Ctrl->m_EngineCore.m_pd3dDevice;
  // Counted before the surface exists, so the final comparison also covers the surface's own
  // buffers.
  const int before = device.LiveGlObjects();
  // Multipliers 1 and 1 with zero adders make the surface exactly the window's size; it also asks
  // for two depth buffers and an extra colour buffer, the most storage a surface can hold.
  const int automatic = Int(Id::DrawSurface_CreateAutoSized, {F(1), F(1), I(0), I(0), I(2), I(1)});
  const int fresh = device.LiveGlObjects();
  for (int width = 102; width <= 104; ++width) {
    m_Window.SetClientSize(width, 51);
    // Each fill is a use of the surface as an output, which brings it to the window's current size
    // first, so three successive resizes each replace its buffers.
    Invoke(Id::DrawSurface_FillWithColor, {I(automatic), F(0), F(1), F(0), F(1)});
  }
  // With multiplier 1 the last window width, 104, becomes the surface width.
  EXPECT_EQ(104, Record(automatic)->m_Width);
  EXPECT_EQ(fresh, device.LiveGlObjects()) << "after resizes of a filled surface";
  // (103, 50) is the bottom right pixel of the 104 x 51 surface, so the final fill covered the
  // whole resized area.
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 1}), Pixel(automatic, 103, 50));
  Invoke(Id::DrawSurface_Delete, {I(automatic)});
  EXPECT_EQ(before, device.LiveGlObjects()) << "after the resized surface was deleted";
  for (int i = 0; i < 3; ++i) {
    // Two depth buffers and an extra colour buffer, so a leak of any one of the buffer kinds would
    // change the count.
    const int surface = CreateFixed(40, 24, 2, 1);
    Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(1), F(0), F(0), F(1)});
    Invoke(Id::DrawSurface_Delete, {I(surface)});
  }
  EXPECT_EQ(before, device.LiveGlObjects()) << "after filled surfaces were deleted";
  EXPECT_EQ(Strings{}, Messages());
}

// Each refused call returns 0 and queues exactly one message; the table also fixes which check
// wins when several arguments are bad.
TEST_F(SurfaceAPI, ArgumentChecks) {
  struct Case {
    int w, h, depth;
    const char* message;
  };
  const char* size = "DrawSurface_CreateFixed: newWidth and newHeight must be from 1 to 8192.";
  const char* depth = "DrawSurface_CreateFixed: numberOfDepthBuffers must be from 0 to 2.";
  // Case{8193, 0, 3, depth} is bad in size and depth but expects the depth message, so the depth
  // count is checked before the size; Case{4, 8193, 2, size} shows 2 is still an accepted depth
  // count.
  for (const Case& c : {Case{8193, 4, 0, size}, Case{0, 4, 0, size}, Case{4, 8193, 2, size}, Case{8193, 0, 3, depth},
                        Case{4, 4, -1, depth}}) {
    EXPECT_EQ(0, CreateFixed(c.w, c.h, c.depth));
    EXPECT_EQ(Strings{c.message}, Messages());
  }
  // A negative width adder is refused before any size is computed.
  EXPECT_EQ(0, Int(Id::DrawSurface_CreateAutoSized, {F(1), F(1), I(-1), I(0), I(0), I(0)}));
  EXPECT_EQ(Strings{"DrawSurface_CreateAutoSized: widthAdder and heightAdder must be from 0 to 8192."}, Messages());
  // A size that is refused gives no surface.
  EXPECT_EQ(0, Int(Id::DrawSurface_CreateAutoSized, {F(0), F(0), I(0), I(0), I(0), I(0)}));
  // The message comes from DrawSurface_SetSize, so auto-sized creation goes through SetSize, and a
  // multiplier of 0 gives a zero dimension there.
  EXPECT_EQ(Strings{"DrawSurface_SetSize: A draw surface can't have non positive dimensions."}, Messages());

  const int surface = CreateFixed(5, 3);
  // X equals the width, one past the last valid column, and the message reports both the
  // coordinate and the surface size.
  SetPixel(surface, 5, 0, {1, 1, 1, 1});
  EXPECT_EQ(Strings{"DrawSurface_SetPixelColor: The pixel coordinate is out of bound. X=5, Y=0, Width=5, Height=3"},
            Messages());
  // Surface 1 is the final draw surface, which these three methods refuse, one message each.
  SetPixel(1, 0, 0, {1, 1, 1, 1});
  Pixel(1, 0, 0);
  Invoke(Id::DrawSurface_Delete, {I(1)});
  EXPECT_EQ((Strings{"DrawSurface_SetPixelColor: The final draw surface can not be used with this method because it does not work like a regular draw surface.",
                     "DrawSurface_GetPixelColor: The final draw surface can not be used with this method because it does not work like a regular draw surface.",
                     "DrawSurface_Delete: You can not delete the final draw surface."}),
            Messages());
  // ID 0 yields two messages; only the second, which names the invalid reference, is checked.
  Invoke(Id::DrawSurface_Delete, {I(0)});
  const Strings lookup = Messages();
  ASSERT_EQ(2u, lookup.size());
  EXPECT_EQ("DrawSurface_Delete: DrawSurface equals 0 and is not a valid DrawSurface reference.", lookup[1]);
}

TEST_F(SurfaceAPI, SizesFollowTheWindow) {
  // The window starts 101 wide, so 0.5 x 101 = 50.5 is expected to give width 50; the last
  // argument -1 is expected to count as a true extra colour buffer.
  const int automatic = Int(Id::DrawSurface_CreateAutoSized, {F(0.5f), F(0.5f), I(0), I(0), I(1), I(-1)});
  ASSERT_NE(0, automatic);
  EXPECT_EQ(50, Int(Id::DrawSurface_GetWidth, {I(automatic)}));
  EXPECT_EQ(25, Int(Id::DrawSurface_GetHeight, {I(automatic)}));
  EXPECT_EQ(1, Int(Id::DrawSurface_HasExtraColorBuffer, {I(automatic)})) << "a host's True";
  EXPECT_EQ(1, Int(Id::DrawSurface_IsAutoSized, {I(automatic)}));
  // The final draw surface reports two depth buffers.
  EXPECT_EQ(2, Int(Id::DrawSurface_GetNumberOfDepthBuffers, {I(1)}));
  m_Window.SetClientSize(40, 30);
  EXPECT_EQ(20, Int(Id::DrawSurface_GetWidth, {I(automatic)}));
  // The final draw surface follows the window at its full width, 40.
  EXPECT_EQ(40, Int(Id::DrawSurface_GetWidth, {I(1)}));
  Invoke(Id::DrawSurface_FillWithColor, {I(automatic), F(1), F(0), F(0), F(1)});
  // GetWidth already reported 20; the record's own m_Width is checked only after the fill, which
  // resizes the surface before it is drawn into.
  EXPECT_EQ(20, Record(automatic)->m_Width) << "resized before its use as an output";
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(SurfaceAPI, ReadersFollowTheDoubleBufferSwap) {
  // One extra colour buffer gives the surface two colour buffers, which DrawSurface_Swap
  // alternates between.
  const int surface = CreateFixed(3, 3, 0, 1);
  DrawSurface_Struct* record = Record(surface);
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(0), F(0), F(0), F(1)});
  // A pixel lands in the buffer holding the latest content; after a replacing render's swap the
  // other buffer holds it, and a second swap brings the first back.
  SetPixel(surface, 1, 1, {0.5f, 0, 0, 1});
  EXPECT_EQ(0.5f, Pixel(surface, 1, 1)[0]);
  // After the swap m_SwapState is 1 and reads go to the other buffer, which does not hold the 0.5
  // pixel, so 0 is read.
  DrawSurface_Swap(*record);
  EXPECT_EQ(1, record->m_SwapState);
  EXPECT_EQ(0.0f, Pixel(surface, 1, 1)[0]);
  SetPixel(surface, 1, 1, {0.25f, 0, 0, 1});
  // The second swap sets the state back to 0, so the 0.5 written first is visible again; a third
  // swap shows the 0.25 written while the state was 1.
  DrawSurface_Swap(*record);
  EXPECT_EQ(0, record->m_SwapState);
  EXPECT_EQ(0.5f, Pixel(surface, 1, 1)[0]);
  DrawSurface_Swap(*record);
  EXPECT_EQ(0.25f, Pixel(surface, 1, 1)[0]);
}

TEST_F(SurfaceAPI, SavedFilesHoldThePixels) {
  // The process ID in the folder name keeps concurrent test runs from sharing files.
  const fs::path dir = fs::temp_directory_path() / ("quelm_surface_save_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const int surface = CreateFixed(3, 2);
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(0), F(0), F(1), F(1)});
  SetPixel(surface, 0, 0, {1, 0, 0, 1});
  SetPixel(surface, 2, 1, {0.1f, 1e-7f, 3.5f, -2});
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };

  // A mixed-case extension is accepted; the file name is taken from the string buffer.
  PutText((dir / "Shot.Png").string());
  EXPECT_EQ(1, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
  const std::vector<uint8_t> png = read(dir / "Shot.Png");
  gpu::ImageData image;
  ASSERT_TRUE(gpu::ReadRgbaImage(png.data(), png.size(), image));
  ASSERT_EQ(3u, image.width);
  ASSERT_EQ(2u, image.height);
  const std::vector<uint8_t>& rgba = image.subresources[0];
  // 1.0 maps to byte 255; pixel (0, 0) is the first four bytes of the image, so the top row is
  // written first.
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4)) << "no flip";
  // The second texel is the blue fill, showing that only the pixel that was set differs.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(rgba.begin() + 4, rgba.begin() + 8));

  PutText((dir / "Float.dds").string());
  EXPECT_EQ(1, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
  const std::vector<uint8_t> dds = read(dir / "Float.dds");
  ASSERT_TRUE(gpu::ReadDds(dds.data(), dds.size(), image));
  ASSERT_EQ(gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, image.format);
  const float* texels = reinterpret_cast<const float*>(image.subresources[0].data());
  const float expected[4] = {0.1f, 1e-7f, 3.5f, -2};
  // Pixel (2, 1) of a 3 wide image is texel 1 x 3 + 2 = 5, which starts at float 4 x 5 = 20; 16
  // bytes are its four floats, compared bitwise so 1e-7 and -2 must survive unchanged.
  EXPECT_EQ(0, std::memcmp(expected, texels + 4 * 5, 16)) << "bit-exact floats";

  EXPECT_EQ(Strings{}, Messages());
  // "Shot.jpeg" is refused because only the four listed extensions are accepted, and "png" because
  // it lacks the dot.
  for (const std::string name : {"Shot.jpeg", "png"}) {
    PutText(name);
    EXPECT_EQ(0, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
    EXPECT_EQ(Strings{"DrawSurface_SaveToFile_InSB: The filename in the string buffer must end with \".DDS\", \".BMP\", \".PNG\" or \".JPG\". \"" +
                      name + "\" does not have a supported file extension."},
              Messages());
  }
  // A folder that does not exist is not created; the save fails with a single message.
  PutText((dir / "missing" / "x.png").string());
  EXPECT_EQ(0, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
  EXPECT_EQ(1u, Messages().size());
  fs::remove_all(dir);
}

TEST_F(SurfaceAPI, SavesThatCannotBeWrittenKeepTheOldFileAndLongNamesAreSaved) {
  // A 64 x 64 float surface makes a DDS file of 64 KiB: a disk of 16 KiB fills up while it is
  // written. A file the user may not write is refused as well (the save runs as an ordinary user
  // in a folder everyone may write). Both keep the old file's bytes whole.
  const int surface = CreateFixed(64, 64);
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(0.25f), F(0.5f), F(0.75f), F(1)});
  const fs::path dir = fs::temp_directory_path() / ("quelm_surface_save_" + std::to_string(::getpid()));
  // The folder is made writable by everyone so the ordinary user can create files in it, and only
  // the file's own permissions refuse the save.
  fs::create_directories(dir / "open");
  ::chmod((dir / "open").c_str(), 0777);
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto write = [](const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
  // A 16 KiB tmpfs is smaller than the 64 KiB file, so writing it there fails partway.
  os_test::SmallTmpfs disk(16 << 10);
  struct Case {
    std::string path;
    bool asUser;
  };
  std::vector<Case> cases = {{(dir / "open" / "Locked.dds").string(), true}};
  if (disk.Mounted()) cases.push_back({disk.Path("Full.dds"), false});  // else a tmpfs cannot be had here
  // The old file is written before it is made read-only with 0444, so only the save, not this
  // setup, is refused.
  write(cases[0].path, "old");
  ::chmod(cases[0].path.c_str(), 0444);
  for (const auto& [path, asUser] : cases) {
    // The full-disk case needs its old file written on the tmpfs itself.
    if (!asUser) write(path, "old");
    PutText(path);
    int result = -1;
    {
      // The user switch lasts only for this block, so the checks below run under the test's own
      // user again.
      std::unique_ptr<os_test::AsOrdinaryUser> user;
      if (asUser) user = std::make_unique<os_test::AsOrdinaryUser>();
      result = Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)});
    }
    EXPECT_EQ(0, result) << path;
    EXPECT_EQ(Strings{"DrawSurface_SaveToFile_InSB: \"" + path +
                      "\" could not be saved. Make sure that the filename is correct and that you may write to that location."},
              Messages());
    EXPECT_EQ("old", read(path)) << path;
    size_t entries = 0;
    // The target counts 1 and any other entry 100, so the sum is 1 only when the folder holds
    // nothing but the target; a temporary file left by the save would make it 101 or more.
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) entries += e.path() == path ? 1 : 100;
    EXPECT_EQ(1u, entries) << "no new file left beside " << path;
  }
  // A name of 250 bytes, relative to the current folder, saved and replaced.
  const std::string name = std::string(246, 'S') + ".png";
  {
    // The folder change lasts for this block, so the relative name resolves inside dir.
    os_test::InFolder in(dir.string());
    PutText(name);
    EXPECT_EQ(1, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
    // The second save replaces the file the first one made, and must also report success.
    EXPECT_EQ(1, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
  }
  EXPECT_EQ(Strings{}, Messages());
  const std::string png = read(dir / name);
  gpu::ImageData image;
  ASSERT_TRUE(gpu::ReadRgbaImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image));
  EXPECT_EQ(64u, image.width);
  fs::remove_all(dir);
}

TEST_F(SurfaceAPI, SizesBeyondTheDevicesLimitAreRefused) {
  // 400 x 101 is wider than any texture the device makes, an infinite multiplier too: no surface.
  const char* tooLarge = "DrawSurface_SetSize: A draw surface can't have dimensions larger than 16384.";
  // With the window 101 wide, 400 x 101 = 40400 exceeds the 16384 limit; infinity and 1e30 must be
  // refused the same way and not wrap to a small size.
  for (float multiplier : {400.0f, INFINITY, 1e30f}) {
    EXPECT_EQ(0, Int(Id::DrawSurface_CreateAutoSized, {F(multiplier), F(0.1f), I(0), I(0), I(1), I(0)}));
    EXPECT_EQ(Strings{tooLarge}, Messages()) << multiplier;
  }
  // NaN fails the positivity check, so it gets the non-positive message, not the too-large one.
  EXPECT_EQ(0, Int(Id::DrawSurface_CreateAutoSized, {F(NAN), F(1), I(0), I(0), I(1), I(0)}));
  EXPECT_EQ(Strings{"DrawSurface_SetSize: A draw surface can't have non positive dimensions."}, Messages());
  // A surface that the window outgrows keeps its size and its buffers, and still takes a fill.
  const int surface = Int(Id::DrawSurface_CreateAutoSized, {F(160), F(0.1f), I(0), I(0), I(1), I(0)});
  ASSERT_NE(0, surface);
  // 160 x 101 = 16160, just under the 16384 limit.
  EXPECT_EQ(16160, Record(surface)->m_Width);
  // At width 103 the surface would need 160 x 103 = 16480, so the resize before the fill is
  // refused.
  m_Window.SetClientSize(103, 51);
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(0.5f), F(0), F(0), F(1)});
  EXPECT_EQ(Strings{tooLarge}, Messages());
  EXPECT_EQ(16160, Record(surface)->m_Width);
  // Column 16159 is the last one of the kept width, so the fill still covered the old size.
  EXPECT_EQ((std::array<float, 4>{0.5f, 0, 0, 1}), Pixel(surface, 16159, 4));
}

TEST_F(SurfaceAPI, SurfacesWithoutBuffersAreRefused) {
  // A surface whose buffers are gone (a device that refused them) is refused by every user.
  const int surface = CreateFixed(4, 4);
  ASSERT_NE(0, surface);
  // Releases the record's buffers directly, without the interface, to reach the state a refused
  // buffer creation leaves.
  DrawSurface_Struct_Release(Record(surface));
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(1), F(1), F(1), F(1)});
  SetPixel(surface, 0, 0, {1, 1, 1, 1});
  Invoke(Id::DrawSurface_ClearDepthBuffer, {I(surface)});
  PutText("x.png");
  EXPECT_EQ(0, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
  const Strings messages = Messages();
  // Four calls are made, but five messages are expected; only the first four are checked for the
  // buffer text.
  ASSERT_EQ(5u, messages.size());
  for (int i = 0; i < 4; i++)
    EXPECT_NE(std::string::npos, messages[i].find("can not be used because its buffers could not be created")) << i;
  // None of the refused calls marked the surface as having content.
  EXPECT_FALSE(Record(surface)->m_HasContent);
}

TEST_F(SurfaceAPI, CPUSurfaces) {
  // 8192 is the largest accepted width, and the new CPU surface gets ID 2, the first after the
  // final draw surface.
  EXPECT_EQ(2, Int(Id::CPUSurface_CreateFixed, {I(8192), I(1), F(0), F(0), F(0), F(0)}));
  EXPECT_EQ(Strings{}, Messages());
  // A refused size still yields an object with a non-zero ID, but its width reads as 0.
  const int refused = Int(Id::CPUSurface_CreateFixed, {I(8193), I(1), F(0), F(0), F(0), F(0)});
  EXPECT_NE(0, refused);
  EXPECT_EQ(Strings{"CPUSurface_SetSize: A CPU surface can't have dimensions larger than 8192."}, Messages());
  EXPECT_EQ(0, Int(Id::CPUSurface_GetWidth, {I(refused)}));

  const int cpu = Int(Id::CPUSurface_CreateFixed, {I(4), I(4), F(0.5f), F(0), F(0), F(1)});
  Invoke(Id::CPUSurface_SetPixelColor_Ignore, {I(cpu), I(0), I(3), F(7), F(8), F(9), F(1)});
  // (-5, 1000000) is clamped to (0, 3) on a 4 x 4 surface, the pixel set just before.
  Invoke(Id::CPUSurface_GetPixelColor_Clamped_OutV4, {I(cpu), I(-5), I(1000000)});
  EXPECT_EQ((std::array<float, 4>{7, 8, 9, 1}), Register1());
  // X = 4 is one past the edge, so the Border variant returns the border colour passed in.
  Invoke(Id::CPUSurface_GetPixelColor_Border_OutV4, {I(cpu), I(4), I(0), F(1), F(2), F(3), F(4)});
  EXPECT_EQ((std::array<float, 4>{1, 2, 3, 4}), Register1());
  // The same out-of-range write that the Ignore variant accepts quietly is reported by the Warning
  // variant.
  Invoke(Id::CPUSurface_SetPixelColor_Warning, {I(cpu), I(4), I(0), F(1), F(1), F(1), F(1)});
  EXPECT_EQ(Strings{"CPUSurface_SetPixelColor_Warning: The pixel coordinate (4,0) is out of the bound ([0..3],[0..3]). Use CPUSurface_SetPixelColor_Ignore if you think that this is not an error in your code."},
            Messages());
}

TEST_F(SurfaceAPI, RectangleCopyFromADrawSurfaceAtAnOddWidth) {
  // A width of 7, odd, and no depth buffer.
  const int surface = CreateFixed(7, 5, 0);
  const int cpu = Int(Id::CPUSurface_CreateFixed, {I(6), I(4), F(9), F(9), F(9), F(9)});
  // Never drawn into: the rectangle becomes zeros.
  Invoke(Id::CPUSurface_CopyRectFromDrawSurface, {I(surface), I(cpu), I(0), I(0), I(1), I(1), I(2), I(2)});
  Invoke(Id::CPUSurface_GetPixelColor_Clamped_OutV4, {I(cpu), I(2), I(2)});
  EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), Register1());
  Invoke(Id::CPUSurface_GetPixelColor_Clamped_OutV4, {I(cpu), I(3), I(3)});
  EXPECT_EQ(9.0f, Register1()[0]);

  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) SetPixel(surface, x, y, {float(x), float(y), float(x * 10 + y), 1});
  // Copies the 5 x 3 block at source (1, 2) to destination (0, 1): destination (2, 1) gets source
  // (3, 2), which is {3, 2, 32, 1}.
  Invoke(Id::CPUSurface_CopyRectFromDrawSurface, {I(surface), I(cpu), I(1), I(2), I(0), I(1), I(5), I(3)});
  EXPECT_EQ(Strings{}, Messages());
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++) {
      Invoke(Id::CPUSurface_GetPixelColor_Clamped_OutV4, {I(cpu), I(x), I(y)});
      const bool inside = x < 5 && y >= 1;
      const std::array<float, 4> expected =
          inside ? std::array<float, 4>{float(x + 1), float(y + 1), float((x + 1) * 10 + y + 1), 1}
                 : (x >= 1 && x <= 2 && y == 1 ? std::array<float, 4>{0, 0, 0, 0} : std::array<float, 4>{9, 9, 9, 9});
      // Only the copied block, row 0 and column 5 are compared; the two outer ones must keep the
      // initial 9s.
      if (inside || y == 0 || x == 5) {
        EXPECT_EQ(expected, Register1()) << x << "," << y;
      }
    }
  Invoke(Id::CPUSurface_CopyRectFromDrawSurface, {I(surface), I(cpu), I(0), I(0), I(0), I(2), I(2), I(3)});
  // Destination top 2 plus height 3 = 5 exceeds the CPU surface's height of 4.
  EXPECT_EQ(Strings{"CPUSurface_CopyRectFromDrawSurface: DestTop + Height = 5 > 4."}, Messages());
  // The final draw surface is refused as a copy source.
  Invoke(Id::CPUSurface_CopyRectFromDrawSurface, {I(1), I(cpu), I(0), I(0), I(0), I(0), I(1), I(1)});
  EXPECT_EQ(Strings{"CPUSurface_CopyRectFromDrawSurface: The final draw surface can not be used with this method because it does not work like a regular draw surface."},
            Messages());
}

}  // namespace
