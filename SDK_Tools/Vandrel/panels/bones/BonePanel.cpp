// The Bones tab: its controls, the list and property display, and the bone editing.
#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/panels/bones/BonePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"
#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "platform/forms/QtText.h"
#include "platform/os/MessageBox.h"

namespace {

// Two positions closer than this count as equal.
constexpr float kSamePosition = 0.001f;
// The step limit of the walk up the parents, one more than the bones a model can have.
constexpr int kAncestorSteps = 65;
// The box of a typed number that would take a bone or a corner bound to one beyond the float range.
constexpr const char16_t* kOutOfRange =
    u"The value would move a bone or a vertex bound to a bone out of range. Nothing has been changed.";
// The box of an edit that left a position as it was because the parent gives it none in range.
constexpr const char16_t* kLeftBehind =
    u"The parent of a bone is out of range: the bone's position that would follow from it has been left as it was.";
// The first box of the user data group.
constexpr int kUserData = 14;

struct PropertyGroup {
  int First, Count;
  const char16_t* Label;
  const char16_t* Tip;  // %s stands for X, Y or Z in groups of three
};

constexpr PropertyGroup kGroups[] = {
    {0, 1, u"Name", u"The name of the bone."},
    {1, 1, u"Length", u"The length of the bone used for moving child bones"},
    {2, 3, u"Object space position", u"The %s element in the absolute position"},
    {5, 3, u"Parent space position", u"The %s element in the relative position"},
    {8, 3, u"Z axis (primary)", u"The %s element in the bone's main direction"},
    {11, 3, u"Y axis (rotation)", u"The %s element in the bone's secondary direction"},
    {14, 3, u"User data", u"The %s element in the bone's user data"},
};

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& tip = {}) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  if (!tip.isEmpty()) button->setToolTip(tip);
  return button;
}

// A frame from a main direction Z and a hint H: X = normalize(H x Z), Y = normalize(Z x X).
Vector3 FrameYAxis(const Vector3& z, const Vector3& hint) {
  const Vector3 x = NormalizeVector3(CrossProduct(hint, z));
  return NormalizeVector3(CrossProduct(z, x));
}

bool IsFinite(const Matrix3& m) { return IsFinite(m.XAxis) && IsFinite(m.YAxis) && IsFinite(m.ZAxis); }

}  // namespace

BonePanel::BonePanel(EditorServices& services, GlobalData& data, QWidget* parent)
    : QWidget(parent), m_S(services), m_Data(data), m_Bones(services) {
  setObjectName(QStringLiteral("BonePanel"));
  BuildControls();
  // No bone until a model's bones are listed.
  m_ShowBones->setVisible(false);
  ShowBoneControls(-1);
}

