// The dispatch frame through Invoke: lookups by DISPID and name, argument unpacking, the
// string buffer, the registers, the message queue and the frame's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/Identifiers.h"
#include "engine/core/Limits.h"
#include "engine/core/Module.h"
#include "platform/os/Paths.h"
#include "platform/os/WideText.h"
#include "platform/os/testing/ProcessLocale.h"
#include "platform/os/Window.h"

namespace {

using Id = quelm_dispatch::Id;
// Call takes raw DISPIDs, so tests that number a method directly (2004, 2020 and the others) skip
// this conversion from the enum.
constexpr DISPID D(Id id) { return static_cast<DISPID>(id); }

// Each test builds a fresh control, so the queue is empty, the registers are zero and the string
// buffer has length 0 and capacity 1000, as the constructor leaves them.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override { ctrl = new CQUELMCtrl(TheQUELMApp()); }
  // The control is let go through Release, not delete, as TwoControlsShareNoState also does with
  // its second control.
  void TearDown() override { ctrl->Release(); }

  InvokeResult Invoke(Id id, std::initializer_list<VARIANT> args = {}) { return Call(ctrl, D(id), args); }
  // Every waiting message, oldest first, read through the interface as a host reads them.
  std::vector<std::string> Messages() {
    // Reading a message takes it off the queue and writes it into the string buffer, so this
    // replaces whatever text the buffer held, and a second call right after returns nothing.
    std::vector<std::string> out;
    int n = Invoke(Id::Message_GetCount).value.lVal;
    for (int i = 0; i < n; ++i) {
      Invoke(Id::Message_GetContent_OutSB);
      out.push_back(BufferText());
    }
    return out;
  }
  // The buffer is read one character per call at 1-based indexes; a length of 0 or below gives an
  // empty string.
  std::string BufferText() {
    std::u16string text;
    int length = Invoke(Id::GetLengthOfStringBuffer).value.lVal;
    for (int i = 1; i <= length; ++i)
      text.push_back(static_cast<char16_t>(Invoke(Id::ReadFromStringBuffer, {VariantI4(i)}).value.iVal));
    return ToUtf8(text);
  }
  // The length is set first so that each write at 1 to n falls inside it; each byte of the
  // std::string goes out as one I2, so only single-byte text comes back unchanged.
  void PutText(const std::string& text) {
    Invoke(Id::SetLengthOfStringBuffer, {VariantI4(static_cast<int>(text.size()))});
    for (size_t i = 0; i < text.size(); ++i)
      Invoke(Id::WriteToStringBuffer, {VariantI4(static_cast<int>(i + 1)), VariantI2(text[i])});
  }

  CQUELMCtrl* ctrl = nullptr;
};

TEST_F(Frame, RegistersRoundTripByDispidWithCoercedArguments) {
  // Every setter k at 2004 + k pairs with its getter at 2020 + k; an I4 or R8 argument coerces.
  for (int k = 0; k < 16; ++k) {
    // Odd k sends an R8 of k + 0.5 and even k an I4 of k: for k = 3, 3.5 goes to 2007 and 2023
    // must answer 3.5f.
    ASSERT_EQ(Call(ctrl, 2004 + k, {k % 2 ? VariantR8(k + 0.5) : VariantI4(k)}).hr, S_OK);
  }
  for (int k = 0; k < 16; ++k) {
    InvokeResult r = Call(ctrl, 2020 + k);
    ASSERT_EQ(r.value.vt, VT_R4);
    EXPECT_FLOAT_EQ(r.value.fltVal, k % 2 ? k + 0.5f : k) << k;
  }
}

