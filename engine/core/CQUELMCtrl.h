// The engine control: the object a host creates and calls through _DQUELM. It owns the engine
// core, the message queue, the string buffer, the vector registers and the contact buffer for
// its whole life, and declares every method of the method table as a member; each family
// defines its members in its own file and registers them in the dispatch map (DispatchMap.h).
#pragma once
#include <cstdint>

#include "engine/core/ContactBuffer.h"
#include "engine/core/EngineCore.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/MethodTable.h"
#include "platform/com/ControlFramework.h"

// The control's text buffer; characters from index length on are always 0.
struct StringBuffer {
  int32_t m_Length = 0;
  int32_t m_Capacity = 0;
  char16_t* m_pCharacters = nullptr;
};

// A reference parameter of a method: its declared name, the number given and, after the
// lookup, the record (null when the lookup failed).
template <class Record>
struct RefParam {
  const char16_t* Name;
  int ID;
  bool AllowNull = false;
  Record* p = nullptr;
};

class CQUELMCtrl : public COleControl {
 public:
  explicit CQUELMCtrl(COleControlModule& module);
  ~CQUELMCtrl() override;

  // ---- the methods of _DQUELM ----
#define QUELM_METHOD(id, name, result, ...) result name(QUELM_PARAM_DECLS(__VA_ARGS__));
#include "engine/core/MethodTable.inc"

  // ---- operations every family uses ----
  void ResizeStringBuffer(int newLength);
  void WriteTextToStringBuffer(const char16_t* text);
  void ClearRegisters();
  void SetRegister1(float x, float y, float z, float w);
  void SetRegistersFromTransform(const btTransform& transform);

  // Frame step 2: queues "<method>: The engine is not running." and answers true when stopped.
  bool NotRunning(const char16_t* method);
  // Frame steps 3 and 4: resolves every reference parameter in order, then reports the first
  // that failed (an allowed 0 is no failure). True when all resolved.
  template <class... Records>
  bool LookUp(const char16_t* method, RefParam<Records>&... refs) {
    ((refs.p = m_EngineCore.PointerFromID<Records>(refs.ID, refs.AllowNull)), ...);
    bool ok = true;
    ((ok = ok && CheckReference(method, refs.p != nullptr || (refs.AllowNull && refs.ID == 0),
                                refs.Name, refs.ID, KindOf<Records>::Name)),
     ...);
    return ok;
  }
  bool CheckReference(const char16_t* method, bool valid, const char16_t* name, int id,
                      const char16_t* kind);

  // COleControl
  const DispatchMap* GetDispatchMap() const override;
  HRESULT GetDispatchTypeInfo(ITypeInfo** ppTInfo) override;
  void OnDraw(DrawContext* pdc, const ControlRect& rcBounds, const ControlRect& rcInvalid) override;
  void DoPropExchange(CPropExchange* pPX) override;
  HRESULT GetClassID(CLSID* pClsid) override;
  const CLSID* GetPropPageIDs(ULONG& count) override;
  UINT GetUserTypeNameID() override;
  DWORD GetMiscStatus() override;

  // The window the host placed the control on (null when none).
  HWND GetWindow() const { return static_cast<HWND>(GetHwnd()); }

  MessageQueue& Queue() { return *m_pMessageQueue; }

  // ---- members, in declaration order ----
  EngineCore m_EngineCore;
  MessageQueue* m_pMessageQueue = nullptr;
  StringBuffer m_StringBuffer;
  ContactBuffer m_ContactBuffer;
  int32_t m_DebugReportMeasuredLength = 0;
  int32_t m_DebugReportPosition = 0;
  unsigned char m_DebugReportMeasureOnly = 0;
  char16_t m_FileNameBuffer[260] = {};
  float m_Registers[16] = {};
  int32_t m_LastCursorX = 0;
  int32_t m_LastCursorY = 0;

 private:
  ITypeInfo* m_pTypeInfo = nullptr;  // built on first use
  // Debug report writer (both passes).
  void DebugReportAppend(const char16_t* text);
  void DebugReportAppendLineBreak();
  void DebugReportAppendLine(const char16_t* text);
  void DebugReportAppendYesNo(const char16_t* label, bool value);
  void DebugReportAppendFormatted(const char16_t* label, const char16_t* format, ...);
  void DebugReportProduce(int maxCountPerType);
  template <class Record> void DebugReportSection(int maxCountPerType);
  template <class... Records> void DebugReportSections(int maxCountPerType) {
    (DebugReportSection<Records>(maxCountPerType), ...);
  }
  void DebugReportRecord(DrawSurface_Struct* r);
  void DebugReportRecord(CPUSurface_Struct* r);
  void DebugReportRecord(Texture_Struct* r);
  void DebugReportRecord(Shader_Struct* r);
  void DebugReportRecord(RigidBody_Struct* r);
  void DebugReportRecord(Constraint_Struct* r);
  void DebugReportRecord(CollisionShape_Struct* r);
  void DebugReportRecord(Instance_Struct* r);
  void DebugReportRecord(Model_Struct* r);
  void DebugReportRecord(Camera_Struct* r);
  void DebugReportRecord(LightSource_Struct* r);
  void DebugReportRecord(SoundBuffer_Struct* r);
  void DebugReportRecord(BoneFrame_Struct* r);
  void DebugReportDimensions(const char16_t* label, const DrawSurface_Struct& s);
};
