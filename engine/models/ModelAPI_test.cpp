// The frame of every Model_ and BoneFrame_ method through Invoke, walked over the method table:
// bad references, indices out of bound and failure results; then each setter read back through
// its getter.
#include <map>
#include <set>

#include "engine/models/testing/ModelAPITestSupport.h"

namespace {

// Dispids 3000 to 3113 make up the model family and 17000 to 17010 the bone frame family; every
// walk in this file skips ids outside these ranges.
bool InFamilies(DISPID id) { return (id >= 3000 && id <= 3113) || (id >= 17000 && id <= 17010); }
// This test is only meaningful for ids that InFamilies already accepts, where every id from 17000
// up is a bone frame method.
bool IsBoneFrame(DISPID id) { return id >= 17000; }
// The model file methods belong to the file code. The by-name channel setters join the map once
// the renderer's loaders exist; until then the walks below leave them out.
const std::set<DISPID> kFileMethods = {3023, 3024};
const std::set<DISPID> kByName = {3025, 3026};

// Collects pointers into the static method table, so they stay valid for the whole test. An entry
// is kept only if it is in one of the two families, is not a file method and is registered with
// the dispatcher. That last check is how the by-name setters drop out while they are unregistered.
std::vector<const METHODDATA*> FamilyMethods() {
  std::vector<const METHODDATA*> out;
  for (const METHODDATA& m : quelm_methods::kMethods)
    if (InFamilies(m.dispid) && !kFileMethods.count(m.dispid) && quelm_dispatch::Find(m.dispid))
      out.push_back(&m);
  return out;
}

std::string Name(const METHODDATA& m) { return ToUtf8(m.szName); }
std::string ParamName(const METHODDATA& m, UINT k) { return ToUtf8(m.ppdata[k].szName); }
// The size check comes first so that s.size() - tail.size() can never wrap around as an unsigned
// value.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Failure results that differ from the int -1 of the frame; every float method is listed.
const std::map<DISPID, float> kFailure = {
    {3040, 0},     {17001, 0},    {3039, 0.0f},  {3060, 0.0f},  {3073, 0.0f},
    {3074, 1.0f},  {3099, -1.0f}, {3101, -1.0f}, {3103, -1.0f}, {3105, -1.0f},
};
// The _OutSB methods whose refusal for a bad model empties the string buffer (the others keep it).
const std::set<DISPID> kEmptiesBufferOnBadModel = {3029, 3030, 3032, 3046};

// Shared fixture for the frame tests. Its helpers read the method table to build arguments and
// expected results, so a method added to the table is covered by every walk without a new case.
class Frame : public ModelApiTest {
 protected:
  // A float method must appear in kFailure, or the assertion stops the current test. An int method
  // expects -1 unless it is listed, in which case the float entry is converted, so {3040, 0}
  // expects 0. Methods that return any other type get no result check here.
  void ExpectFailureResult(const METHODDATA& m, const VARIANT& v) {
    auto f = kFailure.find(m.dispid);
    if (m.vtReturn == VT_R4) {
      ASSERT_NE(f, kFailure.end()) << Name(m) << " has no failure result listed";
      EXPECT_EQ(v.fltVal, f->second) << Name(m);
    } else if (m.vtReturn == VT_I4) {
      EXPECT_EQ(v.lVal, f == kFailure.end() ? -1 : int(f->second)) << Name(m);
    }
  }
  // These are the parameter names that carry a reference number, as opposed to an index or a plain
  // value.
  bool IsReference(const std::string& p) {
    return p == "Model" || p == "SourceModel" || p == "DestModel" || p == "BoneFrame";
  }
  // Arguments that pass every check against OneOfEachModel (and a new bone frame).
  std::vector<VARIANT> ValidArgs(const METHODDATA& m, int model, int boneFrame) {
    std::vector<VARIANT> args;
    // The parameter type is tested before the name, so every float argument becomes 1.0 whatever
    // it is called. A bone frame parameter gets the bone frame and other references get the model.
    // A preallocated triangle count gets 1, and every other integer gets 0, which selects the
    // single part, triangle, bone, shape or point that OneOfEachModel provides.
    for (UINT k = 0; k < m.cArgs; ++k) {
      std::string p = ParamName(m, k);
      if (m.ppdata[k].vt == VT_R4) args.push_back(VariantR4(1.0f));
      else if (p == "BoneFrame") args.push_back(VariantI4(boneFrame));
      else if (IsReference(p)) args.push_back(VariantI4(model));
      else if (p == "PreallocatedTriangleCount") args.push_back(VariantI4(1));
      else args.push_back(VariantI4(0));
    }
    return args;
  }
};

// Every id in both ranges must resolve, except the file methods and the by-name setters.
TEST_F(Frame, EveryDispidOfBothFamiliesIsRegistered) {
  for (DISPID id = 3000; id <= 3115; ++id) {
    if (!kFileMethods.count(id) && !kByName.count(id)) {
      EXPECT_NE(quelm_dispatch::Find(id), nullptr) << id;
    }
  }
  for (DISPID id = 17000; id <= 17010; ++id) EXPECT_NE(quelm_dispatch::Find(id), nullptr) << id;
  // The two by-name setters may be registered, but only together.
  EXPECT_EQ(quelm_dispatch::Find(3025) != nullptr, quelm_dispatch::Find(3026) != nullptr);
}

// Each method that takes a reference is called three times with a bad first argument: zero, 4000,
// and a valid number of the other kind. Two messages are expected in order: first the lookup text
// for the number, then the method's own text naming its first parameter.
TEST_F(Frame, BadReferenceGivesTheLookupMessageTheReferenceMessageAndTheFailureResult) {
  const int model = OneOfEachModel();
  const int boneFrame = I(Id::BoneFrame_CreateEmpty);
  // Each bad case supplies the number to pass and the lookup message it should produce. Both
  // depend on whether the method wants a bone frame, so "other kind" passes the model to bone
  // frame methods and the bone frame to model methods.
  struct Bad {
    const char* What;
    int (*Number)(int model, int boneFrame, bool wantsBoneFrame);
    std::string (*Lookup)(int number, bool wantsBoneFrame);
  };
  const Bad bads[] = {
      {"null", [](int, int, bool) { return 0; },
       [](int, bool) { return std::string("A NULL reference was given to a method that don't allow null."); }},
      {"out of bound", [](int, int, bool) { return 4000; },
       [](int n, bool) { return std::to_string(n) + " is out of bound for the reference numbers."; }},
      {"other kind", [](int m, int b, bool wantsBoneFrame) { return wantsBoneFrame ? m : b; },
       [](int n, bool wantsBoneFrame) {
         return std::to_string(n) + " does not refer to a " + (wantsBoneFrame ? "BoneFrame." : "Model.");
       }},
  };
  for (const METHODDATA* m : FamilyMethods()) {
    if (m->cArgs == 0) continue;  // the two creators without a reference
    // The reference is taken to be the first parameter of every method with arguments; the
    // parameter's name decides which kind is wanted.
    const bool wantsBoneFrame = ParamName(*m, 0) == "BoneFrame";
    const char* kind = wantsBoneFrame ? "BoneFrame" : "Model";
    for (const Bad& bad : bads) {
      SCOPED_TRACE(Name(*m) + " with a " + bad.What + " reference");
      int number = bad.Number(model, boneFrame, wantsBoneFrame);
      std::vector<VARIANT> args = ValidArgs(*m, model, boneFrame);
      args[0] = VariantI4(number);
      // Registers are primed with 7.0 and the string buffer with "keep", so the checks below can
      // see whether a refused call cleared them.
      FillRegisters(7.0f);
      PutText("keep");
      VARIANT result = Invoke(m->dispid, args).value;

      EXPECT_EQ(Messages(), (std::vector<std::string>{
                                bad.Lookup(number, wantsBoneFrame),
                                Name(*m) + ": " + ParamName(*m, 0) + " equals " + std::to_string(number) +
                                    " and is not a valid " + kind + " reference."}));
      ExpectFailureResult(*m, result);
      // After a refusal, vector output methods must leave every register zero, while every other
      // method must leave the 7.0 values untouched.
      const bool outVector = EndsWith(Name(*m), "_OutV3") || EndsWith(Name(*m), "_OutV4");
      Regs kept;
      kept.fill(7.0f);
      EXPECT_EQ(Registers(), outVector ? Regs{} : kept);
      // Only the methods listed in kEmptiesBufferOnBadModel may clear the buffer; all others must
      // still hold "keep".
      EXPECT_EQ(BufferText(), kEmptiesBufferOnBadModel.count(m->dispid) ? "" : "keep");
    }
  }
  // Nothing of the model changed on the way.
  ModelClass& mc = ModelOf(model);
  // OneOfEachModel built one part with one triangle, one bone and one shape with one point. All
  // the refused calls above must leave these counts as they were.
  EXPECT_EQ(mc.m_PartCount, 1);
  EXPECT_EQ(mc.GetTriangleCountFromPart(0), 1);
  EXPECT_EQ(mc.m_BoneCount, 1);
  EXPECT_EQ(mc.m_ShapeCount, 1);
  EXPECT_EQ(mc.Shape_GetNumberOfPoints(0), 1);
}

// Every index parameter is set out of bound once. Each case gets a fresh model and bone frame, so
// earlier calls cannot shift the bounds. Only the index message is expected, without the reference
// messages of the previous test.
TEST_F(Frame, IndexOutOfBoundGivesItsMessageOnlyAndTheFailureResult) {
  struct Kind {
    const char* Text;  // the index as the message names it
    const char* Where;  // the outer index of the message, if any
  };
  // Maps each parameter name to the index name the message uses. Triangle and point messages also
  // name the part or shape they sit in, which is always 0 here because ValidArgs passes 0.
  const std::map<std::string, Kind> kinds = {
      {"PartIndex", {"PartIndex", ""}},         {"PartIndexA", {"PartIndex", ""}},
      {"PartIndexB", {"PartIndex", ""}},        {"SourcePartIndex", {"PartIndex", ""}},
      {"DestPartIndex", {"PartIndex", ""}},     {"TriangleIndex", {"TriangleIndex", " at part 0"}},
      {"TriangleIndexA", {"TriangleIndex", " at part 0"}},
      {"TriangleIndexB", {"TriangleIndex", " at part 0"}},
      {"SourceTriangleIndex", {"TriangleIndex", " at part 0"}},
      {"BoneIndex", {"BoneIndex", ""}},         {"BoneIndexA", {"BoneIndex", ""}},
      {"BoneIndexB", {"BoneIndex", ""}},        {"ShapeIndex", {"ShapeIndex", ""}},
      {"ShapeIndexA", {"ShapeIndex", ""}},      {"ShapeIndexB", {"ShapeIndex", ""}},
      {"PointIndex", {"PointIndex", " at shape 0"}},
      {"PointIndexA", {"PointIndex", " at shape 0"}},
      {"PointIndexB", {"PointIndex", " at shape 0"}},
  };
  int cases = 0;
  for (const METHODDATA* m : FamilyMethods()) {
    for (UINT k = 0; k < m->cArgs; ++k) {
      auto kind = kinds.find(ParamName(*m, k));
      if (kind == kinds.end()) continue;
      SCOPED_TRACE(Name(*m) + " with " + kind->first);
      const int model = OneOfEachModel();
      const int boneFrame = I(Id::BoneFrame_CreateEmpty);
      std::vector<VARIANT> args = ValidArgs(*m, model, boneFrame);
      std::string expected;
      // Bone frame indices have the fixed range 0 to 63, so 64 is the first bad value. A model
      // with one of each allows only index 0, so 5 fails and the message ends "Use 0 to 0."
      if (IsBoneFrame(m->dispid)) {
        args[k] = VariantI4(64);
        expected = Name(*m) + ": BoneIndex 64 was out of the constant bound [0..63].";
      } else {
        args[k] = VariantI4(5);
        expected = Name(*m) + ": " + kind->second.Text + " 5 is out of bound in model " +
                   std::to_string(model) + kind->second.Where + ". Use 0 to 0.";
      }
      FillRegisters(7.0f);
      VARIANT result = Invoke(m->dispid, args).value;
      EXPECT_EQ(Messages(), std::vector<std::string>{expected});
      ExpectFailureResult(*m, result);
      // Here only the vector output methods are checked for cleared registers.
      if (EndsWith(Name(*m), "_OutV3") || EndsWith(Name(*m), "_OutV4")) {
        EXPECT_EQ(Registers(), (Regs{}));
      }
      ++cases;
    }
  }
  // Guards against the name table matching nothing, for example after a parameter is renamed,
  // which would let the loop pass with no cases run.
  EXPECT_GT(cases, 80);
}

// With no parts, bones or shapes, the upper bound is the count minus one, so every message reads
// "Use 0 to -1." Index -1 fails just as 0 does. The refused bone name call keeps the buffer text,
// and the refused point getter zeroes the registers.
TEST_F(Frame, AModelWithoutPartsNamesTheBoundMinusOne) {
  const int m = NewModel();
  EXPECT_EQ(I(Id::Model_Part_GetTriangleCount, m, 0), -1);
  I(Id::Model_Part_InsertTriangle, m, -1);
  PutText("kept");
  Call(Id::Model_Bone_GetName_OutSB, m, 0);
  FillRegisters(3.0f);
  Call(Id::Model_Shape_GetPoint_OutV3, m, 0, 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Model_Part_GetTriangleCount: PartIndex 0 is out of bound in model " + std::to_string(m) + ". Use 0 to -1.",
                            "Model_Part_InsertTriangle: PartIndex -1 is out of bound in model " + std::to_string(m) + ". Use 0 to -1.",
                            "Model_Bone_GetName_OutSB: BoneIndex 0 is out of bound in model " + std::to_string(m) + ". Use 0 to -1.",
                            "Model_Shape_GetPoint_OutV3: ShapeIndex 0 is out of bound in model " + std::to_string(m) + ". Use 0 to -1."}));
  EXPECT_EQ(BufferText(), "kept");
  EXPECT_EQ(Registers(), (Regs{}));
}

