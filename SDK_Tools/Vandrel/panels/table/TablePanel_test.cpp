// The triangle table, the selection's range display and the model's bound and filter pages on
// the real control, off-screen: refreshes from a small model, edits through the controls read
// back through the engine, and the messages for bad input.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QGroupBox>
#include <memory>
#include <string>

#include "SDK_Tools/Vandrel/panels/model/ModelProperties.h"
#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/panels/table/TablePanel.h"
#include "SDK_Tools/Vandrel/panels/table/TablePanelGroup.h"
#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"
#include "platform/forms/QtText.h"
#include "platform/forms/testing/OffscreenApp.h"

namespace {

// A number text as the editor shows it under the test's locale.
WString Shown(const char16_t* text) {
  // Each '.' of the written number is replaced by the locale's decimal separator, so expectations
  // such as "0.1235" match the panel's printed text under any test locale.
  WString shown = text;
  for (char16_t& c : shown)
    if (c == u'.') c = DecimalSeparator();
  return shown;
}

// These services hold their own GlobalData and active part, and they record history entries
// instead of passing them on. A test can therefore set the open model and the active part directly
// and then check which history steps an action asked for.
class TestTableServices final : public TablePanelServices {
 public:
  TestTableServices(QUELMFacade& engine, EngineShell& shell) : m_Engine(engine), m_Shell(shell) {}
  QUELMFacade& Engine() override { return m_Engine; }
  EngineShell& Shell() override { return m_Shell; }
  GlobalData& Data() override { return Global; }
  int ActivePart() override { return Active; }
  void AddToHistory(const WString& description) override { History.push_back(description); }
  void CheckEngineMessages() override { m_Shell.CheckEngineMessages(); }

  GlobalData Global;
  int Active = -1;
  std::vector<WString> History;

 private:
  QUELMFacade& m_Engine;
  EngineShell& m_Shell;
};

class TablePanelTest : public OperationsTest {
 protected:
  // The off-screen application is started once per suite, after the engine fixture, so that every
  // test can build widgets.
  static void SetUpTestSuite() {
    OperationsTest::SetUpTestSuite();
    OffscreenApp();
  }
  void SetUp() override {
    OperationsTest::SetUp();
    // The panel reads the model and the open flag from the services, so they are set before the
    // panel is built.
    m_Table.Global.Model = Model();
    m_Table.Global.ModelOpen = true;
    m_Panel = std::make_unique<VertexTablePanel>(m_Table);
  }
  void TearDown() override {
    // The panel is destroyed before the base fixture tears down, because it holds references to
    // m_Table and, through it, to the engine and shell.
    m_Panel.reset();
    OperationsTest::TearDown();
  }
  template <class T>
  T* Find(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
  }
  // A part of n triangles; triangle t has corner v at (t, v, 0), nothing selected.
  int AddStrip(int n) {
    const int part = AddPart();
    // Triangle t has every corner at X = t, so a triangle can be identified after a reorder by the
    // X of its corner 0.
    for (int t = 0; t < n; ++t) AddTriangle(part, {float(t), 0, 0}, {float(t), 1, 0}, {float(t), 2, 0}, false);
    return part;
  }
  // Selection is a float per corner, and it counts only when it is above 0.5, the same threshold
  // the range display uses.
  bool Selected(int p, int t, int v) { return m_Engine.Model_Part_Vertice_GetSelected(Model(), p, t, v) > 0.5f; }
  bool HasText(const WString& text) const {
    for (const auto& printed : m_Panel->PrintedTexts())
      if (printed.Text == text) return true;
    return false;
  }
  // The texts of the first value column.
  std::vector<WString> FirstValues() const {
    std::vector<WString> texts;
    for (const auto& printed : m_Panel->PrintedTexts())
      if (printed.X == 1620 + 30) texts.push_back(printed.Text);
    return texts;
  }
  // The image has one pixel per 15 twips: for example, 4800 twips maps to pixel 320.
  QColor Pixel(int xTwips, int yTwips) const { return m_Panel->TableImage().pixelColor(xTwips / 15, yTwips / 15); }