TEST_F(Frame, InvokeRejectsWrongCallsWithoutCrashing) {
  // A missing argument, an unknown DISPID, a variant type the frame cannot coerce (77) and a
  // double too large for the argument each give their own HRESULT rather than reaching the method.
  EXPECT_EQ(Call(ctrl, 2004).hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(ctrl, 99999).hr, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Call(ctrl, -5).hr, DISP_E_MEMBERNOTFOUND);
  VARIANT bad{};
  bad.vt = 77;
  EXPECT_EQ(Call(ctrl, 2004, {bad}).hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Call(ctrl, 2003, {VariantR8(1e12)}).hr, DISP_E_OVERFLOW);
  // A raw Invoke with null DISPPARAMS and null result pointers must still succeed for a method
  // that takes nothing.
  EXPECT_EQ(ctrl->Invoke(2002, GUID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(Frame, GetIDsOfNamesFindsEveryMethodOfTheTableInAnyCase) {
  for (const METHODDATA& m : quelm_methods::kMethods) {
    DISPID id = 0;
    LPCOLESTR name = m.szName;
    ASSERT_EQ(ctrl->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK) << ToUtf8(m.szName);
    EXPECT_EQ(id, m.dispid);
  }
  // When several names are passed, the names after the first are looked up as parameter names of
  // the first method, so NewCharacter and Index resolve to their positions 1 and 0; one unknown
  // name gives DISPID_UNKNOWN in its slot and fails the whole call.
  LPCOLESTR names[] = {u"writetostringbuffer", u"NEWCHARACTER", u"Index", u"Nope"};
  DISPID ids[4];
  EXPECT_EQ(ctrl->GetIDsOfNames(GUID_NULL, names, 4, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 2000);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(ids[3], DISPID_UNKNOWN);
  LPCOLESTR unknown = u"Engine_Explode";
  EXPECT_EQ(ctrl->GetIDsOfNames(GUID_NULL, &unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
}

TEST_F(Frame, GetIDsOfNamesIgnoresCaseAlikeUnderEveryLocale) {
  for (const char* locale : {"C", ProcessLocale::kTurkish}) {
    ProcessLocale process(locale);
    if (!process.Set()) continue;
    for (LPCOLESTR name : {u"WRITETOSTRINGBUFFER", u"writetostringbuffer", u"WriteToStringBuffer"}) {
      DISPID id = 0;
      EXPECT_EQ(ctrl->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK) << locale << ": " << ToUtf8(name);
      EXPECT_EQ(id, 2000) << locale;
    }
  }
}

TEST_F(Frame, StringBufferEdges) {
  EXPECT_EQ(Invoke(Id::GetLengthOfStringBuffer).value.lVal, 0);
  // Reading past the length does not fail: it answers 63.
  EXPECT_EQ(Invoke(Id::ReadFromStringBuffer, {VariantI4(1)}).value.iVal, 63);
  PutText("abcdefghij");
  // Index 0 and index 11 fall outside 1 to 10, so these writes change nothing.
  Invoke(Id::WriteToStringBuffer, {VariantI4(0), VariantI2('x')});
  Invoke(Id::WriteToStringBuffer, {VariantI4(11), VariantI2('x')});
  EXPECT_EQ(BufferText(), "abcdefghij");
  // Characters are 16-bit and come back signed through iVal, so -1 round-trips.
  Invoke(Id::WriteToStringBuffer, {VariantI4(2), VariantI2(-1)});
  EXPECT_EQ(Invoke(Id::ReadFromStringBuffer, {VariantI4(2)}).value.iVal, -1);
  // ResizeStringBuffer clears up to the longer of the old and new lengths plus one, so the three
  // kept positions read 0.
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(3)});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Invoke(Id::ReadFromStringBuffer, {VariantI4(i)}).value.iVal, 0);
  // Growing past the capacity allocates newLength + 1 characters: 5001 for 5000, and shrinking to
  // 10 keeps that allocation.
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(5000)});
  EXPECT_EQ(ctrl->m_StringBuffer.m_Capacity, 5001);
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(10)});
  EXPECT_EQ(ctrl->m_StringBuffer.m_Capacity, 5001);
  // A negative length is stored as given and skips the growth branch; reads then give the
  // out-of-range answer.
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(-2)});
  EXPECT_EQ(Invoke(Id::GetLengthOfStringBuffer).value.lVal, -2);
  EXPECT_EQ(Invoke(Id::ReadFromStringBuffer, {VariantI4(1)}).value.iVal, 63);
}

