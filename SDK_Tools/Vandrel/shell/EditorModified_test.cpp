// The modified flag on the assembled editor: Exit, New and Load ask about saving only when it is
// set, so every command that changes what a save would write sets it, and a command that finds
// nothing to change leaves it and the history alone. The History menu follows the history.
#include <QTest>

#include <functional>

#include "SDK_Tools/Vandrel/panels/table/TablePanel.h"
#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"

namespace {

class EditorModifiedTest : public EditorTest {
 protected:
  // A tetrahedron: four triangles in one part, four corners that span a volume.
  static constexpr const char* kTetrahedron =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";

  void Click(const char* name) {
    auto* button = Control<QPushButton>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
  }
  void Choose(const char* list, int index) {
    auto* box = Control<FormListBox>(list);
    ASSERT_NE(box, nullptr) << list;
    box->SetListIndex(index);
  }
  void AddBone(float x) {
    m_Form->Shell().SendString(u"Bone");
    const int bone = Engine().Model_Bone_Create_InSB(Model());
    Engine().Model_Bone_SetObjectSpacePos(Model(), bone, x, 0, 0);
    Engine().Model_Bone_SetLength(Model(), bone, 1);
    m_Form->CheckEngineMessages();
  }
  void AddBoxShape() {
    m_Form->Shell().SendString(u"Box");
    Engine().Model_Shape_Create_InSB(Model(), 0);
    m_Form->CheckEngineMessages();
  }
};

TEST_F(EditorModifiedTest, EveryCommandThatChangesTheModelMarksItModified) {
  OpenModel("Tetrahedron.obj", kTetrahedron);
  const WString saved = FromUtf8((m_Data.Root() / "Tetrahedron.vqt").string());
  {
    FileDialogScript dialogs({saved});
    Trigger(MenuId::mnuSaveAs);
  }
  ASSERT_EQ(m_Form->Data().ModelPath, saved) << Boxes();
  struct Case {
    const char* Name;
    std::function<void()> Prepare;  // runs before the flag is cleared
    std::function<void()> Run;
    bool Changes;  // the model changed: Modified is set; else the flag and the history stay
  } cases[] = {
      // Nothing to change: no bones to assign to, no vertex to unassign.
      {"closest bone without bones", [&] { Trigger(MenuId::mnuSelectAll); },
       [&] { Click("cmdAssignVerticesToClosestBone"); }, false},
      {"unassign without a selection", [&] { Trigger(MenuId::mnuSelectNothing); },
       [&] { Click("cmdUnassignVerticesFromBone"); }, false},
      // Undo and redo put another state in place of the saved one.
      {"undo",
       [&] {
         Trigger(MenuId::mnuSelectAll);
         Trigger(MenuId::mnuFlip);
       },
       [&] { Trigger(MenuId::mnuUndo); }, true},
      {"redo", {}, [&] { Trigger(MenuId::mnuRedo); }, true},
      {"cube projection", [&] { Trigger(MenuId::mnuSelectAll); },
       [&] { Trigger(MenuId::mnuBoxTextureProjection); }, true},
      {"convex hull", {}, [&] { Click("cmdCreateConvexHull"); }, true},
      {"moving a shape",
       [&] {
         AddBoxShape();
         m_Form->UpdateTitleAndLists();
         Choose("listShapes", 1);
       },
       [&] { Click("cmdMoveShapeUp"); }, true},
      {"moving a shape's point",
       [&] {
         Choose("listShapes", 1);  // the hull
         Choose("listPoints", 1);
       },
       [&] { Click("cmdMovePointUp"); }, true},
      {"deleting a shape's point", [&] { Choose("listPoints", 0); }, [&] { Click("cmdDeletePoint"); }, true},
      {"deleting a shape", [&] { Choose("listShapes", 0); }, [&] { Click("cmdDeleteShape"); }, true},
      {"triangle earlier",
       [&] {
         auto* table = dynamic_cast<VertexTablePicture*>(Control<QWidget>("picVertexTable"));
         ASSERT_NE(table, nullptr);
         table->OnMouseDown(1, 0, 100, 3 * VertexTablePanel::kRowHeight + 10);  // triangle 1
       },
       [&] { Click("cmdRenderTriEarlier"); }, true},
      {"detail levels", {}, [&] { Click("cmdSetDetailLevelVisibility0"); }, true},
      {"bound multiplier",
       [&] {
         auto* box = Control<FormTextBox>("txtModelProperty0");
         ASSERT_NE(box, nullptr);
         box->SetText(u"2");
       },
       [&] { QTest::keyClick(Control<QWidget>("txtModelProperty0"), Qt::Key_Return); }, true},
      {"bone earlier",
       [&] {
         AddBone(0);
         AddBone(1);
         m_Form->UpdateTitleAndLists();
         Choose("listBones", 1);
       },
       [&] { Click("cmdMoveBoneEarlier"); }, true},
      {"sorting bones",
       [&] {
         Engine().Model_Bone_SetParentIndex(Model(), 0, 1);
         m_Form->UpdateTitleAndLists();
       },
       [&] { Click("cmdSortBones"); }, true},
      {"disconnecting a bone", [&] { Choose("listBones", 1); }, [&] { Click("cmdDisconnectBone"); }, true},
      {"validating a bone that needs a repair",
       [&] { Engine().Model_Bone_SetZAxis(Model(), 0, 0, 0, 2); },
       [&] { Trigger(MenuId::mnuValidateBones); }, true},
  };
  for (const Case& c : cases) {
    if (c.Prepare) c.Prepare();
    m_Form->Data().Modified = false;
    const int steps = m_Form->History().HistoryCount();
    m_Boxes.Clear();
    c.Run();
    EXPECT_EQ(m_Form->Data().Modified, c.Changes) << c.Name << "\n" << Boxes();
    if (!c.Changes) { EXPECT_EQ(m_Form->History().HistoryCount(), steps) << c.Name; }
  }
}

TEST_F(EditorModifiedTest, TheUndoItemForgetsTheStepsOfTheModelBefore) {
  const WString first = WriteFile("First.obj", kTetrahedron);
  LoadThroughMenu(first);
  Trigger(MenuId::mnuSelectAll);
  Trigger(MenuId::mnuFlip);
  ASSERT_EQ(m_Form->Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo flipping triangles"));
  m_Form->Data().Modified = false;
  LoadThroughMenu(WriteFile("Second.obj", kTetrahedron));
  EXPECT_FALSE(m_Form->Menu(MenuId::mnuUndo).isEnabled());
  EXPECT_EQ(m_Form->Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo"));
  // New empties the history too.
  Trigger(MenuId::mnuSelectAll);
  Trigger(MenuId::mnuFlip);
  m_Form->Data().Modified = false;
  {
    FileDialogScript dialogs({FromUtf8((m_Data.Root() / "Third.vqt").string())});
    Trigger(MenuId::mnuNew);
  }
  EXPECT_FALSE(m_Form->Menu(MenuId::mnuUndo).isEnabled());
  EXPECT_EQ(m_Form->Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo"));
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

}  // namespace
