// The Shapes tab and the shape tool on the real control, off-screen: the list and panel refresh
// from shapes made through Model_ calls, edits typed into the property boxes and the buttons
// read back through Model_Shape_ getters, and the tool's frame, preview and creation.
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"
#include "SDK_Tools/Vandrel/panels/shapes/ShapeTool.h"
#include "SDK_Tools/Vandrel/panels/shapes/ShapesPanel.h"
#include "SDK_Tools/Vandrel/tools/testing/ToolsFixture.h"
#include "platform/forms/QtText.h"
#include "platform/forms/testing/OffscreenApp.h"

namespace {

// Stands in for the editor host. Open switches ModelOpen, part panel refreshes are counted, and
// one part can be marked hidden.
class TestPanelHost final : public ShapesPanelHost {
 public:
  explicit TestPanelHost(EditorServices& services) : m_Services(services) {}
  EditorServices& Services() override { return m_Services; }
  bool ModelOpen() override { return Open; }
  void UpdatePartPanel() override { ++PartPanelUpdates; }
  // Because HiddenPart defaults to −1, every real part counts as visible unless a test sets it.
  bool IsPartVisible(int part) override { return part != HiddenPart; }
  int ShapePreviewInstance() override { return PreviewInstance; }

  bool Open = true;
  int PartPanelUpdates = 0;
  int HiddenPart = -1;
  int PreviewInstance = 0;

 private:
  EditorServices& m_Services;
};

class ShapesPanelTest : public OperationsTest {
 protected:
  static void SetUpTestSuite() {
    OperationsTest::SetUpTestSuite();
    // The offscreen application is set up once per suite, before any fixture builds its panel
    // widget.
    OffscreenApp();
  }

  // A shape of the given type and name with the given points (each point's offset its negation).
  int AddShape(int type, const char16_t* name, std::initializer_list<Vector3> points = {}) {
    // The name goes into the shell's string buffer before Create_InSB reads it.
    m_Shell.SendString(name);
    const int s = m_Engine.Model_Shape_Create_InSB(Model(), type);
    for (const Vector3& p : points) {
      // InsertPoint returns the new point's index, and that index is used to give the point its
      // negated offset.
      const int k = m_Engine.Model_Shape_InsertPoint(Model(), s, p.X, p.Y, p.Z);
      m_Engine.Model_Shape_SetPointOffset(Model(), s, k, -p.X, -p.Y, -p.Z);
    }
    return s;
  }
  WString ShapeName(int s) {
    m_Engine.Model_Shape_GetName_OutSB(Model(), s);
    return m_Shell.ReceiveString();
  }
  Vector3 ShapePos(int s) {
    m_Engine.Model_Shape_GetPos_OutV3(Model(), s);
    return m_Shell.ReadVector3();
  }
  void Type(int box, const char* text) {
    // setText only changes the box; nothing reaches the engine until Enter is pressed.
    m_Panel.PropertyBox(box)->setText(QString::fromLatin1(text));
  }
  void Enter(int box) { QTest::keyClick(m_Panel.PropertyBox(box), Qt::Key_Return); }
  QPushButton* ButtonNamed(const char* name) {
    auto* button = m_Panel.findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
  }
  // isHidden is used because the panel is never shown off-screen, so isVisible would be false even
  // for a tab that is not hidden.
  bool TabVisible() { return !m_Panel.findChild<QTabWidget*>(QStringLiteral("tabShape"))->isHidden(); }
  std::vector<WString> Items(FormListBox* list) {
    std::vector<WString> items;
    for (int i = 0; i < list->ListCount(); ++i) items.push_back(list->List(i));
    return items;
  }