  TestTableServices m_Table{m_Engine, m_Shell};
  std::unique_ptr<VertexTablePanel> m_Panel;
};

TEST_F(TablePanelTest, DrawsThreeRowsPerTriangleWithTheChosenContent) {
  const int part = AddStrip(2);
  m_Engine.Model_Part_Vertice_SetPos(Model(), part, 1, 2, 0.123456f, -4, 8);
  m_Table.Active = part;
  m_Panel->DrawVertexTable();

  // With two triangles, the scroll bar runs from 0 to 1, one step per triangle.
  EXPECT_EQ(Find<QScrollBar>(m_Panel->TrianglesPage(), "scVertexTable")->maximum(), 1);
  EXPECT_EQ(m_Panel->TableValueColumns(), 3);
  // Two triangles, three corners, two index numbers and three values each.
  EXPECT_EQ(m_Panel->PrintedTexts().size(), 2u * 3u * 5u);
  // The position 0.123456 is printed rounded to four decimals.
  EXPECT_TRUE(HasText(Shown(u"0.1235")));
  EXPECT_TRUE(HasText(u"-4"));
  // With the three value columns of a position, the last of the six headers stays hidden.
  EXPECT_FALSE(Find<QLabel>(m_Panel->TrianglesPage(), "lblCol5")->isVisibleTo(m_Panel->TrianglesPage()));

  // Index and value cells (sampled clear of the printed numbers), each corner row 20 darker; a
  // one-pixel gap left of the value columns.
  EXPECT_EQ(Pixel(1500, 100), QColor(200, 200, 255));
  EXPECT_EQ(Pixel(4800, 100), QColor(200, 255, 200));
  EXPECT_EQ(Pixel(1500, 340), QColor(180, 180, 235));
  EXPECT_EQ(Pixel(4800, 580), QColor(160, 215, 160));
  // The pixel at 1605 twips is the one just before 1620, the gap between the index and value
  // columns.
  EXPECT_EQ(Pixel(1620 - 15, 100), m_Panel->TableBackground());
  // Rows are 240 twips apart but cells are only 225 high, so y = 225 falls in the 15-twip line
  // between rows.
  EXPECT_EQ(Pixel(100, 225), m_Panel->TableBackground());  // the line between two rows
  EXPECT_EQ(Pixel(100, 6 * 240 + 100), m_Panel->TableBackground());  // below the last row

  auto* texcoord = Find<FormOptionButton>(m_Panel->TrianglesPage(), "chTableContent1");
  // The texture coordinates are set before the option is clicked, so the redraw caused by the
  // click shows 0.125.
  m_Engine.Model_Part_Vertice_SetTexCoord(Model(), part, 0, 0, 0.25f, 0.5f, 0.75f, 0.125f);
  texcoord->SetValue(true);  // its Click redraws
  // Texture coordinates have four values, so a fourth value column appears and the sixth header
  // becomes visible.
  EXPECT_EQ(m_Panel->TableValueColumns(), 4);
  EXPECT_EQ(Find<QLabel>(m_Panel->TrianglesPage(), "lblCol2")->text(), QStringLiteral("U1"));
  EXPECT_TRUE(Find<QLabel>(m_Panel->TrianglesPage(), "lblCol5")->isVisibleTo(m_Panel->TrianglesPage()));
  EXPECT_TRUE(HasText(Shown(u"0.125")));
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(TablePanelTest, EmptyPartDrawsNoRowsAndNoActivePartKeepsTheDrawing) {
  m_Table.Active = AddPart();
  m_Panel->DrawVertexTable();
  EXPECT_TRUE(m_Panel->PrintedTexts().empty());
  // With no rows drawn, the table background shows both in the column gap and where the first row
  // would be.
  EXPECT_EQ(Pixel(1605, 100), m_Panel->TableBackground());
  EXPECT_EQ(Pixel(100, 100), m_Panel->TableBackground());

  const int strip = AddStrip(1);
  m_Table.Active = strip;
  m_Panel->DrawVertexTable();
  const size_t printed = m_Panel->PrintedTexts().size();
  // With no active part, DrawVertexTable leaves the previous drawing untouched, so the printed
  // count stays the same.
  m_Table.Active = -1;
  m_Panel->DrawVertexTable();
  EXPECT_EQ(m_Panel->PrintedTexts().size(), printed);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(TablePanelTest, HitTestFollowsTheScrollBar) {
  m_Table.Active = AddStrip(8);
  m_Panel->DrawVertexTable();
  // Triangle 5 becomes the top row, so hits are offset by 5 triangles of 720 twips each (3 rows ×
  // 240).
  Find<FormScrollBar>(m_Panel->TrianglesPage(), "scVertexTable")->SetValue(5);
  struct Case {
    float y;
    bool found;
    int triangle;
  } cases[] = {{250, true, 5}, {730, true, 6}, {0, true, 5}, {3 * 720 + 10, false, 8}};
  for (const Case& c : cases) {
    const auto hit = m_Panel->TableHitTest(4000, c.y);
    EXPECT_EQ(hit.Found, c.found) << c.y;
    if (c.found) {
      EXPECT_EQ(hit.Triangle, c.triangle) << c.y;
    }
  }
}

TEST_F(TablePanelTest, ClicksPickATriangleAndSelectOnlyItsCorners) {
  const int other = AddStrip(1);
  // The other part's triangle 1 starts out selected, so the test can check that a pick clears
  // selection outside the active part too.
  AddTriangle(other, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true);
  const int part = AddStrip(3);
  m_Table.Active = part;
  m_Panel->DrawVertexTable();
  auto* earlier = Find<QPushButton>(m_Panel->TrianglesPage(), "cmdRenderTriEarlier");
  auto* later = Find<QPushButton>(m_Panel->TrianglesPage(), "cmdRenderTriLater");

  m_Panel->picVertexTable_MouseDown(1, 0, 10, 3 * 240 + 250);  // corner 1 of triangle 1
  ASSERT_TRUE(m_Panel->TableSelection().Found);
  EXPECT_EQ(m_Panel->TableSelection().Triangle, 1);
  for (int t = 0; t < 3; ++t)
    for (int v = 0; v < 3; ++v) EXPECT_EQ(Selected(part, t, v), t == 1) << t << v;
  EXPECT_FALSE(Selected(other, 1, 0));
  // The picked triangle's rows use their own colours, and corner rows still darken by 20 per row
  // (row 4 is corner 1).
  EXPECT_EQ(Pixel(1500, 720 + 100), QColor(200, 200, 0));
  EXPECT_EQ(Pixel(4800, 720 + 340), QColor(180, 235, 0));
  EXPECT_TRUE(earlier->isEnabled());
  EXPECT_TRUE(later->isEnabled());

  // 1450 twips is row 6, the first row of triangle 2. Because that is the last triangle, only
  // "earlier" stays enabled.
  m_Panel->picVertexTable_MouseDown(1, 0, 10, 6 * 240 + 10);  // triangle 2, the last
  EXPECT_TRUE(earlier->isEnabled());
  EXPECT_FALSE(later->isEnabled());
  m_Panel->picVertexTable_MouseDown(1, 0, 10, 10);
  EXPECT_FALSE(earlier->isEnabled());
  EXPECT_TRUE(later->isEnabled());
  // Button codes in these tests are 1 for left, 2 for right and 4 for middle. Only left and right
  // change the pick.
  m_Panel->picVertexTable_MouseDown(4, 0, 10, 6 * 240 + 10);  // middle button: pick stays
  EXPECT_EQ(m_Panel->TableSelection().Triangle, 0);

  // A right click, and a click below the last row, clear the pick and every selection.
  for (float y : {100.0f, 9 * 240 + 100.0f}) {
    // Triangle 0 is picked again first, so each case starts from a pick to clear. Its y is 2260,
    // which is row 9 and triangle 3, and the strip has only three triangles.
    m_Panel->picVertexTable_MouseDown(1, 0, 10, 100);
    m_Panel->picVertexTable_MouseDown(y < 1000 ? 2 : 1, 0, 10, y);
    EXPECT_FALSE(m_Panel->TableSelection().Found) << y;
    for (int v = 0; v < 3; ++v) EXPECT_FALSE(Selected(part, 0, v)) << y;
    EXPECT_FALSE(earlier->isEnabled());
    EXPECT_FALSE(later->isEnabled());
  }
  // Picking changes only the selection, so it adds no history step and does not mark the model
  // modified.
  EXPECT_TRUE(m_Table.History.empty());
  EXPECT_FALSE(m_Table.Global.Modified);
}

TEST_F(TablePanelTest, PressesOnThePictureArriveInTwipsWithTheirButton) {
  m_Table.Active = AddStrip(3);
  m_Panel->DrawVertexTable();
  auto* picture = Find<QWidget>(m_Panel->TrianglesPage(), "picVertexTable");
  auto press = [&](Qt::MouseButton button, int pixelY) {
    // The press position is given in pixels, and the picture converts it to twips before calling
    // the handler.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, pixelY), picture->mapToGlobal(QPointF(5, pixelY)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(picture, &event);
  };
  press(Qt::LeftButton, 50);  // 750 twips: the fourth row, triangle 1
  ASSERT_TRUE(m_Panel->TableSelection().Found);
  EXPECT_EQ(m_Panel->TableSelection().Triangle, 1);
  EXPECT_TRUE(Selected(m_Table.Active, 1, 0));
  // The right button at 75 twips falls on triangle 0, yet it clears the pick.
  press(Qt::RightButton, 5);
  EXPECT_FALSE(m_Panel->TableSelection().Found);
  EXPECT_FALSE(Selected(m_Table.Active, 1, 0));
}

TEST_F(TablePanelTest, EarlierAndLaterMoveThePickedTriangle) {
  const int part = AddStrip(3);
  m_Table.Active = part;
  m_Panel->DrawVertexTable();
  // The first "later" swaps triangles 1 and 2, so the picked triangle moves and the pick follows
  // it to index 2.
  m_Panel->picVertexTable_MouseDown(1, 0, 10, 3 * 240);  // triangle 1, at x = 1
  Find<QPushButton>(m_Panel->TrianglesPage(), "cmdRenderTriLater")->click();
  EXPECT_EQ(Pos(part, 2, 0).X, 1.0f);
  EXPECT_EQ(Pos(part, 1, 0).X, 2.0f);
  EXPECT_EQ(m_Panel->TableSelection().Triangle, 2);
  EXPECT_TRUE(Selected(part, 2, 1));
  ASSERT_EQ(m_Table.History.size(), 1u);
  EXPECT_EQ(m_Table.History[0], WString(u"Changed triangle rendering order"));

  // Two "earlier" clicks move it from 2 to 1 and then to 0. Triangle 0 then has X = 1 and triangle
  // 1 has X = 0, and "earlier" is disabled at the top.
  Find<QPushButton>(m_Panel->TrianglesPage(), "cmdRenderTriEarlier")->click();
  Find<QPushButton>(m_Panel->TrianglesPage(), "cmdRenderTriEarlier")->click();
  EXPECT_EQ(Pos(part, 0, 0).X, 1.0f);
  EXPECT_EQ(Pos(part, 1, 0).X, 0.0f);
  EXPECT_EQ(m_Panel->TableSelection().Triangle, 0);
  EXPECT_FALSE(Find<QPushButton>(m_Panel->TrianglesPage(), "cmdRenderTriEarlier")->isEnabled());
  EXPECT_TRUE(m_Table.Global.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(TablePanelTest, SelectionChangeRedrawsOnlyTheSelectionContent) {
  const int part = AddStrip(1);
  m_Table.Active = part;
  m_Panel->DrawVertexTable();
  m_Engine.Model_Part_Vertice_SetPos(Model(), part, 0, 0, 9.5f, 0, 0);
  // While positions are shown, a selection change does not redraw, so the new X of 9.5 does not
  // appear.
  m_Panel->SelectionChanged();
  EXPECT_FALSE(HasText(Shown(u"9.5")));

  // Option 7 shows the selection, one value per corner.
  Find<FormOptionButton>(m_Panel->TrianglesPage(), "chTableContent7")->SetValue(true);
  EXPECT_EQ(m_Panel->TableValueColumns(), 1);
  EXPECT_EQ(FirstValues(), (std::vector<WString>{u"0", u"0", u"0"}));
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 2, 1);
  m_Panel->SelectionChanged();
  EXPECT_EQ(FirstValues(), (std::vector<WString>{u"0", u"0", u"1"}));
  EXPECT_EQ(Find<QLabel>(m_Panel->ModifyRangePage(), "lblSelectedVertices")->text(), QStringLiteral("1"));
}

TEST_F(TablePanelTest, RangeDisplayCountsVerticesAboveOneHalf) {
  const int part = AddStrip(1);
  m_Table.Active = part;
  QWidget* page = m_Panel->ModifyRangePage();
  auto range = [&](int k) { return Find<QLabel>(page, ("lblRange" + std::to_string(k)).c_str())->text(); };
  auto count = [&] { return Find<QLabel>(page, "lblSelectedVertices")->text(); };

  m_Panel->UpdateVertexPropertyRange();
  EXPECT_EQ(count(), QStringLiteral("0"));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(range(k).isEmpty());

  m_Engine.Model_Part_Vertice_SetColor(Model(), part, 0, 0, 0.33333f, 1, 0, 0.5f);
  m_Engine.Model_Part_Vertice_SetColor(Model(), part, 0, 1, 0.9f, 0.25f, 0, 0.5f);
  m_Engine.Model_Part_Vertice_SetColor(Model(), part, 0, 2, -5, -5, -5, -5);
  // Vertex 0 at 0.51 and vertex 1 at 1 are selected, but vertex 2 at exactly 0.5 is not, so its -5
  // values stay out of every range.
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 0, 0.51f);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 1, 1);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 2, 0.5f);
  m_Panel->SelectionChanged();
  EXPECT_EQ(count(), QStringLiteral("2"));
  // Red runs from 0.33333 (shown as 0.3333) to 0.9.
  EXPECT_EQ(range(0), ToQString(Shown(u"0.3333 to 0.9")));
  EXPECT_EQ(range(1), ToQString(Shown(u"0.25 to 1")));
  // The fourth label is the alpha range, 0.5 on both counted vertices.
  EXPECT_EQ(range(3), ToQString(Shown(u"0.5 to 0.5")));

  m_Engine.Model_Part_Vertice_SetB(Model(), part, 0, 0, 3, 0, 0, 0);
  // Choosing vector B retitles the frame and recomputes the ranges: vertex 0 has B.X = 3 and
  // vertex 1 keeps 0.
  Find<FormOptionButton>(page, "optModVector2")->SetValue(true);
  EXPECT_EQ(Find<QGroupBox>(page, "frmModify")->title(), QStringLiteral("Vector B"));
  EXPECT_EQ(range(0), QStringLiteral("0 to 3"));
  // None of these refreshes raised a message box.
  EXPECT_TRUE(Boxes().empty());
}

class ModelPropertiesTest : public TablePanelTest {
 protected:
  void SetUp() override {
    TablePanelTest::SetUp();
    m_Properties = std::make_unique<ModelPropertiesPanel>(m_Table);
  }
  void TearDown() override {
    m_Properties.reset();
    TablePanelTest::TearDown();
  }
  QString Label(QWidget* page, const char* name) { return Find<QLabel>(page, name)->text(); }
  FormTextBox* Multiplier() { return Find<FormTextBox>(m_Properties->BoundPage(), "txtModelProperty0"); }
  std::unique_ptr<ModelPropertiesPanel> m_Properties;
};

TEST_F(ModelPropertiesTest, CullingAndFilterButtonsSetTheModelAndMarkItModified) {
  QWidget* bound = m_Properties->BoundPage();
  struct Case {
    const char* button;
    const char* name;
    int display;
  } cases[] = {{"cmdSetCullingName2", "Radius", 2}, {"cmdSetCullingName1", "AABB", 1}, {"cmdSetCullingName0", "None", 0}};
  for (const Case& c : cases) {
    m_Table.Global.Modified = false;
    Find<QPushButton>(bound, c.button)->click();
    EXPECT_EQ(Label(bound, "lblUsedCulling"), QString::fromLatin1(c.name));
    EXPECT_EQ(m_Properties->BoundDisplayType(), c.display) << c.name;
    EXPECT_TRUE(m_Table.Global.Modified) << c.name;
    // The engine writes the culling name into the shell's string buffer, and ReceiveString reads
    // it back.
    m_Engine.Model_GetCullingName_OutSB(Model());
    EXPECT_EQ(m_Shell.ReceiveString(), FromAnsi(c.name));
  }
  m_Table.Global.Modified = false;
  Find<QPushButton>(m_Properties->FilterPage(), "cmdSetFilterName1")->click();
  EXPECT_EQ(Label(m_Properties->FilterPage(), "lblUsedFilter"), QStringLiteral("Alpha"));
  EXPECT_TRUE(m_Table.Global.Modified);
  EXPECT_TRUE(m_Table.History.empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ModelPropertiesTest, MultiplierTakesCommaOrPointAndIgnoresLetters) {
  for (const char16_t* typed : {u"2,5", u"2.5"}) {
    // The multiplier is reset to 1 and the panel refreshed, so each typed text is a real change.
    m_Engine.Model_SetBoundMultiplier(Model(), 1);
    m_Properties->UpdateModelPanel();
    Multiplier()->SetText(typed);
    // Typing alone gives the box an orange base colour. Applying the value turns it green and
    // rewrites the text in the locale's format.
    EXPECT_EQ(Multiplier()->palette().color(QPalette::Base), QColor(255, 128, 0));
    m_Properties->ApplyModelProperty(0);
    EXPECT_FLOAT_EQ(m_Engine.Model_GetBoundMultiplier(Model()), 2.5f);
    EXPECT_EQ(Multiplier()->Text(), Shown(u"2.5"));
    EXPECT_EQ(Multiplier()->palette().color(QPalette::Base), QColor(200, 255, 200));
  }
  EXPECT_TRUE(m_Table.Global.Modified);
  // Letters, or the number the model already has, change nothing.
  m_Table.Global.Modified = false;
  // "abc" is not a number and "2.5" equals the stored value, so Return applies nothing and the
  // modified flag stays clear.
  for (const char16_t* typed : {u"abc", u"2.5"}) {
    Multiplier()->SetText(typed);
    emit Multiplier()->returnPressed();
  }
  EXPECT_FLOAT_EQ(m_Engine.Model_GetBoundMultiplier(Model()), 2.5f);
  EXPECT_EQ(Multiplier()->Text(), Shown(u"2.5"));
  EXPECT_FALSE(m_Table.Global.Modified);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ModelPropertiesTest, NothingIsReadWithoutAnOpenModelAndBadReferencesAreReported) {
  m_Table.Global.ModelOpen = false;
  // Without an open model, the panel shows "?" and a multiplier of 1 and reads nothing from the
  // engine.
  m_Properties->UpdateModelPanel();
  EXPECT_EQ(Label(m_Properties->BoundPage(), "lblUsedCulling"), QStringLiteral("?"));
  EXPECT_EQ(Multiplier()->Text(), WString(u"1"));
  EXPECT_TRUE(Boxes().empty());

  m_Table.Global.ModelOpen = true;
  // No model has the reference 999999, so the engine reports a message and gives back no culling
  // name.
  m_Table.Global.Model = 999999;
  m_Properties->cmdSetCullingName_Click(2);
  EXPECT_FALSE(NoEngineMessages());
  // No name comes back for the bad reference, so the bound cannot be shown.
  bool unknown = false;
  for (const auto& box : m_Boxes.Boxes())
    unknown |= box.caption == u"Error!" &&
               box.text == u"The culling type in the model is not known by the editor and can not be visualized.";
  EXPECT_TRUE(unknown);
  // With no name to match, the bound display falls back to none.
  EXPECT_EQ(m_Properties->BoundDisplayType(), ModelPropertiesPanel::kBoundNone);
}

}  // namespace
