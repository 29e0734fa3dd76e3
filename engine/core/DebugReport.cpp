// The Debug_ methods: the text report of everything the engine holds, written in two passes
// (measure, then fill the string buffer resized once to the measured length), and the counters
// of the last render.
#include <cstdarg>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/ExternalRecords.h"
#include "engine/render/DrawSurfaces.h"
#include "engine/sound/SoundClass.h"
#include "platform/os/WideText.h"

namespace {
// Name tables indexed by a record's type code; NameOf turns any code outside them into "Unknown".
const char16_t* const kShapeTypes[] = {u"Box", u"Sphere", u"StaticPlane", u"Cylinder", u"Capsule",
                                       u"Cone", u"HeightField", u"Compound", u"ConvexHull"};
const char16_t* const kConstraintTypes[] = {u"PointToPoint_1", u"PointToPoint_2", u"Hinge_1",
                                            u"Hinge_2", u"Slider_1", u"Slider_2", u"ConeTwist_1",
                                            u"ConeTwist_2", u"6DOF_1", u"6DOF_2"};
const char16_t* const kShaderTypes[] = {u"Material", u"PostEffect", u"Draw", u"Line"};
const char16_t* const kLightTypes[] = {u"Point", u"Sun", u"Spot", u"Spot_Atlas",
                                       u"Spot_Shadow", u"Spot_Atlas_Shadow", u"Sun_Shadow_SingleLayer"};

// The bound is the array's own length, so a light type of 9 against seven light names gives
// "Unknown".
template <size_t N>
const char16_t* NameOf(const char16_t* const (&names)[N], int value) {
  return value >= 0 && value < static_cast<int>(N) ? names[value] : u"Unknown";
}

}  // namespace

// ---- writer ----

void CQUELMCtrl::DebugReportAppend(const char16_t* text) {
  // In the measure pass only the length is counted and nothing is written.
  int n = static_cast<int>(wcslen16(text));
  if (m_DebugReportMeasureOnly) {
    m_DebugReportMeasuredLength += n;
    return;
  }
  // The fill pass never writes past what the measure pass counted.
  for (int i = 0; i < n && m_DebugReportPosition < m_StringBuffer.m_Length; ++i)
    m_StringBuffer.m_pCharacters[m_DebugReportPosition++] = text[i];
}

// Every line ends with a carriage return and a line feed, counted as two characters in both
// passes.
void CQUELMCtrl::DebugReportAppendLineBreak() { DebugReportAppend(u"\r\n"); }

void CQUELMCtrl::DebugReportAppendLine(const char16_t* text) {
  DebugReportAppend(text);
  DebugReportAppendLineBreak();
}

void CQUELMCtrl::DebugReportAppendYesNo(const char16_t* label, bool value) {
  DebugReportAppend(label);
  DebugReportAppendLine(value ? u"Yes" : u"No");
}

// Formats into the message queue's shared format buffer, at most MessageQueue::kFormatBufferSize
// characters, then appends the result after the label as one line. The same buffer serves every
// formatted line.
void CQUELMCtrl::DebugReportAppendFormatted(const char16_t* label, const char16_t* format, ...) {
  DebugReportAppend(label);
  va_list args;
  va_start(args, format);
  vswprintf_s(m_pMessageQueue->FormatBuffer(), MessageQueue::kFormatBufferSize, format, args);
  va_end(args);
  DebugReportAppendLine(m_pMessageQueue->FormatBuffer());
}

// Used both for listed draw surfaces and for the engine's final surface.
void CQUELMCtrl::DebugReportDimensions(const char16_t* label, const DrawSurface_Struct& s) {
  // The size the surface takes now, computed as its sizing computes it.
  DebugReportAppendFormatted(label, u"%ix%i", DrawSurface_ComputedWidth(m_EngineCore, s),
                             DrawSurface_ComputedHeight(m_EngineCore, s));
}

// ---- records ----