void BonePanel::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  m_List = new FormListBox(this);
  m_List->setObjectName(QString::fromLatin1(FormControlName(FormControl::listBones)));
  m_List->OnClick = [this] { RefreshBonePanel(); };
  layout->addWidget(m_List);

  auto* order = new QHBoxLayout();
  m_Earlier = MakeButton(this, "cmdMoveBoneEarlier", QStringLiteral("Earlier"));
  m_Later = MakeButton(this, "cmdMoveBoneLater", QStringLiteral("Later"));
  m_Delete = MakeButton(this, "cmdDeleteBone", QStringLiteral("Delete active bone"));
  order->addWidget(m_Earlier);
  order->addWidget(m_Later);
  order->addWidget(m_Delete);
  layout->addLayout(order);
  m_Sort = MakeButton(this, "cmdSortBones", QStringLiteral("Sort by inheritance"),
                      QStringLiteral("Sorting your bones by inheritance will reduce delays from reading before "
                                     "writing when updating bone positions in this order"));
  layout->addWidget(m_Sort);
  m_ShowBones = new FormCheckBox(QStringLiteral("Show bones"), this);
  m_ShowBones->setObjectName(QString::fromLatin1(FormControlName(FormControl::chShowBones)));
  m_ShowBones->SetValue(1);
  m_ShowBones->OnClick = [this] {
    const int count = Engine().Model_GetNumberOfBones(Model());
    Check();
    UpdateBoneVisibility(count);
  };
  layout->addWidget(m_ShowBones);
  auto* deviationLabel = new QLabel(QStringLiteral("Preview bone animation"), this);
  deviationLabel->setObjectName(QStringLiteral("lblAnimationDeviation"));
  layout->addWidget(deviationLabel);
  m_BoneDeviation = new FormScrollBar(Qt::Horizontal, this);
  m_BoneDeviation->setObjectName(QString::fromLatin1(FormControlName(FormControl::scBoneDeviation)));
  m_BoneDeviation->SetRange(0, 100);
  m_BoneDeviation->SetValue(0);
  layout->addWidget(m_BoneDeviation);

  m_Frame = new QGroupBox(this);
  m_Frame->setObjectName(QStringLiteral("frmBone"));
  auto* grid = new QGridLayout(m_Frame);
  int row = 0;
  for (const PropertyGroup& group : kGroups) {
    auto* label = new QLabel(ToQString(group.Label), m_Frame);
    label->setObjectName(QStringLiteral("lblInfo"));
    grid->addWidget(label, row++, 0, 1, 3);
    for (int k = 0; k < group.Count; ++k) {
      const int index = group.First + k;
      FormTextBox* box = MakePropertyBox(m_Frame, "txtBoneProperty", index, kBoxDesignedColor,
                                         [this, index] { ApplyBoneProperty(index); });
      box->setToolTip(ToQString(group.Tip).replace(QStringLiteral("%s"), QString(QChar(u"XYZ"[k]))));
      m_Boxes[size_t(index)] = box;
      grid->addWidget(box, row, group.Count == 3 ? k : 0, 1, group.Count == 3 ? 1 : 3);
    }
    ++row;
    if (group.First == 2) {
      // The parent sits between the object-space and the parent-space position.
      auto* parentLabel = new QLabel(QStringLiteral("Parent"), m_Frame);
      parentLabel->setObjectName(QStringLiteral("lblInfo"));
      m_ParentName = new QLabel(QStringLiteral("None"), m_Frame);
      m_ParentName->setObjectName(QStringLiteral("lblParentName"));
      m_ParentName->setToolTip(QStringLiteral("Change the parent using the bone connecting tool."));
      m_Disconnect = MakeButton(m_Frame, "cmdDisconnectBone", QStringLiteral("X"),
                                QStringLiteral("Click here to remove the connection to this bone."));
      grid->addWidget(parentLabel, row, 0);
      grid->addWidget(m_ParentName, row, 1);
      grid->addWidget(m_Disconnect, row++, 2);
    }
  }
  layout->addWidget(m_Frame);

  auto* adopt = new QGroupBox(QStringLiteral("Adopt vertices"), this);
  adopt->setObjectName(QStringLiteral("frmAdoptBone"));
  auto* adoptLayout = new QVBoxLayout(adopt);
  auto* assign = MakeButton(adopt, "cmdAssignVerticesToBone", QStringLiteral("Assign selected vertices to active bone"));
  auto* closest = MakeButton(adopt, "cmdAssignVerticesToClosestBone", QStringLiteral("Assign selected vertices to closest bone"));
  auto* unassign = MakeButton(adopt, "cmdUnassignVerticesFromBone", QStringLiteral("Unassign selected vertices from any bone"));
  m_SelectVertices = MakeButton(adopt, "cmdSelectVerticesInBone", QStringLiteral("Select it's vertices"));
  m_DeselectVertices = MakeButton(adopt, "cmdDeselectVerticesInBone", QStringLiteral("Deselect it's vertices"));
  m_TransformA = new FormCheckBox(QStringLiteral("Transform A vectors"), adopt);
  m_TransformA->setObjectName(QString::fromLatin1(FormControlName(FormControl::chTransformA)));
  m_TransformA->setToolTip(QStringLiteral("Uncheck this if your A vectors are not in bone space."));
  m_TransformA->SetValue(1);
  m_TransformB = new FormCheckBox(QStringLiteral("Transform B vectors"), adopt);
  m_TransformB->setObjectName(QString::fromLatin1(FormControlName(FormControl::chTransformB)));
  m_TransformB->setToolTip(QStringLiteral("Uncheck this if your B vectors are not in bone space."));
  m_TransformB->SetValue(1);
  for (QWidget* w : {static_cast<QWidget*>(assign), static_cast<QWidget*>(closest), static_cast<QWidget*>(unassign),
                     static_cast<QWidget*>(m_SelectVertices), static_cast<QWidget*>(m_DeselectVertices),
                     static_cast<QWidget*>(m_TransformA), static_cast<QWidget*>(m_TransformB)})
    adoptLayout->addWidget(w);
  layout->addWidget(adopt);
  layout->addStretch(1);

  const auto on = [this](QPushButton* button, void (BonePanel::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(m_Delete, &BonePanel::cmdDeleteBone_Click);
  on(m_Disconnect, &BonePanel::cmdDisconnectBone_Click);
  on(m_Earlier, &BonePanel::cmdMoveBoneEarlier_Click);
  on(m_Later, &BonePanel::cmdMoveBoneLater_Click);
  on(m_Sort, &BonePanel::cmdSortBones_Click);
  const auto onBones = [this](QPushButton* button, void (BoneOperations::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { (m_Bones.*handler)(); });
  };
  onBones(assign, &BoneOperations::cmdAssignVerticesToBone_Click);
  onBones(closest, &BoneOperations::cmdAssignVerticesToClosestBone_Click);
  onBones(unassign, &BoneOperations::cmdUnassignVerticesFromBone_Click);
  onBones(m_SelectVertices, &BoneOperations::cmdSelectVerticesInBone_Click);
  onBones(m_DeselectVertices, &BoneOperations::cmdDeselectVerticesInBone_Click);
}

// ---- engine reads and writes, each followed by the message check

Vector3 BonePanel::BoneVector(void (QUELMFacade::*get)(int, int), int bone) {
  (Engine().*get)(Model(), bone);
  const Vector3 v = m_S.Shell().ReadVector3();
  Check();
  return v;
}

int BonePanel::Parent(int bone) { return m_Bones.ParentOf(bone); }

float BonePanel::Length(int bone) {
  const float length = Engine().Model_Bone_GetLength(Model(), bone);
  Check();
  return length;
}

WString BonePanel::BoneName(int bone) {
  Engine().Model_Bone_GetName_OutSB(Model(), bone);
  const WString name = m_S.Shell().ReceiveString();
  Check();
  return name;
}

void BonePanel::SetObjectSpacePos(int bone, const Vector3& p) {
  Engine().Model_Bone_SetObjectSpacePos(Model(), bone, p.X, p.Y, p.Z);
  Check();
}

void BonePanel::SetParentSpacePos(int bone, const Vector3& p) {
  Engine().Model_Bone_SetParentSpacePos(Model(), bone, p.X, p.Y, p.Z);
  Check();
}

BonePanel::Placement BonePanel::PositionUnderParent(int bone, int parent) {
  const Vector3 from = m_Bones.GetBoneObjectSpacePos(parent), offset = m_Bones.GetBoneParentSpacePos(bone);
  const Matrix3 axes = m_Bones.GetBoneAxes(parent);
  return {AddVector3(from, BoneOperations::ToObjectSpace(offset, axes)),
          IsFinite(from) && IsFinite(offset) && IsFinite(axes)};
}

// ---- property boxes

void BonePanel::SetBonePropertyText(int index, const WString& text, bool edited) {
  SetPropertyBoxText(m_Boxes[size_t(index)], text, edited);
}

WString BonePanel::GetBonePropertyText(int index, bool edited) {
  return GetPropertyBoxText(m_Boxes[size_t(index)], edited);
}

void BonePanel::ShowNumber(int index, float value) {
  SetBonePropertyText(index, SingleText(value), false);
}

void BonePanel::ShowVector(int first, const Vector3& v) {
  ShowNumber(first, v.X);
  ShowNumber(first + 1, v.Y);
  ShowNumber(first + 2, v.Z);
}

std::optional<Vector3> BonePanel::TypedNumbers(int index, bool& beyondTheRange) {
  // Dots and commas both mark decimals.
  beyondTheRange = false;
  for (const PropertyGroup& group : kGroups) {
    if (index < group.First || index >= group.First + group.Count) continue;
    float v[3] = {0, 0, 0};
    bool beyond = false;
    for (int k = 0; k < group.Count; ++k) {
      const WString text = GetBonePropertyText(group.First + k, false);
      const std::optional<float> value = ParseNumber(text);
      if (value) v[k] = *value;
      else if (IsBeyondTheFloatRange(text)) beyond = true;
      else return std::nullopt;
    }
    beyondTheRange = beyond;
    if (beyond) return std::nullopt;
    return Vector3{v[0], v[1], v[2]};
  }
  return std::nullopt;
}

// ---- list and display of the active bone

void BonePanel::UpdateBoneList() {
  if (!m_Data.ModelOpen) return;
  const int n = m_Bones.GetBoneCount();
  const int keep = m_List->ListIndex() == -1 ? n - 1 : m_List->ListIndex();
  m_List->clear();
  UpdateBoneVisibility(n);
  for (int i = 0; i < n; ++i) m_List->AddItem(BoneName(i));
  if (n > 0) m_List->SetListIndex(keep < n - 1 ? keep : n - 1);
  m_ShowBones->setVisible(n > 0);
  m_Sort->setEnabled(!m_Bones.AreBonesSorted());
  RefreshBonePanel();
}

void BonePanel::RefreshBonePanel() {
  if (!m_Data.ModelOpen) return;
  const int b = ActiveBone();
  const bool hasBone = b > -1;
  if (hasBone) {
    SetBonePropertyText(0, BoneName(b), false);
    ShowNumber(1, Length(b));
    ShowVector(2, m_Bones.GetBoneObjectSpacePos(b));
    ShowVector(8, BoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, b));
    ShowVector(11, BoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, b));
    ShowVector(14, BoneVector(&QUELMFacade::Model_Bone_GetUserData_OutV3, b));
    const int p = Parent(b);
    const bool hasParent = p != -1;
    m_ParentName->setText(hasParent ? ToQString(BoneName(p)) : QStringLiteral("None"));
    m_Disconnect->setEnabled(hasParent);
    for (int i = 5; i <= 7; ++i) m_Boxes[size_t(i)]->setEnabled(hasParent);
    if (hasParent) {
      ShowVector(5, m_Bones.GetBoneParentSpacePos(b));
    } else {
      for (int i = 5; i <= 7; ++i) SetBonePropertyText(i, u"N/A", false);
    }
  }
  ShowBoneControls(b);
}