  TestPanelHost m_Host{m_Services};
  // m_Host is declared before m_Panel, so it already exists when the panel's constructor calls
  // UpdateShapePanel through it.
  ShapesPanel m_Panel{m_Host};
};

TEST_F(ShapesPanelTest, ListRefreshShowsShapesPointsAndKeepsTheSelection) {
  AddShape(0, u"Crate");
  AddShape(1, u"Ball");
  AddShape(8, u"Nameless", {{0.5f, 1, -2}, {0.123456f, 0, 3}});

  m_Host.Open = false;
  m_Panel.UpdateShapeList();
  EXPECT_EQ(m_Panel.ShapeList()->ListCount(), 0);
  // With the model closed the refill returns at once. The tab stays hidden from the constructor's
  // refresh, which had no selection.
  EXPECT_TRUE(TabVisible() == false);

  m_Host.Open = true;
  m_Panel.UpdateShapeList();
  EXPECT_EQ(Items(m_Panel.ShapeList()), (std::vector<WString>{u"Box Crate", u"Sphere Ball", u"Convex hull Nameless[2]"}));
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 2);  // nothing was selected: the last shape
  EXPECT_TRUE(TabVisible());
  EXPECT_EQ(FromQString(m_Panel.findChild<QLabel*>(QStringLiteral("lblShapeType"))->text()), u"Convex hull");
  EXPECT_EQ(Items(m_Panel.PointList()),
            (std::vector<WString>{u"0.5 , 1 , -2 | -0.5 , -1 , 2", u"0.1235 , 0 , 3 | -0.1235 , 0 , -3"}));
  // These are a new shape's values as read back: origin position, unit axes, collision type 0, and
  // half width and radius 1.
  const std::pair<int, const char16_t*> boxes[] = {{0, u"Nameless"}, {1, u"0"}, {4, u"1"}, {8, u"1"}, {12, u"1"},
                                                   {13, u"0"},       {14, u"1"}, {17, u"1"}};
  for (const auto& [box, text] : boxes) {
    EXPECT_EQ(m_Panel.PropertyBox(box)->Text(), text) << box;
    EXPECT_EQ(BoxColor(m_Panel.PropertyBox(box)), kBoxAppliedColor) << box;
  }
  // The last of three shapes is selected, so only Up is enabled.
  EXPECT_TRUE(ButtonNamed("cmdMoveShapeUp")->isEnabled());
  EXPECT_FALSE(ButtonNamed("cmdMoveShapeDown")->isEnabled());
  EXPECT_FALSE(ButtonNamed("cmdMovePointUp")->isEnabled());  // no point selected
  EXPECT_FALSE(ButtonNamed("cmdDeletePoint")->isEnabled());

