// Model_LoadFromFile_InSB and Model_SaveToFile_InSB through Invoke, as a host calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/Guard.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/Module.h"
#include "engine/core/TextFunctions.h"
#include "engine/render/RenderRecords.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/WideText.h"
#include "engine/core/testing/UtilTestSupport.h"
#include "platform/os/testing/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Id = quelm_dispatch::Id;
using Msgs = std::vector<std::string>;

// Reads in binary, so CR LF pairs are compared byte for byte.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteBytes(const fs::path& p, const std::string& bytes) {
  // Writes the bytes as given; the temporary stream is closed at the end of the statement.
  std::ofstream(p, std::ios::binary) << bytes;
}

class ModelFileAPI : public ::testing::Test {
 protected:
  void SetUp() override {
    ctrl = new CQUELMCtrl(TheQUELMApp());
    // The folder is named by process id, so runs in different processes do not share files.
    dir = fs::temp_directory_path() / ("quelm_model_api_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Models");
  }
  void TearDown() override {
    // Releases the control, then removes everything the test wrote.
    ctrl->Release();
    fs::remove_all(dir);
  }
  std::string Path(const std::string& relative) { return (dir / relative).string(); }
  int Load(const std::string& name) {
    ctrl->WriteTextToStringBuffer(FromUtf8(name).c_str());
    // The result is the call's integer: a model id above 1, or 0 or -1 on failure.
    return Call(ctrl, DISPID(Id::Model_LoadFromFile_InSB)).value.lVal;
  }
  int Save(int model, const std::string& name) {
    ctrl->WriteTextToStringBuffer(FromUtf8(name).c_str());
    // The model id goes in as a 4-byte integer variant.
    return Call(ctrl, DISPID(Id::Model_SaveToFile_InSB), {VariantI4(model)}).value.lVal;
  }
  // The id must name a live model record.
  ModelClass& ModelOf(int id) { return ctrl->m_EngineCore.PointerFromID<Model_Struct>(id)->Model; }
  // Draining the queue means each check sees only the messages queued since the previous call.
  Msgs Taken() { return Drain(ctrl->Queue()); }

  CQUELMCtrl* ctrl = nullptr;
  fs::path dir;
};

TEST_F(ModelFileAPI, LoadForcesTheExtensionAndKeepsTheFileName) {
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  WriteBytes(dir / "Models/Car.vqt", "VQT1\r\n<Part> Name(Body)\r\n\t<Triangle>\r\n\t\tX[2](1.5)\r\n");
  // No extension, another extension and the right one all open Car.vqt, and each stores the
  // resolved path with ".vqt".
  for (const char* name : {"Models/Car", "Models/Car.txt", "Models/Car.vqt"}) {
    int id = Load(Path(name));
    ASSERT_GT(id, 1) << name;
    ModelClass& m = ModelOf(id);
    EXPECT_EQ(ToUtf8(m.GetPartName(0)), "Body");
    EXPECT_EQ(m.Vertice_GetPos(0, 0, 2).X, 1.5f);
    EXPECT_EQ(ToUtf8(m.m_FileName), Path("Models/Car.vqt"));
  }
  EXPECT_TRUE(Taken().empty());
}