TEST_F(Frame, StringBufferRefusesSizesAboveTheLimitAndKeepsItsText) {
  // An R8 argument coerces to the size too; a refused size leaves the text and the capacity.
  for (VARIANT size : {VariantI4(INT_MAX), VariantI4(quelm_limits::kMaxStringBufferLength + 1), VariantR8(4.6e8)}) {
    PutText("kept");
    const int32_t capacity = ctrl->m_StringBuffer.m_Capacity;
    Invoke(Id::SetLengthOfStringBuffer, {size});
    EXPECT_EQ(BufferText(), "kept");
    EXPECT_EQ(ctrl->m_StringBuffer.m_Capacity, capacity);
    EXPECT_EQ(Messages(), std::vector<std::string>{"SetLengthOfStringBuffer: NewSize may not be larger than 1048576 "
                                                   "characters."});
  }
  // The limit itself is accepted without a message.
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(quelm_limits::kMaxStringBufferLength)});
  EXPECT_EQ(Invoke(Id::GetLengthOfStringBuffer).value.lVal, quelm_limits::kMaxStringBufferLength);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Frame, StringBufferClearsWhatItHeldAfterShrinking) {
  // Shrinking and growing again within the capacity reads back zeros, not the old characters.
  PutText("abcdefghij");
  // Shrinking from 10 to 2 clears max(10, 2) + 1 = 11 characters, so growing back to 10 within the
  // capacity finds only zeros; shrinking to -2 clears the same 11.
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(2)});
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(10)});
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Invoke(Id::ReadFromStringBuffer, {VariantI4(i)}).value.iVal, 0) << i;
  PutText("abcdefghij");
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(-2)});
  Invoke(Id::SetLengthOfStringBuffer, {VariantI4(10)});
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Invoke(Id::ReadFromStringBuffer, {VariantI4(i)}).value.iVal, 0) << i;
}

TEST_F(Frame, WritingTheBuffersOwnTextKeepsIt) {
  PutText("self");
  // The source points at "elf" inside the buffer; WriteTextToStringBuffer copies it out before the
  // resize clears the buffer, and without that copy the result would be empty characters.
  ctrl->WriteTextToStringBuffer(ctrl->m_StringBuffer.m_pCharacters + 1);
  EXPECT_EQ(BufferText(), "elf");
}

TEST_F(Frame, MessagesComeBackInOrderAndTheQueueStaysAt32) {
  EXPECT_TRUE(Messages().empty());
  // With nothing queued, the read leaves the buffer at length 0.
  Invoke(Id::Message_GetContent_OutSB);
  EXPECT_EQ(Invoke(Id::GetLengthOfStringBuffer).value.lVal, 0);
  // Each of the 40 failing reads queues a message, but the queue holds at most 32, and the method
  // still answers -1.
  for (int i = 0; i < 40; ++i) {
    InvokeResult r = Invoke(Id::ReadFromContactBuffer_BodyA, {VariantI4(i)});
    ASSERT_EQ(r.value.lVal, -1);  // the failure result also with a full queue
  }
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 32u);
  EXPECT_EQ(messages[0],
            "ReadFromContactBuffer_BodyA: Index is out of bound. Use an index from 0 to "
            "LengthOfContactBuffer - 1.");
}

TEST_F(Frame, NotRunningMessageNamesTheMethod) {
  // Automatic swap chain is turned off first so the call reaches the not-running check; with it
  // on, EngineMethodsBeforeAndAfterTheStart shows the "pointless" message comes instead.
  Invoke(Id::Engine_SetAutomaticSwapChain, {VariantBool(false)});
  Invoke(Id::Engine_UpdateSwapChain);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Engine_UpdateSwapChain: The engine is not running."});
}

TEST_F(Frame, TwoBadReferencesGiveBothLookupMessagesAndOneMethodMessage) {
  // After this the engine counts as running, so the method passes the NotRunning check and reaches
  // LookUp.
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  // Number 1 is the final draw surface: a reference of another kind.
  InvokeResult r = Invoke(Id::Model_CopyAllParts, {VariantI4(77), VariantI4(1)});
  if (r.hr == DISP_E_MEMBERNOTFOUND) GTEST_SKIP() << "the models family is not built";
  // LookUp resolves both references before checking, so each failed lookup queues its own message,
  // while CheckReference reports only the first failure because the fold stops at the first false.
  EXPECT_EQ(Messages(), (std::vector<std::string>{
      "77 is out of bound for the reference numbers.", "1 does not refer to a Model.",
      "Model_CopyAllParts: SourceModel equals 77 and is not a valid Model reference."}));
}