  // A user's click on the first shape shows it; a shape without points lists none.
  m_Panel.ShapeList()->SetListIndex(0);
  EXPECT_EQ(m_Panel.PropertyBox(0)->Text(), u"Crate");
  EXPECT_EQ(m_Panel.PointList()->ListCount(), 0);
  EXPECT_FALSE(ButtonNamed("cmdMoveShapeUp")->isEnabled());
  EXPECT_TRUE(ButtonNamed("cmdMoveShapeDown")->isEnabled());
  for (const char* name : {"cmdMovePointUp", "cmdMovePointDown", "cmdDeletePoint"}) EXPECT_FALSE(ButtonNamed(name)->isEnabled());
  // A refresh keeps that selection.
  m_Panel.UpdateShapeList();
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 0);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ShapesPanelTest, EnterWritesTheTypedPropertyAndTheWholeVector) {
  AddShape(0, u"Crate");
  AddShape(0, u"Other");
  m_Panel.UpdateShapeList();
  m_Panel.ShapeList()->SetListIndex(0);

  Type(1, "1.5");
  // A comma decimal separator is accepted, so "2,25" is stored as 2.25.
  Type(2, "2,25");
  Type(3, "-3");
  EXPECT_EQ(BoxColor(m_Panel.PropertyBox(2)), kBoxEditedColor);
  // Enter in box 2 writes boxes 1–3 as one position.
  Enter(2);
  ExpectNear3(ShapePos(0), {1.5f, 2.25f, -3});
  EXPECT_EQ(BoxColor(m_Panel.PropertyBox(1)), kBoxAppliedColor);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 0);
  EXPECT_TRUE(m_Services.History.empty());  // property edits record no undo step

  // Enter in another box of the vector writes the same three boxes.
  Type(2, "7");
  Enter(1);
  ExpectNear3(ShapePos(0), {1.5f, 7, -3});

  Type(0, "Lid");
  Enter(0);
  EXPECT_EQ(ShapeName(0), u"Lid");
  // The list label is rebuilt from the new name.
  EXPECT_EQ(m_Panel.ShapeList()->List(0), u"Box Lid");

  Type(15, "0.75");
  Enter(15);
  EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfHeight(Model(), 0), 0.75f);
  // Box 6 is the X axis's Z component, so the unit X axis becomes (1, 0, 2).
  Type(6, "2");
  Enter(6);
  m_Engine.Model_Shape_GetXAxis_OutV3(Model(), 0);
  ExpectNear3(m_Shell.ReadVector3(), {1, 0, 2});
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ShapesPanelTest, TypedNumbersConvertOrSkipTheWrite) {
  AddShape(0, u"Crate");
  m_Panel.UpdateShapeList();
  struct Case {
    const char* Text;
    int CollisionType;
  };
  // The cases run in order and depend on each other. "2.7" floors to 2 and "-0.5" floors to −1.
  // "no number", the empty text and the out-of-range "1e12" all skip the write, so the value stays
  // −1. " 4 " parses with its spaces and gives 4.
  const Case cases[] = {{"2.7", 2}, {"-0.5", -1}, {"no number", -1}, {"", -1}, {"1e12", -1}, {" 4 ", 4}};
  for (const Case& c : cases) {
    m_Services.Modified = false;
    Type(13, c.Text);
    Enter(13);
    EXPECT_EQ(m_Engine.Model_Shape_GetCollisionType(Model(), 0), c.CollisionType) << c.Text;
    EXPECT_TRUE(m_Services.Modified) << c.Text;
    // The refresh puts the stored value back into the box.
    EXPECT_EQ(m_Panel.PropertyBox(13)->Text(), FromAnsi(std::to_string(c.CollisionType))) << c.Text;
  }
  // One bad component of a vector skips the whole vector.
  Type(1, "5");
  Type(2, "x");
  Enter(1);
  // The position stays at the origin, and the refresh shows its stored 0 again.
  ExpectNear3(ShapePos(0), {0, 0, 0});
  EXPECT_EQ(m_Panel.PropertyBox(1)->Text(), u"0");

  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ShapesPanelTest, IllegalNameShowsTheEngineMessageAndKeepsTheName) {
  AddShape(0, u"Crate");
  m_Panel.UpdateShapeList();
  Type(0, "bad<name>");
  Enter(0);
  EXPECT_EQ(ShapeName(0), u"Crate");
  EXPECT_EQ(m_Panel.PropertyBox(0)->Text(), u"Crate");
  // The engine's rejection message is left in place, so the message check fails.
  EXPECT_FALSE(NoEngineMessages());
}

