/*
 * Carries text and geometry between the editor and the engine, which passes values one at a time.
 * Text travels as ANSI codes through the engine's 1-based string buffer, and each waiting message
 * is fetched into that buffer and read back with ReceiveString. Each query makes its engine call,
 * takes the result from the return value or the registers right away, and only then runs
 * CheckEngineMessages. Bone axes arrive as Y and Z, and X is derived here.
 */
#include "hosts/engineshell/EngineShell.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/forms/FormRuntime.h"

namespace {

// A character that converts to exactly one byte gives that byte as 0..255. A character that gives
// no byte or several bytes gives 63.
short AnsiCode(char16_t character) {
  const std::string ansi = ToAnsi(std::u16string_view(&character, 1));
  return ansi.size() == 1 ? static_cast<unsigned char>(ansi[0]) : 63;
}

// Each component in double precision, rounded to a float once, as the editor's mathematics is.
Vector3 CrossProduct(const Vector3& a, const Vector3& b) {
  return {static_cast<float>(double(a.Y) * b.Z - double(a.Z) * b.Y),
          static_cast<float>(double(a.Z) * b.X - double(a.X) * b.Z),
          static_cast<float>(double(a.X) * b.Y - double(a.Y) * b.X)};
}

// The length is taken in double, and each component is divided in double before rounding, e.g. (3,
// 0, 4) has length 5 and gives (0.6, 0, 0.8). A zero vector, such as the cross product of parallel
// axes, gives (0, 0, 1).
Vector3 NormalizeVector3(const Vector3& v) {
  const double length = std::sqrt(std::pow(double(v.X), 2) + std::pow(double(v.Y), 2) + std::pow(double(v.Z), 2));
  if (length == 0) return {0, 0, 1};
  return {static_cast<float>(v.X / length), static_cast<float>(v.Y / length), static_cast<float>(v.Z / length)};
}

// Y and Z are kept as given, not normalised. For example, y = (0, 1, 0) and z = (0, 0, 1) give X =
// (1, 0, 0).
Matrix3 AxesFromYAndZ(const Vector3& y, const Vector3& z) {
  return {NormalizeVector3(CrossProduct(y, z)), y, z};
}

}  // namespace

void GatheredMessages::Add(const WString& message) {
  // Matching is exact. The first copy keeps its place, and each later copy only raises the count.
  if (std::find(m_Shown.begin(), m_Shown.end(), message) == m_Shown.end()) m_Shown.push_back(message);
  else ++m_Repeats;
}

WString GatheredMessages::Text(const WString& note) const {
  std::vector<WString> paragraphs = m_Shown;
  // Three repeats give "3 more messages repeated ones above."
  if (m_Repeats == 1) paragraphs.push_back(u"1 more message repeated one above.");
  if (m_Repeats > 1) paragraphs.push_back(FromUtf8(std::to_string(m_Repeats)) + u" more messages repeated ones above.");
  if (!note.empty()) paragraphs.push_back(note);
  WString text;
  // The separator goes only between paragraphs, so the text never starts with an empty line.
  for (const WString& paragraph : paragraphs) text += (text.empty() ? u"" : u"\r\n\r\n") + paragraph;
  return text;
}

std::vector<WString> EngineShell::TakeEngineMessages() {
  std::vector<WString> messages;
  // The count is asked again on each pass, and the loop ends only when it reaches 0. Each content
  // fetch must therefore take its message off the engine's queue.
  while (m_Engine.Message_GetCount() >= 1) {
    m_Engine.Message_GetContent_OutSB();
    messages.push_back(ReceiveString());
  }
  return messages;
}

void EngineShell::ShowEngineMessages(const std::vector<WString>& messages) {
  if (messages.empty()) return;
  // A box as full as the engine's queue says that the queue may have dropped later messages.
  const WString full = messages.size() >= kEngineMessageSlots
                           ? u"The graphics engine keeps at most " + FromUtf8(std::to_string(kEngineMessageSlots)) +
                                 u" messages, so later ones may have been dropped."
                           : WString();
  GatheredMessages box;
  for (const WString& message : messages) box.Add(message);
  MsgBox(box.Text(full), MB_OK | MB_ICONERROR, kEngineMessagesTitle);
}

void EngineShell::SendString(const WString& text) {
  // The length is set before any code is written. Positions are 1-based, so character i goes to i
  // + 1.
  m_Engine.SetLengthOfStringBuffer(static_cast<int>(text.size()));
  for (size_t i = 0; i < text.size(); ++i)
    m_Engine.WriteToStringBuffer(static_cast<int>(i + 1), AnsiCode(text[i]));
}

WString EngineShell::ReceiveString() {
  const int length = m_Engine.GetLengthOfStringBuffer();
  WString text;
  // A length of 0 or below gives an empty text, and the loop does not run.
  text.reserve(length > 0 ? static_cast<size_t>(length) : 0);
  for (int i = 1; i <= length; ++i) {
    // Through unsigned short, a negative code such as -1 becomes 65535 and so turns into '?'.
    const unsigned code = static_cast<unsigned short>(m_Engine.ReadFromStringBuffer(i));
    if (code > 255) {
      text += u'?';
    } else {
      const char byte = static_cast<char>(code);
      text += FromAnsi(std::string_view(&byte, 1));
    }
  }
  return text;
}