// The first index of each swap is valid, so each message names only the second index, and this
// holds for a negative value too.
TEST_F(Frame, SwapsNameTheSecondIndexWhenOnlyItFails) {
  const int m = OneOfEachModel();
  Call(Id::Model_Part_SwapTriangleRenderingOrder, m, 0, 0, 3);
  Call(Id::Model_Shape_SwapPointOrder, m, 0, 0, -2);
  const std::string id = std::to_string(m);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Model_Part_SwapTriangleRenderingOrder: TriangleIndex 3 is out of bound in model " + id + " at part 0. Use 0 to 0.",
                            "Model_Shape_SwapPointOrder: PointIndex -2 is out of bound in model " + id + " at shape 0. Use 0 to 0."}));
}

// ---- valid calls, read back through the matching getter ----

struct RoundTrip {
  // One row pairs a setter call with the getter that must return what was stored. Both argument
  // lists leave out the reference, which run puts first.
  Id Set;
  std::vector<VARIANT> SetArgs;  // after the reference
  Id Get;
  std::vector<VARIANT> GetArgs;  // after the reference
  std::vector<float> Expected;   // the result, or X1.. of the registers for the vector getters
};

// Short builders that keep the table rows below readable.
VARIANT i(int v) { return VariantI4(v); }
VARIANT f(float v) { return VariantR4(v); }

