#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>

#include "engine/core/MethodTable.h"
#include "platform/com/testing/TestDispatch.h"
#include "platform/os/WideText.h"

using quelm_methods::kInterfaceMethodCount;
using quelm_methods::kMethods;

namespace {

// Method names are wide, so comparisons here run on their UTF-8 form.
std::string Name(const METHODDATA& m) { return ToUtf8(m.szName); }
// The first 474 entries, leaving out the extra methods that follow the interface.
std::span<const METHODDATA> Interface() { return {kMethods, kInterfaceMethodCount}; }

// Token spelling without the spaces stringizing leaves between tokens.
std::string Squeeze(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c)
    if (*c != ' ') out += *c;
  return out;
}

// Also true when tail is empty; a string shorter than tail never matches.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The interface's families: DISPID block, method count and the numbers the block leaves out.
struct Family {
  const char* prefix;  // empty for the unprefixed string buffer, register and contact methods
  DISPID first, last;
  // Methods expected in the block: its width minus its gaps.
  int count;
  std::set<DISPID> gaps;
};
// CollisionShape_ spans 31 DISPIDs, 22000 to 22030, and leaves five out, so it holds 26 methods.
// The counts of all families add up to 474.
const Family kFamilies[] = {
    {"Engine_", 1000, 1007, 8, {}},
    {"", 2000, 2003, 4, {}},   // string buffer
    {"", 2004, 2035, 32, {}},  // vector registers
    {"", 2036, 2041, 6, {}},   // contact buffer
    {"Model_", 3000, 3113, 114, {}},
    {"Instance_", 4000, 4032, 33, {}},
    {"Camera_", 5000, 5029, 30, {}},
    {"Shader_", 6000, 6007, 8, {}},
    {"DrawSurface_", 7000, 7013, 14, {}},
    {"Texture_", 8000, 8006, 7, {}},
    {"PostEffect_", 9000, 9002, 3, {}},
    {"Debug_", 10000, 10006, 7, {}},
    {"Message_", 11000, 11001, 2, {}},
    {"Enviroment_", 12000, 12013, 14, {}},
    {"LightSource_", 13000, 13038, 39, {}},
    {"CPUSurface_", 14000, 14009, 10, {}},
    {"Sound_", 15000, 15025, 26, {}},
    {"Windows_", 16000, 16002, 3, {}},
    {"BoneFrame_", 17000, 17010, 11, {}},
    {"Draw_", 18000, 18005, 6, {}},
    {"Physics_", 19000, 19008, 9, {}},
    {"Constraint_", 20000, 20011, 12, {}},
    {"RigidBody_", 21000, 21049, 50, {}},
    {"CollisionShape_", 22000, 22030, 26, {22017, 22021, 22023, 22025, 22027}},
};

}  // namespace

TEST(MethodTable, HoldsTheFamiliesInTheirBlocksWithoutOtherGaps) {
  EXPECT_EQ(kInterfaceMethodCount, 474u);
  int total = 0;
  for (const Family& f : kFamilies) {
    std::set<DISPID> seen;
    for (const METHODDATA& m : Interface()) {
      if (m.dispid < f.first || m.dispid > f.last) continue;
      seen.insert(m.dispid);
      // The unprefixed blocks are only counted here; the next test checks their names.
      if (*f.prefix) {
        EXPECT_EQ(Name(m).rfind(f.prefix, 0), 0u) << Name(m) << " in the block of " << f.prefix;
      }
    }
    EXPECT_EQ(static_cast<int>(seen.size()), f.count) << f.prefix << f.first;
    // Each number in the block must be present unless it is listed as a gap.
    for (DISPID id = f.first; id <= f.last; ++id)
      EXPECT_EQ(seen.count(id), f.gaps.count(id) ? 0u : 1u) << "DISPID " << id;
    total += f.count;
  }
  EXPECT_EQ(total, 474) << "every method lies in a family block";
  // Every method must fall in some block and must not carry the prefix of a family other than its
  // own.
  for (const METHODDATA& m : Interface()) {
    const Family* home = nullptr;
    for (const Family& f : kFamilies)
      if (m.dispid >= f.first && m.dispid <= f.last) home = &f;
    ASSERT_NE(home, nullptr) << Name(m);
    for (const Family& f : kFamilies)
      if (*f.prefix && f.prefix != home->prefix) {
        EXPECT_NE(Name(m).rfind(f.prefix, 0), 0u) << Name(m) << " lies outside the " << f.prefix << " block";
      }
  }
}

