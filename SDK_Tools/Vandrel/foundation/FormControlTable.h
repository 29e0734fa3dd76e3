// The form's controls that the views, tools, wiring and panels of other owners read or connect
// to, each with the control name it carries as its object name and the kind it must be. Every
// such lookup goes through this one table; the assembled editor checks at start-up that every
// control of the table exists with its kind, so a misspelled or missing control stops the start
// instead of reading as unchecked.
#pragma once
#include <QPointer>
#include <array>
#include <string>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QLabel;
class QListWidget;
class QObject;
class QWidget;

enum class FormControl : int {
  // Display options of the views.
  chShowModel, chShowBounds, chShowBones, chShowShapes, chPositionOnly,
  chDetailLevel, lblDetailLevelFloat, scBoneDeviation,
  scGridSize, lblGridSize, chBackSide,
  optUpAxis0, optUpAxis1, optUpAxis2, optUpAxis3, optUpAxis4, optUpAxis5,
  // Lists whose selection the views and tools follow.
  listParts, listBones, listShapes, fileSelectTexture,
  // The tools' and shape tool's controls that other owners read.
  chAutoNormals, opTool14, optShape0, optShape1, optShape2, optShape3,
  // The bone panel's.
  chTransformA, chTransformB,
  // The tools' option controls, whose states the tools and views read.
  chAlignToGrid, chAlignToVertices, opt90CCW, opt180CW, opt90CW, optStanding, chUV1, chUV2,
  optVertical, optHorizontal, chFlip, chX, chY, chZ, optAngleRounding0, optAngleRounding1,
  optAngleRounding2, optAngleRounding3, chRoundedRot, cmdFinalizePolygon, cmdRemoveLastPoint,
  chEdges, scExtrudeDepth, optTriFan, optTriStrip, chDepthDrag, chRoundedScale,
  chShapeGraphical, chShapePhysical, scDetailLevel,
  // The parts panel's choice of the shader channel that the 3D view renders.
  optVisibleShaderChannel0, optVisibleShaderChannel1, optVisibleShaderChannel2, optVisibleShaderChannel3,
  optVisibleShaderChannel4, optVisibleShaderChannel5, optVisibleShaderChannel6, optVisibleShaderChannel7,
  optVisibleShaderChannel8, optVisibleShaderChannel9, optVisibleShaderChannel10, optVisibleShaderChannel11,
  optVisibleShaderChannel12, optVisibleShaderChannel13, optVisibleShaderChannel14, optVisibleShaderChannel15,
  kCount
};

enum class FormControlKind { Button, Slider, List, Label };

struct FormControlEntry {
  FormControl Id;
  const char* Name;
  FormControlKind Kind;
};

