// Test fixture for the Model_ and BoneFrame_ methods: a control whose engine counts as started,
// calls through Invoke with typed arguments, and the queue, string buffer and registers read
// back directly.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/Module.h"
#include "platform/os/WideText.h"
#include "engine/core/testing/UtilTestSupport.h"

using Id = quelm_dispatch::Id;
using Regs = std::array<float, 16>;
// Turns a dispatch id into the DISPID type that Invoke takes.
constexpr DISPID D(Id id) { return static_cast<DISPID>(id); }

inline VARIANT Arg(int v) { return VariantI4(v); }
inline VARIANT Arg(float v) { return VariantR4(v); }
// A double is narrowed to float, so a literal like 1.0 reaches the engine as the same VT_R4
// argument as 1.0f.
inline VARIANT Arg(double v) { return VariantR4(static_cast<float>(v)); }

class ModelApiTest : public ::testing::Test {
 protected:
  // Each test gets a new control whose engine counts as started without a device, so no state
  // carries over between tests.
  void SetUp() override {
    ctrl = new CQUELMCtrl(TheQUELMApp());
    engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  }
  void TearDown() override { ctrl->Release(); }

  InvokeResult Invoke(DISPID id, const std::vector<VARIANT>& args) {
    // IDispatch takes arguments last-first in rgvarg, so the list is reversed and callers can
    // write arguments in declaration order.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    InvokeResult r{S_OK, VARIANT{}};
    UINT argErr = 0;
    r.hr = ctrl->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &r.value,
                        nullptr, &argErr);
    // A failing HRESULT is reported with the DISPID, but the result is still returned, so the test
    // carries on.
    EXPECT_EQ(r.hr, S_OK) << "DISPID " << id;
    return r;
  }
  template <class... A> VARIANT Call(Id id, A... args) { return Invoke(D(id), {Arg(args)...}).value; }
  template <class... A> int I(Id id, A... args) { return Call(id, args...).lVal; }
  template <class... A> float F(Id id, A... args) { return Call(id, args...).fltVal; }

  // Every waiting message, oldest first; the queue is empty afterwards.
  std::vector<std::string> Messages() { return Drain(ctrl->Queue()); }
  // The _InSB methods take their names from this buffer, so PutText has to run just before each
  // such call, as the helpers below do.
  void PutText(const std::string& text) { ctrl->WriteTextToStringBuffer(FromUtf8(text).c_str()); }
  std::string BufferText() {
    return ToUtf8(WString(ctrl->m_StringBuffer.m_pCharacters, ctrl->m_StringBuffer.m_Length));
  }
  Regs Registers() {
    Regs r;
    for (int k = 0; k < 16; ++k) r[k] = ctrl->m_Registers[k];
    return r;
  }
  // Only the first four registers, indices 0 to 3.
  std::array<float, 4> Register1() { return {ctrl->m_Registers[0], ctrl->m_Registers[1], ctrl->m_Registers[2], ctrl->m_Registers[3]}; }
  void FillRegisters(float value) {
    for (float& r : ctrl->m_Registers) r = value;
  }

  int NewModel() { return I(Id::Model_CreateEmpty); }
  int NewPart(int model, const std::string& name, int triangles = 0) {
    PutText(name);
    int part = I(Id::Model_Part_Create_InSB, model, 1);
    // Calls InsertTriangle once per requested triangle, so triangles = 3 makes three calls on the
    // new part.
    for (int t = 0; t < triangles; ++t) I(Id::Model_Part_InsertTriangle, model, part);
    return part;
  }
  int NewBone(int model, const std::string& name) {
    PutText(name);
    return I(Id::Model_Bone_Create_InSB, model);
  }
  int NewShape(int model, const std::string& name, int type = 0) {
    PutText(name);
    return I(Id::Model_Shape_Create_InSB, model, type);
  }
  // A model with one part of one triangle, one bone and one shape of one point.
  int OneOfEachModel() {
    int m = NewModel();
    NewPart(m, "Part", 1);
    NewBone(m, "Bone");
    NewShape(m, "Shape");
    I(Id::Model_Shape_InsertPoint, m, 0, 1.0f, 2.0f, 3.0f);
    return m;
  }
  // Dereferences the lookup result without a check, so id must name a live model.
  ModelClass& ModelOf(int id) { return ctrl->m_EngineCore.ModelPointerFromID(id)->Model; }

  CQUELMCtrl* ctrl = nullptr;
};