void BonePanel::ShowBoneControls(int b) {
  const bool hasBone = b > -1;
  if (!hasBone) m_Disconnect->setEnabled(false);
  m_Frame->setVisible(hasBone);
  m_Delete->setEnabled(hasBone);
  m_SelectVertices->setEnabled(hasBone);
  m_DeselectVertices->setEnabled(hasBone);
  m_Earlier->setEnabled(hasBone && b > 0);
  m_Later->setEnabled(hasBone && b < m_List->ListCount() - 1);
}

// ---- editing

void BonePanel::ApplyBoneProperty(int index) {
  const int b = ActiveBone();
  if (b == -1 || index < 0 || index >= kPropertyCount) return;
  // A text that is no number changes nothing: the boxes show the bone's values again. So does a
  // number beyond the float range, and a box says so.
  bool beyondTheRange = false;
  const std::optional<Vector3> typed = index == 0 ? Vector3{} : TypedNumbers(index, beyondTheRange);
  if (!typed) {
    if (beyondTheRange) ShowOutOfRangeBox();
    RefreshBonePanel();
    return;
  }
  if (index == 0) {
    m_S.Shell().SendString(GetBonePropertyText(0, false));
    Engine().Model_Bone_SetName_InSB(Model(), b);
    Check();
  } else if (index >= kUserData) {
    // User data moves nothing.
    Engine().Model_Bone_SetUserData(Model(), b, typed->X, typed->Y, typed->Z);
    Check();
  } else {
    // Numbers within the float range can still put this bone, the bones it moves or its
    // corners' bone data beyond it (a length along a far axis, an offset between two far
    // points): such an edit is taken back whole and refused. Only what the edit can move is
    // saved and looked at: this bone, the bones under it and the corners bound to them.
    NumberEdit edit;
    m_Bones.SaveBoneEditState(edit.Saved, b);
    const Settling settling = ApplyNumbers(b, index, *typed, edit);
    if (settling == Settling::OutOfRange || m_Bones.LeftTheFloatRange(edit.Saved)) {
      m_Bones.RestoreBoneEditState(edit.Saved);
      ShowOutOfRangeBox();
      RefreshBonePanel();
      return;
    }
    if (settling == Settling::Cycle) ShowCycleBox();
    if (edit.LeftBehind) ShowLeftBehindBox();
  }
  m_S.SetModified();
  UpdateBoneList();
  m_List->SetListIndex(b);
}

