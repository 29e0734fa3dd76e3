// The OBJ importer: the parser's lists and messages on their own, then whole imports into the
// real control placed off-screen.
#include "SDK_Tools/Vandrel/modules/Importer_WavefrontOBJ.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Identifiers.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ControlSite.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"
#include "platform/os/MessageBox.h"
#include "platform/os/testing/FileTestSupport.h"
#include "platform/os/testing/MessageBoxRecorder.h"
#include "platform/os/Paths.h"

namespace {

namespace fs = std::filesystem;

std::vector<WString> Texts(const MessageBoxRecorder& boxes) {
  std::vector<WString> out;
  for (const auto& box : boxes.Boxes()) out.push_back(box.text);
  return out;
}

// Without a control every engine call does nothing, which leaves the parser to look at.
// The files are read as the editor's import reads them.
struct ParserTest : ::testing::Test {
  ParserTest() { fs::create_directories(dir); }
  ~ParserTest() override { fs::remove_all(dir); }
  // A file of the test's folder holding text (characters below 128); its path.
  WString File(const char* name, const WString& text) {
    std::ofstream(dir / name, std::ios::binary) << ToUtf8(text);
    return FromUtf8((dir / name).string());
  }
  QUELMFacade none;
  EngineShell shell{none};
  Importer_WavefrontOBJ importer{none, shell};
  MessageBoxRecorder boxes;
  const fs::path dir = fs::temp_directory_path() / ("quelm_obj_parser_" + std::to_string(::getpid()));
};

TEST_F(ParserTest, LinesTokensAndMessages) {
  importer.InitImporter();
  importer.ReadOBJ(File("lines.obj",
      u"# comment\r\n  v 1 2 3   # after\r\nv 1,5 -2e1 .5\n\tv 9 9 9\nv +1.5e+1 x 7e\nvt 1\nf 1 2\nf 1 2 3 4 5\n"
      u"usemtl A\nf 1/2 3//4 5/6/7/8\nv 0  0\n  "));
  ASSERT_EQ(importer.Positions().size(), 4u);
  const float expected[4][3] = {{1, 2, 3}, {1, -20, 0.5f}, {15, 0, 7}, {0, 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(importer.Positions()[i].X, expected[i][0]) << i;
    EXPECT_EQ(importer.Positions()[i].Y, expected[i][1]) << i;
    EXPECT_EQ(importer.Positions()[i].Z, expected[i][2]) << i;
  }
  // The pentagon is a fan around its first corner; only the first triangle after "usemtl"
  // carries the material.
  const auto& faces = importer.Faces();
  ASSERT_EQ(faces.size(), 4u);
  const int fan[3][3] = {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}};
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(faces[size_t(f)].Corner[c].PositionIndex, fan[f][c]);
  EXPECT_EQ(faces[3].Material, u"A");
  EXPECT_EQ(faces[2].Material, u"");
  const FaceCorner& a = faces[3].Corner[0];
  const FaceCorner& b = faces[3].Corner[1];
  const FaceCorner& c = faces[3].Corner[2];
  EXPECT_EQ((std::vector<int>{a.PositionIndex, a.TexCoordIndex, a.NormalIndex}), (std::vector<int>{1, 2, -1}));
  EXPECT_EQ((std::vector<int>{b.PositionIndex, b.TexCoordIndex, b.NormalIndex}), (std::vector<int>{3, 0, 4}));
  EXPECT_EQ((std::vector<int>{c.PositionIndex, c.TexCoordIndex, c.NormalIndex}), (std::vector<int>{5, 6, 7}));
  // The text's complaints come in one box, each once, with the repeats counted.
  EXPECT_EQ(Texts(boxes), (std::vector<WString>{u"Wrong number of arguments to the keyword v.\r\n\r\n"
                                                u"Too few arguments to the keyword vt.\r\n\r\n"
                                                u"A polygon must have at least 3 vertices.\r\n\r\n"
                                                u"1 more message repeated one above."}));
  EXPECT_EQ(boxes.Boxes()[0].caption, kOBJErrorTitle);
  EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONERROR);
}

