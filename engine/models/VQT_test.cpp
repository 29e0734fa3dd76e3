/*
 * Tests of the VQT model text reader and writer and of the model file saves built on them. A
 * fixture joins one message queue and one stub loader to a reader and a writer: Load widens file
 * bytes one character per byte and parses them, Save asks the writer for text, and Take drains the
 * queue so each check compares an exact list of messages. Data flows bytes → reader → model →
 * writer → text, and many tests run that loop twice to prove a text survives it. Files under the
 * test data folder give the corpus inputs and the golden outputs the writer must match byte for
 * byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <unistd.h>

#include "engine/core/TextFunctions.h"
#include "engine/models/ModelCopy.h"
#include "engine/models/ModelFile.h"
#include "engine/models/ModelStructs.h"
#include "engine/models/testing/ModelTestSupport.h"
#include "engine/core/Guard.h"
#include "engine/models/VQTReader.h"
#include "engine/models/VQTWriter.h"
#include "platform/os/TextModeFile.h"
#include "platform/os/testing/TextModeCopy.h"

namespace {

namespace fs = std::filesystem;
using Msgs = std::vector<std::string>;
// The folder holding the "corpus" inputs and the "golden" expected texts, given as a path by the
// build through MODELS_TESTDATA.
const fs::path kData = MODELS_TESTDATA;

// Binary mode keeps every CR LF and control byte as it is on disk, which the byte-exact
// comparisons against golden and saved files depend on.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file's bytes as the engine holds them: one character per byte.
WString Widen(const std::string& bytes) {
  WString w;
  // Going through unsigned char maps bytes 128 to 255 onto the same code units instead of
  // sign-extended negatives, so the reader sees each byte's own value.
  for (unsigned char c : bytes) w.push_back(char16_t(c));
  return w;
}

// The reader and writer share one queue, so messages from either side land in one list, and one
// loader, whose recorded texture and shader paths the resource tests inspect.
struct VQTFixture : ::testing::Test {
  MessageQueue queue;
  StubLoader loader;
  VQTReader reader{&queue, &loader};
  VQTWriter writer{&queue, &loader};

  // The file name is passed on to the reader, which takes resource paths relative to its folder
  // and names the model with it in messages.
  void Load(ModelClass& m, const std::string& bytes, const char16_t* file = u"m.vqt") {
    WString text = Widen(bytes);
    reader.Parser_AddModelDataFromString(&m, text.c_str(), file);
  }
  // A null result becomes the text "<null>" so a refused save compares as an ordinary string; the
  // writer's buffer is released with delete[] as its contract asks.
  std::string Save(ModelClass& m) {
    char* text = writer.FeedTextToGeneratorString(m);
    std::string s = text ? text : "<null>";
    delete[] text;
    return s;
  }
  // A fresh model per call, so nothing from an earlier load is carried into the text.
  std::string Resave(const std::string& bytes) {
    ModelClass m(&queue);
    Load(m, bytes);
    return Save(m);
  }
  // Draining the queue after each step keeps one check's messages out of the next.
  Msgs Take() { return TakeMessages(queue); }
};

TEST_F(VQTFixture, AReaderStepThatThrowsQueuesItsGuardText) {
  // Each guarded step made to throw in turn while a file with every kind of statement is read:
  // the step's own text is queued and the reader goes on.
  const std::string file =
      "VQT1\nFilterType(None)\n<Part>\nName(P)\nTexture(Wood)\nShader(Lit)\nTextureOverride[0](1)\n"
      "MinDetailLevel(0)\nMaxDetailLevel(1)\n<Triangle>\nX[5](1)\n<Bone>\nName(B)\nLength(2)\nParentIndex(-1)\n"
      "ObjectSpaceX(1)\nUserDataZ(1)\n<Shape>\nName(S)\nShapeType(1)\nRadius(1)\nPosY(2)\nZAxisZ(1)\n<Point>\nX(1)\n";
  struct Case {
    std::u16string inject;
    const char16_t* modelName;
    std::string expected;
  };
  // The format text the reader's SetProperty guard is known by, with its %s and %i still in place:
  // the fault is matched against this unfilled text, while the expected message is the text after
  // the reader fills in the statement.
  auto prop = [](const std::string& step) {
    return u"Parser_SetProperty: Access violation while " + FromUtf8(step) +
           u". Property = \"%s\", index = %i and content = \"%s\".\n";
  };
  // The same message as the reader queues it once filled; for example ("setting length", "Length",
  // 0, "2") gives the text that quotes Length, index 0 and content 2 from the file's Bone.
  auto propText = [](const std::string& step, const std::string& name, int index, const std::string& value) {
    return "Parser_SetProperty: Access violation while " + step + ". Property = \"" + name + "\", index = " +
           std::to_string(index) + " and content = \"" + value + "\".\n";
  };
  // The shared tail of the per-namespace guards, with the property, index and value placeholders
  // left unfilled.
  const std::u16string nsGuard = u" property called \"%s\" using index %i containing the value \"%s\".\n";
  // Each case names one guard's text to fail, the model name to read under, and the message
  // expected; the cases with "Models/m.vqt" give the file a folder so that the steps joining that
  // folder to a texture or shader name are reached at all.
  const Case cases[] = {
      {u"Model_LoadFromFile_InSB: The model \"%s\" could not be parsed because of access violation while getting the path from the filename.",
       u"Models/m.vqt", "Model_LoadFromFile_InSB: The model \"Models/m.vqt\" could not be parsed because of access violation while getting the path from the filename."},
      {u"Parser_AddModelDataFromString: The model \"%s\" could not be parsed because of access violation while getting the byte order mark.",
       u"m.vqt", "Parser_AddModelDataFromString: The model \"m.vqt\" could not be parsed because of access violation while getting the byte order mark."},
      {u"Parser_AddModelDataFromString: The model \"%s\" could not be parsed because of access violation while tokenizing.",
       u"m.vqt", "Parser_AddModelDataFromString: The model \"m.vqt\" could not be parsed because of access violation while tokenizing."},
      {u"Parser_ReadToken: Access violation was detected.", u"m.vqt", "Parser_ReadToken: Access violation was detected."},
      {u"Parser_ReadToken: Access violation while reading property.", u"m.vqt", "Parser_ReadToken: Access violation while reading property."},
      {u"Parser_ReadToken: Access violation while reading index.", u"m.vqt", "Parser_ReadToken: Access violation while reading index."},
      {u"Parser_ReadToken: Access violation while reading namespace.", u"m.vqt", "Parser_ReadToken: Access violation while reading namespace."},
      {u"Parser_ReadToken: Access violation while reading identifier.", u"m.vqt", "Parser_ReadToken: Access violation while reading identifier."},
      {u"Parser_ChangeNamespace: Access violation was detected when cahnging to namespace \"%s\".", u"m.vqt",
       "Parser_ChangeNamespace: Access violation was detected when cahnging to namespace \"Part\"."},
      {u"Parser_ChangeNamespace: Access violation while creating a part.", u"m.vqt", "Parser_ChangeNamespace: Access violation while creating a part."},
      {u"Parser_ChangeNamespace: Access violation while creating a bone.", u"m.vqt", "Parser_ChangeNamespace: Access violation while creating a bone."},
      {u"Parser_ChangeNamespace: Access violation while creating a triangle in a part.", u"m.vqt",
       "Parser_ChangeNamespace: Access violation while creating a triangle in a part."},
      {u"Parser_ChangeNamespace: Access violation while creating a shape.", u"m.vqt", "Parser_ChangeNamespace: Access violation while creating a shape."},
      {u"Parser_ChangeNamespace: Access violation while creating a point in a shape.", u"m.vqt",
       "Parser_ChangeNamespace: Access violation while creating a point in a shape."},
      {u"Parser_SetProperty: Access violation was detected.", u"m.vqt", "Parser_SetProperty: Access violation was detected."},
      {u"Parser_SetProperty: Access violation while checking if the current model is NULL.", u"m.vqt",
       "Parser_SetProperty: Access violation while checking if the current model is NULL."},
      {u"Parser_SetProperty: Access violation while parsing the content as a floatingpoint value.", u"m.vqt",
       "Parser_SetProperty: Access violation while parsing the content as a floatingpoint value."},
      {u"Parser_SetProperty: Access violation while setting a part" + nsGuard, u"m.vqt",
       "Parser_SetProperty: Access violation while setting a part property called \"FilterType\" using index 0 containing the value \"None\".\n"},
      {u"Parser_SetProperty: Access violation was detected while setting a part" + nsGuard, u"m.vqt",
       "Parser_SetProperty: Access violation was detected while setting a part property called \"Name\" using index 0 containing the value \"P\".\n"},
      {u"Parser_SetProperty: Access violation was detected while setting a triangle" + nsGuard, u"m.vqt",
       "Parser_SetProperty: Access violation was detected while setting a triangle property called \"X\" using index 5 containing the value \"1\".\n"},
      {u"Parser_SetProperty: Access violation was detected while setting a shape" + nsGuard, u"m.vqt",
       "Parser_SetProperty: Access violation was detected while setting a shape property called \"Name\" using index 0 containing the value \"S\".\n"},
      {u"Parser_SetProperty: Access violation was detected while setting a point" + nsGuard, u"m.vqt",
       "Parser_SetProperty: Access violation was detected while setting a point property called \"X\" using index 0 containing the value \"1\".\n"},
      {prop("setting a part name"), u"m.vqt", propText("setting a part name", "Name", 0, "P")},
      {prop("assigning a texture"), u"m.vqt", propText("assigning a texture", "Texture", 0, "Wood")},
      {prop("calling Texture_Load with a simple path"), u"m.vqt", propText("calling Texture_Load with a simple path", "Texture", 0, "Wood")},
      {prop("concatunating a filename for Texture_Load"), u"Models/m.vqt", propText("concatunating a filename for Texture_Load", "Texture", 0, "Wood")},
      {prop("calling Texture_Load with a concatunated path"), u"Models/m.vqt", propText("calling Texture_Load with a concatunated path", "Texture", 0, "Wood")},
      {prop("calling SetPartTexture"), u"m.vqt", propText("calling SetPartTexture", "Texture", 0, "Wood")},
      {prop("assigning a shader"), u"m.vqt", propText("assigning a shader", "Shader", 0, "Lit")},
      {prop("calling Shader_Load with a simple path"), u"m.vqt", propText("calling Shader_Load with a simple path", "Shader", 0, "Lit")},
      {prop("concatunating a filename for Shader_Load"), u"Models/m.vqt", propText("concatunating a filename for Shader_Load", "Shader", 0, "Lit")},
      {prop("calling Shader_Load with a concatunated path"), u"Models/m.vqt", propText("calling Shader_Load with a concatunated path", "Shader", 0, "Lit")},
      {prop("calling SetPartShader"), u"m.vqt", propText("calling SetPartShader", "Shader", 0, "Lit")},
      {prop("setting texture override"), u"m.vqt", propText("setting texture override", "TextureOverride", 0, "1")},
      {prop("setting texture MinDetailLevel"), u"m.vqt", propText("setting texture MinDetailLevel", "MinDetailLevel", 0, "0")},
      {prop("setting texture MaxDetailLevel"), u"m.vqt", propText("setting texture MaxDetailLevel", "MaxDetailLevel", 0, "1")},
      {prop("setting a bone name"), u"m.vqt", propText("setting a bone name", "Name", 0, "B")},
      {prop("setting length"), u"m.vqt", propText("setting length", "Length", 0, "2")},
      {prop("setting parent index"), u"m.vqt", propText("setting parent index", "ParentIndex", 0, "-1")},
      {prop("setting ObjectSpaceX"), u"m.vqt", propText("setting ObjectSpaceX", "ObjectSpaceX", 0, "1")},
      {prop("setting UserDataZ"), u"m.vqt", propText("setting UserDataZ", "UserDataZ", 0, "1")},
      {prop("setting a shape name"), u"m.vqt", propText("setting a shape name", "Name", 0, "S")},
      {prop("setting shape type"), u"m.vqt", propText("setting shape type", "ShapeType", 0, "1")},
      {prop("setting radius"), u"m.vqt", propText("setting radius", "Radius", 0, "1")},
      {prop("setting position Y"), u"m.vqt", propText("setting position Y", "PosY", 0, "2")},
      {prop("setting z axis z"), u"m.vqt", propText("setting z axis z", "ZAxisZ", 0, "1")},
  };
  // A new guarded reader per case, so each fault fires in a clean run; hits of at least one proves
  // the step was reached, and the message only has to appear somewhere since the reader goes on
  // and may queue more.
  for (const Case& c : cases) {
    StepFault fault{c.inject.c_str()};
    VQTReader guarded{&queue, &loader, &fault};
    ModelClass m(&queue);
    WString text = Widen(file);
    guarded.Parser_AddModelDataFromString(&m, text.c_str(), c.modelName);
    const Msgs messages = Take();
    EXPECT_GE(fault.hits, 1) << c.expected;
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.expected), messages.end()) << c.expected;
  }
  // Without a fault the file reads with only the message of its out-of-bound vertex (which keeps
  // that statement off the reader's fast path, so that it reaches the triangle's guard).
  ModelClass m(&queue);
  Load(m, file);
  EXPECT_EQ(Take(), Msgs{"Vertice_SetPos_X: Vertex index 5 is out of bound. Use [0..2] for the three vertices in a triangle."});
}

// Float formatting must equal the C library's "%f" text; promoting to double keeps the exact
// binary value, so both sides round the same number.
TEST(FloatFormat, MatchesPrintfFixed) {
  std::mt19937 rng(7);
  // Hand-picked values sit at the six-decimal rounding edge (near 5e-7), at the float limits, at
  // the smallest subnormal and at 2^24, where integers stop being exact.
  std::vector<float> values = {0.0f, -0.0f, 1e-7f, 5e-7f, 4.9999997e-7f, 0.0000005f, 1234.5678f, 0.1f, -3.0f,
                               16777216.0f, 3.4028235e38f, -3.4028235e38f, 1.4e-45f, 0.5f, 2.5e-6f, 1e24f};
  // Random bit patterns reach infinities, NaNs and subnormals; the uniform draws give ordinary
  // values with many fraction digits.
  for (int i = 0; i < 200000; ++i) {
    uint32_t bits = rng();
    float f;
    std::memcpy(&f, &bits, 4);
    values.push_back(f);
    values.push_back(std::uniform_real_distribution<float>(-1000, 1000)(rng));
  }
  // The library side gets more room: the largest float prints 39 integer digits, so a sign, a
  // point and six decimals make 47 characters, under both sizes.
  char mine[64], theirs[80];
  for (float f : values) {
    if (std::isnan(f)) continue;  // glibc words NaN's sign its own way
    FormatFloatFixed6(f, mine);
    std::snprintf(theirs, sizeof theirs, "%f", double(f));
    ASSERT_STREQ(mine, theirs) << std::hexfloat << f;
  }
}

// Three golden texts: an empty model, one part holding one default triangle, and a corpus file
// using every property; no message may be queued by any of them.
TEST_F(VQTFixture, GoldenTexts) {
  ModelClass empty(&queue);
  EXPECT_EQ(Save(empty), ReadBytes(kData / "golden/empty.vqt"));
  ModelClass one(&queue);
  one.InsertTriangleToPart(one.CreateNewPart(u"A", 1));
  EXPECT_EQ(Save(one), ReadBytes(kData / "golden/one_triangle.vqt"));
  // Every property the writer knows, in its layout.
  EXPECT_EQ(Resave(ReadBytes(kData / "corpus/full.vqt")), ReadBytes(kData / "golden/full.vqt"));
  EXPECT_TRUE(Take().empty());
}

TEST_F(VQTFixture, WriterNumbersAndOmissions) {
  // Each case changes a model holding part "P" with one triangle, so the vertex calls address part
  // 0, triangle 0; a group whose six-decimal text equals the default's is left out whole.
  struct Case {
    std::function<void(ModelClass&)> Build;
    std::string Expected;  // a piece the text must contain, or, after "!", must not
  } cases[] = {
      {[](ModelClass& m) { m.m_BoundMultiplier = 2; }, "\nBoundMultiplier(2)\n"},
      {[](ModelClass& m) { m.m_BoundMultiplier = 1.00000005f; }, "!BoundMultiplier"},
      {[](ModelClass& m) { m.m_BoundMultiplier = 0.99999988f; }, "!BoundMultiplier"},  // reads back as 1 anyway
      {[](ModelClass& m) { m.Vertice_SetPos(0, 0, 0, 0.1f, -3, 1234.5678f); }, "X[0](0.1) Y[0](-3) Z[0](1234.567749)\n"},
      {[](ModelClass& m) { m.Vertice_SetPos(0, 0, 1, 0.0000004f, -0.0f, 1e30f); },
       "X[1](0) Y[1](-0) Z[1](1000000015047466219876688855040)"},
      {[](ModelClass& m) { m.Vertice_SetColor(0, 0, 0, 1, 1, 1, 0.5f); }, "CR[0](1) CG[0](1) CB[0](1) CA[0](0.5)"},
      {[](ModelClass& m) { m.Vertice_SetColor(0, 0, 0, 0.99999995f, 1, 1, 1); }, "!CR"},
      {[](ModelClass& m) { m.Vertice_SetBoneData(0, 0, 2, 0, 0, 0, 0); }, "BDX[2](0) BDY[2](0) BDZ[2](0) BDW[2](0)\n"},
      {[](ModelClass& m) { m.Vertice_SetNormal(0, 0, 0, 1e-8f, 0, 0); }, "!NX"},
      {[](ModelClass& m) { m.Vertice_SetTexCoord(0, 0, 0, 0, 0, 0, 2e-7f); }, "!U2"},
      {[](ModelClass& m) { m.Vertice_SetTexCoord(0, 0, 0, 0, 0, 0, 6e-7f); }, "U2[0](0) V2[0](0.000001)\n"},
      {[](ModelClass& m) { m.Vertice_SetColor(0, 0, 0, 1, 0.9999997f, 1, 1); }, "!CR"},
      {[](ModelClass& m) { m.Vertice_SetNormal(0, 0, 0, std::nanf(""), 0, 1); }, "NX[0](0) NY[0](0) NZ[0](1)"},
      {[](ModelClass& m) { m.Vertice_SetPos(0, 0, 0, INFINITY, -INFINITY, 0); },
       "X[0](1000000000000000000000000000000000000000) Y[0](-1000000000000000000000000000000000000000)"},
      {[](ModelClass& m) { m.Vertice_SetSelected(0, 0, 0, 1); }, "!Selected"},
      {[](ModelClass& m) { m.Bone_SetUserDataY(m.CreateNewBone(u"b"), 0.5f); }, "\tUserDataY(0.5)\n<Part>"},
      {[](ModelClass& m) { m.Bone_SetParentSpacePos(m.CreateNewBone(u"b"), 1, 2, 3); }, "!ParentSpace"},
      {[](ModelClass& m) { m.SetPartMaxDetailLevel(0, 1); }, "\tMaxDetailLevel(1)\n"},
      {[](ModelClass& m) { m.SetPartName(0, u"\x0141\x0128x"); }, "<Part> Name(??x)\n"},
  };
  // For example 1234.5678f is written as 1234.567749, the float's exact value to six decimals;
  // 4e-7 becomes 0 and -0.0f keeps its sign as -0; infinity is written as a 1 followed by 39
  // zeros; a NaN normal is written as 0; and characters beyond one byte in a name come out as '?'.
  for (const Case& c : cases) {
    ModelClass m(&queue);
    m.InsertTriangleToPart(m.CreateNewPart(u"P", 1));
    c.Build(m);
    std::string text = Save(m);
    // A leading '!' turns the case into an absence check on the rest of the text.
    if (c.Expected[0] == '!') EXPECT_EQ(text.find(c.Expected.substr(1)), std::string::npos) << text;
    else EXPECT_NE(text.find(c.Expected), std::string::npos) << c.Expected << "\n" << text;
  }
  EXPECT_TRUE(Take().empty());
}

// A texture name with an opening round bracket is refused with one message and no text, while ']'
// and '>' are stored as they are; the second save shows the same writer writes normally again
// after a refusal.
TEST_F(VQTFixture, WriterRefusesNamesTheFormatCannotHold) {
  ModelClass m(&queue);
  int p = m.CreateNewPart(u"P", 0);
  m.SetPartTexture(p, 2, loader.Add(loader.Textures, u"Bad(1).png"));
  EXPECT_EQ(Save(m), "<null>");
  EXPECT_EQ(Take(), Msgs{"FeedTextToGeneratorString: The texture name \"Bad(1).png\" holds a bracket or a "
                         "character that a model file can not store.\n"});
  m.SetPartTexture(p, 2, loader.Add(loader.Textures, u"Fine]>.png"));
  EXPECT_NE(Save(m).find("\tTexture[2](Fine]>.png)\n"), std::string::npos);
}

// Each malformed text paired with the exact messages it queues, in order.
TEST_F(VQTFixture, ReaderMessagesForMalformedFiles) {
  const std::string longName(260, 'n');
  struct Case {
    std::string Text;
    Msgs Expected;
  } cases[] = {
      {"VQT", {"Parser_AddModelDataFromString: The file can't contain the name of the file format because it's too short."}},
      {"vqt1 <Part>", {"Parser_AddModelDataFromString: The file does not start with \"VQT1\"."}},
      {"\xEF\xBB\xBFVQT1", {"Parser_AddModelDataFromString: The file does not start with \"VQT1\"."}},
      {"VQT1", {}},
      {"VQT1 Name(A)", {"\"Name\" is not a known property in the \"Main\" namespace.\n"}},
      {"VQT1 <Part> Name[2](A)", {"This version of the engine does not have an index for the property Name."}},
      {"VQT1 <Triangle>", {"Triangles must be created as members of a part!"}},
      {"VQT1 <Point>", {"Points must be created as members of shapes."}},
      {"VQT1 <Main>", {"Unknown namespace \"Main\"!"}},
      {"VQT1 <Part> Name <Bone> (A)", {"Change of namespace before finishing the last statement!"}},
      {"VQT1 <Part> (A)", {"Unexpected property!"}},
      {"VQT1 [1]", {"Unexpected index!"}},
      {"VQT1 <Part> Name", {"The last statement in the model \"m.vqt\" was not finished."}},
      {"VQT1 FilterType(Opaque)",
       {"Model_LoadFromFile_InSB: \"Opaque\" is not a valid filter name. Use \"None\" or \"Alpha\"."}},
      {"VQT1 CullingType[1](Box)",
       {"This version of the engine does not have an index for the property CullingType.",
        "Model_LoadFromFile_InSB: \"Box\" is not a valid culling name. Use \"None\", \"AABB\" or \"Radius\"."}},
      {"VQT1 <Part> <Triangle> Q(1)", {"\"Q\" is not a known property in the \"Triangle\" namespace."}},
      {"VQT1 <Shape> Colour(1)", {"\"Colour\" is not a known property in the \"Shape\" namespace.\n"}},
      {"VQT1 <Part> <Triangle> X[3](1)",
       {"Vertice_SetPos_X: Vertex index 3 is out of bound. Use [0..2] for the three vertices in a triangle."}},
      {"VQT1 <Part> <Triangle> X[99999999999](1)",
       {"Vertice_SetPos_X: Vertex index 2147483647 is out of bound. Use [0..2] for the three vertices in a triangle."}},
      {"VQT1 <Part> <Triangle> X[-99999999999](1)",
       {"Vertice_SetPos_X: Vertex index -2147483648 is out of bound. Use [0..2] for the three vertices in a triangle."}},
      {"VQT1 <Part> Texture[16](Stone)", {"SetPartTexture: Texture channel 16 is out of bound. Use [0..15]."}},
      {"VQT1 " + longName + "(1)", {"Name of property is too long!", "Unexpected property!"}},
      {"VQT1 <" + longName + ">", {"Name of namespace is too long!"}},
      {"VQT1 <Part> Texture(" + std::string(300, 't') + ")",
       {("Parser_SetProperty: A path to a texture was too long. Property = \"Texture\", index = 0 and content = \"" +
         std::string(300, 't')).substr(0, 259)}},
  };
  for (const Case& c : cases) {
    ModelClass m(&queue);
    Load(m, c.Text);
    EXPECT_EQ(Take(), c.Expected) << c.Text;
  }
  // With no model, each property statement (Name, then X) queues one NULL-model message, giving
  // two, while the namespace changes queue none.
  const WString text = Widen("VQT1 <Part> Name(A) <Triangle> X[0](1)");
  reader.Parser_AddModelDataFromString(nullptr, text.c_str(), u"m.vqt");
  EXPECT_EQ(Take(), Msgs(2, "Parser_SetProperty: The current model is NULL."));
}

TEST_F(VQTFixture, ReaderAppliesStatements) {
  ModelClass m(&queue);
  // Property names match in any case ("name"), contents keep their inner spaces ("A B"), an
  // unindexed vertex statement goes to vertex 0, and values follow ParseFloat's syntax: "-1,25"
  // gives -1.25, "--0.5" gives 0.5 and "1e-5" gives -15.
  Load(m, "VQT1<Part>Name(A)<Part> name (A B) <Triangle> X[1](2) Y(3) X[2](-1,25) Z[2](1e-5) CR[0]( --0.5 ) "
          "<Part> Name <Bone> (C) <Shape> <Point> X(1) <Point> X(2) Y[7](4) MaxDetailLevel(7)");
  EXPECT_EQ(m.m_PartCount, 3);
  EXPECT_STREQ(ToUtf8(m.GetPartName(0)).c_str(), "A");
  EXPECT_STREQ(ToUtf8(m.GetPartName(1)).c_str(), "A B");
  // "Name <Bone> (C)" leaves the current part in place: the bone switch is refused with a message
  // and the pending Name takes C, so no bone is made.
  EXPECT_STREQ(ToUtf8(m.GetPartName(2)).c_str(), "C");  // the switch was dropped, the name kept
  EXPECT_EQ(m.m_BoneCount, 0);
  EXPECT_EQ(m.Vertice_GetPos(1, 0, 1).X, 2.0f);
  EXPECT_EQ(m.Vertice_GetPos(1, 0, 0).Y, 3.0f);
  EXPECT_EQ(m.Vertice_GetPos(1, 0, 2).X, -1.25f);
  EXPECT_EQ(m.Vertice_GetPos(1, 0, 2).Z, -15.0f);
  EXPECT_EQ(m.Vertice_GetColor(1, 0, 0).X, 0.5f);
  // The MaxDetailLevel(7) statement sat in the Point namespace, where it is unknown, so part 1
  // keeps its own level.
  EXPECT_EQ(m.m_Parts[1].MaxDetailLevel, 2);
  ASSERT_EQ(m.m_ShapeCount, 1);
  EXPECT_EQ(m.Shape_GetNumberOfPoints(0), 2);
  EXPECT_EQ(m.Shape_GetPoint(0, 0).X, 1.0f);
  EXPECT_EQ(m.Shape_GetPoint(0, 1).X, 2.0f);
  // The Y[7] index on a point statement does not pick another point; it sets point 1.
  EXPECT_EQ(m.Shape_GetPoint(0, 1).Y, 4.0f);
  EXPECT_EQ(Take(), (Msgs{"Change of namespace before finishing the last statement!",
                          "\"MaxDetailLevel\" is not a known property in the \"Point\" namespace.\n"}));
}

TEST_F(VQTFixture, ReaderLoadsResourcesFromTheModelFolder) {
  ModelClass m(&queue);
  // Paths are made from the model's folder plus the name without its extension: "Paint.png" asks
  // for Models/Paint, "Sub/Rock" for Models/Sub/Rock, ".hidden" for just Models/; the index "1.9"
  // selects channel 1.
  Load(m, "VQT1 <Part> Texture[1.9](Paint.png) Shader[0](Lit.hlsl) Texture[2](Sub/Rock) Texture[3](.hidden)",
       u"Models/Car.vqt");
  EXPECT_EQ(loader.TexturePaths, (Msgs{"Models/Paint", "Models/Sub/Rock", "Models/"}));
  EXPECT_EQ(loader.ShaderPaths, Msgs{"Models/Lit"});
  ASSERT_NE(m.GetPartTexture(0, 1), nullptr);
  EXPECT_EQ(m.GetPartTexture(0, 1)->Header.UseCount, 1);
  loader.Missing = {u"Gone"};
  ModelClass n(&queue);
  // Without a folder in the model name the path is the bare name; a name the loader cannot find
  // leaves its channel null, and Paint.jpg reuses the texture already loaded as Paint, raising its
  // use count to 2.
  Load(n, "VQT1 <Part> Texture[0](Paint.jpg) Texture[1](Gone)", u"Car.vqt");
  EXPECT_EQ(loader.TexturePaths.back(), "Gone");
  EXPECT_EQ(n.GetPartTexture(0, 0), m.GetPartTexture(0, 1));  // shared by file name
  EXPECT_EQ(n.GetPartTexture(0, 1), nullptr);
  EXPECT_EQ(m.GetPartTexture(0, 1)->Header.UseCount, 2);
}

TEST_F(VQTFixture, PropertiesOfARefusedElementAreIgnored) {
  std::string text = "VQT1";
  // Sixty-four bones fill the model; the extra bone is refused, and its Name and Length must not
  // fall on bone 63.
  for (int i = 0; i < 64; ++i) text += " <Bone> Name(b" + std::to_string(i) + ") Length(" + std::to_string(i) + ")";
  text += " <Bone> Name(extra) Length(999) <Shape> <Point> X(5)";
  ModelClass m(&queue);
  Load(m, text);
  EXPECT_EQ(m.m_BoneCount, 64);
  EXPECT_STREQ(ToUtf8(m.GetBoneName(63)).c_str(), "b63");
  EXPECT_EQ(m.Bone_GetLength(63), 63.0f);
  EXPECT_EQ(m.Shape_GetPoint(0, 0).X, 5.0f);  // the next element reads again
  EXPECT_EQ(Take(), Msgs{"ModelClass::CreateNewBone: The maximum number of bones is reached.\n"});
}

TEST_F(VQTFixture, LineEndingsAreSeparators) {
  // Each '|' stands for a line end, replaced by LF, CR LF and then a lone CR; all three must
  // resave to the same text.
  const std::string body = "VQT1|<Part> Name(A)|\t<Triangle>|\t\tX[0](1) Y[0](2)|\t\tZ[2](3)|";
  std::string results[3];
  const char* endings[3] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < 3; ++i) {
    std::string text;
    for (char c : body) text += c == '|' ? std::string(endings[i]) : std::string(1, c);
    results[i] = Resave(text);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
  // Vertex 0 got X and Y only, yet its position group is written with all three values, Z as its
  // default 0.
  EXPECT_NE(results[0].find("X[0](1) Y[0](2) Z[0](0)"), std::string::npos);
  EXPECT_TRUE(Take().empty());
}

// A file's raw bytes read by the file form give what the string form gives for the text that
// text mode makes of them: the same model, messages and resource requests.
TEST_F(VQTFixture, FileBytesReadAsTheirTextModeText) {
  // Texts that split CR LF inside names, indices, values and namespace brackets, leave lone CRs,
  // hold a Ctrl-Z byte, end mid-statement, or put CR LF right after 258 name characters, near the
  // length limits; every corpus file is added after them.
  std::vector<std::string> texts = {
      "", "VQ", "ab\r\n", "VQT\r\n1", "\r\nVQT1", "VQT1\r\n", "VQT1\x1A<Part>", "\x1AVQT1",
      "VQT1\r\n<Part>\r\nName(A\r\nB)\r\n<Triangle> X[0](1\r\n.5) Y[\r\n1](2)",
      "VQT1 <Par\r\nt> <Part\r\n> <Bone\r> Name(\r\r\n) Name(x\r)",
      "VQT1 <Part> Texture[1](Sub\r\n/Rock.png) Shader(Lit\r\n.hlsl) FilterType(None)",
      "VQT1 FilterType(Alpha\r\n) CullingType(\r\nAABB)",
      "VQT1 <Part> Name(A) \x1A Name(B)", "VQT1 <Part> Name(A\x1A)", "VQT1 <Part> Name(A\0B)",
      "VQT1 <Part> Name(A\r", "VQT1 <Part> Name(A\r\n", "VQT1 (\r\nunclosed", "VQT1 <Part> Name [0\r\n",
      "VQT1 <Part> Na\r\nme(A)", "VQT1 <Part>\r\n\r\n\r\nName(\r\n\r\n)",
      "VQT1 <" + std::string(258, 'n') + "\r\n>", "VQT1 (" + std::string(258, 'n') + "\r\n",
      "VQT1 <Part> Texture(" + std::string(258, 't') + "\r\n)",
  };
  for (const auto& entry : fs::directory_iterator(kData / "corpus")) texts.push_back(ReadBytes(entry.path()));
  for (const std::string& raw : texts) {
    ModelClass fromBytes(&queue), fromText(&queue);
    // The raw bytes go through the file-bytes entry point; the same bytes translated by the test's
    // text-mode copy go through the string entry point, and messages, requested paths, part names
    // and resaved text must all agree.
    reader.Parser_AddModelDataFromFileBytes(&fromBytes, raw.c_str(), raw.size(), u"Models/m.vqt");
    const Msgs bytesMessages = Take();
    const Msgs bytesPaths = loader.TexturePaths, bytesShaders = loader.ShaderPaths;
    // Path lists are cleared between the two reads so each read's requests are compared alone.
    loader.TexturePaths.clear();
    loader.ShaderPaths.clear();
    const WString text = Widen(os_test::FromTextMode(raw));
    reader.Parser_AddModelDataFromString(&fromText, text.c_str(), u"Models/m.vqt");
    EXPECT_EQ(Take(), bytesMessages) << raw;
    EXPECT_EQ(loader.TexturePaths, bytesPaths) << raw;
    EXPECT_EQ(loader.ShaderPaths, bytesShaders) << raw;
    loader.TexturePaths.clear();
    loader.ShaderPaths.clear();
    ASSERT_EQ(fromBytes.m_PartCount, fromText.m_PartCount) << raw;
    for (int p = 0; p < fromText.m_PartCount; ++p)
      EXPECT_EQ(ToUtf8(fromBytes.GetPartName(p)), ToUtf8(fromText.GetPartName(p))) << raw;
    EXPECT_EQ(Save(fromBytes), Save(fromText)) << raw;
  }
}

// Every value is read with the engine's number syntax, bit for bit, however it is written.
TEST_F(VQTFixture, ValuesReadAsParseFloatReadsThem) {
  // Random strings built from digits, points, commas, minus signs, '~', spaces, 'e', '+' and 'x',
  // besides values at precision and range edges, check that the reader agrees with ParseFloat.
  std::mt19937 rng(99);
  const char pieces[] = "0000000123456789..,--~ e+x";
  std::vector<std::string> values = {"0", "-0", "~0", "0.1", "-1,25", "--0.5", "1e-5", "16777217", "0.000000000000000000000000001",
                                     "123456789012345", "1234567890123456", "0.1234567890123456789", "99999999999999999999",
                                     "340282356779733661637539395458142568448", std::string("1").append(60, '0'), "", ".", "-",
                                     "0.00000000000000000000001", "4.9999997e-7", "0.30000001192092896"};
  for (int i = 0; i < 20000; ++i) {
    std::string v;
    for (int n = int(rng() % 24); n > 0; --n) v += pieces[rng() % (sizeof pieces - 1)];
    values.push_back(v);
  }
  std::string text = "VQT1 <Part>";
  // Every value fills X and Y of its own triangle; the text is loaded once as a string (part 0)
  // and once as file bytes into the same model (part 1).
  for (const std::string& v : values) text += " <Triangle> X[0](" + v + ") Y[0](" + v + ")";
  ModelClass m(&queue);
  Load(m, text);
  reader.Parser_AddModelDataFromFileBytes(&m, text.c_str(), text.size(), u"m.vqt");
  ASSERT_EQ(m.GetTriangleCountFromPart(0), int(values.size()));
  ASSERT_EQ(m.GetTriangleCountFromPart(1), int(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    const WString w = Widen(values[i]);
    // ParseFloat takes the last index inclusive, hence size minus one.
    const float expected = ParseFloat(w.c_str(), 0, int(w.size()) - 1);
    const float read[3] = {m.Vertice_GetPos(0, int(i), 0).X, m.Vertice_GetPos(0, int(i), 0).Y,
                           m.Vertice_GetPos(1, int(i), 0).X};
    // Comparing bits means a sign of zero or a NaN payload must match, not only the numeric value.
    for (float f : read) ASSERT_EQ(std::memcmp(&f, &expected, 4), 0) << values[i] << " read as " << f;
  }
  EXPECT_TRUE(Take().empty());
}

TEST_F(VQTFixture, SaveLoadIsIdempotentOverTheCorpus) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kData / "corpus")) {
    // One resave already gives the writer's settled form, so resaving that must change nothing.
    const std::string first = Resave(ReadBytes(entry.path()));
    EXPECT_EQ(Resave(first), first) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 4);
}

// Values as the format gives them back: six decimals, and the writer's omission bands.
float Through(float f) {
  char text[64];
  FormatFloatFixed6(f, text);
  RemoveTrailingZeros(text);
  WString w = Widen(text);
  return ParseFloat(w.c_str(), 0, int(w.size()) - 1);
}

TEST_F(VQTFixture, RandomModelsRoundTrip) {
  std::mt19937 rng(12345);
  // Values mix the defaults 0 and 1, eighths that six decimals hold exactly, tiny values that
  // print as 0 or as ±0.000001, and wide ones that lose digits.
  auto value = [&] {
    switch (rng() % 5) {
      case 0: return 0.0f;
      case 1: return 1.0f;
      case 2: return float(int(rng() % 2001) - 1000) / 8.0f;
      case 3: return std::uniform_real_distribution<float>(-1e-6f, 1e-6f)(rng);
      default: return std::uniform_real_distribution<float>(-5000, 5000)(rng);
    }
  };
  for (int round = 0; round < 20; ++round) {
    ModelClass m(&queue);
    m.m_FilterType = int(rng() % 2);
    m.m_CullingType = int(rng() % 3);
    m.m_BoundMultiplier = rng() % 2 ? 1.0f : value();
    for (int b = int(rng() % 4); b > 0; --b) {
      int i = m.CreateNewBone((u"bone" + Widen(std::to_string(b))).c_str());
      m.Bone_SetLength(i, value());
      m.Bone_SetObjectSpacePos(i, value(), value(), value());
      m.Bone_SetParentIndex(i, int(rng() % 3) - 1);
      m.Bone_SetParentSpacePos(i, value(), value(), value());
      m.Bone_SetYAxis(i, value(), value(), value());
      m.Bone_SetZAxis(i, value(), value(), value());
      m.Bone_SetUserData(i, value(), value(), value());
    }
    for (int s = int(rng() % 3); s > 0; --s) {
      // Shape names with ']' and '>' check that those characters round-trip, as they are not
      // refused.
      int i = m.CreateNewShape(u"shape ]x>", int(rng() % 9));
      m.Shape_SetCollisionType(i, int(rng() % 5) - 2);
      m.Shape_SetRadius(i, value());
      m.Shape_SetHalfDepth(i, value());
      m.Shape_SetPos(i, value(), value(), value());
      m.Shape_SetYAxis(i, value(), value(), value());
      for (int p = int(rng() % 4); p > 0; --p) m.Shape_InsertPointToShape(i, value(), value(), value());
    }
    for (int p = int(rng() % 4); p > 0; --p) {
      int i = m.CreateNewPart(u"part", 0);
      for (int c = 0; c < 16; ++c) {
        if (rng() % 4 == 0) m.SetPartTexture(i, c, loader.Add(loader.Textures, WString(u"t").append(Widen(std::to_string(c)))));
        if (rng() % 5 == 0) m.SetPartShader(i, c, loader.Add(loader.Shaders, WString(u"s").append(Widen(std::to_string(c)))));
        if (rng() % 6 == 0) m.SetPartTextureOverride(i, c, int(rng() % 17) - 1);
      }
      m.SetPartMinDetailLevel(i, int(rng() % 3));
      m.SetPartMaxDetailLevel(i, int(rng() % 3));
      for (int t = int(rng() % 5); t > 0; --t) {
        int tri = m.InsertTriangleToPart(i);
        for (int v = 0; v < 3; ++v) {
          ModelVertex vx = DefaultVertex;
          for (float& f : vx.Data)
            if (rng() % 3 == 0) f = value();
          m.Vertice_SetAll(i, tri, v, vx);
        }
      }
    }
    const std::string text = Save(m);
    ModelClass back(&queue);
    Load(back, text);
    // A written text must load without a single message.
    ASSERT_TRUE(Take().empty()) << text;

    // Settings, bones, shapes, points.
    EXPECT_EQ(back.m_FilterType, m.m_FilterType);
    EXPECT_EQ(back.m_CullingType, m.m_CullingType);
    EXPECT_EQ(back.m_BoundMultiplier, Through(m.m_BoundMultiplier));
    ASSERT_EQ(back.m_BoneCount, m.m_BoneCount);
    for (int b = 0; b < m.m_BoneCount; ++b) {
      const ModelBone &x = m.m_Bones[b], &y = back.m_Bones[b];
      EXPECT_EQ(ToUtf8(y.Name), ToUtf8(x.Name));
      EXPECT_EQ(y.ParentIndex, x.ParentIndex);
      EXPECT_EQ(y.Length, Through(x.Length));
      EXPECT_EQ(y.ObjectSpacePos.Z, Through(x.ObjectSpacePos.Z));
      // For a bone with parent index -1 the parent-space position is not carried, so it reads back
      // as 0.
      EXPECT_EQ(y.ParentSpacePos.X, x.ParentIndex == -1 ? 0.0f : Through(x.ParentSpacePos.X));
      EXPECT_EQ(y.YAxis.Y, Through(x.YAxis.Y));
      EXPECT_EQ(y.ZAxis.X, Through(x.ZAxis.X));
      EXPECT_EQ(y.UserData.Y, Through(x.UserData.Y));
    }
    ASSERT_EQ(back.m_ShapeCount, m.m_ShapeCount);
    for (int s = 0; s < m.m_ShapeCount; ++s) {
      const ModelShape &x = m.m_Shapes[s], &y = back.m_Shapes[s];
      EXPECT_EQ(ToUtf8(y.Name), "shape ]x>");
      EXPECT_EQ(y.ShapeType, x.ShapeType);
      EXPECT_EQ(y.CollisionType, x.CollisionType);
      EXPECT_EQ(y.Radius, Through(x.Radius));
      EXPECT_EQ(y.HalfDepth, Through(x.HalfDepth));
      EXPECT_EQ(y.Pos.Y, Through(x.Pos.Y));
      EXPECT_EQ(y.YAxis.Z, Through(x.YAxis.Z));
      ASSERT_EQ(y.PointCount, x.PointCount);
      for (int p = 0; p < x.PointCount; ++p) EXPECT_EQ(y.Points[p].Z, Through(x.Points[p].Z));
    }
    // Parts, channels, vertices with the group omission rules.
    ASSERT_EQ(back.m_PartCount, m.m_PartCount);
    for (int p = 0; p < m.m_PartCount; ++p) {
      const ModelPart &x = m.m_Parts[p], &y = back.m_Parts[p];
      EXPECT_EQ(y.MinDetailLevel, x.MinDetailLevel);
      EXPECT_EQ(y.MaxDetailLevel, x.MaxDetailLevel);
      for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(y.Texture[c] ? y.Texture[c]->FileName : u"", x.Texture[c] ? x.Texture[c]->FileName : u"");
        EXPECT_EQ(y.Shader[c] ? y.Shader[c]->FileName : u"", x.Shader[c] ? x.Shader[c]->FileName : u"");
        EXPECT_EQ(y.TextureOverride[c], x.TextureOverride[c]);
      }
      ASSERT_EQ(y.VertexCount, x.VertexCount);
      for (int v = 0; v < x.VertexCount; ++v) {
        // Omitted groups are those whose text is the default's, so every float reads back as
        // its six-decimal text; Selected is never stored.
        ModelVertex want = x.Vertices[v];
        float* d = want.Data;
        // Selected is expected as 0 since it is never written; every other float is expected as
        // its six-decimal reading.
        for (int i = 0; i < ModelVertex::kFloats; ++i) d[i] = i == ModelVertex::kSelected ? 0.0f : Through(d[i]);
        for (int i = 0; i < ModelVertex::kFloats; ++i) EXPECT_EQ(y.Vertices[v].Data[i], d[i]) << v << " " << i;
      }
    }
    // The reloaded model must save to the very same text, so writing is stable after one trip.
    EXPECT_EQ(Save(back), text);
  }
}

// A model with numbers of every kind: zeros of both signs, subnormals, values around the
// six-decimal rounding edge and around the defaults 0, 1 and -1, halves, large and huge values,
// infinities and NaN; and names with line ends and characters a byte cannot hold.
void BuildVariedModel(ModelClass& m, StubLoader& loader) {
  static constexpr float kKinds[] = {0.0f, -0.0f, 1.0f, -1.0f, 1.4e-45f, -1e-38f, 4.9999997e-7f, 5e-7f, 5.0000006e-7f,
                                     -5e-7f, 1e-6f, 0.99999994f, 0.9999995f, 1.0000001f, -0.9999996f, -1.0000005f,
                                     0.5f, 0.1f, -2.5f, 1234.5678f, 16777217.0f, 1e24f, 3.4028235e38f, -3.4028235e38f,
                                     INFINITY, -INFINITY, NAN};
  uint32_t state = 2463534242u;  // xorshift: the same numbers everywhere
  auto next = [&] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
  };
  auto value = [&] {
    const uint32_t r = next();
    if (r % 3 == 0) return std::bit_cast<float>(next());  // any bit pattern
    return kKinds[r % std::size(kKinds)];
  };
  // A method of three numbers given three values drawn in a fixed order, the last number first
  // (the order the reviewed file was made with): arguments of one call may be evaluated in any
  // order, and compilers differ.
  auto set3 = [&](auto method, int index) {
    const float z = value(), y = value(), x = value();
    (m.*method)(index, x, y, z);
  };
  // Settings away from their defaults, with a bound multiplier that prints as 1.000000.
  m.m_FilterType = 1;
  m.m_CullingType = 2;
  m.m_BoundMultiplier = 0.99999994f;
  // Bone names hold an LF, a CR and a character beyond one byte; parent index b - 1 makes the
  // first bone a root at -1 and chains the others.
  for (const char16_t* name : {u"root", u"arm\nleft", u"\x0141ok\r"}) {
    const int b = m.CreateNewBone(name);
    m.Bone_SetLength(b, value());
    set3(&ModelClass::Bone_SetObjectSpacePos, b);
    m.Bone_SetParentIndex(b, b - 1);
    set3(&ModelClass::Bone_SetParentSpacePos, b);
    set3(&ModelClass::Bone_SetYAxis, b);
    set3(&ModelClass::Bone_SetZAxis, b);
    set3(&ModelClass::Bone_SetUserData, b);
  }
  // All nine shape types, collision types -4 to 4, and zero to three points each by type modulo 4.
  for (int type = 0; type < 9; ++type) {
    const int s = m.CreateNewShape(type % 2 ? u"shape ]x>" : u"s\n2", type);
    m.Shape_SetCollisionType(s, type - 4);
    m.Shape_SetRadius(s, value());
    m.Shape_SetHalfWidth(s, value());
    m.Shape_SetHalfHeight(s, value());
    m.Shape_SetHalfDepth(s, value());
    set3(&ModelClass::Shape_SetPos, s);
    set3(&ModelClass::Shape_SetYAxis, s);
    for (int p = type % 4; p > 0; --p) set3(&ModelClass::Shape_InsertPointToShape, s);
  }
  for (int p = 0; p < 3; ++p) {
    // Part 1's name holds CR LF; texture names hold an LF and shader names a character beyond one
    // byte; overrides are c - 1, so channel 0 gets -1.
    const int part = m.CreateNewPart(p == 1 ? u"line\r\nend" : u"part", 0);
    for (int c = 0; c < 16; ++c) {
      if ((c + p) % 3 == 0) m.SetPartTexture(part, c, loader.Add(loader.Textures, u"tex\n" + Widen(std::to_string(c))));
      if ((c + p) % 4 == 0) m.SetPartShader(part, c, loader.Add(loader.Shaders, u"s\x0100" + Widen(std::to_string(c))));
      if ((c + p) % 5 == 0) m.SetPartTextureOverride(part, c, c - 1);
    }
    m.SetPartMinDetailLevel(part, p % 3);
    m.SetPartMaxDetailLevel(part, 2 - p % 2);
    // Forty triangles per part, each vertex float replaced with even odds.
    for (int t = 0; t < 40; ++t) {
      const int tri = m.InsertTriangleToPart(part);
      for (int v = 0; v < 3; ++v) {
        ModelVertex vx = DefaultVertex;
        for (float& f : vx.Data)
          if (next() % 2) f = value();
        m.Vertice_SetAll(part, tri, v, vx);
      }
    }
  }
}

TEST_F(VQTFixture, SavedBytesAreTheReviewedOnes) {
  ModelClass m(&queue);
  BuildVariedModel(m, loader);
  // A folder per process id, so runs side by side do not share files.
  const fs::path dir = fs::temp_directory_path() / ("quelm_vqt_saved_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const WString path = Widen((dir / "varied.vqt").string());
  // As the model's save writes it; the golden file was written by the text-mode translation of
  // the reader's text, which the bytes must still equal.
  size_t size = 0;
  char* bytes = writer.FeedFileBytes(m, size);
  ASSERT_NE(bytes, nullptr);
  // The file bytes must be exactly the text-mode form of the string text.
  EXPECT_EQ(std::string(bytes, size), ToTextMode(Save(m)));
  delete[] bytes;
  ASSERT_EQ(SaveModelReplacing(path.c_str(), writer, m), ModelSave::Saved);
  const std::string saved = ReadBytes(dir / "varied.vqt"), golden = ReadBytes(kData / "golden/varied_saved.vqt");
  fs::remove_all(dir);
  // Sizes are checked first; the byte check then reports the first differing offset instead of
  // printing both large files.
  ASSERT_EQ(saved.size(), golden.size());
  EXPECT_TRUE(saved == golden) << "first difference at byte "
                               << std::mismatch(saved.begin(), saved.end(), golden.begin()).first - saved.begin();
  EXPECT_TRUE(Take().empty());
}

// A text of many pieces is written as the one buffer holds it; a name found bad after the
// first pieces went out leaves the old file as it was.
TEST_F(VQTFixture, SavesOfManyPiecesAreWholeOrNothing) {
  ModelClass m(&queue);
  const int part = m.CreateNewPart(u"big", 0);
  // Twenty thousand triangles, far beyond the 4096 a worker makes at a time, with tex coord groups
  // on every seventh triangle so the written groups vary from triangle to triangle.
  for (int t = 0; t < 20000; ++t) {
    const int tri = m.InsertTriangleToPart(part);
    for (int v = 0; v < 3; ++v) m.Vertice_SetPos(part, tri, v, t * 0.37f, v - t * 1.3f, 1.0f / float(t + v + 1));
    if (t % 7 == 0) m.Vertice_SetTexCoord(part, tri, 1, t * 0.01f, 0.5f, 0, 0);  // groups that come and go
  }
  const fs::path dir = fs::temp_directory_path() / ("quelm_vqt_pieces_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const WString path = Widen((dir / "big.vqt").string());
  size_t size = 0;
  char* bytes = writer.FeedFileBytes(m, size);
  ASSERT_NE(bytes, nullptr);
  const std::string whole(bytes, size);
  delete[] bytes;
  // Over three megabytes of text, so the save cannot fit in one small piece.
  ASSERT_GT(whole.size(), size_t(3) << 20);
  ASSERT_EQ(SaveModelReplacing(path.c_str(), writer, m), ModelSave::Saved);
  EXPECT_TRUE(ReadBytes(dir / "big.vqt") == whole);
  // The refused name comes after the big part, so it is found only once that part's text has been
  // made.
  m.CreateNewPart(u"bad(name", 0);  // written after the big part
  // The save is refused, the old file keeps the earlier bytes, one message is queued, and only
  // big.vqt remains in the folder.
  EXPECT_EQ(SaveModelReplacing(path.c_str(), writer, m), ModelSave::NotMade);
  EXPECT_TRUE(ReadBytes(dir / "big.vqt") == whole);
  EXPECT_EQ(Take().size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no file left behind
  fs::remove_all(dir);
}

TEST_F(VQTFixture, CopiesAreWhole) {
  ModelClass source(&queue);
  Load(source, ReadBytes(kData / "corpus/full.vqt"));
  CopyToFixedString(u"Models/Full.vqt", source.m_FileName);
  Texture_Struct* stone = source.GetPartTexture(0, 0);
  const int uses = stone->Header.UseCount;
  ModelClass copy(&queue);
  // A full copy takes everything including the file name and bone user data, and holds its own use
  // of each texture, so the count grows by one.
  CopyModelContent(copy, source, true);
  EXPECT_EQ(Save(copy), Save(source));
  EXPECT_EQ(copy.Bone_GetUserData(1).X, 7.0f);  // kept for the editor's undo
  EXPECT_EQ(ToUtf8(copy.m_FileName), "Models/Full.vqt");
  EXPECT_EQ(stone->Header.UseCount, uses + 1);
  EXPECT_EQ(copy.Vertice_GetAll(0, 0, 0).Data[5], source.Vertice_GetAll(0, 0, 0).Data[5]);

  // Appending keeps the destination's own parts, settings and name; parent indices stay as
  // they were in the source.
  ModelClass dest(&queue);
  dest.CreateNewPart(u"own", 0);
  dest.CreateNewBone(u"x");
  dest.CreateNewBone(u"y");
  // Appending adds the source's two parts after "own" and its bones after x and y, yet the filter
  // type and file name stay the destination's; bone 3, the source's second bone, keeps parent
  // index 0.
  CopyModelContent(dest, source, false);
  EXPECT_EQ(dest.m_PartCount, 3);
  EXPECT_STREQ(ToUtf8(dest.GetPartName(1)).c_str(), "Body");
  EXPECT_EQ(dest.m_FilterType, 0);
  EXPECT_EQ(dest.m_FileName[0], 0);
  EXPECT_EQ(dest.Bone_GetParentIndex(3), 0);
  // A triangle copied into its own part lands at the end.
  EXPECT_EQ(CopyTriangle(source, 0, source, 0, 0), 2);
  EXPECT_EQ(source.Vertice_GetAll(0, 2, 2).Data[22], -4.0f);
  EXPECT_TRUE(Take().empty());
}

// Saves write LF as CR LF and replace the earlier content wholly; a shorter second text leaves
// nothing of the first.
TEST(ModelFile, SaveReplacesAndKeepsTheOldFileOnFailure) {
  const fs::path dir = fs::temp_directory_path() / ("quelm_models_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path target = dir / "Out.vqt";
  const WString path = Widen(target.string());
  ASSERT_TRUE(SaveModelTextReplacing(path.c_str(), "VQT1\nFilterType(None)\n"));
  EXPECT_EQ(ReadBytes(target), "VQT1\r\nFilterType(None)\r\n");
  ASSERT_TRUE(SaveModelTextReplacing(path.c_str(), "VQT1\n"));
  EXPECT_EQ(ReadBytes(target), "VQT1\r\n");
  // Saving through a link replaces the file it names and leaves the link.
  fs::create_directories(dir / "links");
  // The link is relative to its own folder, so it names Out.vqt one level up.
  fs::create_symlink("../Out.vqt", dir / "links" / "Linked.vqt");
  ASSERT_TRUE(SaveModelTextReplacing(Widen((dir / "links" / "Linked.vqt").string()).c_str(), "VQT1\nlinked\n"));
  EXPECT_EQ(ReadBytes(target), "VQT1\r\nlinked\r\n");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "links" / "Linked.vqt")));
  // A name held by a folder is refused and the folder stays.
  fs::create_directories(dir / "Folder.vqt");
  // A folder under the target name and a target in a folder that does not exist both make the save
  // fail.
  EXPECT_FALSE(SaveModelTextReplacing(Widen((dir / "Folder.vqt").string()).c_str(), "VQT1\nlost\n"));
  EXPECT_TRUE(fs::is_directory(dir / "Folder.vqt"));
  const WString missing = Widen((dir / "NoFolder" / "x.vqt").string());
  EXPECT_FALSE(SaveModelTextReplacing(missing.c_str(), "VQT1\n"));
  fs::remove_all(dir);
}

}  // namespace
