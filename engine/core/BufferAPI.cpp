// The methods of the string buffer, the vector registers, the message queue and the contact
// buffer: the channels through which text, vectors, failures and contacts reach the host.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Limits.h"

// ---- string buffer ----

void CQUELMCtrl::WriteToStringBuffer(int Index, short NewCharacter) {
  // Indices are 1-based, so 1 addresses the first character. An index of 0 or one past the length
  // writes nothing and queues no message. The short is stored as a char16_t, so a negative value
  // keeps its 16-bit pattern.
  if (Index >= 1 && Index <= m_StringBuffer.m_Length)
    m_StringBuffer.m_pCharacters[Index - 1] = static_cast<char16_t>(NewCharacter);
}

short CQUELMCtrl::ReadFromStringBuffer(int Index) {
  if (Index >= 1 && Index <= m_StringBuffer.m_Length)
    return static_cast<short>(m_StringBuffer.m_pCharacters[Index - 1]);
  // An out-of-range read answers with this character and queues no message.
  return 63;  // '?'
}

int CQUELMCtrl::GetLengthOfStringBuffer() { return m_StringBuffer.m_Length; }

void CQUELMCtrl::SetLengthOfStringBuffer(int NewSize) {
  // A size above the limit queues a message and leaves the buffer as it was; every other size goes
  // on to ResizeStringBuffer.
  if (NewSize > quelm_limits::kMaxStringBufferLength) {
    m_pMessageQueue->InsertFormatted(u"SetLengthOfStringBuffer: NewSize may not be larger than %i characters.",
                                     quelm_limits::kMaxStringBufferLength);
    return;
  }
  ResizeStringBuffer(NewSize);
}

// ---- vector registers: SetX1 .. SetW4 and GetX1 .. GetW4 ----

#define QUELM_REGISTER(name, k)                                       \
  void CQUELMCtrl::Set##name(float newValue) { m_Registers[k] = newValue; } \
  float CQUELMCtrl::Get##name() { return m_Registers[k]; }
// Each expansion defines the setter and the getter of one register slot. The four vectors fill
// slots 0..15 in x, y, z, w order, so component c of vector n sits at 4 * (n - 1) + c; for
// example, Z3 is 8 + 2 = 10.
QUELM_REGISTER(X1, 0) QUELM_REGISTER(Y1, 1) QUELM_REGISTER(Z1, 2) QUELM_REGISTER(W1, 3)
QUELM_REGISTER(X2, 4) QUELM_REGISTER(Y2, 5) QUELM_REGISTER(Z2, 6) QUELM_REGISTER(W2, 7)
QUELM_REGISTER(X3, 8) QUELM_REGISTER(Y3, 9) QUELM_REGISTER(Z3, 10) QUELM_REGISTER(W3, 11)
QUELM_REGISTER(X4, 12) QUELM_REGISTER(Y4, 13) QUELM_REGISTER(Z4, 14) QUELM_REGISTER(W4, 15)
#undef QUELM_REGISTER

// ---- message queue ----

int CQUELMCtrl::Message_GetCount() { return m_pMessageQueue->Count(); }

void CQUELMCtrl::Message_GetContent_OutSB() {
  // An empty queue empties the string buffer, so the host does not read the text of an earlier
  // message as a new one.
  if (m_pMessageQueue->Count() <= 0) {
    ResizeStringBuffer(0);
    return;
  }
  // The first message is taken out of the queue, so each call consumes one message. Its text is
  // copied into the string buffer and then released through the queue's own FreeText.
  char16_t* text = m_pMessageQueue->TakeFirst();
  WriteTextToStringBuffer(text);
  MessageQueue::FreeText(text);
}

// ---- contact buffer ----