TEST(MethodTable, NamesTheUnprefixedMethodsByTheirRule) {
  std::map<DISPID, std::string> byId;
  for (const METHODDATA& m : Interface()) byId[m.dispid] = Name(m);
  EXPECT_EQ(byId[2000], "WriteToStringBuffer");
  EXPECT_EQ(byId[2001], "ReadFromStringBuffer");
  EXPECT_EQ(byId[2002], "GetLengthOfStringBuffer");
  EXPECT_EQ(byId[2003], "SetLengthOfStringBuffer");
  const char* axes = "XYZW";
  // Registers run X1, Y1, Z1, W1, X2 and onward. For example, k = 5 gives axes[1] and row 2, so
  // Y2, with SetY2 at 2009 and GetY2 at 2025.
  for (int k = 0; k < 16; ++k) {
    std::string reg = std::string(1, axes[k % 4]) + std::to_string(k / 4 + 1);
    EXPECT_EQ(byId[2004 + k], "Set" + reg);
    EXPECT_EQ(byId[2020 + k], "Get" + reg);
  }
  EXPECT_EQ(byId[2036], "GetLengthOfContactBuffer");
  for (DISPID id = 2037; id <= 2041; ++id)
    EXPECT_EQ(byId[id].rfind("ReadFromContactBuffer_", 0), 0u) << id;
}

TEST(MethodTable, NamesAndDispidsAreUniqueAndInOrder) {
  std::set<std::string> names;
  for (size_t i = 0; i < std::size(kMethods); ++i) {
    EXPECT_TRUE(names.insert(Name(kMethods[i])).second) << "twice: " << Name(kMethods[i]);
    // The extra methods restart at DISPID 3114, below the interface's later numbers, so order is
    // checked only within each part.
    if (i > 0 && i != kInterfaceMethodCount) {
      EXPECT_LT(kMethods[i - 1].dispid, kMethods[i].dispid) << Name(kMethods[i]);
    }
  }
  ASSERT_EQ(std::size(kMethods), 476u);
  EXPECT_EQ(kMethods[474].dispid, 3114);
  EXPECT_EQ(Name(kMethods[474]), "Model_Shape_GetPointOffset_OutV3");
  EXPECT_EQ(kMethods[475].dispid, 3115);
  EXPECT_EQ(kMethods[475].cArgs, 6u);
  // The whole array, extras included, is handed to CreateDispTypeInfo, which must accept it.
  INTERFACEDATA data{kMethods, static_cast<UINT>(std::size(kMethods)), GUID_NULL, u"_DQUELM", u"", 12, 0};
  ITypeInfo* info = nullptr;
  ASSERT_EQ(CreateDispTypeInfo(&data, 0, &info), S_OK) << "no DISPID twice, beyond the 474 included";
  info->Release();
}

