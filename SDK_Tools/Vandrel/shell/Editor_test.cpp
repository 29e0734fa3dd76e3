// The whole editor, off-screen, as the program puts it together: the shell with the real views,
// tools and operations. A one-triangle model opened from a file shows in the presented frame, the
// Move tool drags a corner in a flat view and undo brings it back, and "Validate everything"
// cleans the model through its menu entry. The settings panels are the real ones: the Parts,
// Bones and Shapes tabs follow the opened model.
#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabBar>
#include <functional>

#include "platform/os/Window.h"

namespace {

TEST_F(EditorTest, TheOpenedModelShowsInThePresentedFrame) {
  ASSERT_NE(Views().Tools(), nullptr);
  OpenTriangleModel();
  for (int i = 0; i < 3; ++i) m_Form->RenderTimer_Timer();
  EXPECT_TRUE(BoxTexts().empty());
  const ViewInfo& v3 = View(3);
  ASSERT_TRUE(v3.Visible);
  const QColor model = FinalAt(v3.DrawLeft + v3.DrawWidth / 2, v3.DrawTop + v3.DrawHeight / 2);
  const QColor corner = FinalAt(v3.DrawLeft + 150, v3.DrawTop + 150);
  EXPECT_GT(std::abs(model.red() - corner.red()) + std::abs(model.green() - corner.green()) +
                std::abs(model.blue() - corner.blue()),
            50);
  // A presented frame is opaque everywhere: the swap chain shows colour only.
  EXPECT_EQ(model.alpha(), 255);
  EXPECT_EQ(corner.alpha(), 255);
}

TEST_F(EditorTest, TheMoveToolDragsACornerInAFlatViewAndUndoBringsItBack) {
  OpenTriangleModel();
  Trigger(MenuId::mnuSelectAll);
  m_Form->Views().SelectTool(kToolMove);
  m_Form->RenderTimer_Timer();
  // The Back view (2) looks along z: x to the right, y up.
  const ViewInfo& v = View(2);
  ASSERT_TRUE(v.Visible);
  const ViewFrame frame{m_Form->Form().ViewTarget, m_Form->Form().DrawTarget};
  const Vector2 from = WorldToView({0, 1, 0}, v, frame), to = WorldToView({0.5f, 1.5f, 0}, v, frame);
  const float fx = v.DrawLeft + from.X, fy = v.DrawTop + from.Y, tx = v.DrawLeft + to.X, ty = v.DrawTop + to.Y;
  EditorViews& views = m_Form->Views();
  views.MouseMove(0, 0, fx, fy);
  views.MouseDown(1, 0, fx, fy);
  views.MouseMove(1, 0, tx, ty);
  m_Form->RenderTimer_Timer();  // a frame with the drag preview
  views.MouseUp(1, 0, tx, ty);
  const Vector3 moved = Pos(0, 0, 1);
  EXPECT_NEAR(moved.X, 0.5f, 1e-4);
  EXPECT_NEAR(moved.Y, 1.5f, 1e-4);
  EXPECT_NEAR(moved.Z, 0, 1e-4);
  EXPECT_NEAR(Pos(0, 0, 0).X, -0.5f, 1e-4);  // every selected corner moved alike
  EXPECT_TRUE(m_Form->Data().Modified);

  Trigger(MenuId::mnuUndo);
  const Vector3 back = Pos(0, 0, 1);
  EXPECT_NEAR(back.X, 0, 1e-4);
  EXPECT_NEAR(back.Y, 1, 1e-4);
  EXPECT_NEAR(Pos(0, 0, 0).X, -1, 1e-4);
  m_Form->RenderTimer_Timer();
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorTest, ValidateEverythingRemovesDoubleTrianglesAndEmptyParts) {
  OpenTriangleModel();
  QUELMFacade& e = Engine();
  ASSERT_GE(e.Model_Part_Triangle_CreateCopy(Model(), 0, 0, Model(), 0), 0);
  m_Form->Shell().SendString(u"Empty");
  ASSERT_EQ(e.Model_Part_Create_InSB(Model(), 1), 1);
  m_Form->CheckEngineMessages();
  ASSERT_EQ(m_Form->GetTriangleCount(0), 2);

  Trigger(MenuId::mnuValidateEverything);
  EXPECT_EQ(m_Form->GetPartCount(), 1);
  EXPECT_EQ(m_Form->GetTriangleCount(0), 1);
  const std::vector<std::u16string> texts = BoxTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), u"The validation is completed.");
  EXPECT_TRUE(m_Form->Data().Modified);
  // Each cleaning is one undo step: undoing the last brings the empty part back.
  Trigger(MenuId::mnuUndo);
  EXPECT_EQ(m_Form->GetPartCount(), 2);
  EXPECT_EQ(m_Form->GetTriangleCount(0), 1);
}