TEST_F(ModelFileAPI, LoadFailures) {
  WriteBytes(dir / "Empty.vqt", "");
  WriteBytes(dir / "Bom.vqt", "\xEF\xBB\xBFVQT1\n<Part>\n");
  // Nothing after the Ctrl+Z is read, so the model has no parts and no message is queued.
  WriteBytes(dir / "Cut.vqt", "VQT1\r\n\x1A<Part>\r\n");  // Ctrl+Z ends a text-mode file
  fs::create_directories(dir / "Folder.vqt");
  // A named pipe is not a regular file, so the load reads nothing and returns -1.
  ASSERT_EQ(::mkfifo((dir / "Pipe.vqt").c_str(), 0600), 0);
  // 300 characters exceed the 259 limit: expect the too-long message, the extension message cut to
  // 259 characters, and then a not-loaded message with an empty name.
  const std::string longName(300, 'a');
  struct Case {
    bool Running;
    std::string Name;
    int Result;  // -2: a new model's reference
    Msgs Expected;
  } cases[] = {
      {false, Path("Empty"), 0, {"You can't create a model before starting the engine."}},
      {true, Path("Missing"), -1, {"Model_LoadFromFile_InSB: The model \"" + Path("Missing.vqt") + "\" could not be loaded."}},
      {true, Path("Empty"), -2,
       {"Parser_AddModelDataFromString: The file can't contain the name of the file format because it's too short."}},
      {true, Path("Bom"), -2,
       {"Model_LoadFromFile_InSB: The model \"" + Path("Bom.vqt") + "\" is not ANSI encoded. It is encoded as UTF-8",
        "Parser_AddModelDataFromString: The file does not start with \"VQT1\"."}},
      {true, Path("Cut"), -2, {}},
      {true, Path("Folder"), -1, {"Model_LoadFromFile_InSB: The model \"" + Path("Folder.vqt") + "\" could not be loaded."}},
      {true, Path("Pipe"), -1, {"Model_LoadFromFile_InSB: The model \"" + Path("Pipe.vqt") + "\" could not be loaded."}},
      {true, longName, -1,
       {"Model_LoadFromFile_InSB: The filename in the string buffer is too long.",
        ("Model_LoadFromFile_InSB: The model \"" + longName).substr(0, 259),
        "Model_LoadFromFile_InSB: The model \"\" could not be loaded."}},
  };
  // Cases share one control and run in order; the first runs with the engine stopped, so a read
  // file still gives 0 because no model can be created.
  for (const Case& c : cases) {
    if (c.Running) engine_test::StartWithoutDevice(ctrl->m_EngineCore);
    int id = Load(c.Name);
    // -2 stands for any new model id; in each such case the model ends with no parts.
    if (c.Result == -2) {
      ASSERT_GT(id, 1) << c.Name;
      EXPECT_EQ(ModelOf(id).m_PartCount, 0);
    } else {
      EXPECT_EQ(id, c.Result) << c.Name;
    }
    EXPECT_EQ(Taken(), c.Expected) << c.Name;
  }
}

TEST_F(ModelFileAPI, SaveWritesTextModeAndLoadsBackTheSame) {
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  // Elements are separated by spaces only, which loads the same as line-broken text.
  WriteBytes(dir / "Models/In.vqt", "VQT1 FilterType(Alpha) <Bone> Name(B) UserDataX(2) <Part> Name(P) "
                                    "MaxDetailLevel(1) <Triangle> X[0](1) NY[1](-1) CA[2](0.5)");
  int id = Load(Path("Models/In"));
  ASSERT_GT(id, 1);
  // "Copy.dat" is saved as Copy.vqt because the extension is always replaced.
  EXPECT_EQ(Save(id, Path("Copy.dat")), 1);
  const std::string onDisk = ReadBytes(dir / "Copy.vqt");
  // 36 bytes are "VQT1\r\n" (6), "FilterType(Alpha)\r\n" (19) and "CullingType" (11), so
  // CullingType is written although the input left it out.
  EXPECT_EQ(onDisk.substr(0, 36), "VQT1\r\nFilterType(Alpha)\r\nCullingType");
  // The first LF directly follows a CR, so lines end in CR LF.
  EXPECT_EQ(onDisk.find('\n', 0), onDisk.find("\r\n", 0) + 1);
  int again = Load(Path("Copy"));
  EXPECT_EQ(Save(again, Path("Copy2")), 1);
  // Loading a saved file and saving it again gives the same bytes.
  EXPECT_EQ(ReadBytes(dir / "Copy2.vqt"), onDisk);
  EXPECT_EQ(ModelOf(again).Bone_GetUserData(0).X, 2.0f);
  // Saving leaves the model's own file name alone.
  EXPECT_EQ(ToUtf8(ModelOf(id).m_FileName), Path("Models/In.vqt"));
  EXPECT_TRUE(Taken().empty());
}