// A name may carry _InSB at its end, or a suffix running from its first _Out. That suffix fixes
// the result kind: none for _OutSB, a long for _OutCB, and none for the register suffixes except
// the two listed.
TEST(MethodTable, SuffixesAgreeWithResultsAndTypes) {
  const std::string registerSuffixes[] = {"_OutV3", "_OutV4", "_OutM3", "_OutM4", "_Out2V3"};
  // Vector methods return nothing, but these two also answer whether they found something.
  const std::set<std::string> vectorMethodsWithResult = {"RigidBody_GetFirstIntersection_Out2V3",
                                                         "CollisionShape_Compound_GetChild_OutM4"};
  int flags = 0, shortParams = 0, shortResults = 0, textIn = 0, textOut = 0;
  for (size_t i = 0; i < kInterfaceMethodCount; ++i) {
    const METHODDATA& m = kMethods[i];
    std::string name = Name(m);
    // The suffix runs from the first _Out, so RigidBody_GetFirstIntersection_Out2V3 gives _Out2V3,
    // which must be one of the known suffixes.
    size_t in = name.find("_InSB"), out = name.find("_Out");
    if (in != std::string::npos) {
      EXPECT_TRUE(EndsWith(name, "_InSB")) << name;
      ++textIn;
    }
    if (out != std::string::npos) {
      std::string suffix = name.substr(out);
      bool known = suffix == "_OutSB" || suffix == "_OutCB" ||
                   std::find(std::begin(registerSuffixes), std::end(registerSuffixes), suffix) !=
                       std::end(registerSuffixes);
      EXPECT_TRUE(known) << name;
      if (suffix == "_OutSB") {
        EXPECT_EQ(m.vtReturn, VT_VOID) << name;
        ++textOut;
      } else if (suffix == "_OutCB") {
        EXPECT_EQ(m.vtReturn, VT_I4) << name << " answers the entry count";
      } else {
        EXPECT_EQ(m.vtReturn, vectorMethodsWithResult.count(name) ? VT_I4 : VT_VOID) << name;
      }
    }
    // Results are only void, long, float or short; parameters are only long, float or short.
    EXPECT_TRUE(m.vtReturn == VT_VOID || m.vtReturn == VT_I4 || m.vtReturn == VT_R4 || m.vtReturn == VT_I2) << name;
    shortResults += m.vtReturn == VT_I2;
    for (UINT k = 0; k < m.cArgs; ++k) {
      VARTYPE vt = m.ppdata[k].vt;
      EXPECT_TRUE(vt == VT_I4 || vt == VT_R4 || vt == VT_I2) << name;
      shortParams += vt == VT_I2;
      // kParamIsFlag follows kMethods order, so index i names the same method in both.
      flags += quelm_methods::kParamIsFlag[i][k];
      if (quelm_methods::kParamIsFlag[i][k]) {
        EXPECT_EQ(vt, VT_I4) << "a flag is declared long";
      }
    }
  }
  // Totals over the 474 methods; adding a method of one of these kinds to the table changes them.
  EXPECT_EQ(flags, 26);
  EXPECT_EQ(shortParams, 1);
  EXPECT_EQ(shortResults, 1);
  EXPECT_EQ(textIn, 21);
  EXPECT_EQ(textOut, 11);
}

