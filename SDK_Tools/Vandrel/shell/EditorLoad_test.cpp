// Loading a model file on the assembled editor gives the loaded model its own textures and
// messages, as in an editor just started, although the engine shares textures by file name: two
// boxes in two folders, each naming its own "tex", are each drawn in their own colour, and a
// texture that cannot be loaded is reported whatever the model before used. A file that is no
// model leaves the open model as it was.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"
#include "platform/os/testing/FileTestSupport.h"
#include "testing/ResidentMemory.h"

namespace {

// A closed box in the engine's model format, its one part drawn with the texture "tex".
constexpr const char* kBoxVQT = "VQT1\n<Part> Name(Box) Shader[0](M_Multiply_1Tex) Shader[1](M_Shadow_Solid) Texture[0](tex)\n";
// The same box as an OBJ file whose material names tex.EXT.
constexpr const char* kBoxOBJ =
    "mtllib box.mtl\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "usemtl Skin\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 5 8 4\nf 2 3 7 6\nf 1 2 6 5\nf 4 8 7 3\n";

class EditorLoadTest : public EditorTest {
 protected:
  enum class Format { OBJ, VQT };
  static constexpr Format kFormats[] = {Format::OBJ, Format::VQT};
  static const char* Name(Format format) { return format == Format::OBJ ? "OBJ" : "VQT"; }