TEST_F(ShapesPanelTest, ShapeAndPointButtonsReorderAndDelete) {
  AddShape(0, u"A");
  AddShape(0, u"B");
  AddShape(8, u"C", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  m_Panel.UpdateShapeList();
  m_Panel.ShapeList()->SetListIndex(0);

  // SwapOrder(0, 1) moves A below B, and the selection follows A to index 1.
  ButtonNamed("cmdMoveShapeDown")->click();
  EXPECT_EQ(ShapeName(0), u"B");
  EXPECT_EQ(ShapeName(1), u"A");
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 1);
  ButtonNamed("cmdMoveShapeUp")->click();
  EXPECT_EQ(ShapeName(0), u"A");
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 0);

  // Points of C: the second moves down with its offset, then the last is deleted.
  m_Panel.ShapeList()->SetListIndex(2);
  m_Panel.PointList()->SetListIndex(1);
  EXPECT_TRUE(ButtonNamed("cmdMovePointUp")->isEnabled());
  EXPECT_TRUE(ButtonNamed("cmdMovePointDown")->isEnabled());
  ButtonNamed("cmdMovePointDown")->click();
  // The point that was at index 1, (2,0,0), is now at index 2, and its offset (−2,0,0) moved with
  // it.
  ExpectNear3(m_Shell.GetShapePoint(Model(), 2, 2), {2, 0, 0});
  m_Engine.Model_Shape_GetPointOffset_OutV3(Model(), 2, 2);
  ExpectNear3(m_Shell.ReadVector3(), {-2, 0, 0});
  EXPECT_EQ(m_Panel.PointList()->ListIndex(), 2);
  // The selected point is now the last one, so Down is disabled.
  EXPECT_FALSE(ButtonNamed("cmdMovePointDown")->isEnabled());
  ButtonNamed("cmdDeletePoint")->click();
  // The deleted point was the selected one at index 2, which leaves two points and the label
  // "[2]".
  EXPECT_EQ(m_Engine.Model_Shape_GetNumberOfPoints(Model(), 2), 2);
  EXPECT_EQ(m_Panel.ShapeList()->List(2), u"Convex hull C[2]");

  // Deleting the last of three selects the new last; deleting the only one empties the panel.
  ButtonNamed("cmdDeleteShape")->click();
  EXPECT_EQ(m_Panel.ShapeList()->ListCount(), 2);
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 1);
  ButtonNamed("cmdDeleteShape")->click();
  ButtonNamed("cmdDeleteShape")->click();
  EXPECT_EQ(m_Panel.ShapeList()->ListCount(), 0);
  EXPECT_FALSE(TabVisible());
  for (const char* name : {"cmdMoveShapeUp", "cmdMoveShapeDown", "cmdDeleteShape"}) EXPECT_FALSE(ButtonNamed(name)->isEnabled());
  // Deleting and reordering add no history steps, but they do set the modified flag.
  EXPECT_EQ(m_Services.History.size(), 0u);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ShapesPanelTest, ConvexHullButtonNamesTheShapeAfterTheBox) {
  const int part = AddPart();
  const Vector3 c[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  AddTriangle(part, c[0], c[1], c[2]);
  AddTriangle(part, c[4], c[6], c[5]);
  m_Panel.findChild<FormTextBox*>(QStringLiteral("txtNewShapeName"))->SetText(u"Hull");
  ButtonNamed("cmdCreateConvexHull")->click();
  ASSERT_EQ(m_Engine.Model_GetNumberOfShapes(Model()), 1);
  EXPECT_EQ(ShapeName(0), u"Hull");
  EXPECT_EQ(m_Engine.Model_Shape_GetShapeType(Model(), 0), 8);
  // Exactly one request for a shape-list refresh is expected through the services.
  EXPECT_EQ(m_Services.ShapeListUpdates, 1);
}

// The frame, preview and creation of the shape tool.
class ShapeToolTest : public ShapesPanelTest {
 protected:
  void SetUp() override {
    ShapesPanelTest::SetUp();
    // The preview instance starts on the basic model (0, 0) with unit axes, and TearDown deletes
    // it.
    m_Host.PreviewInstance = m_Engine.Instance_Create(m_Shapes.GetBasicShapeModel(0, 0));
  }
  void TearDown() override {
    m_Engine.Instance_Delete(m_Host.PreviewInstance);
    ShapesPanelTest::TearDown();
  }
  Vector3 Axis(void (QUELMFacade::*get)(int, int), int s) {
    (m_Engine.*get)(Model(), s);
    return m_Shell.ReadVector3();
  }

  Shapes m_Shapes{m_Engine, m_Shell, [] { return 0.5f; }};
  ShapeTool m_Tool{m_Host, m_Panel, m_Shapes};
  ToolOptions m_Options;
  ViewAxes m_Axes{2, 0, 1};  // the depth along z, horizontal x, vertical y
};

TEST(ShapeFrameTest, AxesFollowTheViewAndTheDepthDrag) {
  struct Case {
    Vector3 B;
    ViewAxes Axes;
    Vector3 X, Y, Z;
  };
  // Case 1: b.z ≥ a.z gives sign 1, and V−H = 1 flips X to (−1,0,0). Case 2: b.z < a.z gives sign
  // −1, so X comes out unflipped as (1,0,0) and Y points towards −z.
  const Case cases[] = {
      {{2, 4, 6}, {2, 0, 1}, {-1, 0, 0}, {0, 0, 3}, {0, 2, 0}},
      {{2, 4, -6}, {2, 0, 1}, {1, 0, 0}, {0, 0, -3}, {0, 2, 0}},
      {{2, 4, 6}, {0, 2, 1}, {0, 0, 3}, {1, 0, 0}, {0, 2, 0}},  // looking along x: V - H = -1
  };
  for (const Case& c : cases) {
    const ShapeFrameResult f = ShapeFrame({0, 0, 0}, c.B, c.Axes);
    ExpectNear3(f.Center, ScaleVector3(c.B, 0.5f));
    ExpectNear3(f.Axes.XAxis, c.X);
    ExpectNear3(f.Axes.YAxis, c.Y);
    ExpectNear3(f.Axes.ZAxis, c.Z);
  }
}

TEST_F(ShapeToolTest, CreatesGeometryAndModelShapeUnderOneUndoStep) {
  const int part = AddPart();
  m_Options.ShapePhysical = true;
  m_Tool.CreateShape(part, {0, 0, 0}, {2, 4, 6}, m_Axes, m_Options);
  EXPECT_EQ(m_Services.History, (std::vector<WString>{u"creating shape"}));
  EXPECT_EQ(m_Engine.Model_Part_GetTriangleCount(Model(), part), 12);
  ASSERT_EQ(m_Engine.Model_GetNumberOfShapes(Model()), 1);
  // The model shape's axes come back normalised. Their lengths reappear as half sizes: width 1
  // from X, height 3 from the depth axis Y, and depth 2 from Z.
  ExpectNear3(Axis(&QUELMFacade::Model_Shape_GetXAxis_OutV3, 0), {-1, 0, 0});
  ExpectNear3(Axis(&QUELMFacade::Model_Shape_GetYAxis_OutV3, 0), {0, 0, 1});
  ExpectNear3(Axis(&QUELMFacade::Model_Shape_GetZAxis_OutV3, 0), {0, 1, 0});
  ExpectNear3(ShapePos(0), {1, 2, 3});
  EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfWidth(Model(), 0), 1);
  EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfHeight(Model(), 0), 3);
  EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfDepth(Model(), 0), 2);
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 0);
  EXPECT_EQ(m_Host.PartPanelUpdates, 1);
  EXPECT_TRUE(m_Services.Modified);
  // The visible part produces no warning box.
  EXPECT_TRUE(Boxes().empty());

  // Cone and sphere shapes only: radius from X, the cone's half height from Y; the list
  // selects each new shape.
  m_Options.ShapeGraphical = false;
  struct Case {
    int Option, Type;
    float Radius, HalfHeight;
  };
  // The cone takes its radius 1 from X and its half height 3 from Y. The sphere also has radius 1,
  // and its half height reads 0.
  for (const Case& c : {Case{2, 5, 1, 3}, Case{1, 1, 1, 0}}) {
    m_Options.Shape = c.Option;
    m_Tool.CreateShape(part, {0, 0, 0}, {2, 4, 6}, m_Axes, m_Options);
    const int s = m_Engine.Model_GetNumberOfShapes(Model()) - 1;
    EXPECT_EQ(m_Engine.Model_Shape_GetShapeType(Model(), s), c.Type);
    EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetRadius(Model(), s), c.Radius);
    EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfHeight(Model(), s), c.HalfHeight);
    EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), s);
  }
  // With graphical creation off, no triangles are added beyond the first box's 12.
  EXPECT_EQ(m_Engine.Model_Part_GetTriangleCount(Model(), part), 12);

  // Geometry counts by detail: sphere 12 N^2, cone 2 S and cylinder 4 S with S = 4 detail.
  m_Options.ShapeGraphical = true;
  m_Options.ShapePhysical = false;
  m_Options.DetailLevel = 1;
  int before = 12;
  // At detail 1 the sphere adds 12 triangles, the 4-sided cone adds 8 and the 4-sided cylinder
  // adds 16. before accumulates them so each shape is counted on its own.
  for (const auto& [option, triangles] : {std::pair{1, 12}, std::pair{2, 8}, std::pair{3, 16}}) {
    m_Options.Shape = option;
    m_Tool.CreateShape(part, {0, 0, 0}, {1, 1, 1}, m_Axes, m_Options);
    EXPECT_EQ(m_Engine.Model_Part_GetTriangleCount(Model(), part) - before, triangles) << option;
    before += triangles;
  }
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ShapeToolTest, RefusesWithoutPartAndWarnsOfAHiddenPart) {
  m_Options.ShapePhysical = true;
  // Part −1 is refused with a message and leaves no history and no shape.
  m_Tool.CreateShape(-1, {0, 0, 0}, {1, 1, 1}, m_Axes, m_Options);
  EXPECT_EQ(Boxes(), (std::vector<WString>{u"You must select a part to create the shape in."}));
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_EQ(m_Engine.Model_GetNumberOfShapes(Model()), 0);

  // Only a physical shape in a hidden part still shows the warning.
  const int part = AddPart();
  m_Host.HiddenPart = part;
  m_Options.ShapeGraphical = false;
  // Only the model shape is made, so the part gets no triangles, yet the hidden-part warning still
  // appears.
  m_Tool.CreateShape(part, {0, 0, 0}, {1, 1, 1}, m_Axes, m_Options);
  ASSERT_EQ(m_Boxes.Boxes().size(), 2u);
  EXPECT_EQ(m_Boxes.Boxes()[1].caption, u"Invisible result!");
  EXPECT_EQ(m_Engine.Model_GetNumberOfShapes(Model()), 1);
  EXPECT_EQ(m_Engine.Model_Part_GetTriangleCount(Model(), part), 0);
}

