// What the Model_ methods do to a model through Invoke: creation and copies, settings by name,
// bounds, parts and their channels, triangles, bones and shape descriptions.
#include <cmath>

#include "engine/core/TextFunctions.h"
#include "engine/models/testing/ModelAPITestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// A fixture with helpers that make resources directly in the engine core and read lists back
// through the same Model_ calls under test.
class Edit : public ModelApiTest {
 protected:
  // Texture and shader records as the renderer's loaders leave them: in their collection, with
  // a file name and the lock flag.
  Texture_Struct* NewTexture(const char16_t* fileName, bool locked) {
    EngineCore& e = ctrl->m_EngineCore;
    // Memory is taken and appended to the collection, so the record gets a reference that the
    // lookups used by Model_Part_SetTexture find.
    Texture_Struct* t = e.Texture_GetMemory();
    e.Texture_Append(t);
    CopyToFixedString(fileName, t->m_FileName);
    t->m_Locked = locked;
    return t;
  }
  Shader_Struct* NewShader(const char16_t* fileName, bool locked, int type) {
    EngineCore& e = ctrl->m_EngineCore;
    // Made the same way as NewTexture, plus the shader type, where 0 is a material shader.
    Shader_Struct* s = e.Shader_GetMemory();
    e.Shader_Append(s);
    CopyToFixedString(fileName, s->m_FileName);
    s->m_Locked = locked;
    s->m_ShaderType = type;
    return s;
  }
  // The names of a model's parts, bones or shapes, as "A;B;".
  std::string Names(int m, Id count, Id getName) {
    std::string out;
    // The count is read once, before the loop. Each name passes through the string buffer, so the
    // buffer holds the last name afterwards.
    for (int k = 0, n = I(count, m); k < n; ++k) {
      Call(getName, m, k);
      out += BufferText() + ";";
    }
    return out;
  }
  std::string PartNames(int m) { return Names(m, Id::Model_GetNumberOfParts, Id::Model_Part_GetName_OutSB); }
  std::string BoneNames(int m) { return Names(m, Id::Model_GetNumberOfBones, Id::Model_Bone_GetName_OutSB); }
  std::string ShapeNames(int m) { return Names(m, Id::Model_GetNumberOfShapes, Id::Model_Shape_GetName_OutSB); }
  // The X of vertex 0 of each triangle of a part, the tag these tests give triangles.
  std::vector<float> TriangleTags(int m, int part) {
    std::vector<float> out;
    for (int t = 0, n = I(Id::Model_Part_GetTriangleCount, m, part); t < n; ++t) {
      Call(Id::Model_Part_Vertice_GetPos_OutV3, m, part, t, 0);
      // Register1()[0] is X1, which Vertice_GetPos_OutV3 writes.
      out.push_back(Register1()[0]);
    }
    return out;
  }
  int TaggedPart(int m, std::vector<float> tags) {
    int part = NewPart(m, "Tagged");
    for (float tag : tags) {
      int t = I(Id::Model_Part_InsertTriangle, m, part);
      // Vertex v of each triangle gets X = tag, Y = v and Z = 0, so vertex 2 of tag 12 is (12, 2,
      // 0), which the flip test reads back.
      for (int v = 0; v < 3; ++v) Call(Id::Model_Part_Vertice_SetPos, m, part, t, v, tag, float(v), 0.0f);
    }
    return part;
  }
  std::vector<float> PointXs(int m, int shape) {
    std::vector<float> out;
    // The X of each point in order, the tag that the shape tests give points.
    for (int p = 0, n = I(Id::Model_Shape_GetNumberOfPoints, m, shape); p < n; ++p) {
      Call(Id::Model_Shape_GetPoint_OutV3, m, shape, p);
      out.push_back(Register1()[0]);
    }
    return out;
  }
};

// ---- whole models ----

TEST_F(Edit, CreateEmptyNeedsARunningEngineAndNamesItsFile) {
  const int m = NewModel();
  // References come out above 1, Engine_GetTypeFromID gives 4 for a model, and a new model's
  // culling is AABB.
  EXPECT_GT(m, 1);
  EXPECT_EQ(I(Id::Engine_GetTypeFromID, m), 4);
  EXPECT_EQ(ToUtf8(ModelOf(m).m_FileName), "<Created using Model_CreateEmpty>");
  Call(Id::Model_GetCullingName_OutSB, m);
  EXPECT_EQ(BufferText(), "AABB");

  // With the engine stopped, both creation calls return 0, and the queue then holds the two lines
  // shown.
  ctrl->m_EngineCore.m_Running = 0;
  EXPECT_EQ(I(Id::Model_CreateEmpty), 0);
  EXPECT_EQ(I(Id::Model_CreateCopy, m), 0);
  EXPECT_EQ(Messages(), (Strings{"Model_CreateEmpty: The engine is not running.",
                                 "You can't create a model before starting the engine."}));
}