// A bone index W that is no number names no bone: the editor counts such a corner as unbound, and
// the saved file binds it to none (-1), whatever the corner's other bone data; every other W is
// written as it is.
TEST_F(ModelFileAPI, ABoneIndexThatIsNoNumberIsSavedAsNoBone) {
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  WriteBytes(dir / "Models/In.vqt", "VQT1 <Bone> Name(A) <Bone> Name(B) <Bone> Name(C) <Part> Name(P) <Triangle> <Triangle>");
  const int id = Load(Path("Models/In"));
  ASSERT_GT(id, 1);
  // NaN marks a bone index that is no number; -inf is a number and is written as one.
  const float nan = std::nanf(""), inf = INFINITY;
  const struct {
    int Triangle, Corner;
    float X, Y, Z, W;
    const char* Saved;  // the corner's bone data in the file; empty when none is written
  } corners[] = {{0, 0, 1, 2, 3, nan, "BDX[0](1) BDY[0](2) BDZ[0](3) BDW[0](-1)"},
                 {0, 1, 0, 0, 0, nan, ""},
                 {0, 2, 0, 0, 0, -nan, ""},
                 {1, 0, 4, 0, 0, 2, "BDX[0](4) BDY[0](0) BDZ[0](0) BDW[0](2)"},
                 {1, 1, 0, 0, 0, 0, "BDX[1](0) BDY[1](0) BDZ[1](0) BDW[1](0)"},
                 {1, 2, nan, 5, 0, -inf, "BDX[2](0) BDY[2](5) BDZ[2](0) BDW[2](-1000000000000000000000000000000000000000)"}};
  // Arguments are model, part 0, triangle, corner, then X, Y, Z and W.
  for (const auto& c : corners)
    Call(ctrl, DISPID(Id::Model_Part_Vertice_SetBoneData),
         {VariantI4(id), VariantI4(0), VariantI4(c.Triangle), VariantI4(c.Corner), VariantR4(c.X), VariantR4(c.Y),
          VariantR4(c.Z), VariantR4(c.W)});
  ASSERT_TRUE(Taken().empty());
  EXPECT_EQ(Save(id, Path("Out")), 1);
  const std::string saved = ReadBytes(dir / "Out.vqt");
  std::vector<std::string> lines;  // the corners' lines, in order
  // Each corner's line starts with "\t\tX[" and is cut at its CR.
  for (size_t at = saved.find("\t\tX["); at != std::string::npos; at = saved.find("\t\tX[", at + 1))
    lines.push_back(saved.substr(at, saved.find('\r', at) - at));
  ASSERT_EQ(lines.size(), std::size(corners)) << saved;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The bone data is whatever follows " BDX", or empty when the line has none.
    const std::string data = lines[i].find(" BDX") == std::string::npos ? "" : lines[i].substr(lines[i].find(" BDX") + 1);
    EXPECT_EQ(data, corners[i].Saved) << lines[i];
  }
  const int again = Load(Path("Out"));
  ASSERT_GT(again, 1);
  for (const auto& c : corners) {
    const float w = ModelOf(again).Vertice_GetBoneData(0, c.Triangle, c.Corner).W;
    // A NaN W reads back as -1, and every other W reads back as it was set.
    EXPECT_EQ(w, std::isnan(c.W) ? -1.0f : c.W) << c.Triangle << "," << c.Corner;
  }
  EXPECT_TRUE(Taken().empty());
}