TEST_F(ShapeToolTest, PreviewPlacesTheInstanceOnlyWhilePlacing) {
  const int instance = m_Host.PreviewInstance;
  // When not placing, the instance keeps the unit X axis it was created with.
  m_Tool.PreviewShape(false, {0, 0, 0}, {2, 4, 6}, m_Axes, m_Options);
  m_Engine.Instance_GetXAxis_OutV3(instance);
  ExpectNear3(m_Shell.ReadVector3(), {1, 0, 0});

  m_Tool.PreviewShape(true, {0, 0, 0}, {2, 4, 6}, m_Axes, m_Options);
  m_Engine.Instance_GetPosition_OutV3(instance);
  ExpectNear3(m_Shell.ReadVector3(), {1, 2, 3});
  m_Engine.Instance_GetXAxis_OutV3(instance);
  // These are the frame values traced in ShapeFrame: centre (1,2,3), with X flipped for the front
  // view.
  ExpectNear3(m_Shell.ReadVector3(), {-1, 0, 0});
  m_Engine.Instance_GetYAxis_OutV3(instance);
  ExpectNear3(m_Shell.ReadVector3(), {0, 0, 3});
  m_Engine.Instance_GetZAxis_OutV3(instance);
  ExpectNear3(m_Shell.ReadVector3(), {0, 2, 0});

  // The chosen shape's display model at the scroll bar's detail; a choice outside the four
  // shows the box and says so.
  m_Options.Shape = 1;
  m_Options.DetailLevel = 3;
  m_Tool.PreviewShape(true, {0, 0, 0}, {2, 4, 6}, m_Axes, m_Options);
  EXPECT_TRUE(NoEngineMessages());
  // Shape −1 shows the message, the preview falls back to the box model, and no engine message is
  // left.
  m_Options.Shape = -1;
  m_Tool.PreviewShape(true, {0, 0, 0}, {2, 4, 6}, m_Axes, m_Options);
  EXPECT_EQ(Boxes(), (std::vector<WString>{u"You must select a shape to create."}));
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ShapeToolTest, ShapeChoiceGivesTheToolButtonItsPicture) {
  QWidget form;
  auto* tool = new QToolButton(&form);
  tool->setObjectName(QStringLiteral("opTool14"));
  QRadioButton* options[4];
  for (int i = 0; i < 4; ++i) {
    options[i] = new QRadioButton(&form);
    options[i]->setObjectName(QStringLiteral("optShape%1").arg(i));
    QPixmap picture(4, 4);
    picture.fill(QColor(i * 60, 0, 0));
    options[i]->setIcon(QIcon(picture));
  }
  ConnectShapeChoicePictures(&form);
  options[2]->click();
  // Icons are compared by cacheKey, which a copied QIcon keeps.
  EXPECT_EQ(tool->icon().cacheKey(), options[2]->icon().cacheKey());
  options[0]->click();
  EXPECT_EQ(tool->icon().cacheKey(), options[0]->icon().cacheKey());
}