// The table, in the order of FormControl.
#define VANDREL_CONTROL(name, kind) FormControlEntry{FormControl::name, #name, FormControlKind::kind}
inline constexpr std::array<FormControlEntry, size_t(FormControl::kCount)> kFormControls = {{
    VANDREL_CONTROL(chShowModel, Button),
    VANDREL_CONTROL(chShowBounds, Button),
    VANDREL_CONTROL(chShowBones, Button),
    VANDREL_CONTROL(chShowShapes, Button),
    VANDREL_CONTROL(chPositionOnly, Button),
    VANDREL_CONTROL(chDetailLevel, Slider),
    VANDREL_CONTROL(lblDetailLevelFloat, Label),
    VANDREL_CONTROL(scBoneDeviation, Slider),
    VANDREL_CONTROL(scGridSize, Slider),
    VANDREL_CONTROL(lblGridSize, Label),
    VANDREL_CONTROL(chBackSide, Button),
    VANDREL_CONTROL(optUpAxis0, Button),
    VANDREL_CONTROL(optUpAxis1, Button),
    VANDREL_CONTROL(optUpAxis2, Button),
    VANDREL_CONTROL(optUpAxis3, Button),
    VANDREL_CONTROL(optUpAxis4, Button),
    VANDREL_CONTROL(optUpAxis5, Button),
    VANDREL_CONTROL(listParts, List),
    VANDREL_CONTROL(listBones, List),
    VANDREL_CONTROL(listShapes, List),
    VANDREL_CONTROL(fileSelectTexture, List),
    VANDREL_CONTROL(chAutoNormals, Button),
    VANDREL_CONTROL(opTool14, Button),
    VANDREL_CONTROL(optShape0, Button),
    VANDREL_CONTROL(optShape1, Button),
    VANDREL_CONTROL(optShape2, Button),
    VANDREL_CONTROL(optShape3, Button),
    VANDREL_CONTROL(chTransformA, Button),
    VANDREL_CONTROL(chTransformB, Button),
    VANDREL_CONTROL(chAlignToGrid, Button),
    VANDREL_CONTROL(chAlignToVertices, Button),
    VANDREL_CONTROL(opt90CCW, Button),
    VANDREL_CONTROL(opt180CW, Button),
    VANDREL_CONTROL(opt90CW, Button),
    VANDREL_CONTROL(optStanding, Button),
    VANDREL_CONTROL(chUV1, Button),
    VANDREL_CONTROL(chUV2, Button),
    VANDREL_CONTROL(optVertical, Button),
    VANDREL_CONTROL(optHorizontal, Button),
    VANDREL_CONTROL(chFlip, Button),
    VANDREL_CONTROL(chX, Button),
    VANDREL_CONTROL(chY, Button),
    VANDREL_CONTROL(chZ, Button),
    VANDREL_CONTROL(optAngleRounding0, Button),
    VANDREL_CONTROL(optAngleRounding1, Button),
    VANDREL_CONTROL(optAngleRounding2, Button),
    VANDREL_CONTROL(optAngleRounding3, Button),
    VANDREL_CONTROL(chRoundedRot, Button),
    VANDREL_CONTROL(cmdFinalizePolygon, Button),
    VANDREL_CONTROL(cmdRemoveLastPoint, Button),
    VANDREL_CONTROL(chEdges, Button),
    VANDREL_CONTROL(scExtrudeDepth, Slider),
    VANDREL_CONTROL(optTriFan, Button),
    VANDREL_CONTROL(optTriStrip, Button),
    VANDREL_CONTROL(chDepthDrag, Button),
    VANDREL_CONTROL(chRoundedScale, Button),
    VANDREL_CONTROL(chShapeGraphical, Button),
    VANDREL_CONTROL(chShapePhysical, Button),
    VANDREL_CONTROL(scDetailLevel, Slider),
    VANDREL_CONTROL(optVisibleShaderChannel0, Button),
    VANDREL_CONTROL(optVisibleShaderChannel1, Button),
    VANDREL_CONTROL(optVisibleShaderChannel2, Button),
    VANDREL_CONTROL(optVisibleShaderChannel3, Button),
    VANDREL_CONTROL(optVisibleShaderChannel4, Button),
    VANDREL_CONTROL(optVisibleShaderChannel5, Button),
    VANDREL_CONTROL(optVisibleShaderChannel6, Button),
    VANDREL_CONTROL(optVisibleShaderChannel7, Button),
    VANDREL_CONTROL(optVisibleShaderChannel8, Button),
    VANDREL_CONTROL(optVisibleShaderChannel9, Button),
    VANDREL_CONTROL(optVisibleShaderChannel10, Button),
    VANDREL_CONTROL(optVisibleShaderChannel11, Button),
    VANDREL_CONTROL(optVisibleShaderChannel12, Button),
    VANDREL_CONTROL(optVisibleShaderChannel13, Button),
    VANDREL_CONTROL(optVisibleShaderChannel14, Button),
    VANDREL_CONTROL(optVisibleShaderChannel15, Button),
}};

#undef VANDREL_CONTROL

static_assert([] {
  for (size_t i = 0; i < kFormControls.size(); ++i)
    if (size_t(kFormControls[i].Id) != i) return false;
  return true;
}(), "kFormControls is in the order of FormControl");

inline const char* FormControlName(FormControl id) { return kFormControls[size_t(id)].Name; }
// Member i of a control array whose first member is first (optUpAxis0 + 3 is optUpAxis3).
inline FormControl FormControlAt(FormControl first, int i) { return FormControl(int(first) + i); }

class FormControlTable {
 public:
  // The form whose children the controls are; changing it forgets what was found.
  void SetRoot(QWidget* root);
  QWidget* Root() const { return m_Root; }

  // The control of the table under the root, or null while it does not exist (a partial form of
  // a test); the assembled editor has them all (Verify).
  QAbstractButton* Button(FormControl id);
  QAbstractSlider* Slider(FormControl id);
  QListWidget* List(FormControl id);
  QLabel* Label(FormControl id);

  // Reads of the common properties, with the value of a missing control given.
  bool IsChecked(FormControl id, bool missing);
  int Value(FormControl id, int missing);
  int ListIndex(FormControl id);
  int ListCount(FormControl id);

  // The names of the controls that are missing or of another kind, in table order.
  std::vector<std::string> Missing();
  // Throws std::runtime_error naming every missing control.
  void Verify();

 private:
  QObject* Find(FormControl id);

  QPointer<QWidget> m_Root;
  std::array<QPointer<QObject>, size_t(FormControl::kCount)> m_Found;
};