void CQUELMCtrl::DebugReportRecord(DrawSurface_Struct* r) {
  DebugReportAppendFormatted(u"    Use count: ", u"%i", r->Header.UseCount);
  DebugReportAppendFormatted(u"    Material use count: ", u"%i", r->m_MaterialUseCount);
  DebugReportDimensions(u"    Current dimensions: ", *r);
  DebugReportAppendYesNo(u"    Auto sized: ", r->m_IsAutoSized);
  // The multipliers and adders are listed only for an auto-sized surface.
  if (r->m_IsAutoSized) {
    DebugReportAppendFormatted(u"      Width multiplier: ", u"%f", r->m_WidthMultiplier);
    DebugReportAppendFormatted(u"      Height multiplier: ", u"%f", r->m_HeightMultiplier);
    DebugReportAppendFormatted(u"      Width adder: ", u"%i", r->m_WidthAdder);
    DebugReportAppendFormatted(u"      Height adder: ", u"%i", r->m_HeightAdder);
  }
  DebugReportAppendFormatted(u"    Number of depth buffers: ", u"%i", r->m_NumberOfDepthBuffers);
  DebugReportAppendYesNo(u"    Extra color buffer: ", r->m_HasExtraColorBuffer);
  DebugReportAppendYesNo(u"    Has content: ", r->m_HasContent);
}

void CQUELMCtrl::DebugReportRecord(CPUSurface_Struct* r) {
  DebugReportAppendFormatted(u"    Dimensions: ", u"%ix%i", r->m_Width, r->m_Height);
}

void CQUELMCtrl::DebugReportRecord(Texture_Struct* r) {
  DebugReportAppendFormatted(u"    Use count: ", u"%i", r->Header.UseCount);
  DebugReportAppendYesNo(u"    Locked: ", r->m_Locked);
  DebugReportAppend(u"    Filename: ");
  DebugReportAppendLine(r->m_FileName);
  DebugReportAppendFormatted(u"    Dimensions: ", u"%ix%i", r->m_Width, r->m_Height);
}

void CQUELMCtrl::DebugReportRecord(Shader_Struct* r) {
  DebugReportAppendFormatted(u"    Use count: ", u"%i", r->Header.UseCount);
  DebugReportAppendYesNo(u"    Locked: ", r->m_Locked);
  DebugReportAppendYesNo(u"    Compiled: ", r->m_Compiled);
  DebugReportAppend(u"    Filename: ");
  DebugReportAppendLine(r->m_FileName);
  DebugReportAppend(u"    Shader type: ");
  DebugReportAppendLine(NameOf(kShaderTypes, r->m_ShaderType));
}

void CQUELMCtrl::DebugReportRecord(RigidBody_Struct* r) {
  DebugReportAppendFormatted(u"    Use count: ", u"%i", r->Header.UseCount);
  if (r->m_pShape) {
    DebugReportAppendFormatted(u"    Collision shape's ID: ", u"%i", r->m_pShape->Header.ID);
    DebugReportAppend(u"        Collision shape's type: ");
    DebugReportAppendLine(NameOf(kShapeTypes, r->m_pShape->m_Type));
  }
  DebugReportAppendFormatted(u"    Linear mass: ", u"%f", r->m_LinearMass);
  DebugReportAppendFormatted(u"    Local inertia: ", u"(%f, %f, %f)", r->m_LocalInertia[0],
                             r->m_LocalInertia[1], r->m_LocalInertia[2]);
  // A rigid body without a physics body reports flags and state 0, so it reads as not static, not
  // kinematic and active.
  int flags = r->m_pBody ? r->m_pBody->getCollisionFlags() : 0;
  int state = r->m_pBody ? r->m_pBody->getActivationState() : 0;
  // Bits 1 and 2 of the physics library's collision flags mark static and kinematic objects.
  // Activation states 2 and 5, sleeping and simulation disabled, count as inactive.
  DebugReportAppendYesNo(u"    Static: ", flags & 1);
  DebugReportAppendYesNo(u"    Kinematic: ", flags & 2);
  DebugReportAppendYesNo(u"    Active: ", state != 2 && state != 5);
}