TEST_F(EditorTest, TheSettingsTabsHoldThePartsBonesAndShapesPanels) {
  QTabWidget* tabs = m_Form->SettingsTabs();
  ASSERT_NE(tabs, nullptr);
  std::vector<QString> titles;
  for (int i = 0; i < tabs->count(); ++i) titles.push_back(tabs->tabText(i));
  for (const char* title : {"Parts", "Bones", "Shapes", "Paint", "Bound", "Filter"})
    EXPECT_NE(std::find(titles.begin(), titles.end(), QString::fromLatin1(title)), titles.end()) << title;
  for (const char* list : {"listParts", "listBones", "listShapes"}) EXPECT_NE(Control<FormListBox>(list), nullptr) << list;
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorTest, OpeningAModelWithTwoPartsFillsThePartListAndItsButtonsWorkOnTheActivePart) {
  OpenModel("TwoParts.obj",
            "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nv 2 -1 0\n"
            "usemtl First\nf 1 2 3\nusemtl Second\nf 2 4 3\nf 1 3 4\n");
  ASSERT_EQ(m_Form->GetPartCount(), 2);
  auto* parts = Control<FormListBox>("listParts");
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->ListCount(), 2);
  ASSERT_GE(m_Form->Panels().ActivePart(), 0);

  // "Select" in the Parts tab selects every corner of the active part and no other.
  parts->SetListIndex(1);
  ASSERT_EQ(m_Form->Panels().ActivePart(), 1);
  auto* select = Control<QPushButton>("cmdSelectVerticesInPart");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->text(), QStringLiteral("Select it's vertices"));
  EXPECT_EQ(Control<QPushButton>("cmdDeselectVerticesInPart")->text(), QStringLiteral("Deselect it's vertices"));
  select->click();
  EXPECT_EQ(m_Form->History().UndoCaption(), u"Undo selecting part's vertices");
  for (int t = 0; t < m_Form->GetTriangleCount(1); ++t)
    for (int v = 0; v < 3; ++v) EXPECT_TRUE(m_Form->IsVertexSelected(1, t, v)) << t << " " << v;
  EXPECT_FALSE(m_Form->IsVertexSelected(0, 0, 0));
  Control<QPushButton>("cmdDeselectVerticesInPart")->click();
  EXPECT_FALSE(m_Form->IsVertexSelected(1, 0, 0));
  EXPECT_EQ(m_Form->History().UndoCaption(), u"Undo deselecting part's vertices");
  Trigger(MenuId::mnuUndo);
  EXPECT_TRUE(m_Form->IsVertexSelected(1, 0, 0));
  m_Form->RenderTimer_Timer();
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorTest, AClosedModelLeavesTheViewsEmpty) {
  OpenTriangleModel();
  Ticks(3);
  const QColor fill(120, 135, 135);
  auto isFill = [&](const QColor& c) {
    return std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) <= 3;
  };
  auto centre = [&](int view) {
    const ViewInfo& v = View(view);
    return FinalAt(v.DrawLeft + v.DrawWidth / 2, v.DrawTop + v.DrawHeight / 2);
  };
  ASSERT_TRUE(View(3).Visible);
  ASSERT_FALSE(isFill(centre(3)));

  m_Form->CloseModel();
  Ticks(2);
  for (int view = 0; view < 4; ++view) {
    ASSERT_TRUE(View(view).Visible);
    EXPECT_TRUE(isFill(centre(view))) << view << " " << centre(view).name().toStdString();
  }
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// Every page of the settings tabs keeps its controls at their own height, at the window's designed
// size and at a small one: a page taller than its tab scrolls instead of crushing its text boxes.
TEST_F(EditorTest, TheSettingsPagesNeverCrushTheirControls) {
  OpenTriangleModel();
  m_Form->Shell().SendString(u"Bone");
  ASSERT_EQ(Engine().Model_Bone_Create_InSB(Model()), 0);
  m_Form->CheckEngineMessages();
  m_Form->UpdateTitleAndLists();
  const int shape = Engine().Model_Shape_Create_InSB(Model(), 0);
  ASSERT_GE(shape, 0);
  m_Form->UpdateTitleAndLists();
  QTabWidget* tabs = m_Form->SettingsTabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(Control<FormTextBox>("txtBoneProperty0"), nullptr);
  const QSize before = m_Form->size();
  // The design's inner area is 17070 x 11535 twips below the menu bar.
  const QSize designed(1138, 769 + m_Form->menuBar()->sizeHint().height());
  for (const QSize size : {designed, QSize(900, 560)}) {
    m_Form->resize(size);
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QWidget* page = tabs->currentWidget();
      // Across, the pages fit their tabs at the designed size; the colour chart of the Paint page
      // has a fixed width of its own, a little wider than the tab.
      if (auto* scroll = qobject_cast<QScrollArea*>(page); scroll && scroll->widget() && size == designed &&
                                                            tabs->tabText(i) != QStringLiteral("Paint")) {
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << tabs->tabText(i).toStdString();
      }
      int checked = 0;
      for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractButton*>(w))) continue;
        if (qobject_cast<QTabBar*>(w->parentWidget())) continue;  // the scroll buttons of a tab bar
        ++checked;
        EXPECT_GE(w->height(), w->minimumSizeHint().height())
            << tabs->tabText(i).toStdString() << " " << w->objectName().toStdString() << " at " << size.width() << "x"
            << size.height();
      }
      EXPECT_GT(checked, 0) << tabs->tabText(i).toStdString();
    }
  }
  m_Form->resize(before);
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// A window made smaller than the editor's minimum snaps back to it without a message: a view too
// small for a draw surface shows its mode strip only, and at a usable size every view has its
// surface again.
TEST_F(EditorTest, AWindowMadeTooSmallSnapsBackWithoutAMessage) {
  OpenTriangleModel();
  Ticks(2);
  for (const QSize size : {QSize(400, 300), QSize(150, 100), QSize(1, 1)}) {
    m_Form->resize(size);
    Ticks(2);
    QCoreApplication::sendPostedEvents();
    Ticks(2);
    EXPECT_TRUE(BoxTexts().empty()) << size.width() << "x" << size.height() << "\n" << Boxes();
    m_Boxes.Clear();
    EXPECT_GE(m_Form->width() * 15, 8055) << size.width();
    for (int v = 0; v < 4; ++v)
      if (View(v).Visible && View(v).DrawWidth >= 15 && View(v).DrawHeight >= 15) {
        EXPECT_GE(View(v).ViewSurface, 1) << v << " at " << size.width() << "x" << size.height();
      }
  }
  m_Form->resize(1000, 700);
  Ticks(2);
  for (int v = 0; v < 4; ++v) EXPECT_GE(View(v).ViewSurface, 1) << v;
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// ---- Drags in depth ----

// The screen cursor as the mouse capture sees it: the user's moves, and the capture's re-centring.
class ScreenCursor : public CursorProvider {
 public:
  ScreenCursor() : m_Previous(SetCursorProvider(this)) {}
  ~ScreenCursor() { SetCursorProvider(m_Previous); }
  bool GetCursorPos(POINT* point) override {
    point->x = X;
    point->y = Y;
    return true;
  }
  bool SetCursorPos(int x, int y) override {
    Warped = Warped || x != X || y != Y;
    X = x;
    Y = y;
    return true;
  }
  int X = 500, Y = 300;
  bool Warped = false;  // put somewhere else: the window gets a mouse move of its own

 private:
  CursorProvider* m_Previous;
};

// The shape tool's depth phase runs on the mouse capture while the render timer ticks on its own
// between mouse moves, as in the running program: moving the mouse up gives the box its depth.
TEST_F(EditorTest, MovingTheMouseUpAfterTheShapeDragGivesTheShapeItsDepth) {
  OpenTriangleModel();
  ScreenCursor cursor;
  m_Form->Views().SelectTool(kToolShape);
  m_Form->RenderTimer_Timer();
  // The Top view (0) looks along y: its depth is the model's y axis.
  const ViewInfo& v = View(0);
  ASSERT_EQ(v.ViewMode, kViewTop);
  const ViewFrame frame{m_Form->Form().ViewTarget, m_Form->Form().DrawTarget};
  const Vector2 a = WorldToView({-0.5f, 0, -0.5f}, v, frame), b = WorldToView({0.5f, 0, 0.5f}, v, frame);
  const float ax = v.DrawLeft + a.X, ay = v.DrawTop + a.Y, bx = v.DrawLeft + b.X, by = v.DrawTop + b.Y;
  EditorViews& views = m_Form->Views();
  // Each mouse event reaches the form, and the timer ticks a few times before the next one.
  auto ticks = [&](int n) {
    m_Form->Redraw();  // what any mouse event over the form does
    for (int tick = 0; tick < n; ++tick) m_Form->RenderTimer_Tick();
  };
  auto mouseEvent = [&](int n) {
    views.MouseMove(0, 0, bx, by);
    ticks(n);
  };
  views.MouseMove(0, 0, ax, ay);
  ticks(3);
  views.MouseDown(1, 0, ax, ay);
  ticks(3);
  views.MouseMove(1, 0, bx, by);
  ticks(3);
  views.MouseUp(1, 0, bx, by);
  ticks(3);
  ASSERT_TRUE(m_Form->MouseCapture().Capturing());
  for (int move = 0; move < 20; ++move) {
    cursor.Y -= 10;
    mouseEvent(3 + move % 3);
    while (cursor.Warped) {
      cursor.Warped = false;
      mouseEvent(3 + move % 2);
    }
  }
  views.MouseDown(1, 0, bx, by);
  views.MouseUp(1, 0, bx, by);
  EXPECT_FALSE(m_Form->MouseCapture().Capturing());
  ASSERT_EQ(m_Form->GetTriangleCount(0), 1 + 12) << Boxes();
  float top = 0;
  for (int t = 1; t < 13; ++t)
    for (int c = 0; c < 3; ++c) top = std::max(top, Pos(0, t, c).Y);
  EXPECT_GT(top, 0.2f);
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// ---- Model files through the File menu ----

TEST_F(EditorTest, AFileThatIsNotAModelShowsItsMessageOnceAndTheOpenModelStays) {
  const WString good = WriteFile("Good.obj", PartsOBJ(2));
  struct Case {
    const char* Name;
    std::string Text;
  } cases[] = {
      {"Scene.3ds", "3DS"},
      {"Wrong.vqt", "VQT2\n<Part> Name(P)\n"},
      {"Empty.vqt", ""},
      {"BadVertex.obj", "v 1 2\nf 1 1 1\n"},
      {"NoMaterials.obj", "mtllib Missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
  };
  for (const Case& c : cases) {
    LoadThroughMenu(good);
    ASSERT_TRUE(m_Form->Data().ModelOpen) << Boxes();
    ASSERT_EQ(m_Form->GetPartCount(), 2);
    m_Boxes.Clear();
    LoadThroughMenu(WriteFile(c.Name, c.Text));
    Ticks(3);
    EXPECT_LE(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
    ASSERT_TRUE(m_Form->Data().ModelOpen) << c.Name;
    // Either the file was a model after all (with a warning), or the previous one is still open.
    if (m_Form->Data().ModelPath == good) {
      EXPECT_EQ(m_Form->GetPartCount(), 2) << c.Name;
    }
  }
  // The files that are no model at all never replace the open one.
  for (const char* bad : {"Scene.3ds", "Wrong.vqt", "Empty.vqt"}) {
    LoadThroughMenu(good);
    LoadThroughMenu(FromUtf8((m_Data.Root() / bad).string()));
    EXPECT_EQ(m_Form->Data().ModelPath, good) << bad;
  }
}

TEST_F(EditorTest, ABadModelFileIsNeverBoundToTheEditorAndSaveLeavesItAsItWas) {
  const std::string wrong = "VQT2\n<Part> Name(Kept)\n";
  const WString path = WriteFile("Wrong.vqt", wrong);
  // Without a model open: the message, and still no model.
  LoadThroughMenu(path);
  EXPECT_EQ(m_Boxes.Boxes().size(), 1u) << Boxes();
  EXPECT_FALSE(m_Form->Data().ModelOpen);
  EXPECT_TRUE(m_Form->Data().ModelPath.empty());
  EXPECT_FALSE(m_Form->Menu(MenuId::mnuSave).isEnabled());
  // With one open: it stays, and saving writes its own file only (in the model format, beside
  // the imported file).
  const WString good = WriteFile("Good.obj", PartsOBJ(1));
  LoadThroughMenu(good);
  LoadThroughMenu(path);
  EXPECT_EQ(m_Form->Data().ModelPath, good);
  Trigger(MenuId::mnuSave);
  EXPECT_EQ(ReadFile(path), wrong);
  EXPECT_EQ(m_Form->Data().ModelPath, FromUtf8((m_Data.Root() / "Good.vqt").string()));
}

// A file cut off half-way (or broken in the middle) opens with what could be read, but Save no
// longer writes there: it asks for a name, and the file stays as it was.
TEST_F(EditorTest, AModelFileBrokenHalfWayOpensWhatWasReadAndSaveAsksForANewName) {
  struct Case {
    const char* Name;
    std::string Text;
    int Parts;  // read before the break
  } cases[] = {
      {"Cut.vqt", "VQT1\n<Part> Name(First)\n<Triangle> X[0](-1) Y[0](-1) X[1](0) Y[1](1) X[2](1) Y[2](-1)\n"
                  "<Part> Name(Sec",
       2},
      {"Cut.obj", "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nusemtl A\nf 1 2 3\nusemtl B\nf 1 2\n", 1},
  };
  const WString good = WriteFile("Good.obj", PartsOBJ(3));
  for (const Case& c : cases) {
    LoadThroughMenu(good);
    ASSERT_EQ(m_Form->Data().ModelPath, good) << Boxes();
    const WString path = WriteFile(c.Name, c.Text);
    // Save writes the model format beside an imported file.
    const fs::path saved = fs::path(ToUtf8(path)).replace_extension(".vqt");
    const bool savedExisted = fs::exists(saved);
    m_Boxes.Clear();
    LoadThroughMenu(path);
    Ticks(2);
    EXPECT_EQ(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
    ASSERT_TRUE(m_Form->Data().ModelOpen) << c.Name;
    EXPECT_EQ(m_Form->GetPartCount(), c.Parts) << c.Name;
    EXPECT_TRUE(m_Form->Data().ModelPath.empty()) << c.Name;

    FileDialogScript dialogs;  // the name is not given
    Trigger(MenuId::mnuSave);
    ASSERT_EQ(dialogs.Requests().size(), 1u) << c.Name;
    EXPECT_EQ(dialogs.Requests()[0].Kind, FileDialogKind::Save) << c.Name;
    EXPECT_EQ(ReadFile(path), c.Text) << c.Name;
    EXPECT_EQ(fs::exists(saved), savedExisted) << c.Name;
    EXPECT_EQ(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
  }
}

// Save and New name the file they write: the model format's extension takes the place of
// another (an imported OBJ file is saved beside itself) or is added to a name without one, and
// the title and the model path follow, so loading the file the title names shows the saved work.
TEST_F(EditorTest, SaveAndNewShowTheFileTheyWroteInTheTitle) {
  auto at = [&](const char* name) { return FromUtf8((m_Data.Root() / name).string()); };
  auto titleNames = [&](const WString& path) {
    return m_Form->windowTitle().toStdU16String().find(path) != std::u16string::npos;
  };
  const WString obj = WriteFile("Box.obj", PartsOBJ(1));
  LoadThroughMenu(obj);
  ASSERT_EQ(m_Form->Data().ModelPath, obj) << Boxes();
  EXPECT_TRUE(titleNames(obj));
  Engine().Model_Part_Vertice_SetColor(Model(), 0, 0, 0, 0.25f, 0.5f, 0.75f, 1);
  m_Form->CheckEngineMessages();
  m_Form->Data().Modified = true;
  {
    FileDialogScript dialogs;
    Trigger(MenuId::mnuSave);
    EXPECT_TRUE(dialogs.Requests().empty());
  }
  EXPECT_EQ(m_Form->Data().ModelPath, at("Box.vqt"));
  EXPECT_TRUE(titleNames(at("Box.vqt")));
  EXPECT_FALSE(m_Form->Data().Modified);
  EXPECT_EQ(ReadFile(obj), PartsOBJ(1));
  EXPECT_EQ(m_Form->ModelList()->ListCount(), 2);  // Box.obj and the new Box.vqt
  LoadThroughMenu(m_Form->Data().ModelPath);
  Engine().Model_Part_Vertice_GetColor_OutV4(Model(), 0, 0, 0);
  EXPECT_FLOAT_EQ(m_Form->Shell().ReadVector4().X, 0.25f);

  // New and Save as, with the name as typed and the file written.
  struct Case {
    MenuId Command;
    const char* Typed;
    const char* Written;
  } cases[] = {{MenuId::mnuNew, "new1", "new1.vqt"},
               {MenuId::mnuNew, "Other.obj", "Other.vqt"},
               {MenuId::mnuSaveAs, "Copy", "Copy.vqt"},
               {MenuId::mnuSaveAs, "Copy.txt", "Copy.vqt"}};
  for (const Case& c : cases) {
    FileDialogScript dialogs({at(c.Typed)});
    Trigger(c.Command);
    EXPECT_EQ(m_Form->Data().ModelPath, at(c.Written)) << c.Typed;
    EXPECT_TRUE(titleNames(at(c.Written))) << c.Typed;
    EXPECT_TRUE(fs::exists(m_Data.Root() / c.Written)) << c.Typed;
    EXPECT_FALSE(fs::exists(m_Data.Root() / c.Typed) && std::string(c.Typed) != c.Written) << c.Typed;
  }
  // New asks about the file it would replace, named as typed or not.
  const std::string kept = ReadFile(at("new1.vqt"));
  m_Boxes.Clear();
  {
    FileDialogScript dialogs({at("new1")});
    Trigger(MenuId::mnuNew);  // the question is answered No
  }
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << Boxes();
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"File already exist!");
  EXPECT_EQ(ReadFile(at("new1.vqt")), kept);
  EXPECT_EQ(m_Form->Data().ModelPath, at("Copy.vqt"));
}

// The engine writes the model format's file whatever extension the chosen name has: the save
// dialogs ask about the file that will be written, as the engine finds it, and never about the
// file chosen, which is not touched. The model's path names the file written as it is on disk.
// Save writes the model's own file, whatever the case of its name, without a question.
TEST_F(EditorTest, SavesAskAboutTheFileTheyWriteAndNoOther) {
  auto at = [&](const char* name) { return FromUtf8((m_Data.Root() / name).string()); };
  LoadThroughMenu(WriteFile("Box.obj", PartsOBJ(1)));
  ASSERT_TRUE(m_Form->Data().ModelOpen) << Boxes();
  const std::string before = "VQT1\n";
  struct Case {
    const char* Name;
    MenuId Command;
    const char* Chosen;    // the name given in the dialog (null: Save of the model opened from Existing)
    const char* Existing;  // a file there before the save
    const char* Asked;     // the file the question names (null: no question)
    int Answer;
    const char* Written;   // the file the save writes (null: none)
  } cases[] = {
      {"replaced", MenuId::mnuSaveAs, "One.obj", "One.vqt", "One.vqt", IDYES, "One.vqt"},
      {"kept", MenuId::mnuSaveAs, "Two.obj", "Two.vqt", "Two.vqt", IDNO, nullptr},
      {"only the chosen file exists", MenuId::mnuSaveAs, "Three.obj", "Three.obj", nullptr, 0, "Three.vqt"},
      {"the written file's name differs in case", MenuId::mnuSaveAs, "Four.obj", "four.VQT", "four.VQT", IDNO, nullptr},
      {"the written file's name differs in case, replaced", MenuId::mnuSaveAs, "Nine.obj", "nine.VQT", "nine.VQT",
       IDYES, "nine.VQT"},
      {"a copy, kept", MenuId::mnuSaveCopy, "Five.txt", "Five.vqt", "Five.vqt", IDNO, nullptr},
      {"a copy, replaced", MenuId::mnuSaveCopy, "Six", "Six.vqt", "Six.vqt", IDYES, "Six.vqt"},
      {"the model's own file, its extension in capitals", MenuId::mnuSave, nullptr, "Upper.VQT", nullptr, 0,
       "Upper.VQT"},
  };
  for (const Case& c : cases) {
    WriteFile(c.Existing, before);
    if (!c.Chosen) {
      m_Form->Data().Modified = false;
      LoadThroughMenu(at(c.Existing));
    }
    const WString pathBefore = m_Form->Data().ModelPath;
    m_Form->Data().Modified = true;
    m_Boxes.Clear();
    if (c.Asked) m_Boxes.Answer(c.Answer);
    {
      FileDialogScript dialogs(c.Chosen ? std::vector<WString>{at(c.Chosen)} : std::vector<WString>{});
      Trigger(c.Command);
      ASSERT_EQ(dialogs.Requests().size(), c.Chosen ? 1u : 0u) << c.Name;
      if (c.Chosen) { EXPECT_FALSE(dialogs.Requests()[0].Request.ConfirmOverwrite) << c.Name; }
    }
    if (c.Asked) {
      ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
      EXPECT_EQ(m_Boxes.Boxes()[0].text, FromUtf8(c.Asked) + u" already exists.\nDo you want to replace it?") << c.Name;
      EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"Save As") << c.Name;
      EXPECT_EQ(m_Boxes.Boxes()[0].type, MB_YESNO | MB_ICONEXCLAMATION) << c.Name;
    } else {
      EXPECT_TRUE(m_Boxes.Boxes().empty()) << c.Name << "\n" << Boxes();
    }
    if (c.Written) {
      EXPECT_NE(ReadFile(at(c.Written)), before) << c.Name;
      if (std::string(c.Written) != c.Existing) { EXPECT_EQ(ReadFile(at(c.Existing)), before) << c.Name; }
    } else {
      EXPECT_EQ(ReadFile(at(c.Existing)), before) << c.Name;
    }
    if (c.Chosen) { EXPECT_FALSE(fs::exists(m_Data.Root() / c.Chosen) && std::string(c.Chosen) != c.Existing) << c.Name; }
    const bool moved = c.Written && c.Command == MenuId::mnuSaveAs;
    const bool saved = c.Written && c.Command != MenuId::mnuSaveCopy;
    EXPECT_EQ(m_Form->Data().ModelPath, moved ? at(c.Written) : pathBefore) << c.Name;
    EXPECT_EQ(m_Form->Data().Modified, !saved) << c.Name;
  }

  // Save of an imported file asks about the model file beside it that it would replace; once
  // that file is the model's own, Save writes it without a question.
  for (const int answer : {IDNO, IDYES}) {
    const WString obj = WriteFile("Eight.obj", PartsOBJ(1));
    WriteFile("Eight.vqt", before);
    m_Form->Data().Modified = false;
    LoadThroughMenu(obj);
    ASSERT_EQ(m_Form->Data().ModelPath, obj) << Boxes();
    m_Form->Data().Modified = true;
    m_Boxes.Clear();
    m_Boxes.Answer(answer);
    Trigger(MenuId::mnuSave);
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << Boxes();
    EXPECT_EQ(m_Boxes.Boxes()[0].text, u"Eight.vqt already exists.\nDo you want to replace it?");
    EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"Save");
    EXPECT_EQ(ReadFile(at("Eight.vqt")) == before, answer == IDNO);
    EXPECT_EQ(m_Form->Data().ModelPath, answer == IDNO ? obj : at("Eight.vqt"));
    EXPECT_EQ(m_Form->Data().Modified, answer == IDNO);
  }
  m_Form->Data().Modified = true;
  m_Boxes.Clear();
  Trigger(MenuId::mnuSave);
  EXPECT_TRUE(m_Boxes.Boxes().empty()) << Boxes();
  EXPECT_FALSE(m_Form->Data().Modified);

  // New asks its own question about the file it would replace, found as the engine finds it.
  WriteFile("seven.vqt", before);
  m_Form->Data().Modified = false;
  m_Boxes.Clear();
  {
    FileDialogScript dialogs({at("Seven.obj")});
    Trigger(MenuId::mnuNew);  // answered No
  }
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << Boxes();
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"File already exist!");
  EXPECT_EQ(ReadFile(at("seven.vqt")), before);
}

// A model file whose reading goes on to its end keeps its path when shaders or textures that it
// names are missing, or when it has a property the editor does not know: the messages come in
// one box, each once, and Save writes the file. So does a file whose parts name the same
// missing files so often that the engine's queue fills, but there the editor cannot tell
// whether a message that the reading broke off was dropped, so Save asks once before it writes
// over the file. A file cut off inside a statement opens without its path.
TEST_F(EditorTest, MissingShadersAndTexturesAreListedOnceAndTheFileKeepsItsPath) {
  const std::string triangle = "<Triangle> X[0](-1) Y[0](-1) X[1](0) Y[1](1) X[2](1) Y[2](-1)\n";
  // Nineteen parts, as an imported model saved and copied alone into an empty folder names its
  // media: each part the two default shaders and one of two textures.
  fs::create_directories(m_Data.Root() / "alone");
  std::string nineteen = "VQT1\n";
  for (int i = 0; i < 19; ++i)
    nineteen += "<Part> Name(P" + std::to_string(i) + ") Shader[0](M_Multiply_1Tex) Shader[1](M_Shadow_Solid) Texture[0](" +
                (i == 0 ? "Body" : "Leg") + ")\n" + triangle;
  struct Case {
    const char* Name;
    std::string Text;
    const char* Materials;  // the text of Textured.mtl beside it
    bool KeepsPath;
    std::vector<const char*> Listed;  // each once in the box
    bool SaveAsks = false;            // Save asks before it writes over the file (answered Yes)
  } cases[] = {
      {"Missing.vqt", "VQT1\n<Part> Name(A) Shader[0](GoneShader) Texture[0](LostTexture)\n" + triangle, nullptr, true,
       {"GoneShader", "LostTexture"}},
      {"Textured.obj", "mtllib Textured.mtl\nv -1 -1 0\nv 0 1 0\nv 1 -1 0\nusemtl Skin\nf 1 2 3\n",
       "newmtl Skin\nmap_Kd LostPicture.png\n", true, {"LostPicture"}},
      {"Unknown.vqt", "VQT1\n<Part> Name(A) Shine(1)\n" + triangle, nullptr, true, {"\"Shine\" is not a known property"}},
      {"MissingAndCut.vqt", "VQT1\n<Part> Name(A) Texture[0](LostTexture)\n" + triangle + "<Part> Name(B", nullptr, false,
       {"LostTexture", "not finished"}},
      {"alone/Spider.vqt", nineteen, nullptr, true,
       {"/M_Multiply_1Tex.hlsl\"", "/M_Shadow_Solid.hlsl\"", "/Body\"", "/Leg\"", "28 more messages repeated ones above.",
        "The graphics engine keeps at most 32 messages, so later ones may have been dropped."},
       true},
  };
  for (const Case& c : cases) {
    if (c.Materials) WriteFile("Textured.mtl", c.Materials);
    const WString path = WriteFile(c.Name, c.Text);
    const fs::path written = fs::path(ToUtf8(path)).replace_extension(".vqt");
    m_Boxes.Clear();
    LoadThroughMenu(path);
    Ticks(2);
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
    const std::string box = Boxes();
    for (const char* listed : c.Listed) {
      const size_t at = box.find(listed);
      EXPECT_NE(at, std::string::npos) << c.Name << ": " << listed << "\n" << box;
      EXPECT_EQ(box.find(listed, at + 1), std::string::npos) << c.Name << ": " << listed << "\n" << box;
    }
    ASSERT_TRUE(m_Form->Data().ModelOpen) << c.Name;
    EXPECT_EQ(m_Form->Data().ModelPath, c.KeepsPath ? path : WString()) << c.Name;
    EXPECT_EQ(m_Form->windowTitle().toStdU16String().find(path) != std::u16string::npos, c.KeepsPath) << c.Name;

    m_Boxes.Clear();
    if (c.SaveAsks) m_Boxes.Answer(IDYES);
    FileDialogScript dialogs;  // a name, when asked, is not given
    Trigger(MenuId::mnuSave);
    EXPECT_EQ(m_Boxes.Boxes().size(), c.SaveAsks ? 1u : 0u) << c.Name << "\n" << Boxes();
    if (c.SaveAsks) m_Boxes.Clear();
    if (c.KeepsPath) {
      EXPECT_TRUE(dialogs.Requests().empty()) << c.Name;
      ASSERT_TRUE(fs::exists(written)) << c.Name;
      EXPECT_NE(ReadFile(FromUtf8(written.string())), c.Text) << c.Name;  // as the editor writes it
      EXPECT_EQ(m_Form->Data().ModelPath, FromUtf8(written.string())) << c.Name;
    } else {
      EXPECT_EQ(dialogs.Requests().size(), 1u) << c.Name;
      EXPECT_EQ(ReadFile(path), c.Text) << c.Name;
    }
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << c.Name << "\n" << Boxes();
  }
}

// Opened where its shader and texture files are not (yet), saved, then opened again once they
// are beside it: the references survived the save and the files are used.
TEST_F(EditorTest, SavingAModelWhoseMediaIsMissingKeepsItsReferences) {
  const WString path = WriteFile("Media.vqt", "VQT1\n<Part> Name(A) Shader[0](Paint) Texture[2](Skin.png)\n"
                                              "<Triangle> X[0](-1) Y[0](-1) X[1](0) Y[1](1) X[2](1) Y[2](-1)\n");
  auto box = [&](const char* name) {
    auto* b = Control<FormTextBox>(name);
    EXPECT_NE(b, nullptr) << name;
    return b ? ToUtf8(b->Text()) : std::string("<none>");
  };
  m_Boxes.Clear();
  LoadThroughMenu(path);
  Ticks(2);
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << Boxes();
  EXPECT_NE(Boxes().find("Paint"), std::string::npos) << Boxes();
  EXPECT_NE(Boxes().find("Skin"), std::string::npos) << Boxes();
  EXPECT_EQ(box("txtPartShader0"), "");
  EXPECT_EQ(box("txtPartTexture2"), "");

  m_Boxes.Clear();
  {
    FileDialogScript dialogs;
    Trigger(MenuId::mnuSave);
    EXPECT_TRUE(dialogs.Requests().empty());
  }
  EXPECT_TRUE(m_Boxes.Boxes().empty()) << Boxes();
  EXPECT_FALSE(m_Form->Data().Modified);

  fs::copy_file(m_Data.Root() / "DefaultShaders/M_Multiply_1Tex.hlsl", m_Data.Root() / "Paint.hlsl");
  fs::copy_file(m_Data.Root() / "Graphics/Editor_DefaultTexture.png", m_Data.Root() / "Skin.png");
  LoadThroughMenu(path);
  Ticks(2);
  EXPECT_TRUE(m_Boxes.Boxes().empty()) << Boxes();
  EXPECT_EQ(box("txtPartShader0"), "Paint");
  EXPECT_EQ(box("txtPartTexture2"), "Skin");
  EXPECT_NE(Engine().Model_Part_GetShader(Model(), 0, 0), 0);
  EXPECT_NE(Engine().Model_Part_GetTexture(Model(), 0, 2), 0);
}

// When the engine's messages about a model file fill its list, a message that the reading broke
// off may have been dropped, so a file cut off after twenty parts whose media are missing reads
// as the whole file of those parts does. Both keep their path, and Save asks before it writes
// over the file: No leaves the file as it was (and the next Save asks again), Yes writes it, and
// a Save after that asks nothing.
TEST_F(EditorTest, AFileWhoseMessagesFillTheEnginesListIsNotWrittenOverWithoutAQuestion) {
  std::string parts = "VQT1\n";
  for (int i = 0; i < 20; ++i)
    parts += "<Part> Name(P" + std::to_string(i) + ") Shader[0](Gone" + std::to_string(i) + ") Texture[0](Lost" +
             std::to_string(i) + ")\n<Triangle> X[0](-1) Y[0](-1) X[1](0) Y[1](1) X[2](1) Y[2](-1)\n";
  const struct {
    const char* Name;
    std::string Text;
  } cases[] = {{"Cut.vqt", parts + "<Part> Name(Las"}, {"Whole.vqt", parts}};
  for (const auto& c : cases) {
    const WString path = WriteFile(c.Name, c.Text);
    m_Boxes.Clear();
    LoadThroughMenu(path);
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
    EXPECT_NE(Boxes().find("keeps at most 32 messages"), std::string::npos) << c.Name;
    EXPECT_EQ(Boxes().find("not finished"), std::string::npos) << c.Name;  // dropped from the full list
    ASSERT_TRUE(m_Form->Data().ModelOpen) << c.Name;
    EXPECT_EQ(m_Form->Data().ModelPath, path) << c.Name;
    for (const int answer : {IDNO, IDNO, IDYES}) {
      m_Form->Data().Modified = true;
      m_Boxes.Clear();
      m_Boxes.Answer(answer);
      FileDialogScript dialogs;
      Trigger(MenuId::mnuSave);
      EXPECT_TRUE(dialogs.Requests().empty()) << c.Name;
      ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
      const MessageBoxRecorder::Box& box = m_Boxes.Boxes()[0];
      EXPECT_EQ(box.caption, u"Save") << c.Name;
      EXPECT_EQ(box.type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) << c.Name;
      EXPECT_NE(box.text.find(FromUtf8(c.Name)), WString::npos) << c.Name << "\n" << Boxes();
      EXPECT_EQ(ReadFile(path) == c.Text, answer == IDNO) << c.Name;
      EXPECT_EQ(m_Form->Data().Modified, answer == IDNO) << c.Name;
      EXPECT_EQ(m_Form->Data().ModelPath, path) << c.Name;
    }
    m_Form->Data().Modified = true;
    m_Boxes.Clear();
    Trigger(MenuId::mnuSave);
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << c.Name << "\n" << Boxes();
    EXPECT_FALSE(m_Form->Data().Modified) << c.Name;
  }
}

// The importer's complaints about one import come in one box for the OBJ file and one for its
// material file, each text once and a last line counting the repeats, and each line is still
// carried out. Values beyond those a keyword takes (the colours that many tools write after a
// vertex) and a material file that is missing are no damage: the file keeps its name, and Save
// writes NAME.vqt beside it without asking for a name.
TEST_F(EditorTest, AnImportsComplaintsComeInOneBoxAndNeitherExtraValuesNorAMissingLibraryCostTheName) {
  std::string coloured;
  for (int i = 0; i < 10000; ++i)
    coloured += "v " + std::to_string(i % 100) + " " + std::to_string(i / 100) + " 0.5 0.2 0.4 0.6\n";
  coloured += "f 1 2 101\nf 2 102 101\n";
  struct Box {
    const char16_t* Caption;
    const char16_t* Text;
  };
  const struct {
    const char* Name;
    std::string Text;
    const char* Materials;  // the text of Painted.mtl (null: none there)
    std::vector<Box> Boxes;
  } cases[] = {
      {"Coloured.obj", coloured, nullptr,
       {{u"Error in Wavefront OBJ file!", u"Wrong number of arguments to the keyword v.\r\n\r\n"
                                          u"9999 more messages repeated ones above."}}},
      {"Painted.obj", "mtllib Painted.mtl\nv -1 -1 0 1 1 1\nv 0 1 0\nv 1 -1 0\nusemtl Red\nf 1 2 3\n",
       "newmtl Red\nKd 1 0 0 1\nKd 1 0 0 1\n",
       {{u"Error in Wavefront MTL file!", u"Wrong number of arguments to the keyword Kd.\r\n\r\n"
                                          u"1 more message repeated one above."},
        {u"Error in Wavefront OBJ file!", u"Wrong number of arguments to the keyword v."}}},
      {"NoLibrary.obj", "mtllib Missing.mtl\nv -1 -1 0\nv 0 1 0\nv 1 -1 0\nf 1 2 3\n", nullptr,
       {{u"Vandrel", u"An error occured while reading Missing.mtl"}}},
  };
  for (const auto& c : cases) {
    if (c.Materials) WriteFile("Painted.mtl", c.Materials);
    const WString path = WriteFile(c.Name, c.Text);
    m_Boxes.Clear();
    LoadThroughMenu(path);
    Ticks(2);
    ASSERT_EQ(m_Boxes.Boxes().size(), c.Boxes.size()) << c.Name << "\n" << Boxes();
    for (size_t i = 0; i < c.Boxes.size(); ++i) {
      EXPECT_EQ(m_Boxes.Boxes()[i].caption, c.Boxes[i].Caption) << c.Name;
      EXPECT_EQ(m_Boxes.Boxes()[i].text, c.Boxes[i].Text) << c.Name;
    }
    ASSERT_TRUE(m_Form->Data().ModelOpen) << c.Name;
    EXPECT_EQ(m_Form->Data().ModelPath, path) << c.Name;
    // The lines were carried out with the values they have.
    EXPECT_EQ(m_Form->Shell().GetVertexPos(Model(), 0, 0, 2).Y, c.Name == std::string("Coloured.obj") ? 1.0f : -1.0f);
    Engine().Model_Part_Vertice_GetColor_OutV4(Model(), 0, 0, 0);
    EXPECT_EQ(m_Form->Shell().ReadVector4().Y, c.Materials ? 0.0f : 1.0f) << c.Name;

    m_Boxes.Clear();
    FileDialogScript dialogs;
    Trigger(MenuId::mnuSave);
    EXPECT_TRUE(dialogs.Requests().empty()) << c.Name;
    const fs::path written = fs::path(ToUtf8(path)).replace_extension(".vqt");
    EXPECT_TRUE(fs::exists(written)) << c.Name;
    EXPECT_EQ(m_Form->Data().ModelPath, FromUtf8(written.string())) << c.Name;
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << c.Name << "\n" << Boxes();
  }
}

// An OBJ file without faces holds no model: one box says so (after what the importer had to say
// about its lines), and the model open before stays open as it was.
TEST_F(EditorTest, AnOBJFileWithoutFacesSaysInOneBoxThatNothingWasLoaded) {
  const struct {
    const char* Name;
    std::string Text;
    const char16_t* Before;  // the importer's complaints before the message
  } cases[] = {
      {"Empty.obj", "", u""},
      {"Points.obj", "# points only\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", u""},
      {"Line.obj", "v 0 0 0\nv 1 0 0\nf 1 2\n", u"A polygon must have at least 3 vertices.\r\n\r\n"},
  };
  const WString good = WriteFile("Good.obj", PartsOBJ(2));
  for (const bool open : {false, true}) {
    for (const auto& c : cases) {
      if (open) LoadThroughMenu(good);
      ASSERT_EQ(m_Form->Data().ModelOpen, open) << Boxes();
      const WString path = WriteFile(c.Name, c.Text);
      m_Boxes.Clear();
      LoadThroughMenu(path);
      Ticks(2);
      ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << c.Name << "\n" << Boxes();
      EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"Error in Wavefront OBJ file!") << c.Name;
      EXPECT_EQ(m_Boxes.Boxes()[0].text,
                c.Before + path + u" holds no faces, so there is no model in it. Nothing was loaded.")
          << c.Name;
      EXPECT_EQ(m_Form->Data().ModelOpen, open) << c.Name;
      EXPECT_EQ(m_Form->Data().ModelPath, open ? good : WString()) << c.Name;
      if (open) { EXPECT_EQ(m_Form->GetPartCount(), 2) << c.Name; }
    }
  }
}

TEST_F(EditorTest, LoadingASmallerModelShowsNoMessageAboutThePreviousOne) {
  LoadThroughMenu(WriteFile("Nineteen.obj", PartsOBJ(19)));
  ASSERT_EQ(m_Form->GetPartCount(), 19);
  auto* parts = Control<FormListBox>("listParts");
  ASSERT_NE(parts, nullptr);
  parts->SetListIndex(18);
  Views().ChooseBackground(0, 1);
  Ticks(2);
  m_Boxes.Clear();
  LoadThroughMenu(WriteFile("One.obj", PartsOBJ(1)));
  Ticks(2);
  EXPECT_TRUE(m_Boxes.Boxes().empty()) << Boxes();
  EXPECT_EQ(m_Form->GetPartCount(), 1);
  EXPECT_EQ(parts->ListCount(), 1);
  EXPECT_EQ(m_Form->Panels().ActivePart(), 0);
}

TEST_F(EditorTest, ACancelledSaveCancelsTheCommandThatAskedForIt) {
  const WString good = WriteFile("Good.obj", PartsOBJ(1));
  LoadThroughMenu(good);
  struct Case {
    const char* Command;
    void (frmMain::*Run)();
  } cases[] = {{"Exit", &frmMain::mnuExit_Click}, {"New", &frmMain::mnuNew_Click}, {"Load", &frmMain::mnuLoad_Click}};
  for (const Case& c : cases) {
    m_Form->Data().Modified = true;
    m_Boxes.Clear();
    m_Boxes.Answer(IDYES);
    FileDialogScript dialogs;  // the Save as dialog is cancelled
    (m_Form.get()->*c.Run)();
    EXPECT_FALSE(m_Form->Ended()) << c.Command;
    EXPECT_EQ(dialogs.Requests().size(), 1u) << c.Command;  // the save's, and no other
    EXPECT_TRUE(m_Form->Data().Modified) << c.Command;
    EXPECT_EQ(m_Form->Data().ModelPath, good) << c.Command;
  }
}

TEST_F(EditorTest, NewOntoAnExistingFileAsksOnceAndTheDialogsStartInTheModelsFolder) {
  const WString good = WriteFile("Good.obj", PartsOBJ(1));
  LoadThroughMenu(good);
  const WString existing = WriteFile("Existing.vqt", "VQT1\n");
  m_Boxes.Clear();
  {
    FileDialogScript dialogs({existing});
    m_Form->mnuNew_Click();  // the editor's question is answered No
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_FALSE(dialogs.Requests()[0].Request.ConfirmOverwrite);
    EXPECT_EQ(dialogs.Requests()[0].Request.InitDir, FromUtf8(m_Data.Root().string()));
  }
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u) << Boxes();
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"File already exist!");
  EXPECT_EQ(ReadFile(existing), "VQT1\n");
  EXPECT_EQ(m_Form->Data().ModelPath, good);

  // New into a fresh folder: the model list shows the new file at once.
  const fs::path folder = m_Data.Root() / "fresh";
  fs::create_directories(folder);
  {
    FileDialogScript dialogs({FromUtf8((folder / "New.vqt").string())});
    m_Form->mnuNew_Click();
  }
  ASSERT_TRUE(m_Form->Data().ModelOpen) << Boxes();
  EXPECT_EQ(m_Form->ModelList()->ListCount(), 1);
}