// A line short of the tokens its keyword needs (as where a file was cut off) leaves the model
// short of what the file meant; tokens beyond those a keyword takes are ignored, and the line is
// whole.
TEST_F(ParserTest, OnlyLinesShortOfTokensLeaveAnImportPartial) {
  const struct {
    const char16_t* Line;
    bool Whole;
  } cases[] = {
      {u"v 1 2 3 0.5 0.5 0.5", true}, {u"vn 0 0 1 1", true}, {u"usemtl a b", true}, {u"f 1 2 3 4 5", true},
      {u"vt 1 2 3", true},           {u"v 1 2", false},     {u"vn 0 0", false},    {u"vt 1", false},
      {u"usemtl", false},            {u"f 1 2", false},
  };
  for (const auto& c : cases) {
    Importer_WavefrontOBJ fresh{none, shell};
    fresh.ReadOBJ(File("line.obj", WString(u"v 0 0 0\n") + c.Line + u"\nv 1 1 1\n"));
    EXPECT_EQ(fresh.LastImportWhole(), c.Whole) << ToUtf8(c.Line);
  }
}

TEST_F(ParserTest, Indices) {
  EXPECT_EQ(importer.ParseFaceCorner(u"2.5").PositionIndex, 2);  // an exact half to the even neighbour
  EXPECT_EQ(importer.ParseFaceCorner(u"3.5").PositionIndex, 4);
  EXPECT_EQ(importer.ParseFaceCorner(u"1e30").PositionIndex, INT32_MAX);
  EXPECT_EQ(importer.ParseFaceCorner(u"7").TexCoordIndex, -1);
}

TEST_F(ParserTest, MaterialsAccumulateAndKeepTheirSlots) {
  WString text;
  for (int i = 0; i < 40; ++i) text += u"newmtl m" + FromUtf8(std::to_string(i)) + u"\nKd 0.5 0 1\n";
  text += u"newmtl last\nKd 1\nmap_Kd stone.png";
  importer.LoadMTL(File("materials.mtl", text));
  ASSERT_EQ(importer.MaterialCount(), 41);
  EXPECT_EQ(importer.FindMaterial(u"m39"), 39);
  EXPECT_EQ(importer.FindMaterial(u"M39"), -1);
  EXPECT_EQ(importer.Material(40).TextureName, u"stone.png");  // the last line had no line feed
  EXPECT_EQ(importer.Material(40).Color.X, 1.0f);
  EXPECT_EQ(Texts(boxes), std::vector<WString>{u"Wrong number of arguments to the keyword Kd."});
  EXPECT_EQ(boxes.Boxes()[0].caption, kMTLErrorTitle);
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Registration.Ready()) << m_Registration.Error();
    m_Site.resize(64, 48);
    ASSERT_EQ(m_Site.Create(u"QUELM.QUELMCtrl.1", IID__DQUELMEvents), S_OK);
    m_Engine = QUELMFacade(m_Site.Control());
    ASSERT_EQ(m_Engine.Engine_Initiate(), 1);
    m_Dir = fs::temp_directory_path() / ("quelm_obj_" + std::to_string(::getpid()));
    fs::create_directories(m_Dir);
    m_Folder = GetCurrentDirectoryW();
    SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str());
    m_Importer.InitImporter();
  }
  void TearDown() override {
    SetCurrentDirectoryW(m_Folder.c_str());
    fs::remove_all(m_Dir);
  }
  void Write(const char* name, const std::string& text) { std::ofstream(m_Dir / name, std::ios::binary) << text; }
  WString PartName(int model, int part) {
    m_Engine.Model_Part_GetName_OutSB(model, part);
    return m_Shell.ReceiveString();
  }
  Vector4 Color(int model, int part, int triangle, int vertex) {
    m_Engine.Model_Part_Vertice_GetColor_OutV4(model, part, triangle, vertex);
    return m_Shell.ReadVector4();
  }

  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;
  ServerRegistration m_Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  ControlSite m_Site;
  QUELMFacade m_Engine;
  EngineShell m_Shell{m_Engine};
  Importer_WavefrontOBJ m_Importer{m_Engine, m_Shell};
  MessageBoxRecorder m_Boxes;
  fs::path m_Dir;
  WString m_Folder;
};