void CQUELMCtrl::DebugReportRecord(Constraint_Struct* r) {
  DebugReportAppend(u"    Constraint type: ");
  DebugReportAppendLine(NameOf(kConstraintTypes, r->m_Type));
  // A missing body's line is left out rather than shown as 0.
  if (r->m_pBodyA) DebugReportAppendFormatted(u"    Body A's ID: ", u"%i", r->m_pBodyA->Header.ID);
  if (r->m_pBodyB) DebugReportAppendFormatted(u"    Body B's ID: ", u"%i", r->m_pBodyB->Header.ID);
}

void CQUELMCtrl::DebugReportRecord(CollisionShape_Struct* r) {
  DebugReportAppendFormatted(u"    Use count: ", u"%i", r->Header.UseCount);
  DebugReportAppend(u"    Shape type: ");
  DebugReportAppendLine(NameOf(kShapeTypes, r->m_Type));
  if (r->m_pCPUSurface) DebugReportAppendFormatted(u"    CPU surface's ID: ", u"%i", r->m_pCPUSurface->Header.ID);
  // The report's one change to the engine: an out-of-date inertia is computed first. Both
  // passes see the same value since the measure pass brings it up to date.
  if (!r->m_LocalInertiaUpToDate && r->m_pShape) {
    btVector3 inertia(0, 0, 0);
    // Inertia for mass 1 is the inertia per mass; the flag keeps later reports from computing it
    // again.
    r->m_pShape->calculateLocalInertia(1.0f, inertia);
    r->m_LocalInertiaPerMass[0] = inertia.x();
    r->m_LocalInertiaPerMass[1] = inertia.y();
    r->m_LocalInertiaPerMass[2] = inertia.z();
    r->m_LocalInertiaUpToDate = 1;
  }
  DebugReportAppendFormatted(u"    Local inertia per mass: ", u"(%f, %f, %f)", r->m_LocalInertiaPerMass[0],
                             r->m_LocalInertiaPerMass[1], r->m_LocalInertiaPerMass[2]);
}

void CQUELMCtrl::DebugReportRecord(Instance_Struct* r) {
  if (r->m_pModel) {
    DebugReportAppendFormatted(u"    Model's ID: ", u"%i", r->m_pModel->Header.ID);
    DebugReportAppend(u"        Model's filename: ");
    DebugReportAppendLine(r->m_pModel->Model.m_FileName);
  }
  if (r->m_pBoneFrame) {
    DebugReportAppendFormatted(u"    Bone frame's ID: ", u"%i", r->m_pBoneFrame->Header.ID);
  } else {
    DebugReportAppendLine(u"    No bone frame connected.");
  }
  if (r->m_pFollowedRigidBody) {
    DebugReportAppendFormatted(u"        Followed rigid body's ID: ", u"%i", r->m_pFollowedRigidBody->Header.ID);
    DebugReportAppend(u"            Collision shape's type: ");
    CollisionShape_Struct* shape = r->m_pFollowedRigidBody->m_pShape;
    // A followed body without a shape reads "Unknown", like a type code outside the table.
    DebugReportAppendLine(shape ? NameOf(kShapeTypes, shape->m_Type) : u"Unknown");
  } else {
    DebugReportAppendLine(u"    No rigid body followed.");
  }
  DebugReportAppendFormatted(u"    Color in RGBA: ", u"(%f, %f, %f, %f)", r->m_Color[0], r->m_Color[1],
                             r->m_Color[2], r->m_Color[3]);
}