void BonePanel::ShowOutOfRangeBox() { MessageBoxW(nullptr, kOutOfRange, kEditorTitle, MB_OK | MB_ICONWARNING); }
void BonePanel::ShowLeftBehindBox() { MessageBoxW(nullptr, kLeftBehind, kEditorTitle, MB_OK | MB_ICONWARNING); }

BonePanel::Settling BonePanel::ApplyNumbers(int b, int index, const Vector3& typed, NumberEdit& edit) {
  QUELMFacade& engine = Engine();
  const int model = Model();
  if (index == 1) {
    const float length = typed.X;
    m_Bones.BeforeBoneChange(edit.Saved, b);
    engine.Model_Bone_SetLength(model, b, length);
    Check();
    m_Bones.AfterBoneChange(b);
    // Every direct child goes to the new end of its parent.
    for (int j = 0, n = m_Bones.GetBoneCount(); j < n; ++j) {
      if (Parent(j) != b) continue;
      const Vector3 r = m_Bones.GetBoneParentSpacePos(j);
      SetParentSpacePos(j, {r.X, r.Y, length});
    }
    return SettleChildBonePositions(&edit);
  }
  if (index <= 4) {
    m_Bones.BeforeBoneChange(edit.Saved, b);
    SetObjectSpacePos(b, typed);
    m_Bones.AfterBoneChange(b);
    edit.LeftBehind = !UpdateParentSpacePos(b);
    return SettleChildBonePositions(&edit);
  }
  if (index <= 7) {
    SetParentSpacePos(b, typed);
    edit.LeftBehind = !UpdateObjectSpacePos(b, edit);
    return SettleChildBonePositions(&edit);
  }
  if (index <= 10) {
    // A new main direction replaces the roll with the default one.
    const Vector3 z = NormalizeVector3(typed);
    const Vector3 y = FrameYAxis(z, BoneOperations::GetDefaultYAxis(z));
    m_Bones.BeforeBoneChange(edit.Saved, b);
    engine.Model_Bone_SetYAxis(model, b, y.X, y.Y, y.Z);
    Check();
    engine.Model_Bone_SetZAxis(model, b, z.X, z.Y, z.Z);
    Check();
    m_Bones.AfterBoneChange(b);
    return SettleChildBonePositions(&edit);
  }
  // The typed direction made perpendicular to the bone's Z axis, which stays.
  const Vector3 hint = NormalizeVector3(typed);
  const Vector3 z = BoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, b);
  const Vector3 y = FrameYAxis(z, hint);
  m_Bones.BeforeBoneChange(edit.Saved, b);
  engine.Model_Bone_SetYAxis(model, b, y.X, y.Y, y.Z);
  Check();
  m_Bones.AfterBoneChange(b);
  return SettleChildBonePositions(&edit);
}