TEST_F(ImportTest, PartsFollowTheMaterialsOfTheFaces) {
  Write("m.mtl", "newmtl A\r\nKd 0.5 0.25 1\r\nnewmtl B\r\nmap_Kd stone.png");
  Write("box.obj",
        "mtllib m.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\nvt 0.5 0.25\r\nvn 0 0 1\r\nf 1 2 3\r\n"
        "usemtl A\r\nf 1/1/1 2/1/1 3/1/1 4/1/1\r\nusemtl B\r\nf 1//1 2//1 3//1\r\nusemtl A\r\nf 1 2 3\r\n"
        "usemtl Missing\r\nf 1 9 3\r\n");
  const int model = m_Importer.ImportOBJ(u"box.obj");
  ASSERT_GT(model, 0);
  const WString names[] = {u"NoMaterial", u"A", u"B", u"A", u"Missing"};
  const int triangles[] = {1, 2, 1, 1, 1};
  ASSERT_EQ(m_Shell.GetPartCount(model), 5);
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(PartName(model, p), names[p]) << p;
    EXPECT_EQ(m_Shell.GetTriangleCount(model, p), triangles[p]) << p;
  }
  // The quad's second triangle is (1, 3, 4); corners as the file gives them.
  const Vector3 corner = m_Shell.GetVertexPos(model, 1, 1, 2);
  EXPECT_EQ(corner.Y, 1.0f);
  EXPECT_EQ(corner.X, 0.0f);
  m_Engine.Model_Part_Vertice_GetTexCoord_OutV4(model, 1, 0, 0);
  const Vector4 uv = m_Shell.ReadVector4();
  EXPECT_EQ(uv.X, 0.5f);
  EXPECT_EQ(uv.Y, 0.25f);
  m_Engine.Model_Part_Vertice_GetNormal_OutV3(model, 2, 0, 1);
  EXPECT_EQ(m_Shell.ReadVector3().Z, 1.0f);
  // Colours: white before the first material, A's own, white for B without "Kd", and a
  // material the files do not define keeps the one before it.
  EXPECT_EQ(Color(model, 0, 0, 0).Y, 1.0f);
  EXPECT_EQ(Color(model, 1, 0, 0).Y, 0.25f);
  EXPECT_EQ(Color(model, 2, 0, 0).Y, 1.0f);
  EXPECT_EQ(Color(model, 4, 0, 2).Z, 1.0f);
  EXPECT_EQ(Color(model, 4, 0, 2).W, 1.0f);
  EXPECT_EQ(m_Shell.GetVertexPos(model, 4, 0, 1).X, 0.0f);  // index 9 names no position
  // The engine's messages about the missing shader and texture files came in its own boxes,
  // the texture named as the material gives it.
  bool texture = false;
  for (const auto& box : m_Boxes.Boxes()) {
    EXPECT_EQ(box.caption, kEngineMessagesTitle);
    texture |= box.text.find(u"stone") != WString::npos;
  }
  EXPECT_TRUE(texture);
}

