// The Bones tab of the settings panel: the list of the edited model's bones (its selection is
// the active bone), the property boxes of the active bone, the buttons that delete, disconnect
// and reorder bones and bind vertices to them, and the bone editing the mouse tools call. It
// keeps every bone's object-space and parent-space positions consistent and moves descendants
// along. It also places the three display instances of every bone (body, Y axis marker, link
// to the parent) and shows or hides them with "Show bones".
#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <optional>

#include "SDK_Tools/Vandrel/operations/BoneOperations.h"
#include "SDK_Tools/Vandrel/shellinterface/GlobalData.h"
#include "platform/forms/FormControls.h"

class BonePanel final : public QWidget {
 public:
  static constexpr int kPropertyCount = 17;
  static constexpr int kMaxBones = 64;

  // The three display instances of every bone slot; entries that are 0 are left alone.
  struct DisplaySlots {
    std::array<int, kMaxBones> Bodies{}, YAxisMarkers{}, Links{};
  };

  BonePanel(EditorServices& services, GlobalData& data, QWidget* parent = nullptr);

  void SetDisplaySlots(const DisplaySlots& display) { m_Slots = display; }

  BoneOperations& Operations() { return m_Bones; }
  // The selected row of listBones, -1 when none.
  int ActiveBone() const { return m_List->ListIndex(); }
  bool TransformA() const { return m_TransformA->Value() == 1; }
  // "Preview bone animation": the amplitude of the bone animation preview, 0..100; the preview is
  // on from 1.
  int BoneDeviation() const { return m_BoneDeviation->Value(); }
  bool BonePreviewOn() const { return BoneDeviation() >= 1; }
  bool TransformB() const { return m_TransformB->Value() == 1; }

  void UpdateBoneList();
  void RefreshBonePanel();
  void ApplyBoneProperty(int index);
  WString GetNamelessName();
  // boneDragFrom is the bone the drag started on (-1 none); the new bone becomes its child.
  void CreateBone(const Vector3& start, const Vector3& end, const Vector3& upHint, const WString& name,
                  int boneDragFrom);
  bool IsBoneAncestor(int ancestor, int bone);
  void ConnectBones(int child, int parent);
  // Leaves the position as it was where places or axes beyond the float range give it none
  // within it; false when the parent's do (a bone's own place beyond the range is its own).
  bool UpdateParentSpacePos(int bone);
  void UpdateChildBonePositions();

  void cmdDeleteBone_Click();
  // Sorts the bones by inheritance and shows the new order.
  void cmdSortBones_Click() {
    m_Bones.SortBonesByInheritance();
    UpdateBoneList();
  }
  void cmdDisconnectBone_Click();
  void cmdMoveBoneEarlier_Click() { MoveActiveBone(-1); }
  void cmdMoveBoneLater_Click() { MoveActiveBone(1); }

  // Bone display.
  void UpdateBoneVisibility(int boneCount);
  void PlaceBoneInstances();
  void PlaceBoneInstance(int bone);

  // The property boxes' text and colour (edited orange, shown or applied light green).
  void SetBonePropertyText(int index, const WString& text, bool edited);
  WString GetBonePropertyText(int index, bool edited);

 private:
  QUELMFacade& Engine() { return m_S.Engine(); }
  int Model() const { return m_Data.Model; }
  void Check() { m_S.Shell().CheckEngineMessages(); }
  Vector3 BoneVector(void (QUELMFacade::*get)(int, int), int bone);
  // -1 for a root bone and for one whose parent index names no bone of the model.
  int Parent(int bone);
  float Length(int bone);
  WString BoneName(int bone);
  void SetObjectSpacePos(int bone, const Vector3& p);
  void SetParentSpacePos(int bone, const Vector3& p);
  // The object-space position bone's parent-space position gives under its parent, and whether
  // what it is made of (the parent's position and axes, the bone's parent-space position) is
  // all within the float range.
  struct Placement {
    Vector3 Position;
    bool FromFinite;
  };
  Placement PositionUnderParent(int bone, int parent);
  // An edit of a bone's numbers under way: what it can move, saved to take it back, and whether
  // a bone it moves was left where it was because its parent gives it no place within the float
  // range.
  struct NumberEdit {
    BoneOperations::BoneEditState Saved;
    bool LeftBehind = false;
  };
  // How the passes that move bones to where their parents put them ended: settled, still
  // moving after as many passes as there are bones (a loop of parents), or stopped at a place
  // that finite numbers took beyond the float range, where nothing of that bone was written.
  // With an edit, each bone moved is saved in it before it moves, along with its corners.
  enum class Settling { Settled, Cycle, OutOfRange };
  Settling SettleChildBonePositions(NumberEdit* edit = nullptr);
  void ShowCycleBox();
  // The object-space position from the parent-space one, within the edit; as
  // UpdateParentSpacePos, false when it was left as it was.
  bool UpdateObjectSpacePos(int bone, NumberEdit& edit);
  // The numbers of box index (1 to 13) applied to bone b, and its children moved along.
  Settling ApplyNumbers(int b, int index, const Vector3& typed, NumberEdit& edit);
  // The numbers typed into the group of boxes that index belongs to (a group of one fills X);
  // none when the text of any of them is no number, or when they all are numbers and one lies
  // beyond the float range, which beyondTheRange then tells.
  std::optional<Vector3> TypedNumbers(int index, bool& beyondTheRange);
  void ShowOutOfRangeBox();
  void ShowLeftBehindBox();
  void ShowNumber(int index, float value);
  void ShowVector(int first, const Vector3& v);
  void MoveActiveBone(int step);
  // The frame and the buttons as they follow the active bone b (-1 none).
  void ShowBoneControls(int b);
  void BuildControls();

  EditorServices& m_S;
  GlobalData& m_Data;
  BoneOperations m_Bones;
  DisplaySlots m_Slots;
  unsigned m_NameCounter = 0;

  FormListBox* m_List = nullptr;
  FormCheckBox* m_ShowBones = nullptr;
  FormCheckBox* m_TransformA = nullptr;
  FormScrollBar* m_BoneDeviation = nullptr;
  FormCheckBox* m_TransformB = nullptr;
  QPushButton *m_Sort = nullptr, *m_Delete = nullptr, *m_Earlier = nullptr, *m_Later = nullptr;
  QPushButton *m_Disconnect = nullptr, *m_SelectVertices = nullptr, *m_DeselectVertices = nullptr;
  QGroupBox* m_Frame = nullptr;
  QLabel* m_ParentName = nullptr;
  std::array<FormTextBox*, kPropertyCount> m_Boxes{};
};