void CQUELMCtrl::DebugReportRecord(Model_Struct* r) {
  ModelClass& m = r->Model;
  DebugReportAppend(u"    Filename: ");
  DebugReportAppendLine(m.m_FileName);
  DebugReportAppendFormatted(u"    Use count: ", u"%i", r->Header.UseCount);
  DebugReportAppend(u"    Filter type: ");
  // Filter type 1 reads Alpha and any other value None; culling type 1 is AABB, 2 is Radius and
  // anything else None.
  DebugReportAppendLine(m.m_FilterType == 1 ? u"Alpha" : u"None");
  DebugReportAppend(u"    Bounding shape: ");
  DebugReportAppendLine(m.m_CullingType == 1 ? u"AABB" : m.m_CullingType == 2 ? u"Radius" : u"None");
  DebugReportAppendFormatted(u"    Bound multiplier: ", u"%f", m.m_BoundMultiplier);
  DebugReportAppendFormatted(u"    Number of parts: ", u"%i", m.m_PartCount);
  // Each part writes its index, name and triangle count, so a model's report grows with its parts
  // and bones.
  for (int i = 0; i < m.m_PartCount; ++i) {
    DebugReportAppendFormatted(u"      Part[", u"%i]:", i);
    DebugReportAppend(u"        Name: ");
    DebugReportAppendLine(m.GetPartName(i));
    DebugReportAppendFormatted(u"        Triangles: ", u"%i", m.GetTriangleCountFromPart(i));
  }
  DebugReportAppendFormatted(u"    Number of bones: ", u"%i", m.m_BoneCount);
  for (int i = 0; i < m.m_BoneCount; ++i) {
    DebugReportAppendFormatted(u"      Bone[", u"%i]:", i);
    DebugReportAppend(u"        Name: ");
    DebugReportAppendLine(m.GetBoneName(i));
  }
}

void CQUELMCtrl::DebugReportRecord(Camera_Struct* r) {
  DebugReportAppendFormatted(u"    Position: ", u"(%f, %f, %f)", r->m_Position[0], r->m_Position[1], r->m_Position[2]);
  DebugReportAppendFormatted(u"    Target: ", u"(%f, %f, %f)", r->m_Target[0], r->m_Target[1], r->m_Target[2]);
  DebugReportAppendFormatted(u"    Up vector: ", u"(%f, %f, %f)", r->m_Up[0], r->m_Up[1], r->m_Up[2]);
  DebugReportAppendYesNo(u"    Orthogonal: ", r->m_Orthogonal);
  if (r->m_Orthogonal) {
    DebugReportAppendFormatted(u"        Half width: ", u"%f", r->m_HalfWidth);
    DebugReportAppendFormatted(u"        Half height: ", u"%f", r->m_HalfHeight);
  } else {
    DebugReportAppendFormatted(u"        FOV in radians: ", u"%f", r->m_FieldOfView);
    // Converts radians to degrees with 180/π as a float; π/4, for example, gives 45.000000, the
    // default camera's value in the tests.
    DebugReportAppendFormatted(u"        FOV in degrees: ", u"%f", r->m_FieldOfView * 57.295780181884765625f);
    DebugReportAppendYesNo(u"        Vertical FOV: ", r->m_FieldOfViewIsVertical);
  }
}

void CQUELMCtrl::DebugReportRecord(LightSource_Struct* r) {
  DebugReportAppend(u"    Type: ");
  DebugReportAppendLine(NameOf(kLightTypes, r->Type));
  DebugReportAppendFormatted(u"    Position: ", u"(%f, %f, %f)", r->Pos[0], r->Pos[1], r->Pos[2]);
  DebugReportAppendFormatted(u"    Radius: ", u"%f", r->Radius);
  DebugReportAppendFormatted(u"    Color: ", u"(%f, %f, %f)", r->Color[0], r->Color[1], r->Color[2]);
  DebugReportAppendFormatted(u"    Near clip: ", u"%f", r->NearClip);
  DebugReportAppendFormatted(u"    XAxis: ", u"(%f, %f, %f)", r->XAxis[0], r->XAxis[1], r->XAxis[2]);
  DebugReportAppendFormatted(u"    YAxis: ", u"(%f, %f, %f)", r->YAxis[0], r->YAxis[1], r->YAxis[2]);
  DebugReportAppendFormatted(u"    ZAxis: ", u"(%f, %f, %f)", r->ZAxis[0], r->ZAxis[1], r->ZAxis[2]);
  const float* t = r->TextureAtlasRect;
  DebugReportAppendFormatted(u"    Texture altas rect: ", u"(%f, %f, %f, %f)", t[0], t[1], t[2], t[3]);
  DebugReportAppendFormatted(u"    Shadow transparency: ", u"%f", r->ShadowTransparency);
  DebugReportAppendYesNo(u"    Can cast shadows: ", r->CanCastShadows);
  DebugReportAppendYesNo(u"    Has shadow allocation: ", r->HasShadowAllocation);
  const float* d = r->DepthAtlasRect;
  DebugReportAppendFormatted(u"    Depth altas rect: ", u"(%f, %f, %f, %f)", d[0], d[1], d[2], d[3]);
  // For an orthogonal light that can cast shadows, the two slope fields are printed as the half
  // width and half height.
  if (r->Orthogonal && r->CanCastShadows) {
    DebugReportAppendFormatted(u"    HalfWidth: ", u"%f", r->WidthSlope);
    DebugReportAppendFormatted(u"    HalfHeight: ", u"%f", r->HeightSlope);
  } else {
    DebugReportAppendFormatted(u"    Width slope: ", u"%f", r->WidthSlope);
    DebugReportAppendFormatted(u"    Height slope: ", u"%f", r->HeightSlope);
  }
}