// ---- The Paint tab ----

TEST_F(EditorTest, ThePaintTabPaintsAndSetsValuesOnTheSelectedVerticesOneUndoStepEach) {
  OpenModel("Two.obj", "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nf 1 2 3\nf 3 2 1\n");
  QUELMFacade& e = Engine();
  e.Model_Part_Vertice_SetSelected(Model(), 0, 1, 0, 0.5f);  // 0.5 is not selected
  for (int v = 0; v < 3; ++v) e.Model_Part_Vertice_SetSelected(Model(), 0, 0, v, 1);
  m_Form->CheckEngineMessages();
  auto color = [&](int t, int v) {
    e.Model_Part_Vertice_GetColor_OutV4(Model(), 0, t, v);
    return m_Form->Shell().ReadVector4();
  };

  const Vector4 before = color(0, 1);
  // A press on the chart's grey ramp picks that grey; alpha stays.
  auto* chart = Control<PressFrame>("picColor");
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->OnPress);
  chart->OnPress(128 * 15, 105 * 15);
  const QRgb grey = PaintPanel::ColorChart().pixel(128, 105);
  auto* assign = Control<QPushButton>("cmdAssignColor0");
  ASSERT_NE(assign, nullptr);
  EXPECT_EQ(assign->text(), QStringLiteral("Assign to color"));
  const int steps = m_Form->History().HistoryCount();
  assign->click();
  EXPECT_NEAR(color(0, 1).X, qRed(grey) / 255.0f, 1e-6);
  EXPECT_NEAR(color(0, 1).W, 1, 1e-6);
  EXPECT_NEAR(color(1, 0).X, before.X, 1e-6);  // the half-selected corner keeps its colour
  EXPECT_EQ(m_Form->History().UndoCaption(), u"Undo painting vertices");
  EXPECT_EQ(m_Form->History().HistoryCount(), steps + 1);
  EXPECT_TRUE(m_Form->Data().Modified);

  // "Modify" page: Z of vector A set to the typed value, with either decimal separator.
  Control<FormOptionButton>("optModVector1")->click();
  auto* value = Control<FormTextBox>("txtNewValue");
  ASSERT_NE(value, nullptr);
  value->SetText(u"0,25");
  Control<QPushButton>("cmdSetValue2")->click();
  e.Model_Part_Vertice_GetA_OutV4(Model(), 0, 0, 2);
  EXPECT_NEAR(m_Form->Shell().ReadVector4().Z, 0.25f, 1e-6);
  EXPECT_EQ(m_Form->History().UndoCaption(), u"Undo assigning vertice value");
  EXPECT_EQ(m_Form->History().HistoryCount(), steps + 2);
  EXPECT_EQ(Control<QLabel>("lblSelectedVertices")->text(), QStringLiteral("3"));
  value->SetText(u"0.5");
  Control<QPushButton>("cmdSetValue2")->click();
  e.Model_Part_Vertice_GetA_OutV4(Model(), 0, 0, 2);
  EXPECT_NEAR(m_Form->Shell().ReadVector4().Z, 0.5f, 1e-6);
  EXPECT_TRUE(BoxTexts().empty());

  Trigger(MenuId::mnuUndo);
  Trigger(MenuId::mnuUndo);
  e.Model_Part_Vertice_GetA_OutV4(Model(), 0, 0, 2);
  EXPECT_NEAR(m_Form->Shell().ReadVector4().Z, 0, 1e-6);
  Trigger(MenuId::mnuUndo);
  EXPECT_NEAR(color(0, 1).X, before.X, 1e-6);
}