WString BonePanel::GetNamelessName() {
  ++m_NameCounter;
  return u"Nameless #" + FromAnsi(std::to_string(m_NameCounter));
}

void BonePanel::CreateBone(const Vector3& start, const Vector3& end, const Vector3& upHint, const WString& name,
                           int boneDragFrom) {
  if (m_Bones.GetBoneCount() >= kMaxBones) {
    MessageBoxW(nullptr, u"The maximum number of bones is reached.", u"Error!", MB_ICONERROR);
    return;
  }
  m_S.AddToHistory(u"creating bone");
  m_S.Shell().SendString(name);
  const int b = Engine().Model_Bone_Create_InSB(Model());
  Check();
  if (b < 0) return;
  SetObjectSpacePos(b, start);
  Engine().Model_Bone_SetLength(Model(), b, DistanceVector3(start, end));
  Check();
  const Vector3 z = NormalizeVector3(SubtractVector3(end, start));
  const float d = DotProduct(z, NormalizeVector3(upHint));
  const Vector3 hint = (d >= -0.99f && d <= 0.99f) ? upHint : BoneOperations::GetDefaultYAxis(z);
  const Vector3 y = FrameYAxis(z, hint);
  Engine().Model_Bone_SetZAxis(Model(), b, z.X, z.Y, z.Z);
  Check();
  Engine().Model_Bone_SetYAxis(Model(), b, y.X, y.Y, y.Z);
  Check();
  if (boneDragFrom >= 0) ConnectBones(b, boneDragFrom);
  m_Bones.ValidateBone(b, true);
  m_S.SetModified();
  UpdateBoneList();
  m_List->SetListIndex(m_List->ListCount() - 1);
}

bool BonePanel::IsBoneAncestor(int ancestor, int bone) {
  int c = bone;
  for (int step = 0; step < kAncestorSteps; ++step) {
    if (c == -1) return false;
    c = Parent(c);
    if (c == ancestor) return true;
  }
  return false;
}

// The tab shows the new parent at once, and the sort button follows the new order of inheritance.
// A parent beyond the float range gives the child no position under it: the child keeps its
// place, and a box says so, as an edit of the tab does.
void BonePanel::ConnectBones(int child, int parent) {
  m_S.AddToHistory(u"connecting bones");
  Engine().Model_Bone_SetParentIndex(Model(), child, parent);
  Check();
  const bool placed = UpdateParentSpacePos(child);
  m_S.SetModified();
  UpdateBoneList();
  if (!placed) ShowLeftBehindBox();
}