  // The box file in folder (made under the test's folder) whose texture is tex.EXT of the bytes
  // given (none: no texture file); its path.
  WString WriteBox(Format format, const char* folder, const char* textureExt, const QByteArray& texture) {
    const fs::path dir = m_Data.Root() / folder;
    fs::create_directories(dir);
    for (const char* shader : {"M_Multiply_1Tex.hlsl", "M_Shadow_Solid.hlsl"})
      fs::copy_file(m_Data.Root() / "DefaultShaders" / shader, dir / shader, fs::copy_options::overwrite_existing);
    if (!texture.isEmpty())
      std::ofstream(dir / (std::string("tex.") + textureExt), std::ios::binary) << texture.toStdString();
    fs::path file = dir / "box.obj";
    if (format == Format::OBJ) {
      std::ofstream(dir / "box.mtl") << "newmtl Skin\nmap_Kd tex." << textureExt << "\n";
      std::ofstream(file) << kBoxOBJ;
    } else {
      file = dir / "box.vqt";
      std::ofstream(file) << kBoxVQT << BoxTriangles();
    }
    return FromUtf8(file.string());
  }
  // The triangles of the editor's own box model.
  std::string BoxTriangles() {
    const std::string box = ReadFile(FromUtf8((m_Data.Root() / "Graphics/Editor_Model_Box.vqt").string()));
    return box.substr(box.find("<Triangle>"));
  }
  static QByteArray Image(QColor colour, const char* format, int side = 4) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
  }
  // File > Load as the user does it; a question about unsaved changes is answered No.
  void Load(const WString& path) {
    if (m_Form->Data().Modified) m_Boxes.Answer(IDNO);
    FileDialogScript dialogs({path});
    Trigger(MenuId::mnuLoad);
  }
  // The middle of the 3D view, where the box is, as presented.
  QColor BoxColour() {
    Ticks(2);
    const ViewInfo& v = View(3);
    return FinalAt(v.DrawLeft + v.DrawWidth / 2, v.DrawTop + v.DrawHeight / 2);
  }
  static bool IsGreen(const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; }
  static bool IsRed(const QColor& c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; }
  static std::string Text(const QColor& c) { return c.name().toStdString(); }
  // Two edits that together change nothing the picture shows: two history steps.
  void FlipTwice() {
    Trigger(MenuId::mnuSelectAll);
    Trigger(MenuId::mnuFlip);
    Trigger(MenuId::mnuFlip);
    ASSERT_EQ(m_Form->History().HistoryCount(), 2);
  }
  // The boxes shown but the questions about unsaved changes.
  std::string Messages() {
    std::string texts;
    for (const MessageBoxRecorder::Box& box : m_Boxes.Boxes())
      if (box.caption != u"Save changes before loading another model?") texts += ToUtf8(box.caption + u": " + box.text) + "\n";
    return texts;
  }
  // The positions of the second triangle of the tests' two-triangle files.
  void ExpectTheSecondTriangle() {
    const Vector3 second[] = {{1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int corner = 0; corner < 3; ++corner) {
      const Vector3 at = Pos(0, 1, corner);
      EXPECT_EQ(std::vector<float>({at.X, at.Y, at.Z}),
                std::vector<float>({second[corner].X, second[corner].Y, second[corner].Z}))
          << corner;
    }
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// The engine finds a texture by its file name, so without closing what the model before held
// (its instances, its history's copies and the UV views' backgrounds) a box would be drawn with
// the texture of the box before it. A model without textures between them changes nothing.
TEST_F(EditorLoadTest, EachLoadedBoxIsDrawnWithItsOwnTexture) {
  for (const Format format : kFormats) {
    SCOPED_TRACE(Name(format));
    const std::string f = Name(format);
    const WString green = WriteBox(format, (f + "/green").c_str(), "png", Image(Qt::green, "PNG"));
    const WString red = WriteBox(format, (f + "/red").c_str(), "png", Image(Qt::red, "PNG"));
    const WString plain = WriteFile((f + "Plain.obj").c_str(), PartsOBJ(1));
    m_Boxes.Clear();
    Load(green);
    ASSERT_EQ(m_Form->Data().ModelPath, green) << Boxes();
    EXPECT_TRUE(IsGreen(BoxColour())) << Text(BoxColour());
    FlipTwice();

    Load(red);
    ASSERT_EQ(m_Form->Data().ModelPath, red) << Boxes();
    EXPECT_TRUE(IsRed(BoxColour())) << Text(BoxColour());
    EXPECT_EQ(m_Form->History().HistoryCount(), 0);

    Load(plain);
    Load(green);
    ASSERT_EQ(m_Form->Data().ModelPath, green) << Boxes();
    EXPECT_TRUE(IsGreen(BoxColour())) << Text(BoxColour());
    EXPECT_EQ(Messages(), "");

    // Merging puts parts into the open model, where a name is one texture: the box's own file
    // merged into it adds a part drawn with the same texture, as one undo step.
    auto* list = m_Form->ModelList();
    list->Refresh();
    const std::string boxFile = format == Format::OBJ ? "box.obj" : "box.vqt";
    for (int i = 0; i < list->ListCount(); ++i)
      if (list->item(i)->text().toStdString() == boxFile) list->SetListIndex(i);
    ASSERT_EQ(ToUtf8(list->FileName()), boxFile);
    m_Form->cmdMerge_Click();
    ASSERT_EQ(m_Form->GetPartCount(), 2);
    EXPECT_EQ(Engine().Model_Part_GetTexture(Model(), 1, 0), Engine().Model_Part_GetTexture(Model(), 0, 0));
    EXPECT_NE(Engine().Model_Part_GetTexture(Model(), 1, 0), 0);
    EXPECT_TRUE(IsGreen(BoxColour())) << Text(BoxColour());
    Trigger(MenuId::mnuUndo);
    EXPECT_EQ(m_Form->GetPartCount(), 1);
    EXPECT_EQ(Messages(), "");
  }
}

// A texture file that is there but damaged is reported, once, even when the model before had a
// good texture of that name.
TEST_F(EditorLoadTest, ADamagedTextureIsReportedAfterAModelWithAGoodOneOfItsName) {
  const QByteArray good = Image(Qt::blue, "JPG", 64);
  const QByteArray cut = good.left(good.size() / 2);
  for (const Format format : kFormats) {
    SCOPED_TRACE(Name(format));
    const std::string f = Name(format);
    const WString whole = WriteBox(format, (f + "/whole").c_str(), "jpg", good);
    const WString damaged = WriteBox(format, (f + "/cut").c_str(), "jpg", cut);
    m_Boxes.Clear();
    Load(whole);
    ASSERT_EQ(m_Form->Data().ModelPath, whole);
    ASSERT_EQ(Messages(), "");
    ASSERT_NE(Engine().Model_Part_GetTexture(Model(), 0, 0), 0);

    Load(damaged);
    ASSERT_EQ(m_Form->Data().ModelPath, damaged) << Boxes();
    EXPECT_EQ(Count(Messages(), "was found but could not be loaded."), 1u) << Messages();
    EXPECT_EQ(Count(Messages(), "Messages from the graphics engine!"), 1u) << Messages();
    EXPECT_EQ(Engine().Model_Part_GetTexture(Model(), 0, 0), 0);
  }
}

// A file that is not a model (of an unknown kind, refused by the engine, an OBJ file without
// faces or one that cannot be read) leaves the open model as it was: the same model with its
// changes and its history, in its folder, drawn with its texture. The next model still gets its
// own.
TEST_F(EditorLoadTest, AFailedLoadKeepsTheModelWithItsHistoryInItsFolder) {
  const WString green = WriteBox(Format::VQT, "green", "png", Image(Qt::green, "PNG"));
  Load(green);
  ASSERT_EQ(m_Form->Data().ModelPath, green) << Boxes();
  FlipTwice();
  const int model = Model();
  fs::create_directories(m_Data.Root() / "bad");
  const struct {
    const char* Name;
    const char* Text;  // null: no such file
  } cases[] = {{"bad/Scene.3ds", "3DS"},          {"bad/Wrong.vqt", "VQT2\n<Part> Name(P)\n"},
               {"bad/Empty.vqt", ""},             {"bad/Points.obj", "v 0 0 0\nv 1 0 0\n"},
               {"bad/Missing.obj", nullptr},      {"bad/Missing.vqt", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const WString path = c.Text ? WriteFile(c.Name, c.Text) : FromUtf8((m_Data.Root() / c.Name).string());
    m_Boxes.Clear();
    Load(path);
    // The question about the changes, then one box about the file.
    ASSERT_EQ(m_Boxes.Boxes().size(), 2u) << Boxes();
    EXPECT_TRUE(m_Form->Data().ModelOpen);
    EXPECT_EQ(Model(), model);
    EXPECT_EQ(m_Form->Data().ModelPath, green);
    EXPECT_TRUE(m_Form->Data().Modified);
    EXPECT_EQ(m_Form->History().HistoryCount(), 2);
    EXPECT_EQ(QDir::currentPath().toStdU16String(), GetFolder(green));
    EXPECT_TRUE(IsGreen(BoxColour())) << Text(BoxColour());
  }
  Trigger(MenuId::mnuUndo);
  EXPECT_EQ(m_Form->History().HistoryPosition(), 1);

  const WString red = WriteBox(Format::VQT, "red", "png", Image(Qt::red, "PNG"));
  m_Boxes.Clear();
  Load(red);
  ASSERT_EQ(m_Form->Data().ModelPath, red) << Boxes();
  EXPECT_TRUE(IsRed(BoxColour())) << Text(BoxColour());
  EXPECT_EQ(m_Form->History().HistoryCount(), 0);
  EXPECT_FALSE(m_Form->Data().Modified);
}

// A NUL byte is a character of its line like any other: the lines after it are read. A comment
// with a NUL in it, a line of a NUL alone, a face whose last corner runs on into a NUL and the
// material file's comment with one each leave the lines after them as they are: two triangles
// (the second of the corners 2, 4 and 3), the material's colour, no box, and the model keeps
// its name as a whole import does.
TEST_F(EditorLoadTest, LinesAfterANulAreReadAsAllOthers) {
  const std::string corners = "v -1 -1 0\nv 1 -1 0\nv -1 1 0\nv 1 1 0\n";
  using namespace std::string_literals;
  WriteFile("Nul.mtl", "newmtl Skin\nKd 0 1 0\n# made by hand\0 tool\nnewmtl Red\nKd 1 0 0\n"s);
  const struct {
    const char* Name;
    std::string Text;
    std::vector<float> Colour;  // of the second triangle's corners: white without a material
  } cases[] = {
      {"Comment.obj", corners + "f 1 2 3\n# exported\0junk\nf 2 4 3\n"s, {1, 1, 1, 1}},
      {"LineStart.obj", corners + "f 1 2 3\n\0\nf 2 4 3\n"s, {1, 1, 1, 1}},
      {"InFace.obj", corners + "f 1 2 3\0junk\nf 2\0x 4 3\n"s, {1, 1, 1, 1}},
      {"InMaterial.obj", "mtllib Nul.mtl\n" + corners + "usemtl Red\nf 1 2 3\nf 2 4 3\n", {1, 0, 0, 1}},
  };
  for (const auto& c : cases) [&] {  // a failed assertion ends its case only
    SCOPED_TRACE(c.Name);
    const WString path = WriteFile(c.Name, c.Text);
    m_Boxes.Clear();
    Load(path);
    EXPECT_EQ(Messages(), "");
    ASSERT_TRUE(m_Form->Data().ModelOpen);
    EXPECT_EQ(m_Form->Data().ModelPath, path);
    ASSERT_EQ(m_Form->GetPartCount(), 1);
    ASSERT_EQ(m_Form->GetTriangleCount(0), 2);
    ExpectTheSecondTriangle();
    for (int corner = 0; corner < 3; ++corner) {
      Engine().Model_Part_Vertice_GetColor_OutV4(Model(), 0, 1, corner);
      const Vector4 colour = m_Form->Shell().ReadVector4();
      EXPECT_EQ(std::vector<float>({colour.X, colour.Y, colour.Z, colour.W}), c.Colour) << corner;
    }
  }();
}

// An OBJ file is the text its bytes give, however the file holds them: a hole the file system
// keeps (zeros of a sparse file, which take no disk) between two lines or inside a line, or a
// run of real zeros inside a line, is one NUL, which means to its line what the run means. Each
// such file loads as its text without the zeros does, with no box: the same two triangles, the
// second of the corners 2, 4 and 3, saved as the same model file. A hole is not read, and no
// load holds the file, nor a widened copy of it, in memory.
TEST_F(EditorLoadTest, HolesAndRunsOfZerosInAnOBJAreOneNulAndAreNeitherReadNorHeld) {
  using namespace std::string_literals;
  const std::string head = "v -1 -1 0\nv 1 -1 0\nv -1 1 0\nv 1 1 0\nf 1 2 3\n";
  constexpr uint64_t kHole = uint64_t(256) << 20, kZeros = uint64_t(64) << 20;
  // The file of text, a hole as long as given where "|" stands, and text after it.
  auto withHole = [&](const char* name, const std::string& before, const std::string& after) {
    const fs::path file = m_Data.Root() / name;
    std::ofstream out(file, std::ios::binary);
    out << before;
    out.seekp(std::streamoff(kHole));
    out << after;
    return FromUtf8(file.string());
  };
  const WString plain = WriteFile("Plain.obj", head + "f 2 4 3\n");
  const struct {
    const char* Name;
    WString Path;
    bool Hole;
  } cases[] = {
      {"HoleBetweenLines", withHole("HoleBetweenLines.obj", head, "\nf 2 4 3\n"), true},
      {"HoleInALine", withHole("HoleInALine.obj", head + "f 2", " 4 3\n"), true},
      {"ZerosInALine", WriteFile("ZerosInALine.obj", head + "f 2" + std::string(kZeros, '\0') + " 4 3\n"), false},
  };
  const int probe = ::open(ToUtf8(cases[0].Path).c_str(), O_RDONLY);
  const off_t firstHole = ::lseek(probe, 0, SEEK_HOLE);
  ::close(probe);
  if (firstHole < 0 || uint64_t(firstHole) >= kHole) GTEST_SKIP() << "this file system keeps no holes";

  auto saveCopy = [&](const char* name) {
    const WString path = FromUtf8((m_Data.Root() / name).string());
    FileDialogScript dialogs({path});
    Trigger(MenuId::mnuSaveCopy);
    return ReadFile(path);
  };
  Load(plain);
  ASSERT_EQ(m_Form->Data().ModelPath, plain) << Boxes();
  const std::string saved = saveCopy("Plain.vqt");
  ASSERT_NE(saved.find("<Triangle>"), std::string::npos);
  for (const auto& c : cases) [&] {  // a failed assertion ends its case only
    SCOPED_TRACE(c.Name);
    m_Boxes.Clear();
    const bool peakKept = ResetPeakResident();
    const long residentBefore = ResidentMiB();
    const uint64_t readBefore = os_test::BytesReadByProcess();
    Load(c.Path);
    const uint64_t read = os_test::BytesReadByProcess() - readBefore;
    const long grown = PeakResidentMiB() - residentBefore;
    EXPECT_EQ(Messages(), "");
    ASSERT_EQ(m_Form->Data().ModelPath, c.Path);
    ASSERT_EQ(m_Form->GetPartCount(), 1);
    ASSERT_EQ(m_Form->GetTriangleCount(0), 2);
    ExpectTheSecondTriangle();
    EXPECT_EQ(saveCopy((c.Name + ".vqt"s).c_str()), saved);
    if (c.Hole) {
      EXPECT_LT(read, kHole / 8);
    }
    if (peakKept && residentBefore > 0) {
      EXPECT_LT(grown, long(kZeros >> 20) / 2) << "MiB more at the load's peak";
    }
  }();
}

// Under an address space too small for what an OBJ file would make (a face of millions of
// corners: triangles the editor cannot hold), the load fails as that of an unreadable file does,
// with its box, and the open model stays open, as it was; a file whose gigabyte is a hole loads
// in the same space. The load runs in a child process whose address space is limited to what it
// has when the child starts and a little more (under the address sanitizer, which reserves
// terabytes of address space, no such limit can be set).
TEST_F(EditorLoadTest, AnOBJTooLargeForTheAddressSpaceFailsAsAnUnreadableFileAndKeepsTheOpenModel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than any limit here";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than any limit here";
#endif
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts afresh: the editor has threads
  const std::string corners = "v -1 -1 0\nv 1 -1 0\nv -1 1 0\nv 1 1 0\n";
  const WString open = WriteFile("Open.obj", corners + "f 1 2 3\n");
  std::string fan = corners + "f";
  fan.reserve(fan.size() + (size_t(16) << 20));
  for (int i = 0; i < (8 << 20); ++i) fan += " 1";
  const WString many = WriteFile("Many.obj", fan + "\n");
  const fs::path holeFile = m_Data.Root() / "Hole.obj";
  {
    std::ofstream out(holeFile, std::ios::binary);
    out << corners << "f 1 2 3\n";
    out.seekp(std::streamoff(1) << 30);
    out << "\nf 2 4 3\n";
  }
  const WString hole = FromUtf8(holeFile.string());
  Load(open);
  ASSERT_EQ(m_Form->Data().ModelPath, open) << Boxes();
  // What the child does, ending it with 0 when the loads went as they should.
  const auto child = [&] {
    const long kib = AddressSpaceKiB();
    const rlimit limit{rlim_t(kib) * 1024 + (rlim_t(384) << 20), RLIM_INFINITY};
    if (kib == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    m_Boxes.Clear();
    Load(many);
    std::string report = Messages();
    bool kept = report == "Vandrel: An error occured while reading " + ToUtf8(many) + "\n" &&
                m_Form->Data().ModelPath == open && m_Form->GetPartCount() == 1 && m_Form->GetTriangleCount(0) == 1;
    m_Boxes.Clear();
    Load(hole);
    report += Messages();
    kept = kept && m_Form->Data().ModelPath == hole && m_Form->GetPartCount() == 1 && m_Form->GetTriangleCount(0) == 2;
    std::fprintf(stderr, "%s", report.c_str());
    std::_Exit(kept ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// A model file that is to replace the open model is read twice: beside the open model, to learn
// that it is one, and after the open model has closed. A file that changed in between into one
// that is no model leaves the editor without a model, cleanly, and says so. The file changes
// while the close shows a box: the engine's message about the mirrored instance, which was
// deleted behind the editor's back.
TEST_F(EditorLoadTest, AFileThatIsNoModelAnyMoreAtItsSecondReadingLeavesNoModelAndSaysSo) {
  const WString green = WriteBox(Format::VQT, "green", "png", Image(Qt::green, "PNG"));
  const WString next = WriteBox(Format::VQT, "next", "png", Image(Qt::red, "PNG"));
  const std::string nextText = ReadFile(next);
  Load(green);
  ASSERT_EQ(m_Form->Data().ModelPath, green) << Boxes();
  FlipTwice();
  Engine().Instance_Delete(m_Form->Data().ModelInstance[1]);
  {
    bool changed = false;
    AnsweringBoxes boxes{[&] {
      if (changed || boxes.Boxes().back().caption != u"Messages from the graphics engine!") return;
      std::ofstream(ToUtf8(next), std::ios::binary | std::ios::trunc) << "VQT2\n<Part> Name(P)\n";
      changed = true;
    }};
    boxes.Answer(IDNO);  // the question about the changes
    FileDialogScript dialogs({next});
    Trigger(MenuId::mnuLoad);
    ASSERT_TRUE(changed);
    ASSERT_GE(boxes.Boxes().size(), 2u) << ToUtf8(boxes.Texts());
    const MessageBoxRecorder::Box& last = boxes.Boxes().back();
    EXPECT_EQ(last.caption, u"Load failed!");
    EXPECT_EQ(last.type, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(last.text, next + u" was a model when it was first read, but gave none once the open model had closed (the "
                               u"file may have changed in the meantime). The open model is closed: no model is open now.");
    // Before it, the engine's message about the file as it is now.
    EXPECT_EQ(boxes.Boxes()[boxes.Boxes().size() - 2].caption, u"Messages from the graphics engine!");
  }
  EXPECT_FALSE(m_Form->Data().ModelOpen);
  EXPECT_EQ(Model(), 0);
  EXPECT_TRUE(m_Form->Data().ModelPath.empty());
  EXPECT_EQ(m_Form->History().HistoryCount(), 0);
  EXPECT_FALSE(m_Form->Menu(MenuId::mnuSave).isEnabled());
  EXPECT_FALSE(m_Form->Menu(MenuId::mnuSelect).isVisible());
  m_Boxes.Clear();
  Ticks(2);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(View(v).ViewSurface, 0) << v;
  EXPECT_FALSE(IsGreen(BoxColour()));
  EXPECT_EQ(Messages(), "");

  // The file a model again: it loads.
  std::ofstream(ToUtf8(next), std::ios::binary | std::ios::trunc) << nextText;
  Load(next);
  ASSERT_EQ(m_Form->Data().ModelPath, next) << Boxes();
  EXPECT_TRUE(IsRed(BoxColour())) << Text(BoxColour());
  EXPECT_EQ(Messages(), "");
}

}  // namespace