// The hooks as the mouse tools call them: a drag in the front view spans the preview, the
// click after the depth phase creates the shape in the frame of the drag's view.
class ForwardingToolHost final : public ToolHost {
 public:
  ForwardingToolHost(EditorServices& services, QUELMFacade& engine, ShapeTool& tool, Shapes& shapes)
      : m_Services(services), m_Mouse(engine, [](int) { return false; }), m_Tool(tool), m_Shapes(shapes) {}
  EditorServices& Services() override { return m_Services; }
  GlobalData& Data() override { return DataValues; }
  FormValues& Form() override { return FormData; }
  DisplayObjects& Display() override { return DisplayData; }
  Mouse& MouseCapture() override { return m_Mouse; }
  int ListPartsCount() override { return 1; }
  // The tools' hooks go to the parameterless ShapeTool hooks, which read the drag from the
  // attached tools.
  void PreviewShape() override { m_Tool.PreviewShape(); }
  void CreateShape(int part, const Vector3& start, const Vector3& end) override { m_Tool.CreateShape(part, start, end); }
  void CreateBone(const Vector3&, const Vector3&, int) override {}
  bool IsBoneAncestor(int, int) override { return false; }
  void ConnectBones(int, int) override {}
  void SetMouseIcon(int) override {}
  bool AutoNormals() override { return false; }
  Shapes& ShapeModule() override { return m_Shapes; }

