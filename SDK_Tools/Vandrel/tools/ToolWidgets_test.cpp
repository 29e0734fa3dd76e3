// The tools' controls off-screen: tool buttons select tools, panels follow the tool and stack,
// option controls write the options and run the tools' events.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <memory>

#include "SDK_Tools/Vandrel/tools/ToolWidgets.h"
#include "SDK_Tools/Vandrel/tools/testing/ToolsFixture.h"
#include "platform/forms/QtText.h"
#include "platform/forms/testing/OffscreenApp.h"

// Runs ToolWidgets on the fixture's tools, over two bare frames that stand in for the tool bar and
// the options frame.
class ToolWidgetsTest : public ToolsTest {
 protected:
  // Widgets need an application object, so one is made once for the suite, after the base suite's
  // setup.
  static void SetUpTestSuite() {
    ToolsTest::SetUpTestSuite();
    OffscreenApp();
  }
  void SetUp() override {
    ToolsTest::SetUp();
    // The frames get their sizes before ToolWidgets is built over them.
    m_ToolBar.setGeometry(0, 0, 1100, 41);
    m_Options.setGeometry(0, 0, 129, 700);
    // No help label is passed, so the widgets make their own lblToolHelp in the tool bar, where
    // Find looks for it.
    m_Widgets = std::make_unique<ToolWidgets>(m_Tools, &m_ToolBar, &m_Options);
  }
  void TearDown() override {
    // The widgets go before the base teardown, so no control stays connected to tools that are
    // gone.
    m_Widgets.reset();
    ToolsTest::TearDown();
  }
  // Looks the control up by object name, first in the options frame and then in the tool bar. On a
  // miss it records a failure naming the control and returns null.
  template <class W> W* Find(const char* name) {
    W* widget = m_Options.findChild<W*>(QString::fromLatin1(name));
    if (!widget) widget = m_ToolBar.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QFrame m_ToolBar, m_Options;
  std::unique_ptr<ToolWidgets> m_Widgets;
};

// Clicking opTool9 selects tool 9, which shows panels 0, 3 and 8; panel 5 belongs to other tools
// and stays hidden.
TEST_F(ToolWidgetsTest, ToolButtonsShowTheToolsPanelsStacked) {
  Find<QToolButton>("opTool9")->click();
  EXPECT_EQ(m_Tools.State().Tool, 9);
  EXPECT_EQ(FromQString(Find<QLabel>("lblToolHelp")->text()), m_Tools.Panels().Help);
  QFrame* align = m_Widgets->Panel(0);
  QFrame* axes = m_Widgets->Panel(3);
  QFrame* scale = m_Widgets->Panel(8);
  EXPECT_FALSE(align->isHidden());
  EXPECT_FALSE(axes->isHidden());
  EXPECT_FALSE(scale->isHidden());
  EXPECT_TRUE(m_Widgets->Panel(5)->isHidden());
  // Shown panels stack from the top down, each starting 4 pixels below the bottom of the one
  // before it.
  EXPECT_EQ(axes->y(), align->y() + align->height() + 4);  // 60 twips apart
  EXPECT_EQ(scale->y(), axes->y() + axes->height() + 4);
  EXPECT_TRUE(Find<QCheckBox>("chAlignToGrid")->isEnabled());

  // Tool 5 uses no alignment, so its click hides the alignment panel and disables chAlignToGrid
  // with it.
  Find<QToolButton>("opTool5")->click();
  EXPECT_TRUE(align->isHidden());
  EXPECT_FALSE(Find<QCheckBox>("chAlignToGrid")->isEnabled());
  EXPECT_TRUE(Find<QToolButton>("opTool5")->isChecked());
  // A tool chosen through the tools rather than by a click still checks its button, because the
  // tools' panel state comes back to the widgets.
  m_Tools.SelectTool(0);
  EXPECT_TRUE(Find<QToolButton>("opTool0")->isChecked());
}

TEST_F(ToolWidgetsTest, OptionControlsWriteTheOptionsAndRunTheirEvents) {
  auto* depth = Find<QScrollBar>("scExtrudeDepth");
  EXPECT_FALSE(depth->isEnabled());
  Find<QCheckBox>("chEdges")->click();
  EXPECT_TRUE(m_Tools.Options().Edges);
  EXPECT_TRUE(depth->isEnabled());
  // A value of -4 gives a depth of 16. With the pairs in OptionEventsAndTheMouseIcon (2 to 0.25, 4
  // to 0.0625), the depth is 2 to the power of minus the value.
  depth->setValue(-4);
  EXPECT_EQ(m_Tools.State().ExtrudeDepth, 16);
  EXPECT_EQ(Find<QLabel>("lblExtrudeDepth")->text(), QStringLiteral("Depth = 16"));

  Find<QRadioButton>("optAngleRounding3")->click();
  EXPECT_EQ(m_Tools.State().AngleRounding, 45);
  Find<QRadioButton>("optTriStrip")->click();
  EXPECT_EQ(m_Tools.Options().PolygonOrder, 1);
  // A disabled check box ignores click(), so it is enabled first. The click then clears
  // AlignToGrid, which shows the option was on before.
  Find<QCheckBox>("chAlignToGrid")->setEnabled(true);
  Find<QCheckBox>("chAlignToGrid")->click();
  EXPECT_FALSE(m_Tools.Options().AlignToGrid);

  // With tool 4, the chDepthDrag click reruns the tools' update. The help then lacks the depth
  // sentence, so the click turned DepthDrag off.
  m_Tools.SelectTool(4);
  Find<QCheckBox>("chDepthDrag")->click();
  EXPECT_EQ(FromQString(Find<QLabel>("lblToolHelp")->text()), m_Tools.Panels().Help);
  EXPECT_EQ(m_Tools.Panels().Help.find(u"Drag vertically"), WString::npos);
}

// The polygon tool needs an active part. Two points enable "remove last"; "finalize" needs three,
// and finalizing inserts one triangle and empties the point list.
TEST_F(ToolWidgetsTest, PolygonButtonsFollowThePointCount) {
  const int part = AddPart();
  m_Services.ActivePartIndex = part;
  Find<QToolButton>("opTool7")->click();
  auto* finalize = Find<QPushButton>("cmdFinalizePolygon");
  auto* removeLast = Find<QPushButton>("cmdRemoveLastPoint");
  EXPECT_FALSE(removeLast->isEnabled());
  m_Tools.AddPolygonPoint({0, 0, 0});
  m_Tools.AddPolygonPoint({1, 0, 0});
  EXPECT_TRUE(removeLast->isEnabled());
  EXPECT_FALSE(finalize->isEnabled());
  m_Tools.AddPolygonPoint({0, 1, 0});
  ASSERT_TRUE(finalize->isEnabled());
  finalize->click();
  EXPECT_EQ(Triangles(part), 1);
  EXPECT_FALSE(finalize->isEnabled());
}