TEST_F(ModelFileAPI, ChannelsWhoseFilesAreMissingKeepTheirNamesForTheSave) {
  // A model opened where its media is not (yet) beside it: the channels draw and read back
  // empty, the loaders' messages are queued as ever, and a save, of the model or of its copy,
  // writes the references back. Setting such a channel anew replaces or forgets its name.
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  // The load queues three messages: one from the shader loader and one for each missing texture.
  WriteBytes(dir / "Models/Car.vqt", "VQT1 <Part> Name(Body) Shader[1](M_Paint.hlsl) Texture[0](Paint.png) "
                                     "Texture[5](Sub/Rust) TextureOverride[5](2) <Triangle>");
  const int id = Load(Path("Models/Car"));
  ASSERT_GT(id, 1);
  const Msgs loaded = Taken();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_NE(loaded[0].find("M_Paint.hlsl\" could not be found"), std::string::npos) << loaded[0];
  auto name = [&](int model, Id getter, int channel) {
    // "old" goes in first, so an empty result shows the getter wrote empty text rather than
    // leaving the buffer alone.
    ctrl->WriteTextToStringBuffer(u"old");
    Call(ctrl, DISPID(getter), {VariantI4(model), VariantI4(0), VariantI4(channel)});
    return ToUtf8(WString(ctrl->m_StringBuffer.m_pCharacters, ctrl->m_StringBuffer.m_Length));
  };
  for (int c : {0, 5}) {
    EXPECT_EQ(name(id, Id::Model_Part_GetTextureName_OutSB, c), "") << c;
    EXPECT_EQ(Call(ctrl, DISPID(Id::Model_Part_GetTexture), {VariantI4(id), VariantI4(0), VariantI4(c)}).value.lVal, 0);
  }
  EXPECT_EQ(name(id, Id::Model_Part_GetShaderName_OutSB, 1), "");
  EXPECT_EQ(ModelOf(id).GetPartShader(0, 1), nullptr);

  // The saved names drop the extension and the "Sub/" folder, and the shader line comes before the
  // textures.
  const std::string channels = "\tShader[1](M_Paint)\r\n\tTexture[0](Paint)\r\n\tTexture[5](Rust)\r\n\tTextureOverride[5](2)\r\n";
  auto saved = [&](int model) {
    EXPECT_EQ(Save(model, Path("Out")), 1);
    const std::string bytes = ReadBytes(dir / "Out.vqt");
    const size_t from = bytes.find("\t"), to = bytes.find("\t<Triangle>");
    // Takes the part's channel lines, from the first tab up to "\t<Triangle>"; without these
    // markers the whole file is returned, so a mismatch prints it.
    return from < to && to != std::string::npos ? bytes.substr(from, to - from) : bytes;
  };
  EXPECT_EQ(saved(id), channels);
  // The copy keeps the missing names, so its save writes the same channel lines.
  const int copy = Call(ctrl, DISPID(Id::Model_CreateCopy), {VariantI4(id)}).value.lVal;
  ASSERT_GT(copy, 1);
  EXPECT_EQ(saved(copy), channels);
  EXPECT_EQ(Taken(), Msgs{});

  auto byName = [&](Id setter, const std::string& text, int channel) {
    ctrl->WriteTextToStringBuffer(FromUtf8(text).c_str());
    Call(ctrl, DISPID(setter), {VariantI4(id), VariantI4(0), VariantI4(channel)});
  };
  // A texture that is missing as well queues one message, reads back empty, and replaces the name
  // with "Other".
  byName(Id::Model_Part_SetTexture_ByName_InSB, "Textures/Other.png", 0);  // missing as well
  EXPECT_EQ(Taken().size(), 1u);
  EXPECT_EQ(name(id, Id::Model_Part_GetTextureName_OutSB, 0), "");
  byName(Id::Model_Part_SetTexture_ByName_InSB, "Bad<Name>", 0);  // refused: the name stays
  // The refused name leaves "Other" in place, and an empty name forgets "Rust" while
  // TextureOverride[5] stays; together the two calls queue one message.
  byName(Id::Model_Part_SetTexture_ByName_InSB, "", 5);
  EXPECT_EQ(Taken().size(), 1u);
  // Shader 0 clears channel 1 and forgets its name.
  Call(ctrl, DISPID(Id::Model_Part_SetShader), {VariantI4(id), VariantI4(0), VariantI4(1), VariantI4(0)});
  EXPECT_EQ(saved(id), "\tTexture[0](Other)\r\n\tTextureOverride[5](2)\r\n");
  // The copy keeps its own names after the source changes.
  EXPECT_EQ(saved(copy), channels);
  // Setting a null texture directly also forgets the channel's name.
  ModelOf(id).SetPartTexture(0, 0, nullptr);
  EXPECT_EQ(saved(id), "\tTextureOverride[5](2)\r\n");
  EXPECT_EQ(Taken(), Msgs{});
}