// Each import starts from opaque white: faces before the first material and a material without
// "Kd" take nothing from the import before.
TEST_F(ImportTest, EveryImportStartsFromWhite) {
  Write("red.mtl", "newmtl Red\nKd 1 0 0\n");
  Write("red.obj", "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Red\nf 1 2 3\n");
  Write("plain.mtl", "newmtl Plain\n");
  Write("plain.obj", "mtllib plain.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nusemtl Plain\nf 1 2 3\n");
  const int red = m_Importer.ImportOBJ(u"red.obj");
  ASSERT_GT(red, 0);
  EXPECT_EQ(Color(red, 0, 0, 0).Y, 0.0f);
  const int plain = m_Importer.ImportOBJ(u"plain.obj");
  ASSERT_GT(plain, 0);
  ASSERT_EQ(m_Shell.GetPartCount(plain), 2);
  for (int part = 0; part < 2; ++part) {
    const Vector4 c = Color(plain, part, 0, 2);
    EXPECT_EQ((std::vector<float>{c.X, c.Y, c.Z, c.W}), (std::vector<float>{1, 1, 1, 1})) << part;
  }
}

// A file that cannot be read, and one without faces, make no model; each says why in one box.
TEST_F(ImportTest, UnreadableFilesAndFilesWithoutFacesMakeNoModel) {
  const WString noModel = u" holds no faces, so there is no model in it. Nothing was loaded.";
  Write("empty.obj", "");
  EXPECT_EQ(m_Importer.ImportOBJ(u"empty.obj"), 0);
  EXPECT_EQ(m_Importer.ImportOBJ(u"missing.obj"), 0);
  // A CR-only file is one line: a "v" line with too many tokens, and no face.
  Write("cr.obj", "v 1 2 3\rv 4 5 6\rf 1 1 1\r");
  EXPECT_EQ(m_Importer.ImportOBJ(u"cr.obj"), 0);
  EXPECT_EQ(m_Importer.Positions().size(), 1u);
  EXPECT_EQ(Texts(m_Boxes), (std::vector<WString>{u"empty.obj" + noModel, u"An error occured while reading missing.obj",
                                                  u"Wrong number of arguments to the keyword v.\r\n\r\ncr.obj" + noModel}));
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, kOBJErrorTitle);
}

// However many "mtllib" lines name a file that cannot be read, the import says so in one box,
// beside the one box of its OBJ lines; a missing material file is no damage.
TEST_F(ImportTest, AMissingMaterialFileIsToldOncePerImport) {
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 2\nf 1 2 3\n";
  for (int i = 0; i < 200; ++i) text += "mtllib gone.mtl\n";
  Write("many.obj", text);
  EXPECT_GT(m_Importer.ImportOBJ(u"many.obj"), 0);
  EXPECT_FALSE(m_Importer.LastImportWhole());  // the short "v" line
  ASSERT_EQ(m_Boxes.Boxes().size(), 2u);
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, kOBJErrorTitle);
  EXPECT_EQ(m_Boxes.Boxes()[1].caption, kEditorTitle);
  EXPECT_EQ(m_Boxes.Boxes()[1].text,
            u"An error occured while reading gone.mtl\r\n\r\n199 more messages repeated ones above.");
  EXPECT_EQ(m_Boxes.Boxes()[1].type, MB_OK);
  // The next import tells it again, once.
  Write("one.obj", "mtllib gone.mtl\nmtllib gone.mtl\nv 0 0 0\nf 1 1 1\n");
  EXPECT_GT(m_Importer.ImportOBJ(u"one.obj"), 0);
  EXPECT_TRUE(m_Importer.LastImportWhole());
  ASSERT_EQ(m_Boxes.Boxes().size(), 3u);
  EXPECT_EQ(m_Boxes.Boxes()[2].text, u"An error occured while reading gone.mtl\r\n\r\n1 more message repeated one above.");
}