// QUELM_METHOD is redefined so that including the table runs one check per method, acting only at
// DISPIDs 13032, 2000 and 1000.
TEST(MethodTable, ParameterListsExpandForTypedCode) {
  // The macros other expansions of the table use, checked on a long list, a mixed one and an empty one.
#define QUELM_METHOD(id, name, result, ...)                                                        \
  if (id == 13032) {                                                                               \
    EXPECT_EQ(Squeeze(#result "(" QUELM_STRINGIZE(QUELM_PARAM_TYPES(__VA_ARGS__)) ")"), longest);  \
  } else if (id == 2000) {                                                                         \
    EXPECT_EQ(Squeeze(QUELM_STRINGIZE(QUELM_PARAM_DECLS(__VA_ARGS__))), "intIndex,shortNewCharacter"); \
    EXPECT_EQ(Squeeze(QUELM_STRINGIZE(QUELM_PARAM_NAMES(__VA_ARGS__))), "Index,NewCharacter");        \
  } else if (id == 1000) {                                                                         \
    EXPECT_STREQ(QUELM_STRINGIZE(QUELM_PARAM_DECLS(__VA_ARGS__)), "");                             \
  }
// Two levels, so the parameter macros expand before the list is turned into a string.
#define QUELM_STRINGIZE(...) QUELM_STRINGIZE_(__VA_ARGS__)
#define QUELM_STRINGIZE_(...) #__VA_ARGS__
  // The method at 13032 returns int and takes 20 parameters; the 18th is the only int among them.
  const std::string longest =
      "int(float,float,float,float,float,float,float,float,float,float,float,float,float,float,"
      "float,float,float,int,float,float)";
#include "engine/core/MethodTable.inc"
#undef QUELM_STRINGIZE
#undef QUELM_STRINGIZE_
  // The lowest DISPID, 1000, comes first, and its declaration list expanded empty above.
  EXPECT_EQ(kMethods[0].cArgs, 0u);
}

// ---- the host-side facade

namespace {

// A control stand-in that records each Invoke and answers with a preset result.
class RecordingControl final : public TestDispatch {
 public:
  DISPID lastId = 0;
  std::vector<VARIANT> lastArgs;  // as received: reverse order
  // Whether the caller passed a place for a result.
  bool wantedResult = false;
  VARIANT answer{};
  // Returned from every Invoke, so a test can make calls fail.
  HRESULT hr = S_OK;

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    EXPECT_EQ(flags, DISPATCH_METHOD);
    lastId = id;
    lastArgs.assign(p->rgvarg, p->rgvarg + p->cArgs);
    wantedResult = result != nullptr;
    if (result) *result = answer;
    return hr;
  }
};

}  // namespace

#include "engine/core/QUELMFacade.h"

TEST(Facade, EveryMethodInvokesItsDispidWithReversedTypedArguments) {
  RecordingControl control;
  QUELMFacade engine(&control);
  // The facade takes a reference of its own; the end of the next test checks that it is given
  // back.
  EXPECT_EQ(control.refs, 2u);
  int checked = 0;
  // Looks the DISPID up in kMethods and compares the recorded call with its descriptor: argument
  // count, each kind, consecutive values, and whether a result was asked for.
  auto check = [&](DISPID id, bool hasResult) {
    const METHODDATA* m = nullptr;
    for (const METHODDATA& candidate : kMethods)
      if (candidate.dispid == id) m = &candidate;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(control.lastId, id);
    ASSERT_EQ(control.lastArgs.size(), m->cArgs) << Name(*m);
    double previous = 0;
    for (UINT k = 0; k < m->cArgs; ++k) {
      // Parameter k sits at the mirrored position, because arguments arrive last first.
      const VARIANT& v = control.lastArgs[m->cArgs - 1 - k];
      EXPECT_EQ(v.vt, m->ppdata[k].vt) << Name(*m) << " parameter " << k;
      double value = v.vt == VT_I4 ? v.lVal : v.vt == VT_R4 ? v.fltVal : v.iVal;
      // Consecutive values show the arguments kept their order. For example, __COUNTER__ at 41, 42
      // and 43 gives the values 42, 43 and 44. The first value is taken as it is.
      EXPECT_EQ(value, k == 0 ? value : previous + 1) << Name(*m) << " parameter " << k;
      previous = value;
    }
    EXPECT_EQ(control.wantedResult, hasResult) << Name(*m);
    ++checked;
  };
// The modulo and the added one keep each value between 1 and 30000, inside short's range and never
// zero.
#define QUELM_TEST_ARG(p) static_cast<QUELM_PARAM_TYPE(p)>(__COUNTER__ % 30000 + 1)
  // __COUNTER__ grows from left to right, whatever order the arguments are evaluated in.
#define QUELM_METHOD(id, name, result, ...)                          \
  engine.name(QUELM_FOR_EACH_COMMA(QUELM_TEST_ARG, __VA_ARGS__));    \
  check(id, !std::is_void_v<result>);
#include "engine/core/MethodTable.inc"
#undef QUELM_TEST_ARG
  // Every entry of the table, extras included, was called once.
  EXPECT_EQ(checked, 476);
}

TEST(Facade, ResultsAreTypedAndFailuresGiveZero) {
  RecordingControl control;
  QUELMFacade engine(&control);
  control.answer = VariantI2(-3);
  // A short answer comes back as the short result.
  EXPECT_EQ(engine.ReadFromStringBuffer(1), -3);
  control.answer = VariantI4(7);
  EXPECT_EQ(engine.GetX1(), 7.0f) << "a result of another kind is converted";
  control.answer = VariantR4(2.5f);
  EXPECT_EQ(engine.Engine_GetTypeFromID(2), 2) << "half to even";
  EXPECT_EQ(engine.LastResult(), S_OK);

  control.hr = DISP_E_MEMBERNOTFOUND;
  control.answer = VariantI4(99);
  // With a failing HRESULT the answer 99 is ignored: the result is 0, and the code is kept for
  // LastResult.
  EXPECT_EQ(engine.Engine_Initiate(), 0);
  EXPECT_EQ(engine.LastResult(), DISP_E_MEMBERNOTFOUND);
  control.hr = S_OK;
  control.answer = VARIANT{};
  control.answer.vt = 77;
  EXPECT_EQ(engine.Engine_GetTypeFromID(1), 0) << "an unusable result is not made up";

  // Moving leaves the source without a control, so its calls return 0 and LastResult reports
  // E_POINTER.
  QUELMFacade moved(std::move(engine));
  EXPECT_EQ(engine.Control(), nullptr);
  EXPECT_EQ(engine.Message_GetCount(), 0);
  EXPECT_EQ(engine.LastResult(), E_POINTER);
  { QUELMFacade gone(std::move(moved)); }
  EXPECT_EQ(control.refs, 1u) << "the facade released its reference";
}