void CQUELMCtrl::DebugReportRecord(SoundBuffer_Struct* r) {
  SoundClass* sound = r->pSoundClass;
  if (!sound) {  // a failed load left no sound: nothing more to read
    DebugReportAppendLine(u"    No sound loaded.");
    return;
  }
  DebugReportAppendYesNo(u"    Is 3D sound: ", sound->Is3D());
  DebugReportAppendYesNo(u"    Editable: ", sound->IsEditable());
  DebugReportAppendFormatted(u"    Original sample rate: ", u"%i", sound->GetSamplesPerSecond());
  DebugReportAppendFormatted(u"    Number of channels: ", u"%i", static_cast<int>(sound->GetNumberOfChannels()));
  DebugReportAppendFormatted(u"    Samples per channel: ", u"%i", sound->GetNumberOfSamplesPerChannel());
  // Every copy gets its own block; the position line appears only for a 3D sound.
  int copies = sound->GetNumberOfCopies();
  DebugReportAppendFormatted(u"    Number of copies: ", u"%i", copies);
  for (int i = 0; i < copies; ++i) {
    DebugReportAppendFormatted(u"      Copy[", u"%i]:", i);
    DebugReportAppendYesNo(u"        Playing: ", sound->IsPlaying(i));
    DebugReportAppendFormatted(u"        Speed: ", u"%f", sound->GetSpeed(i));
    DebugReportAppendFormatted(u"        Volume: ", u"%f", sound->GetVolume(i));
    if (sound->Is3D()) {
      float p[3] = {};
      sound->Get3DPosition(i, p);
      DebugReportAppendFormatted(u"        Position: ", u"(%f, %f, %f)", p[0], p[1], p[2]);
    }
  }
}

// Bone frames add no fields of their own, so their entries show only the kind's name and the ID.
void CQUELMCtrl::DebugReportRecord(BoneFrame_Struct*) {}

// ---- the report ----

template <class Record>
void CQUELMCtrl::DebugReportSection(int maxCountPerType) {
  using K = KindOf<Record>;
  // KindOf<Record> supplies the kind's collection and its singular and plural names. With more
  // than maxCountPerType records the section is one count line; otherwise each record is listed.
  // For example, two cameras with a maximum of 1 give "2 cameras are stored.", while with 2 both
  // are listed. A maximum of -1 counts every kind, even empty ones, and each section ends with a
  // blank line.
  StructCollection& c = K::Of(m_EngineCore);
  if (c.m_Count > maxCountPerType) {
    DebugReportAppendFormatted(u"  ", u"%i %s are stored.", c.m_Count, K::Plural);
  } else {
    for (int i = 0; i < c.m_Count; ++i) {
      Record* record = c.Get<Record>(i);
      DebugReportAppend(u"  ");
      DebugReportAppendLine(K::Name);
      DebugReportAppendFormatted(u"    ID: ", u"%i", record->Header.ID);
      DebugReportRecord(record);
    }
  }
  DebugReportAppendLineBreak();
}