// A command that changes no value records no step and leaves Modified as it was: with nothing
// selected (as after Ctrl+A went to a focused box), and with the selection already holding the
// value. Bad typed input is no step either.
TEST_F(EditorTest, PaintAndAttributeCommandsThatChangeNothingRecordNoStep) {
  OpenTriangleModel();
  Control<FormTextBox>("txtNewValue")->SetText(u"0.5");
  auto click = [this](const char* name) {
    return [this, name] {
      auto* button = Control<QPushButton>(name);
      ASSERT_NE(button, nullptr) << name;
      button->click();
    };
  };
  auto menu = [this](MenuId id) { return [this, id] { Trigger(id); }; };
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"Assign to color", click("cmdAssignColor0")}, {"Assign to A", click("cmdAssignColor1")},
      {"Assign to B", click("cmdAssignColor2")},     {"Modify X", click("cmdSetValue0")},
      {"Modify W", click("cmdSetValue3")},           {"Align position", menu(MenuId::mnuAlignPosToGrid)},
      {"Align UV1", menu(MenuId::mnuAlignUV1ToGrid)}, {"Align UV2", menu(MenuId::mnuAlignUV2ToGrid)},
      {"Remove UV1", menu(MenuId::mnuRemoveUV1)},    {"Remove UV2", menu(MenuId::mnuRemoveUV2)},
      {"Remove normal", menu(MenuId::mnuRemoveNormal)}, {"Remove color", menu(MenuId::mnuRemoveColor)},
      {"Remove A", menu(MenuId::mnuRemoveA)},        {"Remove B", menu(MenuId::mnuRemoveB)},
  };
  auto expectNoStep = [this](const char* name, const std::function<void()>& run) {
    const int steps = m_Form->History().HistoryCount();
    run();
    EXPECT_EQ(m_Form->History().HistoryCount(), steps) << name;
    EXPECT_FALSE(m_Form->Data().Modified) << name;
  };
  ASSERT_FALSE(m_Form->Data().Modified);
  for (const auto& [name, run] : commands) expectNoStep(name, run);

  // Every corner selected, off the grid and away from the defaults: each command changes the
  // model once, then finds it as it wants it.
  Trigger(MenuId::mnuSelectAll);
  Control<FormCheckBox>("chAutoDeselect")->SetValue(0);
  m_Form->Panels().SetChosenColor(0.25f, 0.5f, 0.75f, 1);
  Engine().Model_Part_Vertice_SetPos(Model(), 0, 0, 0, 0.1f, 0.2f, 0.3f);
  for (int v = 0; v < 3; ++v) {
    Engine().Model_Part_Vertice_SetTexCoord(Model(), 0, 0, v, 0.1f, 0.2f, 0.3f, 0.4f);
    Engine().Model_Part_Vertice_SetNormal(Model(), 0, 0, v, 0, 1, 0);
  }
  m_Form->CheckEngineMessages();
  for (const auto& [name, run] : commands) {
    const int steps = m_Form->History().HistoryCount();
    run();
    EXPECT_EQ(m_Form->History().HistoryCount(), steps + 1) << name;
    EXPECT_TRUE(m_Form->Data().Modified) << name;
    m_Form->Data().Modified = false;
    expectNoStep(name, run);
  }
  Control<FormTextBox>("txtNewValue")->SetText(u"half");
  expectNoStep("Modify with bad input", click("cmdSetValue1"));
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"cmdSetValue_Click: Invalid input."});
}