TEST_F(Frame, FailingOutV3LeavesAllRegistersZero) {
  // The registers hold 7 beforehand, so the all-zero result shows the failing read cleared every
  // register, not only the three it would fill.
  for (int k = 0; k < 16; ++k) ctrl->m_Registers[k] = 7.0f;
  Invoke(Id::ReadFromContactBuffer_Normal_OutV3, {VariantI4(0)});
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Call(ctrl, 2020 + k).value.fltVal, 0.0f) << k;
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(Frame, ContactBufferReadsItsEntries) {
  ContactBufferEntry e;
  e.BodyA = 4;
  e.BodyB = 5;
  e.PositionOnB[0] = 1; e.PositionOnB[1] = 2; e.PositionOnB[2] = 3;
  e.NormalOnB[1] = 1;
  e.Impulse = 2.5f;
  ctrl->m_ContactBuffer.Append(e);
  ctrl->m_ContactBuffer.Append(e);
  EXPECT_EQ(Invoke(Id::GetLengthOfContactBuffer).value.lVal, 2);
  EXPECT_EQ(Invoke(Id::ReadFromContactBuffer_BodyB, {VariantI4(1)}).value.lVal, 5);
  // Index 2 equals the length of 2, so it is out of bound and the read answers -1.
  EXPECT_EQ(Invoke(Id::ReadFromContactBuffer_BodyA, {VariantI4(2)}).value.lVal, -1);
  Invoke(Id::ReadFromContactBuffer_Position_OutV3, {VariantI4(1)});
  // Position_OutV3 puts PositionOnB into registers 0 to 2, so register 2 holds its z of 3.
  EXPECT_EQ(ctrl->m_Registers[2], 3.0f);
  EXPECT_FLOAT_EQ(Invoke(Id::ReadFromContactBuffer_Impulse, {VariantI4(0)}).value.fltVal, 2.5f);
  // A failing float read answers 0 and queues the same out-of-bound message.
  EXPECT_EQ(Invoke(Id::ReadFromContactBuffer_Impulse, {VariantI4(-1)}).value.fltVal, 0.0f);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
      "ReadFromContactBuffer_BodyA: Index is out of bound. Use an index from 0 to LengthOfContactBuffer - 1.",
      "ReadFromContactBuffer_Impulse: Index is out of bound. Use an index from 0 to LengthOfContactBuffer - 1."}));
}

TEST_F(Frame, ContactQueryFillsTheBufferWithTheBodiesReferences) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  btSphereShape sphere(1.0f);
  StructHeader owner;
  owner.ID = 9;
  btCollisionObject a, b;
  a.setCollisionShape(&sphere);
  b.setCollisionShape(&sphere);
  a.setUserPointer(&owner);  // b belongs to no record
  // Spheres of radius 1 whose centres lie 1.5 apart overlap by 0.5, so each query finds one
  // contact.
  b.getWorldTransform().setOrigin(btVector3(1.5f, 0, 0));
  world.addCollisionObject(&a);
  world.addCollisionObject(&b);
  for (int query = 0; query < 2; ++query) {
    ctrl->m_ContactBuffer.Clear();
    world.contactTest(&a, ctrl->m_ContactBuffer);
  }
  // Clearing before each query keeps the second query from adding to the first one's entry.
  ASSERT_EQ(Invoke(Id::GetLengthOfContactBuffer).value.lVal, 1) << "each query starts empty";
  // Only a belongs to a record (ID 9), so the sum is 9 whichever side a lands on, which also
  // requires b's side to read 0.
  EXPECT_EQ(Invoke(Id::ReadFromContactBuffer_BodyA, {VariantI4(0)}).value.lVal +
                Invoke(Id::ReadFromContactBuffer_BodyB, {VariantI4(0)}).value.lVal,
            9);
  Invoke(Id::ReadFromContactBuffer_Normal_OutV3, {VariantI4(0)});
  // The centres lie along x, so the normal is ±1 on x.
  EXPECT_NEAR(std::abs(ctrl->m_Registers[0]), 1.0f, 1e-4f);
  // a and b are destroyed before world, so they are taken out first to leave the world holding no
  // pointer to them.
  world.removeCollisionObject(&a);
  world.removeCollisionObject(&b);
}