TEST_F(ModelFileAPI, MissingChannelsOfAModelInADeepFolderKeepTheirNames) {
  // The model's folder joined to the names is longer than a path may be, so neither loads; the
  // names the file gives still fit and are saved back.
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  fs::path folder = dir;
  while (folder.string().size() < 225) folder /= std::string(std::min<size_t>(60, 224 - folder.string().size()), 'd');
  ASSERT_EQ(folder.string().size(), 225u);
  fs::create_directories(folder);
  // 40-character names are short on their own, but joined to the folder they exceed the path
  // limit.
  const std::string shader(40, 's'), texture(40, 't');
  WriteBytes(folder / "M.vqt", "VQT1 <Part> Name(P) Shader[0](" + shader + ") Texture[0](" + texture + ".png)");
  const int id = Load((folder / "M").string());
  ASSERT_GT(id, 1);
  EXPECT_EQ(ModelOf(id).GetPartTexture(0, 0), nullptr);
  EXPECT_EQ(ModelOf(id).GetPartShader(0, 0), nullptr);
  EXPECT_EQ(Taken().size(), 2u) << "each loader says why it did not load";
  ASSERT_EQ(Save(id, (folder / "Out").string()), 1);
  const std::string saved = ReadBytes(folder / "Out.vqt");
  EXPECT_NE(saved.find("\tShader[0](" + shader + ")\r\n\tTexture[0](" + texture + ")\r\n"), std::string::npos) << saved;
  EXPECT_EQ(Taken(), Msgs{});
}

TEST_F(ModelFileAPI, SaveFailuresKeepTheOldFile) {
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  WriteBytes(dir / "Keep.vqt", "old");
  WriteBytes(dir / "M.vqt", "VQT1 <Part> Name(P)");
  int id = Load(Path("M"));
  ASSERT_GT(id, 1);
  // A texture whose name the format cannot hold.
  auto* texture = engine_test::CreateRecord<Texture_Struct>(ctrl->m_EngineCore);
  CopyToFixedString(u"Rock(2).png", texture->m_FileName);
  ModelOf(id).SetPartTexture(0, 0, texture);
  EXPECT_EQ(Save(id, Path("Keep")), -1);
  EXPECT_EQ(ReadBytes(dir / "Keep.vqt"), "old");
  EXPECT_EQ(Taken(), Msgs{"FeedTextToGeneratorString: The texture name \"Rock(2).png\" holds a bracket or a character "
                          "that a model file can not store.\n"});
  ModelOf(id).SetPartTexture(0, 0, nullptr);

  // A missing folder makes the write fail, which gives 0 and a message.
  EXPECT_EQ(Save(id, Path("NoFolder/Out")), 0);
  EXPECT_EQ(Taken(), Msgs{"Model_SaveToFile_InSB: The model could not be saved to \"" + Path("NoFolder/Out.vqt") + "\"."});
  // Model 0 fails the lookup, which queues two messages and returns 0.
  EXPECT_EQ(Save(0, Path("Keep")), 0);
  EXPECT_EQ(Taken(), (Msgs{"A NULL reference was given to a method that don't allow null.",
                           "Model_SaveToFile_InSB: Model equals 0 and is not a valid Model reference."}));
  // With 300 characters the extension step fails, giving -1, and its message follows the too-long
  // one.
  EXPECT_EQ(Save(id, std::string(300, 'b')), -1);
  Msgs long_messages = Taken();
  ASSERT_EQ(long_messages.size(), 2u);
  EXPECT_EQ(long_messages[0], "Model_SaveToFile_InSB: The filename in the string buffer is too long.");
  EXPECT_EQ(ReadBytes(dir / "Keep.vqt"), "old");
}

