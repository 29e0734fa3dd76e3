// The hosts' module beside their forms for talking to the engine beyond plain numbers: it shows
// the engine's waiting messages in one box, moves text through the string buffer one ANSI code
// at a time, reads vectors and matrices back from the vector registers and wraps the small
// queries on models that the editor asks everywhere.
#pragma once
#include <vector>

#include "hosts/engineshell/ValueRecords.h"
#include "engine/core/QUELMFacade.h"
#include "platform/os/WideText.h"

// The title of the box that shows the engine's messages.
inline constexpr const char16_t* kEngineMessagesTitle = u"Messages from the graphics engine!";
// The engine keeps at most this many waiting messages and drops the later ones.
inline constexpr size_t kEngineMessageSlots = 32;

// The messages of one box: each text once, where it first came, and a count of the repeats (a
// message that repeats one shown before, as the same missing file named by part after part, is
// not shown again), so that a long run of the same message costs one text.
class GatheredMessages {
 public:
  void Add(const WString& message);
  // The box's text: the messages one empty line apart, then a paragraph that counts the repeats
  // left out, then note when it is not empty.
  WString Text(const WString& note = WString()) const;

 private:
  std::vector<WString> m_Shown;
  size_t m_Repeats = 0;
};

class EngineShell {
 public:
  explicit EngineShell(QUELMFacade& engine) : m_Engine(engine) {}

  // The editor's edited model and preview bone frame, which the queries naming no model use;
  // the values are read at each call, so they follow the editor's changes.
  void SetEditedObjects(const int* model, const int* boneFrame) {
    m_pModel = model;
    m_pBoneFrame = boneFrame;
  }

  // Shows every waiting message, oldest first and one empty line apart, in one modal box with
  // the stop icon: each message once, where it first came, then how many repeats were left out,
  // then, for a box of as many messages as the engine keeps, that later ones may have been
  // dropped. With none waiting it makes one engine call and shows nothing.
  void CheckEngineMessages() { ShowEngineMessages(TakeEngineMessages()); }
  // The two halves of CheckEngineMessages, for a caller that decides after a step whether its
  // messages are to be shown: the waiting messages, oldest first, taken from the engine; and
  // the box of messages taken (none: no box).
  std::vector<WString> TakeEngineMessages();
  void ShowEngineMessages(const std::vector<WString>& messages);
  // Sets the buffer's length, then writes each character's ANSI code (63 for a character the
  // code page cannot hold) at its 1-based position.
  void SendString(const WString& text);
  // Reads the buffer's length once, then every code in rising order; a code outside 0..255,
  // which no ANSI character has, becomes "?".
  WString ReceiveString();

  // Register readers, to be called right after the method that filled the registers.
  Vector3 ReadVector3();
  Vector4 ReadVector4();
  Matrix4 ReadMatrix4();

  // Queries; each ends with CheckEngineMessages.
  int GetPartCount(int model);
  int GetTriangleCount(int model, int part);
  int GetBoneCount(int model);
  // The bone that an index names in a model of boneCount bones: the index rounded down when that
  // is 0 to boneCount - 1, otherwise -1 (an index below 0, past the last bone or not a number
  // names none). The one rule for a bone's parent index and a vertex's bone index.
  static int NamedBone(double index, int boneCount);
  // A bone's parent: the bone its parent index names, -1 for none. The model keeps any parent
  // index a file or a host gave it; one past the last bone or below -1 reads as no parent here,
  // so that no bone of that index is asked for.
  int GetBoneParent(int model, int bone);
  int GetShapeCount(int model);
  bool IsVertexSelected(int model, int part, int triangle, int vertex);
  Vector3 GetVertexPos(int model, int part, int triangle, int vertex);
  Vector3 GetShapePoint(int model, int shape, int point);
  Vector3 GetConvexHullPoint(int shape, int index);
  // The bone a vertex is bound to: the bone that W of its bone data names, -1 for an unbound
  // vertex and for one whose W names no bone of the model.
  int GetVertexBoneIndex(int model, int part, int triangle, int vertex);
  // A bone's axes as rows X, Y, Z with X = normalised Y x Z ((0, 0, 1) for parallel axes): of
  // the edited model, or of the preview bone frame.
  Matrix3 GetBoneAxes(int bone);
  Matrix3 GetBoneFrameAxes(int bone);
  // Sets the instance's visibility in all 16 shader channels, checking messages after each.
  void SetInstanceVisibility(int instance, bool visible);

 private:
  int EditedModel() const { return m_pModel ? *m_pModel : 0; }
  int PreviewBoneFrame() const { return m_pBoneFrame ? *m_pBoneFrame : 0; }

  QUELMFacade& m_Engine;
  const int* m_pModel = nullptr;
  const int* m_pBoneFrame = nullptr;
};