TEST_F(Frame, EngineMethodsBeforeAndAfterTheStart) {
  EXPECT_EQ(Invoke(Id::Engine_GetTypeFromID, {VariantI4(1)}).value.lVal, 0);
  // Automatic swap chain starts on, answering 1.
  EXPECT_EQ(Invoke(Id::Engine_GetAutomaticSwapChain).value.lVal, 1);
  Invoke(Id::Engine_UpdateSwapChain);
  auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("Engine_UpdateSwapChain: It is pointless", 0), 0u);
  // No window: the start fails with the window message (or earlier with the sound message).
  EXPECT_EQ(Invoke(Id::Engine_Initiate).value.lVal, 0);
  EXPECT_FALSE(Messages().empty());
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  EXPECT_EQ(Invoke(Id::Engine_Initiate).value.lVal, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"InitDevice: The engine is already running."});
  // Numbers that are not references give 0 without a message, unlike the reference lookups in
  // methods.
  for (int id : {0, -1, 2, 1000}) EXPECT_EQ(Invoke(Id::Engine_GetTypeFromID, {VariantI4(id)}).value.lVal, 0);
  EXPECT_EQ(Invoke(Id::Engine_GetTypeFromID, {VariantI4(1)}).value.lVal, 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Frame, TransformRegistersHoldTheAxesAsRows) {
  // A quarter turn about z sends the x axis to (0, 1, 0) and the y axis to (-1, 0, 0);
  // SetRegistersFromTransform writes each basis column as a row of four, then the origin and 1
  // into registers 12 to 15.
  btTransform t(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(1, 2, 3));
  ctrl->SetRegistersFromTransform(t);
  const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(ctrl->m_Registers[k], expected[k], 1e-6f) << k;
}

TEST_F(Frame, TwoControlsShareNoState) {
  auto* other = new CQUELMCtrl(TheQUELMApp());
  Call(other, 2004, {VariantR4(9.0f)});
  Call(other, 2003, {VariantI4(4)});
  Call(other, 1006);  // queues into the other control's queue only
  // The other control's register, buffer length and message reach none of this control's state.
  EXPECT_EQ(Invoke(Id::GetX1).value.fltVal, 0.0f);
  EXPECT_EQ(Invoke(Id::GetLengthOfStringBuffer).value.lVal, 0);
  EXPECT_EQ(Invoke(Id::Message_GetCount).value.lVal, 0);
  EXPECT_EQ(Call(other, 11000).value.lVal, 1);
  other->Release();
}

TEST_F(Frame, CursorKeepsTheLastPositionGiven) {
  // The control keeps the last position given to it and answers it back.
  Invoke(Id::Windows_SetCursorPos, {VariantI4(100), VariantI4(200)});
  EXPECT_EQ(Invoke(Id::Windows_GetCursorPos_X).value.lVal, 100);
  EXPECT_EQ(Invoke(Id::Windows_GetCursorPos_Y).value.lVal, 200);
}