TEST_F(ModelFileAPI, ANameAsLongAsAFolderHoldsIsSaved) {
  // 250 bytes with the extension, relative to the current folder, replaced twice.
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  WriteBytes(dir / "M.vqt", "VQT1 <Part> Name(P)");
  const int id = Load(Path("M"));
  ASSERT_GT(id, 1);
  // 246 characters plus ".vqt" make 250 bytes, relative to the folder InFolder makes current.
  const std::string name = std::string(246, 'L') + ".vqt";
  os_test::InFolder in(dir.string());
  EXPECT_EQ(Save(id, name), 1);
  // The second save replaces the file the first one made.
  EXPECT_EQ(Save(id, name), 1);
  EXPECT_NE(ReadBytes(dir / name).find("Name(P)"), std::string::npos);
  EXPECT_TRUE(Taken().empty());
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file() ? 1 : 0;
  // Only M.vqt and the saved file remain, so no temporary file is left beside them.
  EXPECT_EQ(entries, 2u) << "the model and the saved file, no new file left beside them";
}

TEST_F(ModelFileAPI, SavesThatCannotBeWrittenKeepTheOldFile) {
  // A disk that fills up while the text is written, and a file the user may not write (the save
  // runs as an ordinary user in a folder everyone may write): result 0, the message, the old bytes.
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  std::string text = "VQT1 <Part> Name(P)";
  // 3000 triangles make the text larger than the 64 KiB disk, so writing it fails partway.
  for (int i = 0; i < 3000; ++i) text += " <Triangle> X[0](" + std::to_string(i) + ") Y[1](0.25) Z[2](0.5)";
  WriteBytes(dir / "Big.vqt", text);
  const int id = Load(Path("Big"));
  ASSERT_GT(id, 1);
  Taken();
  os_test::SmallTmpfs disk(64 << 10);
  const std::string open = Path("Open");
  fs::create_directories(open);
  ::chmod(open.c_str(), 0777);
  WriteBytes(open + "/Locked.vqt", "old");
  ::chmod((open + "/Locked.vqt").c_str(), 0444);
  // And a file whose mode the new one cannot be given.
  struct Case {
    std::string path;
    bool asUser;
    bool modeFails;
  };
  fs::create_directories(Path("Shared"));
  std::vector<Case> cases = {{open + "/Locked.vqt", true, false}, {Path("Shared") + "/Model.vqt", false, true}};
  // The full-disk case runs only where a tmpfs could be mounted.
  if (disk.Mounted()) cases.push_back({disk.Path("Full.vqt"), false, false});  // else a tmpfs cannot be had here
  FileOwnershipCalls& calls = ReplacingFileOwnershipCalls();
  // The real ownership calls are kept, so each case can restore them.
  const FileOwnershipCalls system = calls;
  for (const auto& [path, asUser, modeFails] : cases) {
    if (!asUser) WriteBytes(path, "old");
    int result = -2;
    {
      std::unique_ptr<os_test::AsOrdinaryUser> user;
      if (asUser) user = std::make_unique<os_test::AsOrdinaryUser>();
      // Only the mode step fails, with EPERM.
      if (modeFails) calls.Fchmod = [](int, mode_t) { return errno = EPERM, -1; };
      result = Save(id, path);
      // Calls are restored inside the block, before the user switch ends at its close.
      calls = system;
    }
    EXPECT_EQ(result, 0) << path;
    EXPECT_EQ(Taken(), Msgs{"Model_SaveToFile_InSB: The model could not be saved to \"" + path + "\"."});
    EXPECT_EQ(ReadBytes(path), "old") << path;
    size_t entries = 0;
    // The file itself counts 1 and any other entry counts 100, so a leftover temporary file moves
    // the total off 1.
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) entries += e.path() == path ? 1 : 100;
    EXPECT_EQ(entries, 1u) << "no new file left beside " << path;
  }
}