Vector3 EngineShell::ReadVector3() { return {m_Engine.GetX1(), m_Engine.GetY1(), m_Engine.GetZ1()}; }

Vector4 EngineShell::ReadVector4() {
  return {m_Engine.GetX1(), m_Engine.GetY1(), m_Engine.GetZ1(), m_Engine.GetW1()};
}

// Rows X, Y, Z and Position come from register sets 1 to 4 in that order.
Matrix4 EngineShell::ReadMatrix4() {
  Matrix4 m;
  m.XAxis = ReadVector4();
  m.YAxis = {m_Engine.GetX2(), m_Engine.GetY2(), m_Engine.GetZ2(), m_Engine.GetW2()};
  m.ZAxis = {m_Engine.GetX3(), m_Engine.GetY3(), m_Engine.GetZ3(), m_Engine.GetW3()};
  m.Position = {m_Engine.GetX4(), m_Engine.GetY4(), m_Engine.GetZ4(), m_Engine.GetW4()};
  return m;
}

int EngineShell::GetPartCount(int model) {
  const int count = m_Engine.Model_GetNumberOfParts(model);
  CheckEngineMessages();
  return count;
}

int EngineShell::GetTriangleCount(int model, int part) {
  const int count = m_Engine.Model_Part_GetTriangleCount(model, part);
  CheckEngineMessages();
  return count;
}

int EngineShell::GetBoneCount(int model) {
  const int count = m_Engine.Model_GetNumberOfBones(model);
  CheckEngineMessages();
  return count;
}

int EngineShell::NamedBone(double index, int boneCount) {
  // Rounding down happens before the range test. With 3 bones, 2.7 gives 2, while -0.5 gives -1
  // and 3.0 gives -1.
  const double bone = std::floor(index);
  // False for an index that is not a number as well.
  return bone >= 0 && bone < boneCount ? static_cast<int>(bone) : -1;
}

int EngineShell::GetBoneParent(int model, int bone) {
  const int parent = m_Engine.Model_Bone_GetParentIndex(model, bone);
  CheckEngineMessages();
  // GetBoneCount makes its own engine call and message check after the parent is read.
  return NamedBone(parent, GetBoneCount(model));
}

int EngineShell::GetShapeCount(int model) {
  const int count = m_Engine.Model_GetNumberOfShapes(model);
  CheckEngineMessages();
  return count;
}

bool EngineShell::IsVertexSelected(int model, int part, int triangle, int vertex) {
  // The engine's selection value is a float, and anything above 0.5 counts as selected.
  const bool selected = m_Engine.Model_Part_Vertice_GetSelected(model, part, triangle, vertex) > 0.5f;
  CheckEngineMessages();
  return selected;
}

Vector3 EngineShell::GetVertexPos(int model, int part, int triangle, int vertex) {
  m_Engine.Model_Part_Vertice_GetPos_OutV3(model, part, triangle, vertex);
  const Vector3 position = ReadVector3();
  CheckEngineMessages();
  return position;
}

Vector3 EngineShell::GetShapePoint(int model, int shape, int point) {
  m_Engine.Model_Shape_GetPoint_OutV3(model, shape, point);
  const Vector3 position = ReadVector3();
  CheckEngineMessages();
  return position;
}

Vector3 EngineShell::GetConvexHullPoint(int shape, int index) {
  m_Engine.CollisionShape_ConvexHull_GetPoint_OutV3(shape, index);
  const Vector3 position = ReadVector3();
  CheckEngineMessages();
  return position;
}

int EngineShell::GetVertexBoneIndex(int model, int part, int triangle, int vertex) {
  m_Engine.Model_Part_Vertice_GetBoneData_OutV4(model, part, triangle, vertex);
  // W is copied before the message check and then named through NamedBone, e.g. W = 1.0 in a model
  // of 2 bones gives bone 1.
  const float w = m_Engine.GetW1();
  CheckEngineMessages();
  return NamedBone(w, GetBoneCount(model));
}

Matrix3 EngineShell::GetBoneAxes(int bone) {
  // Without SetEditedObjects, EditedModel and PreviewBoneFrame read as 0.
  m_Engine.Model_Bone_GetYAxis_OutV3(EditedModel(), bone);
  const Vector3 y = ReadVector3();
  CheckEngineMessages();
  m_Engine.Model_Bone_GetZAxis_OutV3(EditedModel(), bone);
  const Vector3 z = ReadVector3();
  CheckEngineMessages();
  return AxesFromYAndZ(y, z);
}

Matrix3 EngineShell::GetBoneFrameAxes(int bone) {
  m_Engine.BoneFrame_GetYAxis_OutV3(PreviewBoneFrame(), bone);
  const Vector3 y = ReadVector3();
  CheckEngineMessages();
  m_Engine.BoneFrame_GetZAxis_OutV3(PreviewBoneFrame(), bone);
  const Vector3 z = ReadVector3();
  CheckEngineMessages();
  return AxesFromYAndZ(y, z);
}

void EngineShell::SetInstanceVisibility(int instance, bool visible) {
  for (int channel = 0; channel < 16; ++channel) {
    // The engine takes -1 for visible and 0 for hidden.
    m_Engine.Instance_SetVisibility(instance, channel, visible ? -1 : 0);
    CheckEngineMessages();
  }
}