bool BonePanel::UpdateParentSpacePos(int bone) {
  const int p = Parent(bone);
  if (p < 0) return true;
  const Vector3 at = m_Bones.GetBoneObjectSpacePos(bone), from = m_Bones.GetBoneObjectSpacePos(p);
  const Matrix3 axes = m_Bones.GetBoneAxes(p);
  const Vector3 offset = BoneOperations::ToBoneSpace(SubtractVector3(at, from), axes);
  // Finite numbers that give none are written, for the edit to find and refuse.
  if (!IsFinite(offset) && !(IsFinite(at) && IsFinite(from) && IsFinite(axes)))
    return IsFinite(from) && IsFinite(axes);
  SetParentSpacePos(bone, offset);
  return true;
}

bool BonePanel::UpdateObjectSpacePos(int bone, NumberEdit& edit) {
  const int p = Parent(bone);
  if (p < 0) return true;
  const Placement e = PositionUnderParent(bone, p);
  if (!IsFinite(e.Position) && !e.FromFinite) return false;
  m_Bones.BeforeBoneChange(edit.Saved, bone);
  SetObjectSpacePos(bone, e.Position);
  m_Bones.AfterBoneChange(bone);
  return true;
}

void BonePanel::UpdateChildBonePositions() {
  if (SettleChildBonePositions() == Settling::Cycle) ShowCycleBox();
}

BonePanel::Settling BonePanel::SettleChildBonePositions(NumberEdit* edit) {
  const int n = m_Bones.GetBoneCount();
  bool changed = false;
  for (int pass = 0; pass < n; ++pass) {
    changed = false;
    for (int j = 0; j < n; ++j) {
      const int p = Parent(j);
      if (p < 0) continue;
      const Placement e = PositionUnderParent(j, p);
      const Vector3 at = m_Bones.GetBoneObjectSpacePos(j);
      // A place beyond the float range is no place: its distance to any other is no number, so
      // the passes would never settle and seem to run round a cycle. Where finite numbers give
      // it, the edit would take the bone beyond the range. Where the parent is beyond it already
      // (as a file gave it), the bone stays where it is, and an edit that moves it says so.
      if (!IsFinite(e.Position)) {
        if (!IsFinite(at)) continue;
        if (e.FromFinite) return Settling::OutOfRange;
        if (edit && edit->Saved.Holds(j)) edit->LeftBehind = true;
        continue;
      }
      if (DistanceVector3(at, e.Position) <= kSamePosition) continue;
      changed = true;
      // A bone out of place before the edit moves too: it is saved before it moves.
      if (edit) m_Bones.BeforeBoneChange(edit->Saved, j);
      else m_Bones.BeforeBoneChange(j);
      SetObjectSpacePos(j, e.Position);
      m_Bones.AfterBoneChange(j);
    }
    if (!changed) return Settling::Settled;
  }
  return changed ? Settling::Cycle : Settling::Settled;
}

void BonePanel::ShowCycleBox() {
  MessageBoxW(nullptr,
              u"The skeleton seems to have a cycle because the worst case execution complexity for non cyclic "
              u"graphs was exceeded",
              kEditorTitle, MB_OK);
}

void BonePanel::cmdDeleteBone_Click() {
  const int b = ActiveBone();
  if (b == -1) return;
  m_S.AddToHistory(u"deleting bone");
  m_Bones.BeforeBoneChange(b);
  Engine().Model_Bone_Delete_PreserveOrder(Model(), b);
  Check();
  m_S.SetModified();
  UpdateBoneList();
}

void BonePanel::cmdDisconnectBone_Click() {
  const int b = ActiveBone();
  if (b == -1) return;
  m_S.AddToHistory(u"disconnecting bone from parent");
  SetParentSpacePos(b, {0, 0, 0});
  Engine().Model_Bone_SetParentIndex(Model(), b, -1);
  Check();
  m_S.SetModified();
  // A bone listed before its former parent may leave the bones sorted.
  UpdateBoneList();
}

void BonePanel::MoveActiveBone(int step) {
  const int i = ActiveBone(), j = i + step;
  if (i < 0 || j < 0 || j >= m_List->ListCount()) return;
  Engine().Model_Bone_SwapHierarchyOrder(Model(), std::min(i, j), std::max(i, j));
  Check();
  m_S.SetModified();
  UpdateBoneList();
  m_List->SetListIndex(j);
}
