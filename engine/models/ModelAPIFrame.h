// The frame every Model_ method of the control runs before its ModelClass operation: the model
// looked up by its reference number, then the indices checked in parameter order, then channels
// and names. Each failed check queues the method's own message, and the method then returns
// its failure result without touching the model.
#pragma once
#include "engine/core/CQUELMCtrl.h"
#include "engine/models/ModelStructs.h"

class ModelFrame {
 public:
  // Looks the model up; a failed lookup queues "<method>: <param> equals <id> and is not a
  // valid Model reference." after the lookup's own message.
  ModelFrame(CQUELMCtrl& ctrl, const char16_t* method, int id, const char16_t* param = u"Model");
  // For a record the method looked up itself (before a second reference): null reports as above.
  ModelFrame(CQUELMCtrl& ctrl, const char16_t* method, int id, const char16_t* param,
             Model_Struct* record);

  explicit operator bool() const { return m_pRecord != nullptr; }
  Model_Struct* Record() const { return m_pRecord; }
  ModelClass& Model() const { return m_pRecord->Model; }

  // Index checks, each against the model's current count; the compound ones check the outer
  // index first (part before triangle, shape before point).
  bool Part(int part) const;
  bool Triangle(int part, int triangle) const;
  bool Bone(int bone) const;
  bool Shape(int shape) const;
  bool Point(int shape, int point) const;
  bool TextureChannel(int channel) const;
  bool ShaderChannel(int channel) const;
  // The string buffer's text when it is a legal name, else null after "<method>: Names in models
  // may not contain illegal characters. ..." naming what (part, bone or Shape).
  const char16_t* Name(const char16_t* what) const;

  CQUELMCtrl& Ctrl;
  const char16_t* const Method;
  const int ID;

 private:
  bool Channel(int channel, const char16_t* format) const;
  Model_Struct* m_pRecord;
};

// Vectors the _OutV3 and _OutV4 methods put into X1, Y1, Z1 (, W1) after clearing all 16.
inline void PutRegisters(CQUELMCtrl& ctrl, const ModelFloat3& v) { ctrl.SetRegister1(v.X, v.Y, v.Z, 0.0f); }
inline void PutRegisters(CQUELMCtrl& ctrl, const ModelFloat4& v) { ctrl.SetRegister1(v.X, v.Y, v.Z, v.W); }