TEST_F(ModelFileAPI, AFileStepThatThrowsQueuesItsGuardText) {
  // Each step of the load and the save made to throw in turn: its text, with the resolved name
  // (the string buffer's text before it is resolved), and the load goes on where it can.
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  WriteBytes(dir / "Models/Car.vqt", "VQT1\r\n<Part> Name(Body)\r\n");
  const std::string resolved = Path("Models/Car.vqt");
  struct Case {
    const char* step;
    int result;  // -2: a new model's reference
    bool unresolved = false;
  } loads[] = {{"measuring the length of the filename", -2, true},
               {"replacing the file extension", -1, true},  // nothing is named: nothing is found
               {"loading the text", -1},
               {"reading the byte order mark", -2},
               {"creating an empty model", 0},
               {"creating geometry from file content", -2},
               {"releasing an allocation of the file content", -2},
               {"saving the filename to a fixed size string", -2},
               {"getting the returned ID", -1}};
  for (const Case& c : loads) {
    // Cleared so a message from an unresolved step cannot show an earlier load's name.
    ctrl->m_FileNameBuffer[0] = 0;
    const std::string name = c.unresolved ? Path("Models/Car") : resolved;
    const std::u16string text = u"Model_LoadFromFile_InSB: The model \"%s\" could not be loaded because of access violation while " +
                                FromUtf8(c.step) + u".";
    // The fault's text selects which guarded step is made to throw.
    StepFault fault{text.c_str()};
    ctrl->m_EngineCore.m_pStepFault = &fault;
    const int result = Load(Path("Models/Car"));
    ctrl->m_EngineCore.m_pStepFault = nullptr;
    // Faults while measuring, reading the mark, or in the geometry, release and file-name steps
    // still give a model; faults in the extension, text-load and ID steps give -1, and the create
    // step gives 0.
    if (c.result == -2) EXPECT_GT(result, 1) << c.step;
    else EXPECT_EQ(result, c.result) << c.step;
    const Msgs messages = Taken();
    ASSERT_FALSE(messages.empty()) << c.step;
    EXPECT_EQ(messages[0], "Model_LoadFromFile_InSB: The model \"" + name +
                               "\" could not be loaded because of access violation while " + c.step + ".");
  }
  const int id = Load(Path("Models/Car"));
  ASSERT_GT(id, 1);
  Taken();
  const std::u16string measuring =
      u"Model_SaveToFile_InSB: The model \"%s\" could not be saved because of access violation while measuring the length of the filename.";
  const std::u16string saving = u"Model_SaveToFile_InSB: The model \"%s\" could not be saved because of access violation.";
  StepFault fault{measuring.c_str()};
  ctrl->m_EngineCore.m_pStepFault = &fault;
  // A fault while measuring only queues its message, and the save still succeeds.
  EXPECT_EQ(Save(id, Path("Out")), 1) << "the save goes on";
  fault.text = saving.c_str();
  // A fault in the main save step gives -1 and writes no file.
  EXPECT_EQ(Save(id, Path("Other")), -1);
  ctrl->m_EngineCore.m_pStepFault = nullptr;
  EXPECT_EQ(Taken(), (Msgs{"Model_SaveToFile_InSB: The model \"" + Path("Out") +
                               "\" could not be saved because of access violation while measuring the length of the filename.",
                           "Model_SaveToFile_InSB: The model \"" + Path("Out.vqt") +
                               "\" could not be saved because of access violation."}));
  EXPECT_FALSE(fs::exists(dir / "Other.vqt"));
}

}  // namespace