void CQUELMCtrl::DebugReportProduce(int maxCountPerType) {
  EngineCore& e = m_EngineCore;
  // A stopped engine gives these two lines and nothing else, with no final line break.
  if (!e.m_Running) {
    DebugReportAppendLine(u"The engine is not running.");
    DebugReportAppend(u"Call Engine_Initiate.");
    return;
  }
  DebugReportAppendLine(u"Begin");
  DebugReportAppendLineBreak();
  DebugReportAppendLine(u"  Final draw surface");
  // The final draw surface always reads as ID 1, followed by its dimensions, depth buffers and
  // extra color buffer.
  DebugReportAppendLine(u"    ID: 1");
  DebugReportDimensions(u"    Current dimensions: ", e.m_SurfaceScreen);
  DebugReportAppendFormatted(u"    Number of depth buffers: ", u"%i", e.m_SurfaceScreen.m_NumberOfDepthBuffers);
  DebugReportAppendYesNo(u"    Extra color buffer: ", e.m_SurfaceScreen.m_HasExtraColorBuffer);
  DebugReportAppendLineBreak();
  // The kinds in the report's order.
  DebugReportSections<DrawSurface_Struct, CPUSurface_Struct, Texture_Struct, Shader_Struct,
                      RigidBody_Struct, Constraint_Struct, CollisionShape_Struct, Instance_Struct,
                      Model_Struct, Camera_Struct, LightSource_Struct, SoundBuffer_Struct,
                      BoneFrame_Struct>(maxCountPerType);
  // No line break follows "End".
  DebugReportAppend(u"End");
}

// Produces the report twice: a measure pass that only sums lengths, one resize of the string
// buffer to that sum, then a fill pass that writes into it. Both passes must produce the same
// text. Output that grew between passes is cut at the measured length, and output that shrank
// leaves the buffer's tail unwritten. The collision shape's inertia update happens during the
// measure pass, so the fill pass sees the same value.
void CQUELMCtrl::Debug_PrintGeneralData_OutSB(int MaxCountPerType) {
  m_DebugReportMeasuredLength = 0;
  m_DebugReportPosition = 0;
  m_DebugReportMeasureOnly = 1;
  DebugReportProduce(MaxCountPerType);
  ResizeStringBuffer(m_DebugReportMeasuredLength);
  m_DebugReportMeasureOnly = 0;
  DebugReportProduce(MaxCountPerType);
}

// The counters of the last render exist only while the engine runs.
#define QUELM_RUNNING_COUNTER(name, member) \
  int CQUELMCtrl::name() { return NotRunning(u"" #name) ? 0 : m_EngineCore.member; }
// While the engine is stopped each counter returns 0 and, as the tests show, queues one message.
QUELM_RUNNING_COUNTER(Debug_GetLastNumberOfVisibleLightSources, m_LastNumberOfVisibleLightSources)
QUELM_RUNNING_COUNTER(Debug_GetLastNumberOfCulledLightSources, m_LastNumberOfCulledLightSources)
QUELM_RUNNING_COUNTER(Debug_GetLastNumberOfVisibleInstances, m_LastNumberOfVisibleInstances)
QUELM_RUNNING_COUNTER(Debug_GetLastNumberOfCulledInstances, m_LastNumberOfCulledInstances)
#undef QUELM_RUNNING_COUNTER

float CQUELMCtrl::Debug_GetPartAllocatedOfDepthAtlas() { return m_EngineCore.m_PartAllocatedOfDepthAtlas; }

// Reads the flag whether or not the engine runs, unlike the four counters above.
int CQUELMCtrl::Debug_WasDepthAtlasAllocationDenied() { return m_EngineCore.m_DepthAtlasAllocationDenied; }

// Names the seven Debug methods for QUELM_DISPATCH_FAMILY under the family Debug.
QUELM_DISPATCH_FAMILY(Debug, Debug_PrintGeneralData_OutSB, Debug_GetLastNumberOfVisibleLightSources,
                      Debug_GetLastNumberOfCulledLightSources, Debug_GetLastNumberOfVisibleInstances,
                      Debug_GetLastNumberOfCulledInstances, Debug_GetPartAllocatedOfDepthAtlas,
                      Debug_WasDepthAtlasAllocationDenied)