TEST_F(Frame, StartChecksTheWindowAfterTheSoundAndStartsOnce) {
  Invoke(Id::Engine_Initiate);
  auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  // The sound device is started before the window is checked, so without sound the window message
  // never comes.
  if (messages.back() == "InitDevice: The sound engine could not be initiated.") GTEST_SKIP() << "no sound device";
  EXPECT_EQ(messages.back(), "The window handle is NULL.");
  HeadlessWindow window(64, 48);
  ctrl->SetWindow(&window);
  // The failed start's sound device goes before this start makes it again.
  int started = Invoke(Id::Engine_Initiate).value.lVal;
  // The window handle is taken even when the start then fails.
  EXPECT_EQ(ctrl->m_EngineCore.m_hWnd, &window);
  messages = Messages();
  // A failed start must fail for a reason past the window checks.
  if (!started) {
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back(), "The window handle is NULL.");
    EXPECT_NE(messages.back(), "The window handle is invalid.");
    return;
  }
  EXPECT_EQ(ctrl->m_EngineCore.m_Running, 1);
  EXPECT_EQ(Invoke(Id::Engine_GetTypeFromID, {VariantI4(1)}).value.lVal, 2);
  // A second start is refused with a message and answers 0.
  EXPECT_EQ(Invoke(Id::Engine_Initiate).value.lVal, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"InitDevice: The engine is already running."});
}

TEST_F(Frame, CurrentDirectoryMethods) {
  const WString before = GetCurrentDirectoryW();
  PutText("/no/such/folder/at/all");
  // A folder that does not exist queues a message quoting the path and leaves the current
  // directory alone.
  Invoke(Id::Engine_SetCurrentDirectory_InSB);
  EXPECT_EQ(Messages(), std::vector<std::string>{
      "Engine_SetCurrentDirectory_InSB: Invalid application path. \"/no/such/folder/at/all\""});
  EXPECT_EQ(GetCurrentDirectoryW(), before);
  // 300 characters added to the application path are too long, so the directory stays and a
  // message is queued.
  PutText(std::string(300, 'x'));
  Invoke(Id::Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB);
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB: The application path concatunated", 0), 0u);
  PutText("..");
  Invoke(Id::Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB);
  EXPECT_TRUE(Messages().empty());
  EXPECT_NE(GetCurrentDirectoryW(), before);
  // The previous directory is put back so later tests see the directory they started in.
  SetCurrentDirectoryW(before.c_str());
}

// Records each fill so the test can check the rectangle and colour OnDraw used.
class RecordingDC final : public DrawContext {
 public:
  void FillSolidRect(const ControlRect& rect, DWORD colorRef) override {
    fills.push_back(rect);
    colors.push_back(colorRef);
  }
  std::vector<ControlRect> fills;
  std::vector<DWORD> colors;
};

TEST_F(Frame, OnDrawFillsBlackUntilAFrameWasPresented) {
  RecordingDC dc;
  ControlRect bounds{0, 0, 30, 20};
  // A null draw context returns before drawing anything.
  ctrl->OnDraw(nullptr, bounds, bounds);
  ctrl->OnDraw(&dc, bounds, bounds);
  ASSERT_EQ(dc.fills.size(), 1u);
  EXPECT_EQ(dc.fills[0].right, 30);
  EXPECT_EQ(dc.colors[0], 0u);
  // Once a frame has been presented, OnDraw only presents the swap chain (none here) and fills
  // nothing.
  ctrl->m_EngineCore.m_SwapChainPresented = 1;
  ctrl->OnDraw(&dc, bounds, bounds);
  EXPECT_EQ(dc.fills.size(), 1u);
  EXPECT_EQ(ctrl->m_EngineCore.m_SwapChainPresented, 1);
}

TEST_F(Frame, ControlAnswersItsIdentity) {
  CLSID clsid{};
  EXPECT_EQ(ctrl->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_QUELM);
  ULONG pages = 0;
  EXPECT_EQ(*ctrl->GetPropPageIDs(pages), CLSID_QUELMPropPage);
  EXPECT_EQ(pages, 1u);
  // These values come from kMiscStatus and the build's property exchange version; the test pins
  // them.
  EXPECT_EQ(ctrl->GetMiscStatus(), 0x00020191u);
  CPropExchange save(false);
  ctrl->DoPropExchange(&save);
  EXPECT_EQ(save.GetVersion(), 0x000C0000u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(ctrl->GetTypeInfo(0, 0, &info), S_OK);
  const TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID__DQUELM);
  EXPECT_EQ(attr->wMajorVerNum, 12);
  // GetTypeInfo hands the caller a reference, which the test releases.
  info->Release();
}

}  // namespace