  GlobalData DataValues;
  FormValues FormData;
  DisplayObjects DisplayData;

 private:
  EditorServices& m_Services;
  Mouse m_Mouse;
  ShapeTool& m_Tool;
  Shapes& m_Shapes;
};

TEST_F(ShapeToolTest, MouseToolsDriveThePreviewAndTheCreation) {
  ForwardingToolHost host(m_Services, m_Engine, m_Tool, m_Shapes);
  host.DataValues.Model = Model();
  host.DataValues.ModelOpen = true;
  for (int& instance : host.DataValues.ModelInstance) instance = m_Engine.Instance_Create(Model());
  host.DisplayData.PlaneInstance = m_Engine.Instance_Create(Model());
  // Each view is centred at pixel 750 with 150 pixels per unit, so moving to (900, 600) goes one
  // unit right and one unit up.
  for (ViewInfo& view : host.FormData.Views) {
    view.Center = {750, 750};
    view.Scale = 150;
    view.ViewMode = kViewFront;
    view.DrawWidth = view.DrawHeight = 1500;
  }
  TestViews views(host.FormData);
  Tools tools(host, views);
  // Attach makes the hooks live. The test detaches again before the tools go out of scope.
  m_Tool.Attach(&tools, &views);
  m_Services.ActivePartIndex = AddPart();
  tools.Options().ShapeGraphical = false;
  tools.Options().ShapePhysical = true;

  tools.SelectTool(kToolShape);
  tools.MouseMove(0, 0, 750, 750);
  tools.MouseDown(1, 0, 750, 750);
  tools.MouseMove(1, 0, 900, 600);  // one unit right and up
  m_Engine.Instance_GetPosition_OutV3(m_Host.PreviewInstance);
  // The preview centre is the midpoint of (0,0,0) and (1,1,0).
  ExpectNear3(m_Shell.ReadVector3(), {0.5f, 0.5f, 0});
  tools.MouseUp(1, 0, 900, 600);
  // The press after the release ends the depth phase and creates the shape in the drag's
  // front-view frame.
  tools.MouseDown(1, 0, 900, 600);
  ASSERT_EQ(m_Engine.Model_GetNumberOfShapes(Model()), 1);
  ExpectNear3(ShapePos(0), {0.5f, 0.5f, 0});
  EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfWidth(Model(), 0), 0.5f);
  // The zero depth extent makes the depth axis Y zero, while X and the vertical Z keep 0.5 each.
  EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfDepth(Model(), 0), 0.5f);
  // The depth components are equal, so sign is 1, and the front view's handedness flips X to −1.
  ExpectNear3(Axis(&QUELMFacade::Model_Shape_GetXAxis_OutV3, 0), {-1, 0, 0});
  EXPECT_EQ(m_Panel.ShapeList()->ListIndex(), 0);

  m_Tool.Attach(nullptr, nullptr);
  for (int instance : host.DataValues.ModelInstance) m_Engine.Instance_Delete(instance);
  m_Engine.Instance_Delete(host.DisplayData.PlaneInstance);
}

}  // namespace