// ---- The polygon tool ----

// The polygon's points and outline show in the 3D view while it has points, and are hidden once
// it has none: after another tool is chosen, or after every point is taken back.
TEST_F(EditorTest, ThePolygonLeavesTheSceneWhenItIsGone) {
  const struct {
    const char* Name;
    std::function<void(frmMain&)> End;
  } cases[] = {{"another tool", [](frmMain& form) { form.Views().SelectTool(kToolMove); }},
               {"every point taken back", [](frmMain& form) {
                  for (int i = 0; i < 4; ++i) form.Views().KeyDown(8, 0);  // Backspace
                }}};
  OpenTriangleModel();
  const DisplayObjects& d = m_Form->Display();
  auto shown = [&](int count, const std::array<int, 256>& instances) {
    int visible = 0;
    for (int instance : instances) visible += Engine().Instance_GetVisibility(instance, 0) != 0;
    return visible == count;
  };
  const ViewInfo& top = View(0);
  ASSERT_EQ(top.ViewMode, kViewTop);
  for (const auto& c : cases) {
    m_Form->Views().SelectTool(kToolPolygon);
    const ViewFrame frame{m_Form->Form().ViewTarget, m_Form->Form().DrawTarget};
    for (const Vector3& p : {Vector3{-1, 0, -1}, Vector3{1, 0, -1}, Vector3{1, 0, 1}, Vector3{-1, 0, 1}}) {
      const Vector2 at = WorldToView(p, top, frame);
      const float x = top.DrawLeft + at.X, y = top.DrawTop + at.Y;
      m_Form->Views().MouseMove(0, 0, x, y);
      m_Form->Views().MouseDown(1, 0, x, y);
      m_Form->Views().MouseUp(1, 0, x, y);
    }
    ASSERT_EQ(Views().Tools()->State().PolygonPointCount, 4) << Boxes();
    Ticks(1);
    EXPECT_TRUE(shown(4, d.BallInstances)) << c.Name;
    EXPECT_TRUE(shown(3, d.LineInstancesA)) << c.Name;
    EXPECT_TRUE(shown(2, d.LineInstancesB)) << c.Name;
    c.End(*m_Form);
    Ticks(2);
    EXPECT_TRUE(shown(0, d.BallInstances)) << c.Name;
    EXPECT_TRUE(shown(0, d.LineInstancesA)) << c.Name;
    EXPECT_TRUE(shown(0, d.LineInstancesB)) << c.Name;
  }
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

}  // namespace