// A material file far larger than the process could hold, all of it a hole (a sparse file of a
// memory file system, which costs nothing), is read at once as the one NUL its zeros are: no
// material, nothing to complain of, and the import goes on; the next import shows its own
// complaints only.
TEST_F(ImportTest, AMaterialFileOfZerosTooLargeToHoldReadsAtOnceAsNoMaterial) {
  const fs::path huge = fs::path("/dev/shm") / ("quelm_obj_huge_" + std::to_string(::getpid()) + ".mtl");
  std::ofstream(huge).close();
  std::error_code error;
  fs::resize_file(huge, uintmax_t(3) << 61, error);
  if (error) {
    fs::remove(huge);
    GTEST_SKIP() << "no sparse file of that size here: " << error.message();
  }
  Write("huge.obj", "v 1 2\nmtllib " + huge.string() + "\nv 0 0 0\nf 1 1 1\n");
  int model = 0;
  EXPECT_NO_THROW(model = m_Importer.ImportOBJ(u"huge.obj"));
  fs::remove(huge);
  EXPECT_GT(model, 0);
  EXPECT_EQ(m_Importer.MaterialCount(), 0);
  EXPECT_EQ(Texts(m_Boxes), std::vector<WString>{u"Wrong number of arguments to the keyword v."});
  Write("short.obj", "v 0 0 0\nvn 0 0\nf 1 1 1\n");
  EXPECT_GT(m_Importer.ImportOBJ(u"short.obj"), 0);
  ASSERT_EQ(m_Boxes.Boxes().size(), 2u);
  EXPECT_EQ(m_Boxes.Boxes()[1].text, u"Wrong number of arguments to the keyword vn.");
}

// Zeros at the end of a file that the file system keeps as a hole (sparse files of 8 GiB, no
// disk) are not read: files whose text is followed by them import as their text does, a NUL
// inside the text being a character of its line, and zeros alone hold no faces.
TEST_F(ImportTest, ZerosAtTheEndOfAFileAreNotReadWhileANulInItsTextIsACharacter) {
  if (os_test::BytesReadByProcess() == 0) GTEST_SKIP() << "the system does not count the bytes read";
  constexpr uintmax_t kLong = uintmax_t(8) << 30;
  if (!os_test::MakeSparseFile(m_Dir / "m.mtl", "newmtl A\nKd 0.5 0.25 1\n", kLong) ||
      !os_test::MakeSparseFile(m_Dir / "box.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl A\nf 1 2 3", kLong) ||
      !os_test::MakeSparseFile(m_Dir / "nul.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n# cut\0here\nf 3 2 1", 50), kLong) ||
      !os_test::MakeSparseFile(m_Dir / "zeros.obj", "", kLong))
    GTEST_SKIP() << "no sparse file of that size here";
  const uint64_t before = os_test::BytesReadByProcess();
  const int model = m_Importer.ImportOBJ(u"box.obj");
  const int nul = m_Importer.ImportOBJ(u"nul.obj");
  EXPECT_EQ(m_Importer.ImportOBJ(u"zeros.obj"), 0);
  EXPECT_LT(os_test::BytesReadByProcess() - before, uint64_t(1) << 20);
  ASSERT_GT(model, 0);
  ASSERT_EQ(m_Shell.GetPartCount(model), 1);
  EXPECT_EQ(PartName(model, 0), u"A");
  EXPECT_EQ(m_Shell.GetTriangleCount(model, 0), 1);
  EXPECT_EQ(Color(model, 0, 0, 0).Y, 0.25f);
  ASSERT_GT(nul, 0);
  ASSERT_EQ(m_Shell.GetPartCount(nul), 1);
  EXPECT_EQ(m_Shell.GetTriangleCount(nul, 0), 2);
  EXPECT_EQ(m_Shell.GetVertexPos(nul, 0, 1, 0).Y, 1.0f);  // the second triangle starts at corner 3
  // Beside the engine's boxes on the shaders the material names, which this folder does not have.
  std::vector<WString> importer;
  for (const auto& box : m_Boxes.Boxes())
    if (WString(box.caption) != kEngineMessagesTitle) importer.push_back(box.text);
  EXPECT_EQ(importer, std::vector<WString>{u"zeros.obj holds no faces, so there is no model in it. Nothing was loaded."});
}

}  // namespace