TEST_F(Frame, EverySetterIsReadBackByItsGetter) {
  const std::vector<RoundTrip> model = {
      {Id::Model_Part_Vertice_SetPos, {i(0), i(0), i(2), f(1), f(2), f(3)}, Id::Model_Part_Vertice_GetPos_OutV3, {i(0), i(0), i(2)}, {1, 2, 3, 0}},
      {Id::Model_Part_Vertice_SetTexCoord, {i(0), i(0), i(1), f(.1f), f(.2f), f(.3f), f(.4f)}, Id::Model_Part_Vertice_GetTexCoord_OutV4, {i(0), i(0), i(1)}, {.1f, .2f, .3f, .4f}},
      {Id::Model_Part_Vertice_SetColor, {i(0), i(0), i(0), f(.5f), f(.6f), f(.7f), f(.8f)}, Id::Model_Part_Vertice_GetColor_OutV4, {i(0), i(0), i(0)}, {.5f, .6f, .7f, .8f}},
      {Id::Model_Part_Vertice_SetNormal, {i(0), i(0), i(0), f(0), f(0), f(-1)}, Id::Model_Part_Vertice_GetNormal_OutV3, {i(0), i(0), i(0)}, {0, 0, -1, 0}},
      {Id::Model_Part_Vertice_SetA, {i(0), i(0), i(0), f(1), f(2), f(3), f(4)}, Id::Model_Part_Vertice_GetA_OutV4, {i(0), i(0), i(0)}, {1, 2, 3, 4}},
      {Id::Model_Part_Vertice_SetB, {i(0), i(0), i(0), f(5), f(6), f(7), f(8)}, Id::Model_Part_Vertice_GetB_OutV4, {i(0), i(0), i(0)}, {5, 6, 7, 8}},
      {Id::Model_Part_Vertice_SetBoneData, {i(0), i(0), i(0), f(1), f(1), f(1), f(0)}, Id::Model_Part_Vertice_GetBoneData_OutV4, {i(0), i(0), i(0)}, {1, 1, 1, 0}},
      {Id::Model_Part_Vertice_SetSelected, {i(0), i(0), i(2), f(1)}, Id::Model_Part_Vertice_GetSelected, {i(0), i(0), i(2)}, {1}},
      {Id::Model_SetBoundMultiplier, {f(-2.5f)}, Id::Model_GetBoundMultiplier, {}, {-2.5f}},
      {Id::Model_Part_SetTextureOverride, {i(0), i(15), i(7)}, Id::Model_Part_GetTextureOverride, {i(0), i(15)}, {7}},
      {Id::Model_Part_SetMinDetailLevel, {i(0), i(1)}, Id::Model_Part_GetMinDetailLevel, {i(0)}, {1}},
      {Id::Model_Part_SetMaxDetailLevel, {i(0), i(1)}, Id::Model_Part_GetMaxDetailLevel, {i(0)}, {1}},
      {Id::Model_Bone_SetParentIndex, {i(0), i(99)}, Id::Model_Bone_GetParentIndex, {i(0)}, {99}},
      {Id::Model_Bone_SetLength, {i(0), f(4.5f)}, Id::Model_Bone_GetLength, {i(0)}, {4.5f}},
      {Id::Model_Bone_SetObjectSpacePos, {i(0), f(1), f(2), f(3)}, Id::Model_Bone_GetObjectSpacePos_OutV3, {i(0)}, {1, 2, 3, 0}},
      {Id::Model_Bone_SetParentSpacePos, {i(0), f(4), f(5), f(6)}, Id::Model_Bone_GetParentSpacePos_OutV3, {i(0)}, {4, 5, 6, 0}},
      {Id::Model_Bone_SetYAxis, {i(0), f(0), f(0), f(2)}, Id::Model_Bone_GetYAxis_OutV3, {i(0)}, {0, 0, 2, 0}},
      {Id::Model_Bone_SetZAxis, {i(0), f(3), f(0), f(0)}, Id::Model_Bone_GetZAxis_OutV3, {i(0)}, {3, 0, 0, 0}},
      {Id::Model_Bone_SetUserData, {i(0), f(7), f(8), f(9)}, Id::Model_Bone_GetUserData_OutV3, {i(0)}, {7, 8, 9, 0}},
      {Id::Model_Shape_SetPos, {i(0), f(1), f(2), f(3)}, Id::Model_Shape_GetPos_OutV3, {i(0)}, {1, 2, 3, 0}},
      {Id::Model_Shape_SetXAxis, {i(0), f(2), f(0), f(0)}, Id::Model_Shape_GetXAxis_OutV3, {i(0)}, {2, 0, 0, 0}},
      {Id::Model_Shape_SetYAxis, {i(0), f(0), f(3), f(0)}, Id::Model_Shape_GetYAxis_OutV3, {i(0)}, {0, 3, 0, 0}},
      {Id::Model_Shape_SetZAxis, {i(0), f(0), f(0), f(4)}, Id::Model_Shape_GetZAxis_OutV3, {i(0)}, {0, 0, 4, 0}},
      {Id::Model_Shape_SetShapeType, {i(0), i(42)}, Id::Model_Shape_GetShapeType, {i(0)}, {42}},
      {Id::Model_Shape_SetCollisionType, {i(0), i(-3)}, Id::Model_Shape_GetCollisionType, {i(0)}, {-3}},
      {Id::Model_Shape_SetRadius, {i(0), f(0.25f)}, Id::Model_Shape_GetRadius, {i(0)}, {0.25f}},
      {Id::Model_Shape_SetHalfWidth, {i(0), f(2)}, Id::Model_Shape_GetHalfWidth, {i(0)}, {2}},
      {Id::Model_Shape_SetHalfHeight, {i(0), f(3)}, Id::Model_Shape_GetHalfHeight, {i(0)}, {3}},
      {Id::Model_Shape_SetHalfDepth, {i(0), f(-4)}, Id::Model_Shape_GetHalfDepth, {i(0)}, {-4}},
      {Id::Model_Shape_SetPoint, {i(0), i(0), f(-1), f(-2), f(-3)}, Id::Model_Shape_GetPoint_OutV3, {i(0), i(0)}, {-1, -2, -3, 0}},
      {Id::Model_Shape_SetPointOffset, {i(0), i(0), f(0.5f), f(-1), f(2)}, Id::Model_Shape_GetPointOffset_OutV3, {i(0), i(0)}, {0.5f, -1, 2, 0}},
  };
  // The bone indices 63, 1, 2 and 0 are used, so the top of the constant bound is covered.
  const std::vector<RoundTrip> boneFrame = {
      {Id::BoneFrame_SetPosition, {i(63), f(1), f(2), f(3)}, Id::BoneFrame_GetPosition_OutV3, {i(63)}, {1, 2, 3, 0}},
      {Id::BoneFrame_SetYAxis, {i(1), f(0), f(0), f(5)}, Id::BoneFrame_GetYAxis_OutV3, {i(1)}, {0, 0, 5, 0}},
      {Id::BoneFrame_SetZAxis, {i(2), f(6), f(0), f(0)}, Id::BoneFrame_GetZAxis_OutV3, {i(2)}, {6, 0, 0, 0}},
      {Id::BoneFrame_SetUserData, {i(0), f(7), f(8), f(9)}, Id::BoneFrame_GetUserData_OutV3, {i(0)}, {7, 8, 9, 0}},
  };
  // Puts the reference in front of both argument lists, calls the setter and then the getter, and
  // expects no messages from the pair.
  auto run = [&](const std::vector<RoundTrip>& rows, int reference) {
    for (const RoundTrip& r : rows) {
      // The getter's table entry supplies its name for the trace and its return type, which
      // decides how the result is read.
      const METHODDATA& getter = quelm_methods::kMethods[quelm_dispatch::PositionOf(D(r.Get))];
      SCOPED_TRACE(Name(getter));
      std::vector<VARIANT> set{i(reference)}, get{i(reference)};
      set.insert(set.end(), r.SetArgs.begin(), r.SetArgs.end());
      get.insert(get.end(), r.GetArgs.begin(), r.GetArgs.end());
      Invoke(D(r.Set), set);
      // Registers are filled with 9.0 between the two calls, so any register the getter does not
      // write keeps 9.0 and fails the comparison.
      FillRegisters(9.0f);
      VARIANT v = Invoke(D(r.Get), get).value;
      EXPECT_EQ(Messages(), std::vector<std::string>{});
      // Void getters return through the registers. The expected array starts all zero and takes
      // the row's values from the first register on. So an OutV3 row's fourth value of 0 requires
      // the getter to zero the register it does not fill.
      if (getter.vtReturn == VT_VOID) {
        Regs expected{};
        for (size_t k = 0; k < r.Expected.size(); ++k) expected[k] = r.Expected[k];
        EXPECT_EQ(Registers(), expected);
      } else {
        // Integer results are compared as floats, so the 99 from Bone_GetParentIndex is checked as
        // 99.0.
        EXPECT_EQ(getter.vtReturn == VT_R4 ? v.fltVal : float(v.lVal), r.Expected[0]);
      }
    }
  };
  // The model rows rely on part, triangle, bone, shape and point 0 existing, and on vertex 2 of
  // triangle 0.
  run(model, OneOfEachModel());
  run(boneFrame, I(Id::BoneFrame_CreateEmpty));
}

}  // namespace