namespace {
// The entry at Index, or null after queuing the reader's out-of-bound message.
const ContactBufferEntry* Entry(CQUELMCtrl& c, int Index, const char16_t* outOfBound) {
  // Contact indices are 0-based, unlike the string buffer's. An index outside 0..Count() - 1
  // queues the message that names the calling method.
  if (Index >= 0 && Index < c.m_ContactBuffer.Count()) return &c.m_ContactBuffer.Entry(Index);
  c.m_pMessageQueue->Insert(outOfBound);
  return nullptr;
}
// Pastes the method name into the text at compile time, so ReadFromContactBuffer_Impulse yields
// "ReadFromContactBuffer_Impulse: Index is out of bound. ...".
#define QUELM_OUT_OF_BOUND(name) \
  u"" #name ": Index is out of bound. Use an index from 0 to LengthOfContactBuffer - 1."
}  // namespace

int CQUELMCtrl::GetLengthOfContactBuffer() { return m_ContactBuffer.Count(); }

int CQUELMCtrl::ReadFromContactBuffer_BodyA(int Index) {
  const ContactBufferEntry* e = Entry(*this, Index, QUELM_OUT_OF_BOUND(ReadFromContactBuffer_BodyA));
  // A bad index answers -1 for either body, after its message has been queued.
  return e ? e->BodyA : -1;
}

int CQUELMCtrl::ReadFromContactBuffer_BodyB(int Index) {
  const ContactBufferEntry* e = Entry(*this, Index, QUELM_OUT_OF_BOUND(ReadFromContactBuffer_BodyB));
  return e ? e->BodyB : -1;
}

void CQUELMCtrl::ReadFromContactBuffer_Position_OutV3(int Index) {
  // The registers are cleared first, so a bad index leaves zeros in vector 1 instead of an earlier
  // result. The w component is always 0.
  ClearRegisters();
  if (auto* e = Entry(*this, Index, QUELM_OUT_OF_BOUND(ReadFromContactBuffer_Position_OutV3)))
    SetRegister1(e->PositionOnB[0], e->PositionOnB[1], e->PositionOnB[2], 0.0f);
}

void CQUELMCtrl::ReadFromContactBuffer_Normal_OutV3(int Index) {
  ClearRegisters();
  if (auto* e = Entry(*this, Index, QUELM_OUT_OF_BOUND(ReadFromContactBuffer_Normal_OutV3)))
    SetRegister1(e->NormalOnB[0], e->NormalOnB[1], e->NormalOnB[2], 0.0f);
}

float CQUELMCtrl::ReadFromContactBuffer_Impulse(int Index) {
  const ContactBufferEntry* e = Entry(*this, Index, QUELM_OUT_OF_BOUND(ReadFromContactBuffer_Impulse));
  // A bad index reads as an impulse of 0 after the message.
  return e ? e->Impulse : 0.0f;
}
#undef QUELM_OUT_OF_BOUND

QUELM_DISPATCH_FAMILY(StringBuffer, WriteToStringBuffer, ReadFromStringBuffer,
                      GetLengthOfStringBuffer, SetLengthOfStringBuffer)
QUELM_DISPATCH_FAMILY(Registers, SetX1, SetY1, SetZ1, SetW1, SetX2, SetY2, SetZ2, SetW2, SetX3,
                      SetY3, SetZ3, SetW3, SetX4, SetY4, SetZ4, SetW4, GetX1, GetY1, GetZ1, GetW1,
                      GetX2, GetY2, GetZ2, GetW2, GetX3, GetY3, GetZ3, GetW3, GetX4, GetY4, GetZ4,
                      GetW4)
QUELM_DISPATCH_FAMILY(Message, Message_GetCount, Message_GetContent_OutSB)
QUELM_DISPATCH_FAMILY(ContactBuffer, GetLengthOfContactBuffer, ReadFromContactBuffer_BodyA,
                      ReadFromContactBuffer_BodyB, ReadFromContactBuffer_Position_OutV3,
                      ReadFromContactBuffer_Normal_OutV3, ReadFromContactBuffer_Impulse)