TEST_F(Edit, DeleteIsRefusedWhileTheModelIsUsed) {
  const int m = NewModel();
  NewPart(m, "P", 2);
  // A use count above 0 blocks deletion: the message names the count, and the part survives.
  ctrl->m_EngineCore.ModelPointerFromID(m)->Header.UseCount = 2;  // as two instances hold it
  Call(Id::Model_Delete, m);
  EXPECT_EQ(Messages(), Strings{"You tried to delete a Model before deleting 2 things that are using it!"});
  EXPECT_EQ(I(Id::Model_GetNumberOfParts, m), 1);
  ctrl->m_EngineCore.ModelPointerFromID(m)->Header.UseCount = 0;
  Call(Id::Model_Delete, m);
  EXPECT_EQ(I(Id::Engine_GetTypeFromID, m), 0);
  // The freed record comes back with its number and none of the old content.
  EXPECT_EQ(NewModel(), m);
  EXPECT_EQ(I(Id::Model_GetNumberOfParts, m), 0);
  EXPECT_EQ(Messages(), Strings{});
}

TEST_F(Edit, CreateCopyTakesEverythingAndCopyAllPartsAppendsWithoutSettings) {
  // The asserts on the copy show what the source holds: one part named Part, one bone and one
  // shape with one point.
  const int source = OneOfEachModel();
  PutText("alpha");
  Call(Id::Model_SetFilterUsingName_InSB, source);
  Call(Id::Model_SetBoundMultiplier, source, 3.0f);
  // Vertex 1 of triangle 0 of part 0 gets a color that the test finds again in the copy.
  Call(Id::Model_Part_Vertice_SetColor, source, 0, 0, 1, 0.1f, 0.2f, 0.3f, 0.4f);

  const int copy = I(Id::Model_CreateCopy, source);
  ASSERT_GT(copy, 0);
  EXPECT_NE(copy, source);
  EXPECT_EQ(PartNames(copy), "Part;");
  EXPECT_EQ(F(Id::Model_GetBoundMultiplier, copy), 3.0f);
  Call(Id::Model_GetFilterName_OutSB, copy);
  EXPECT_EQ(BufferText(), "Alpha");
  Call(Id::Model_Part_Vertice_GetColor_OutV4, copy, 0, 0, 1);
  EXPECT_EQ(Register1(), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(I(Id::Model_GetNumberOfBones, copy), 1);
  EXPECT_EQ(I(Id::Model_Shape_GetNumberOfPoints, copy, 0), 1);

  const int dest = NewModel();
  NewPart(dest, "Own");
  // Copying a model into itself leaves it with its one part.
  Call(Id::Model_CopyAllParts, source, source);
  EXPECT_EQ(Messages(), Strings{"Model_CopyAllParts: The source model is the destination model."});
  EXPECT_EQ(I(Id::Model_GetNumberOfParts, source), 1);
  Call(Id::Model_CopyAllParts, source, dest);
  // The destination's own part stays first, and the copied part follows it.
  EXPECT_EQ(PartNames(dest), "Own;Part;");
  EXPECT_EQ(I(Id::Model_GetNumberOfBones, dest), 1);
  EXPECT_EQ(I(Id::Model_GetNumberOfShapes, dest), 1);
  // The source's multiplier of 3 does not come along, so the destination keeps 1.
  EXPECT_EQ(F(Id::Model_GetBoundMultiplier, dest), 1.0f);
  Call(Id::Model_CopyAllParts, source, 4000);
  // The lookup queues its message before the frame adds the method's own.
  EXPECT_EQ(Messages(), (Strings{"4000 is out of bound for the reference numbers.",
                                 "Model_CopyAllParts: DestModel equals 4000 and is not a valid Model reference."}));
}

TEST_F(Edit, SettingsByNameIgnoreCaseAndFallBackToNone) {
  struct Case {
    bool Filter;
    const char* Name;
    const char* Reads;
    Strings Messages;
  };
  // Each case holds filter or culling, the text written, the name read back and the messages
  // expected.
  const Case cases[] = {
      {true, "alpha", "Alpha", {}},
      {true, "Glass", "None",
       {"Model_SetFilterUsingName_InSB: \"Glass\" is not a valid filter name. Use \"None\" or \"Alpha\"."}},
      {false, "rADIUS", "Radius", {}},
      {false, "none", "None", {}},
      {false, "Box", "None",
       {"Model_SetCullingUsingName_InSB: \"Box\" is not a valid culling name. Use \"None\", \"AABB\" or \"Radius\"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh model for each case, so no setting carries over; a failed culling name reads None
    // although a new model reads AABB.
    const int m = NewModel();
    PutText(c.Name);
    Call(c.Filter ? Id::Model_SetFilterUsingName_InSB : Id::Model_SetCullingUsingName_InSB, m);
    EXPECT_EQ(Messages(), c.Messages);
    Call(c.Filter ? Id::Model_GetFilterName_OutSB : Id::Model_GetCullingName_OutSB, m);
    EXPECT_EQ(BufferText(), c.Reads);
  }
}

TEST_F(Edit, BoundsFollowTheVertexPositions) {
  const int m = NewModel();
  const int p = NewPart(m, "P", 1);
  Call(Id::Model_Part_Vertice_SetPos, m, p, 0, 0, -1.0f, 2.0f, 0.0f);
  Call(Id::Model_Part_Vertice_SetPos, m, p, 0, 1, 3.0f, 0.0f, -4.0f);
  Call(Id::Model_Part_Vertice_SetPos, m, p, 0, 2, 0.0f, 0.0f, 1.0f);
  // The vertices (-1, 2, 0), (3, 0, -4) and (0, 0, 1) give the minimum (-1, 0, -4) and the maximum
  // (3, 2, 1), with W written as 0.
  Call(Id::Model_GetBoundingBoxMinimum_OutV3, m);
  EXPECT_EQ(Register1(), (std::array<float, 4>{-1, 0, -4, 0}));
  Call(Id::Model_GetBoundingBoxMaximum_OutV3, m);
  EXPECT_EQ(Register1(), (std::array<float, 4>{3, 2, 1, 0}));
  // 5 is the length of (3, 0, -4), the vertex farthest from the origin. Measured from the box
  // center (1, 1, -1.5) the radius would be about 3.35, so here it is taken from the origin.
  EXPECT_FLOAT_EQ(F(Id::Model_GetBoundingSphereRadius, m), 5.0f);
  // A moved vertex is seen at the next read.
  Call(Id::Model_Part_Vertice_SetPos, m, p, 0, 1, 0.0f, 0.0f, 0.0f);
  // With that vertex at the origin, the farthest vertex is (-1, 2, 0), at length sqrt(5).
  EXPECT_FLOAT_EQ(F(Id::Model_GetBoundingSphereRadius, m), std::sqrt(5.0f));
}

// ---- parts and channels ----

TEST_F(Edit, PartsAreCreatedNamedReorderedAndDeleted) {
  const int m = NewModel();
  for (const char* name : {"A", "B", "C", "D"}) NewPart(m, name);
  PutText("bad<name>");
  // The illegal name is refused before any part is made, so the names stay A to D.
  EXPECT_EQ(I(Id::Model_Part_Create_InSB, m, 1), -1);
  Call(Id::Model_Part_SetName_InSB, m, 0);
  EXPECT_EQ(Messages(), (Strings{
      "Model_Part_Create_InSB: Names in models may not contain illegal characters. \"bad<name>\" from "
      "the string buffer is not a valid part name.",
      "Model_Part_SetName_InSB: Names in models may not contain illegal characters. \"bad<name>\" from "
      "the string buffer is not a valid part name."}));
  EXPECT_EQ(PartNames(m), "A;B;C;D;");
  PutText("Renamed");
  Call(Id::Model_Part_SetName_InSB, m, 1);
  Call(Id::Model_Part_SwapRenderingOrder, m, 0, 3);
  // Swapping 0 and 3 of A, Renamed, C, D exchanges just those two.
  EXPECT_EQ(PartNames(m), "D;Renamed;C;A;");
  Call(Id::Model_Part_Delete, m, 0);
  // The plain delete moved the last part, A, into slot 0.
  EXPECT_EQ(PartNames(m), "A;Renamed;C;");
  Call(Id::Model_Part_Delete_PreserveOrder, m, 0);
  EXPECT_EQ(PartNames(m), "Renamed;C;");
  EXPECT_EQ(Messages(), Strings{});
}

TEST_F(Edit, TextureChannelsHoldUsesAndWarnAboutUnlockedTextures) {
  const int m = NewModel();
  const int p = NewPart(m, "P");
  Texture_Struct* locked = NewTexture(u"Stone.dds", true);
  Texture_Struct* loose = NewTexture(u"Grass.png", false);
  const int lockedId = locked->Header.ID, looseId = loose->Header.ID;

  // Channel 3 now holds the locked texture, which gains one use; its file name reads back whole,
  // extension included.
  Call(Id::Model_Part_SetTexture, m, p, 3, lockedId);
  EXPECT_EQ(Messages(), Strings{});
  EXPECT_EQ(I(Id::Model_Part_GetTexture, m, p, 3), lockedId);
  EXPECT_EQ(locked->Header.UseCount, 1);
  Call(Id::Model_Part_GetTextureName_OutSB, m, p, 3);
  EXPECT_EQ(BufferText(), "Stone.dds");

  Call(Id::Model_Part_SetTexture, m, p, 3, looseId);  // set all the same, the use moves over
  EXPECT_EQ(Messages(), Strings{"Model_Part_SetTexture: The texture is not locked and can be deleted by "
                                "the engine. Only unlock resources when you are done with using them. "
                                "Using unlocked resources is as bad as writing to unallocated memory."});
  EXPECT_EQ(I(Id::Model_Part_GetTexture, m, p, 3), looseId);
  EXPECT_EQ(locked->Header.UseCount, 0);
  EXPECT_EQ(loose->Header.UseCount, 1);

  // Refusals change nothing: a bad texture gives the lookup's message and its own; a bad channel
  // names 15 as the last one.
  Call(Id::Model_Part_SetTexture, m, p, 3, 4000);
  Call(Id::Model_Part_SetTexture, m, p, 16, lockedId);
  Call(Id::Model_Part_SetTexture, m, p, -1, 0);
  EXPECT_EQ(Messages(), (Strings{"4000 is out of bound for the reference numbers.",
                                 "Model_Part_SetTexture: Texture is not 0 or a valid texture reference.",
                                 "Model_Part_SetTexture: Texture channel 16 is out of bound. Use 0 to 15.",
                                 "Model_Part_SetTexture: Texture channel -1 is out of bound. Use 0 to 15."}));
  // None of the refused calls changed channel 3.
  EXPECT_EQ(I(Id::Model_Part_GetTexture, m, p, 3), looseId);

  // Reference 0 empties the channel and gives the use back; the name getter then writes the empty
  // text over "old".
  Call(Id::Model_Part_SetTexture, m, p, 3, 0);
  EXPECT_EQ(I(Id::Model_Part_GetTexture, m, p, 3), 0);
  EXPECT_EQ(loose->Header.UseCount, 0);
  PutText("old");
  Call(Id::Model_Part_GetTextureName_OutSB, m, p, 3);
  EXPECT_EQ(BufferText(), "");
  // A channel out of bound writes the empty text, a part out of bound keeps the buffer.
  PutText("old");
  Call(Id::Model_Part_GetTextureName_OutSB, m, p, 16);
  EXPECT_EQ(BufferText(), "");
  PutText("old");
  Call(Id::Model_Part_GetTextureName_OutSB, m, 7, 0);
  EXPECT_EQ(BufferText(), "old");
  // Only the channel 16 call and the part 7 call queued a message.
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(Edit, ShaderChannelsTakeOnlyMaterialShaders) {
  const int m = NewModel();
  const int p = NewPart(m, "P");
  Shader_Struct* material = NewShader(u"M_Solid", true, 0);
  Shader_Struct* post = NewShader(u"P_Blur", true, 1);
  const Texture_Struct* texture = NewTexture(u"T", true);

  // The material shader is set, then the other shader type is refused, then the texture's
  // reference fails the shader lookup with two messages.
  Call(Id::Model_Part_SetShader, m, p, 15, material->Header.ID);
  Call(Id::Model_Part_SetShader, m, p, 15, post->Header.ID);
  Call(Id::Model_Part_SetShader, m, p, 15, texture->Header.ID);
  EXPECT_EQ(Messages(), (Strings{"Model_Part_SetShader: MaterialShader is a valid shader but not a material shader.",
                                 std::to_string(texture->Header.ID) + " does not refer to a Shader.",
                                 "Model_Part_SetShader: MaterialShader is not 0 or a valid shader."}));
  EXPECT_EQ(I(Id::Model_Part_GetShader, m, p, 15), material->Header.ID);
  // Only the accepted shader holds a use.
  EXPECT_EQ(material->Header.UseCount, 1);
  EXPECT_EQ(post->Header.UseCount, 0);
  Call(Id::Model_Part_GetShaderName_OutSB, m, p, 15);
  EXPECT_EQ(BufferText(), "M_Solid");
  // Deleting the model gives its uses back.
  Call(Id::Model_Delete, m);
  EXPECT_EQ(material->Header.UseCount, 0);
}

// Called as members: the dispatch map takes them only once the renderer's loaders exist. None of
// these cases reaches a loader.
TEST_F(Edit, ChannelsByNameCheckTheChannelAndTheNameFirstAndEmptyOnAnEmptyText) {
  const int m = NewModel();
  const int p = NewPart(m, "P");
  Texture_Struct* texture = NewTexture(u"Stone.dds", true);
  Shader_Struct* shader = NewShader(u"M_Solid", true, 0);
  Call(Id::Model_Part_SetTexture, m, p, 2, texture->Header.ID);
  Call(Id::Model_Part_SetShader, m, p, 2, shader->Header.ID);

  PutText("Stone");
  // Channel 16 is refused before the name is looked at, although Stone is a legal name.
  ctrl->Model_Part_SetTexture_ByName_InSB(m, p, 16);
  // The model has one part, so part 1 fails first.
  ctrl->Model_Part_SetShader_ByName_InSB(m, 1, 0);
  // The message quotes the whole text, extension included.
  PutText("Textures\\<Stone>.dds");
  ctrl->Model_Part_SetTexture_ByName_InSB(m, p, 2);
  // 260 characters do not fit the file-name buffer; the expected message is the first 259
  // characters of the full text.
  PutText(std::string(260, 'a'));
  ctrl->Model_Part_SetShader_ByName_InSB(m, p, 2);
  EXPECT_EQ(Messages(), (Strings{
      "Model_Part_SetTexture_ByName_InSB: Texture channel 16 is out of bound. Use 0 to 15.",
      "Model_Part_SetShader_ByName_InSB: PartIndex 1 is out of bound in model " + std::to_string(m) + ". Use 0 to 0.",
      "Model_Part_SetTexture_ByName_InSB: The extensionless filename in the string buffer may not contain "
      "illegal characters. \"Textures\\<Stone>.dds\" is not an allowed filename in the engine.",
      std::string("Model_Part_SetShader_ByName_InSB: The filename in the string buffer was too long. Filename = \"")
          .append(260, 'a')
          .append("\".\n")
          .substr(0, 259)}));
  // None of the four refused calls reached a setter, so both resources keep their one use.
  EXPECT_EQ(texture->Header.UseCount, 1);
  EXPECT_EQ(shader->Header.UseCount, 1);

  PutText("");
  // An empty text empties both channels without a loader, gives both uses back and queues nothing.
  ctrl->Model_Part_SetTexture_ByName_InSB(m, p, 2);
  ctrl->Model_Part_SetShader_ByName_InSB(m, p, 2);
  EXPECT_EQ(I(Id::Model_Part_GetTexture, m, p, 2), 0);
  EXPECT_EQ(I(Id::Model_Part_GetShader, m, p, 2), 0);
  EXPECT_EQ(texture->Header.UseCount, 0);
  EXPECT_EQ(shader->Header.UseCount, 0);
  EXPECT_EQ(Messages(), Strings{});
}

TEST_F(Edit, OverrideAndDetailLevelsRefuseValuesOutOfRange) {
  const int m = NewModel();
  const int p = NewPart(m, "P");
  // A new part reads override -1, minimum level 0 and maximum level 2.
  EXPECT_EQ(I(Id::Model_Part_GetTextureOverride, m, p, 0), -1);
  EXPECT_EQ(I(Id::Model_Part_GetMinDetailLevel, m, p), 0);
  EXPECT_EQ(I(Id::Model_Part_GetMaxDetailLevel, m, p), 2);
  // 16 and -2 lie outside -1 to 15; 3 and -1 lie outside 0 to 2.
  Call(Id::Model_Part_SetTextureOverride, m, p, 0, 16);
  Call(Id::Model_Part_SetTextureOverride, m, p, 0, -2);
  Call(Id::Model_Part_SetMinDetailLevel, m, p, 3);
  Call(Id::Model_Part_SetMaxDetailLevel, m, p, -1);
  const std::string overrideMessage =
      "Model_Part_SetTextureOverride: OverrideChannel is not a valid override channel. -1 means no "
      "override from the instance. 0..15 means that an instance texture in the given channel will be "
      "shown instead of the model's texture.";
  EXPECT_EQ(Messages(), (Strings{overrideMessage, overrideMessage,
                                 "Model_Part_SetMinDetailLevel: DetailLevel is not a valid detail level. 0 = low, 1 = medium and 2 = high",
                                 "Model_Part_SetMaxDetailLevel: DetailLevel is not a valid detail level. 0 = low, 1 = medium and 2 = high"}));
  // The refused calls left both levels as they were.
  EXPECT_EQ(I(Id::Model_Part_GetMinDetailLevel, m, p), 0);
  EXPECT_EQ(I(Id::Model_Part_GetMaxDetailLevel, m, p), 2);
  // 5 is accepted, then -1 sets the part back to no override.
  Call(Id::Model_Part_SetTextureOverride, m, p, 0, 5);
  Call(Id::Model_Part_SetTextureOverride, m, p, 0, -1);
  EXPECT_EQ(I(Id::Model_Part_GetTextureOverride, m, p, 0), -1);
  EXPECT_EQ(Messages(), Strings{});
}

// ---- triangles ----

TEST_F(Edit, NewTrianglesHoldTheDefaultVertex) {
  const int m = NewModel();
  const int p = NewPart(m, "P");
  EXPECT_EQ(I(Id::Model_Part_GetTriangleCount, m, p), 0);
  // Each inserted triangle returns its index, counting from 0.
  EXPECT_EQ(I(Id::Model_Part_InsertTriangle, m, p), 0);
  EXPECT_EQ(I(Id::Model_Part_InsertTriangle, m, p), 1);
  Call(Id::Model_Part_Vertice_GetColor_OutV4, m, p, 1, 2);
  // A new vertex is white, has bone data (0, 0, 0, -1) and sits at the origin, so the position
  // read leaves every register 0.
  EXPECT_EQ(Register1(), (std::array<float, 4>{1, 1, 1, 1}));
  Call(Id::Model_Part_Vertice_GetBoneData_OutV4, m, p, 1, 2);
  EXPECT_EQ(Register1(), (std::array<float, 4>{0, 0, 0, -1}));
  Call(Id::Model_Part_Vertice_GetPos_OutV3, m, p, 1, 2);
  EXPECT_EQ(Registers(), Regs{});
  // VerticeIndex passes the frame; the accessor refuses it and nothing changes.
  Call(Id::Model_Part_Vertice_SetPos, m, p, 0, 3, 1.0f, 1.0f, 1.0f);
  // All registers are set to 2, so the check below shows that the failed getter still cleared
  // them.
  FillRegisters(2.0f);
  Call(Id::Model_Part_Vertice_GetNormal_OutV3, m, p, 0, -1);
  EXPECT_EQ(Messages(), (Strings{
      "Vertice_SetPos: Vertex index 3 is out of bound. Use [0..2] for the three vertices in a triangle.",
      "Vertice_GetNormal: Vertex index -1 is out of bound. Use [0..2] for the three vertices in a triangle."}));
  EXPECT_EQ(Registers(), Regs{});
}

TEST_F(Edit, TrianglesAreDeletedSwappedFlippedAndCopied) {
  const int m = NewModel();
  // Triangles tagged 10 to 14 sit at indices 0 to 4.
  const int p = TaggedPart(m, {10, 11, 12, 13, 14});
  Call(Id::Model_Part_DeleteTriangle, m, p, 1);
  // Deleting index 1 moved the last triangle, 14, into its slot.
  EXPECT_EQ(TriangleTags(m, p), (std::vector<float>{10, 14, 12, 13}));
  Call(Id::Model_Part_DeleteTriangle_PreserveOrder, m, p, 0);
  // The order-keeping delete of index 0 shifts the rest down.
  EXPECT_EQ(TriangleTags(m, p), (std::vector<float>{14, 12, 13}));
  Call(Id::Model_Part_SwapTriangleRenderingOrder, m, p, 0, 2);
  // Swapping 0 and 2 exchanges 14 and 13.
  EXPECT_EQ(TriangleTags(m, p), (std::vector<float>{13, 12, 14}));

  Call(Id::Model_Part_Triangle_Flip, m, p, 1);  // vertex 0 and 2 change places
  Call(Id::Model_Part_Vertice_GetPos_OutV3, m, p, 1, 0);
  // Vertex 0 of the tag-12 triangle now holds what vertex 2 held, (12, 2, 0).
  EXPECT_EQ(Register1(), (std::array<float, 4>{12, 2, 0, 0}));

  // A copy into its own part is appended; a copy into another model takes all 27 floats.
  EXPECT_EQ(I(Id::Model_Part_Triangle_CreateCopy, m, p, 2, m, p), 3);
  EXPECT_EQ(TriangleTags(m, p), (std::vector<float>{13, 12, 14, 14}));
  Call(Id::Model_Part_Vertice_SetB, m, p, 0, 1, 1.0f, 2.0f, 3.0f, 4.0f);
  const int other = NewModel();
  const int q = NewPart(other, "Q", 1);
  // Part Q was made with one triangle, so the copy lands at index 1 and carries the B values just
  // set on vertex 1.
  EXPECT_EQ(I(Id::Model_Part_Triangle_CreateCopy, m, p, 0, other, q), 1);
  Call(Id::Model_Part_Vertice_GetB_OutV4, other, q, 1, 1);
  EXPECT_EQ(Register1(), (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Messages(), Strings{});
  // The destination part is checked against the destination model.
  EXPECT_EQ(I(Id::Model_Part_Triangle_CreateCopy, m, p, 0, other, 1), -1);
  EXPECT_EQ(Messages(), Strings{"Model_Part_Triangle_CreateCopy: PartIndex 1 is out of bound in model " +
                                std::to_string(other) + ". Use 0 to 0."});
}

// ---- bones ----

TEST_F(Edit, AModelHoldsAtMost64BonesAndTheLimitComesBeforeTheName) {
  const int m = NewModel();
  // Each new bone returns the next index, 0 to 63.
  for (int b = 0; b < 64; ++b) ASSERT_EQ(NewBone(m, std::string("B").append(std::to_string(b))), b);
  const std::string full =
      "Model_Bone_Create_InSB: The bone could not be created because the model already contain the "
      "maximum number of bones.";
  EXPECT_EQ(NewBone(m, "B64"), -1);
  // An illegal name on a full model gets the limit message, not the name message.
  EXPECT_EQ(NewBone(m, "{illegal}"), -1);
  EXPECT_EQ(Messages(), (Strings{full, full}));
  EXPECT_EQ(I(Id::Model_GetNumberOfBones, m), 64);
  // Index 64 is out of bound, and the getter returns 0.
  EXPECT_FLOAT_EQ(F(Id::Model_Bone_GetLength, m, 64), 0.0f);
  EXPECT_EQ(Messages(), Strings{"Model_Bone_GetLength: BoneIndex 64 is out of bound in model " +
                                std::to_string(m) + ". Use 0 to 63."});
}

TEST_F(Edit, BonesAreNamedReorderedAndDeleted) {
  const int m = NewModel();
  for (const char* name : {"Root", "Arm", "Hand", "Leg"}) NewBone(m, name);
  // a*b is illegal, so no bone is made.
  EXPECT_EQ(NewBone(m, "a*b"), -1);
  PutText("x?");
  Call(Id::Model_Bone_SetName_InSB, m, 0);
  EXPECT_EQ(Messages(), (Strings{
      "Model_Bone_Create_InSB: Names in models may not contain illegal characters. \"a*b\" from the "
      "string buffer is not a valid bone name.",
      "Model_Bone_SetName_InSB: Names in models may not contain illegal characters. \"x?\" from the "
      "string buffer is not a valid bone name."}));
  PutText("Body");
  Call(Id::Model_Bone_SetName_InSB, m, 0);
  // Hand, at index 2, gets Arm, at index 1, as its parent.
  Call(Id::Model_Bone_SetParentIndex, m, 2, 1);
  Call(Id::Model_Bone_SwapHierarchyOrder, m, 1, 2);
  EXPECT_EQ(BoneNames(m), "Body;Hand;Arm;Leg;");
  EXPECT_EQ(I(Id::Model_Bone_GetParentIndex, m, 1), 2);  // the parent moved with the swap
  Call(Id::Model_Bone_Delete, m, 0);
  // The plain delete moved the last bone, Leg, into slot 0.
  EXPECT_EQ(BoneNames(m), "Leg;Hand;Arm;");
  Call(Id::Model_Bone_Delete_PreserveOrder, m, 0);
  EXPECT_EQ(BoneNames(m), "Hand;Arm;");
  EXPECT_EQ(Messages(), Strings{});
}

// ---- shape descriptions ----

TEST_F(Edit, NewShapesHaveTheirDefaultsAndPointsCountUp) {
  const int m = NewModel();
  // The shape type reads back as the 1 given to NewShape; collision type 0, radius 1 and Y axis
  // (0, 1, 0) are the defaults read here.
  const int s = NewShape(m, "Ball", 1);
  EXPECT_EQ(I(Id::Model_Shape_GetShapeType, m, s), 1);
  EXPECT_EQ(I(Id::Model_Shape_GetCollisionType, m, s), 0);
  EXPECT_EQ(F(Id::Model_Shape_GetRadius, m, s), 1.0f);
  Call(Id::Model_Shape_GetYAxis_OutV3, m, s);
  EXPECT_EQ(Register1(), (std::array<float, 4>{0, 1, 0, 0}));
  EXPECT_EQ(I(Id::Model_Shape_GetNumberOfPoints, m, s), 0);
  // Each inserted point returns its index.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(I(Id::Model_Shape_InsertPoint, m, s, float(p), 0.0f, 0.0f), p);
  EXPECT_EQ(I(Id::Model_Shape_GetNumberOfPoints, m, s), 3);
  EXPECT_EQ(Messages(), Strings{});
}

TEST_F(Edit, PointsAndShapesAreDeletedAndReordered) {
  const int m = NewModel();
  for (const char* name : {"A", "B", "C"}) NewShape(m, name);
  for (float x : {0.0f, 1.0f, 2.0f}) {
    I(Id::Model_Shape_InsertPoint, m, 0, x, 0.0f, 0.0f);
    I(Id::Model_Shape_InsertPoint, m, 1, x, 0.0f, 0.0f);
  }
  // Shapes 0 and 1 both hold points at X 0, 1 and 2; the plain delete of point 0 moves the last
  // point, 2, into its slot.
  Call(Id::Model_Shape_DeletePoint, m, 0, 0);
  EXPECT_EQ(PointXs(m, 0), (std::vector<float>{2, 1}));
  // The order-keeping delete shifts 1 and 2 down.
  Call(Id::Model_Shape_DeletePoint_PreserveOrder, m, 1, 0);
  EXPECT_EQ(PointXs(m, 1), (std::vector<float>{1, 2}));
  Call(Id::Model_Shape_SwapPointOrder, m, 1, 0, 1);
  EXPECT_EQ(PointXs(m, 1), (std::vector<float>{2, 1}));

  // A name with | is illegal for both create and rename.
  PutText("Box|1");
  EXPECT_EQ(I(Id::Model_Shape_Create_InSB, m, 0), -1);
  Call(Id::Model_Shape_SetName_InSB, m, 0);
  EXPECT_EQ(Messages(), (Strings{
      "Model_Shape_Create_InSB: Names in models may not contain illegal characters. \"Box|1\" from the "
      "string buffer is not a valid Shape name.",
      "Model_Shape_SetName_InSB: Names in models may not contain illegal characters. \"Box|1\" from the "
      "string buffer is not a valid Shape name."}));
  PutText("Z");
  Call(Id::Model_Shape_SetName_InSB, m, 2);
  // Shape 2, renamed Z, swaps with A at index 0.
  Call(Id::Model_Shape_SwapOrder, m, 0, 2);
  EXPECT_EQ(ShapeNames(m), "Z;B;A;");
  // The plain delete moves A, now last, into slot 0.
  Call(Id::Model_Shape_Delete, m, 0);
  EXPECT_EQ(ShapeNames(m), "A;B;");
  EXPECT_EQ(PointXs(m, 0), (std::vector<float>{2, 1}));  // shape A kept its points
  Call(Id::Model_Shape_Delete_PreserveOrder, m, 0);
  EXPECT_EQ(ShapeNames(m), "B;");
  EXPECT_EQ(Messages(), Strings{});
}

TEST_F(Edit, PointOffsetsTravelWithTheirPointsAndIntoCopies) {
  const int m = NewModel();
  NewShape(m, "Hull", 8);
  for (float x : {0.0f, 1.0f, 2.0f}) I(Id::Model_Shape_InsertPoint, m, 0, x, 0.0f, 0.0f);
  Call(Id::Model_Shape_GetPointOffset_OutV3, m, 0, 1);
  EXPECT_EQ(Register1(), (std::array<float, 4>{0, 0, 0, 0})) << "a new point has no offset";
  // The offset goes to point 2, the one at X 2.
  Call(Id::Model_Shape_SetPointOffset, m, 0, 2, 0.5f, -1.0f, 2.0f);
  Call(Id::Model_Shape_SetPoint, m, 0, 2, 7.0f, 0.0f, 0.0f);  // moving a point keeps its offset
  Call(Id::Model_Shape_DeletePoint_PreserveOrder, m, 0, 0);
  // Deleting point 0 in order moved the point with the offset to index 1.
  Call(Id::Model_Shape_GetPointOffset_OutV3, m, 0, 1);
  EXPECT_EQ(Register1(), (std::array<float, 4>{0.5f, -1, 2, 0}));
  const int copy = I(Id::Model_CreateCopy, m);
  Call(Id::Model_Shape_GetPointOffset_OutV3, copy, 0, 1);
  EXPECT_EQ(Register1(), (std::array<float, 4>{0.5f, -1, 2, 0}));
  EXPECT_EQ(Messages(), Strings{});
  // Only two points remain, so index 2 is out of bound, as is -1 below; the failed getter leaves
  // zeros.
  Call(Id::Model_Shape_SetPointOffset, m, 0, 2, 1.0f, 1.0f, 1.0f);
  Call(Id::Model_Shape_GetPointOffset_OutV3, m, 0, -1);
  EXPECT_EQ(Register1(), (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Messages().size(), 2u) << "both out-of-bound points are reported";
}

}  // namespace
