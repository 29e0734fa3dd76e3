// The "Parts" page on the real control: the list and the channel boxes refreshed from a model
// built through Model_ calls, edits through the page's controls read back from the model, the
// box colours, the override check, and the shader and texture choosers.
#include "SDK_Tools/Vandrel/panels/parts/PartsPanel.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"
#include "platform/forms/QtText.h"
#include "platform/forms/testing/OffscreenApp.h"

namespace {

// Answers the page's calls to its host with an Open flag that tests set and two counters, so a
// test can check how often the page asked for a model panel refresh or a view background reset.
class TestHost final : public PartsPanelHost {
 public:
  bool ModelOpen() override { return Open; }
  void CopyDefaultShaders(const WString& fileName) override {
    const QString name = ToQString(fileName);
    // Copies only when the name is missing from the current folder, and both paths are relative,
    // so the copy lands in whatever folder chdir chose in SetUpTestSuite.
    if (!QFile::exists(name)) QFile::copy(QStringLiteral(VANDREL_DEFAULT_SHADERS "/") + name, name);
  }
  void UpdateModelPanel() override { ++ModelPanelUpdates; }
  void ClearViewBackgrounds() override { ++BackgroundResets; }

  bool Open = true;
  int ModelPanelUpdates = 0, BackgroundResets = 0;
};

class PartsPanelTest : public OperationsTest {
 protected:
  // The order matters: the temporary folder is made and entered before the shaders and the texture
  // are written by relative name, and the base suite's setup runs last, after the files are in
  // place.
  static void SetUpTestSuite() {
    OffscreenApp();
    // The engine and the panel work in a folder of their own, with the default shaders and a
    // texture in it.
    char folder[] = "/tmp/partspanel_XXXXXX";
    // mkdtemp replaces the six X characters in place, so folder holds the real path afterwards; a
    // failed ASSERT here returns from setup early.
    ASSERT_NE(mkdtemp(folder), nullptr);
    s_Folder = folder;
    ASSERT_EQ(chdir(folder), 0);
    TestHost copier;
    // These two files are the only shaders in the folder, which is why the chooser test later
    // expects exactly two entries in the shader list.
    copier.CopyDefaultShaders(u"M_Multiply_1Tex.hlsl");
    copier.CopyDefaultShaders(u"M_Shadow_Solid.hlsl");
    // A 4 by 4 red image saved as the folder's only PNG; the texture tests load it by the name
    // Stone.
    QImage texture(4, 4, QImage::Format_RGB32);
    texture.fill(Qt::red);
    texture.save(QStringLiteral("Stone.png"));
    OperationsTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    // The base suite is torn down before the folder is removed; the error_code overload of
    // remove_all reports failure through error instead of throwing.
    OperationsTest::TearDownTestSuite();
    std::error_code error;
    std::filesystem::remove_all(s_Folder, error);
  }

  // On a missing child this records a failed expectation naming the widget and still returns the
  // null pointer, so the test goes on.
  template <class W> W* Find(const QString& name) {
    W* widget = m_Panel.findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  // Each channel box is found by its base name with the channel index appended, e.g.
  // "txtPartShader" and 4 give "txtPartShader4".
  FormTextBox* Box(const char* name, int index) { return Find<FormTextBox>(QString::fromLatin1(name) + QString::number(index)); }
  QPushButton* Button(const QString& name) { return Find<QPushButton>(name); }
  FormListBox* List() { return Find<FormListBox>(QStringLiteral("listParts")); }
  WString PartName(int part) {
    // The engine call only fills a string buffer; ReceiveString then reads it, so the two calls
    // must stay in this order with no other string call between them.
    m_Engine.Model_Part_GetName_OutSB(Model(), part);
    return m_Shell.ReceiveString();
  }
  WString ShaderName(int part, int channel) {
    m_Engine.Model_Part_GetShaderName_OutSB(Model(), part, channel);
    return m_Shell.ReceiveString();
  }
  // Types into a box as a user would, then presses Enter.
  void TypeAndEnter(FormTextBox* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
    // Typing must have turned the box to the edited colour before Enter, which then applies it and
    // should bring back the applied colour.
    EXPECT_EQ(BoxColor(box), kBoxEditedColor);
    QTest::keyClick(box, Qt::Key_Return);
  }
  // isHidden reads the tab widget's own hidden flag, so the check does not depend on whether the
  // panel itself is ever shown on screen.
  bool TabVisible() { return !Find<QTabWidget>(QStringLiteral("tabPart"))->isHidden(); }

  static inline std::string s_Folder;
  TestHost m_Host;
  // Members are built in declaration order, so m_Host exists before the panel that keeps a
  // reference to it.
  PartsPanel m_Panel{m_Services, m_Host};
};

TEST_F(PartsPanelTest, AModelWithoutPartsShowsNoActivePart) {
  m_Panel.UpdatePartList();
  EXPECT_EQ(List()->ListCount(), 0);
  EXPECT_EQ(m_Panel.ActivePart(), -1);
  EXPECT_FALSE(TabVisible());
  for (const char* name : {"cmdDeletePart", "cmdRenderPartEarlier", "cmdRenderPartLater", "cmdSelectedToPart",
                           "cmdSelectVerticesInPart", "cmdDeselectVerticesInPart"})
    EXPECT_FALSE(Button(QString::fromLatin1(name))->isEnabled()) << name;
  EXPECT_TRUE(Button(QStringLiteral("cmdCreatePart"))->isEnabled());

  // Without an open model nothing is read, not even the parts that exist.
  AddPart(u"Hull");
  // The part already exists in the engine; the list stays empty because the page checks ModelOpen
  // before reading anything.
  m_Host.Open = false;
  m_Panel.UpdatePartList();
  EXPECT_EQ(List()->ListCount(), 0);
}

TEST_F(PartsPanelTest, RefreshShowsTheModelsPartsAndTheLastOneActive) {
  const int hull = AddPart(u"Hull");
  const int sail = AddPart(u"Sail");
  // Only channel 3 gets an override, so channel 4 shows the -1 every other channel keeps.
  m_Engine.Model_Part_SetTextureOverride(Model(), sail, 3, 7);
  m_Engine.Model_Part_SetMinDetailLevel(Model(), sail, 1);
  // Min and max both set to 1 should read as "Medium to medium" in the detail label.
  m_Engine.Model_Part_SetMaxDetailLevel(Model(), sail, 1);
  m_Panel.UpdatePartList();
  ASSERT_EQ(List()->ListCount(), 2);
  EXPECT_EQ(List()->List(hull), u"Hull");
  EXPECT_EQ(m_Panel.ActivePart(), sail);
  EXPECT_TRUE(TabVisible());
  EXPECT_EQ(Box("txtPartProperty", 0)->Text(), u"Sail");
  EXPECT_EQ(Box("txtPartTextureOverride", 3)->Text(), u"7");
  EXPECT_EQ(Box("txtPartTextureOverride", 4)->Text(), u"-1");
  EXPECT_EQ(Box("txtPartShader", 0)->Text(), u"");
  for (const char* name : {"txtPartProperty", "txtPartTextureOverride", "txtPartShader", "txtPartTexture"})
    EXPECT_EQ(BoxColor(Box(name, 0)), kBoxAppliedColor) << name;
  EXPECT_EQ(Find<QLabel>(QStringLiteral("lblDetail"))->text(), QStringLiteral("Medium to medium"));
  EXPECT_TRUE(Button(QStringLiteral("cmdRenderPartEarlier"))->isEnabled());
  // Sail is the last entry, so it cannot be rendered any later.
  EXPECT_FALSE(Button(QStringLiteral("cmdRenderPartLater"))->isEnabled());

  // A click on the first entry: "Earlier" is off there, and the views lose their backgrounds.
  const int resets = m_Host.BackgroundResets;
  // Setting the list index runs the list's click handler, which refreshes the boxes and asks the
  // host once to clear the views' backgrounds.
  List()->SetListIndex(hull);
  EXPECT_FALSE(Button(QStringLiteral("cmdRenderPartEarlier"))->isEnabled());
  EXPECT_TRUE(Button(QStringLiteral("cmdRenderPartLater"))->isEnabled());
  EXPECT_EQ(Box("txtPartProperty", 0)->Text(), u"Hull");
  EXPECT_EQ(m_Host.BackgroundResets, resets + 1);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(PartsPanelTest, NewPartGetsTheNameBoxAndTheDefaultShaders) {
  m_Panel.UpdatePartList();
  // The first click happens with an empty name box and yields the part named "Nameless"; the
  // second uses "Mast" and makes it active.
  Button(QStringLiteral("cmdCreatePart"))->click();
  Find<FormTextBox>(QStringLiteral("txtNewPartName"))->SetText(u"Mast");
  Button(QStringLiteral("cmdCreatePart"))->click();
  ASSERT_EQ(m_Engine.Model_GetNumberOfParts(Model()), 2);
  EXPECT_EQ(PartName(0), u"Nameless");
  EXPECT_EQ(PartName(1), u"Mast");
  EXPECT_EQ(m_Panel.ActivePart(), 1);
  EXPECT_EQ(ShaderName(1, 0), u"M_Multiply_1Tex");
  EXPECT_EQ(ShaderName(1, 1), u"M_Shadow_Solid");
  EXPECT_EQ(ShaderName(1, 2), u"");
  EXPECT_EQ(m_Engine.Model_Part_GetTriangleCount(Model(), 1), 0);
  EXPECT_EQ(Box("txtPartShader", 1)->Text(), u"M_Shadow_Solid");
  EXPECT_TRUE(m_Services.Modified);
  // Creating a part marks the model modified but records no history entry, unlike deleting, which
  // records "deleting part".
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_TRUE(NoEngineMessages());

  // A name the engine refuses makes no part; its messages are shown.
  Find<FormTextBox>(QStringLiteral("txtNewPartName"))->SetText(u"bad<name>");
  // The refused name adds no part, leaves the list at two entries and leaves the engine's messages
  // pending.
  Button(QStringLiteral("cmdCreatePart"))->click();
  EXPECT_EQ(m_Engine.Model_GetNumberOfParts(Model()), 2);
  EXPECT_FALSE(NoEngineMessages());
  EXPECT_EQ(List()->ListCount(), 2);
}

TEST_F(PartsPanelTest, DeleteAndReorderKeepAPartActive) {
  for (const char16_t* name : {u"A", u"B", u"C"}) AddPart(name);
  m_Panel.UpdatePartList();
  List()->SetListIndex(1);
  // Order trace: A, B, C with B active; Earlier gives B, A, C with index 0 active, and two clicks
  // on Later then give A, C, B with index 2 active.
  Button(QStringLiteral("cmdRenderPartEarlier"))->click();
  EXPECT_EQ(PartName(0), u"B");
  EXPECT_EQ(m_Panel.ActivePart(), 0);
  Button(QStringLiteral("cmdRenderPartLater"))->click();
  Button(QStringLiteral("cmdRenderPartLater"))->click();
  EXPECT_EQ(PartName(2), u"B");
  EXPECT_EQ(m_Panel.ActivePart(), 2);
  EXPECT_EQ(List()->List(2), u"B");

  // Deleting the last part makes the new last one active; deleting the only one leaves none.
  Button(QStringLiteral("cmdDeletePart"))->click();
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"deleting part"});
  EXPECT_EQ(m_Host.ModelPanelUpdates, 1);
  ASSERT_EQ(List()->ListCount(), 2);
  EXPECT_EQ(m_Panel.ActivePart(), 1);
  EXPECT_EQ(PartName(1), u"C");
  List()->SetListIndex(0);
  Button(QStringLiteral("cmdDeletePart"))->click();
  EXPECT_EQ(PartName(0), u"C");
  EXPECT_EQ(m_Panel.ActivePart(), 0);
  Button(QStringLiteral("cmdDeletePart"))->click();
  EXPECT_EQ(m_Engine.Model_GetNumberOfParts(Model()), 0);
  EXPECT_EQ(m_Panel.ActivePart(), -1);
  EXPECT_FALSE(TabVisible());
  EXPECT_FALSE(Button(QStringLiteral("cmdDeletePart"))->isEnabled());
}

TEST_F(PartsPanelTest, DetailButtonsSetTheRangeAndTheLabel) {
  const int part = AddPart();
  m_Panel.UpdatePartList();
  // A new part starts with the full range, labelled "Low to high".
  EXPECT_EQ(Find<QLabel>(QStringLiteral("lblDetail"))->text(), QStringLiteral("Low to high"));
  const struct {
    int min, max;
    const char* label;
  } cases[] = {{0, 0, "Low to low"},       {1, 1, "Medium to medium"}, {2, 2, "High to high"},
               {0, 1, "Low to medium"},    {1, 2, "Medium to high"},   {0, 2, "Low to high"}};
  for (int i = 0; i < 6; ++i) {
    m_Services.Modified = false;
    // Buttons 0 to 5 set the ranges in the order of cases, each marking the model modified.
    Button(QStringLiteral("cmdSetDetailLevelVisibility%1").arg(i))->click();
    EXPECT_EQ(m_Engine.Model_Part_GetMinDetailLevel(Model(), part), cases[i].min) << i;
    EXPECT_EQ(m_Engine.Model_Part_GetMaxDetailLevel(Model(), part), cases[i].max) << i;
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lblDetail"))->text(), QString::fromLatin1(cases[i].label));
    EXPECT_TRUE(m_Services.Modified) << i;
  }
  // The range the part already has changes nothing.
  m_Services.Modified = false;
  // Button 5 repeats the range the loop left in place, so the model is not marked modified.
  Button(QStringLiteral("cmdSetDetailLevelVisibility5"))->click();
  EXPECT_FALSE(m_Services.Modified);
}

TEST_F(PartsPanelTest, EnterAppliesTheNameAndChannelBoxes) {
  const int part = AddPart(u"Old");
  m_Panel.UpdatePartList();
  TypeAndEnter(Box("txtPartProperty", 0), QStringLiteral("Keel"));
  // Renaming keeps the part at the same index and active, with its list entry renamed.
  EXPECT_EQ(PartName(part), u"Keel");
  EXPECT_EQ(List()->List(part), u"Keel");
  EXPECT_EQ(m_Panel.ActivePart(), part);
  EXPECT_EQ(BoxColor(Box("txtPartProperty", 0)), kBoxAppliedColor);
  EXPECT_TRUE(m_Services.Modified);

  // The shader box shows the name the engine keeps: its extension is dropped.
  TypeAndEnter(Box("txtPartShader", 4), QStringLiteral("M_Shadow_Solid.hlsl"));
  EXPECT_EQ(ShaderName(part, 4), u"M_Shadow_Solid");
  EXPECT_EQ(Box("txtPartShader", 4)->Text(), u"M_Shadow_Solid");
  EXPECT_EQ(BoxColor(Box("txtPartShader", 4)), kBoxAppliedColor);

  TypeAndEnter(Box("txtPartTexture", 2), QStringLiteral("Stone"));
  m_Engine.Model_Part_GetTextureName_OutSB(Model(), part, 2);
  EXPECT_EQ(m_Shell.ReceiveString(), u"Stone");
  EXPECT_EQ(Box("txtPartTexture", 2)->Text(), u"Stone");
  // A texture id above zero shows the engine loaded Stone from the folder, not only stored its
  // name.
  EXPECT_GT(m_Engine.Model_Part_GetTexture(Model(), part, 2), 0);
  EXPECT_TRUE(NoEngineMessages());

  // An empty name empties the channel.
  TypeAndEnter(Box("txtPartShader", 4), QString());
  EXPECT_EQ(ShaderName(part, 4), u"");

  // A refused name leaves the channel as it was and shows what the engine kept.
  TypeAndEnter(Box("txtPartShader", 0), QStringLiteral("no|such"));
  EXPECT_EQ(Box("txtPartShader", 0)->Text(), u"");
  EXPECT_FALSE(NoEngineMessages());
}

// The number at the start of the text, rounded down, when it lies in -1 to 15; a text that starts
// with no number is channel 0.
TEST_F(PartsPanelTest, OverrideBoxAcceptsMinusOneToFifteen) {
  const int part = AddPart();
  m_Panel.UpdatePartList();
  const struct {
    const char* typed;
    int kept;  // the model's value afterwards
    bool refused;
  } cases[] = {{"5", 5, false},   {"  9.9", 9, false}, {"x3", 0, false}, {"-1", -1, false},
               {"15", 15, false}, {"16", 15, true},    {"-2", 15, true},  {"-0.5", -1, false},
               {"99999999999999999999", -1, true},    {"3e1", -1, true}, {"1e0", 1, false}};
  int refusals = 0;
  for (const auto& c : cases) {
    TypeAndEnter(Box("txtPartTextureOverride", 6), QString::fromLatin1(c.typed));
    EXPECT_EQ(m_Engine.Model_Part_GetTextureOverride(Model(), part, 6), c.kept) << c.typed;
    EXPECT_EQ(Box("txtPartTextureOverride", 6)->Text(), FromAnsi(std::to_string(c.kept))) << c.typed;
    EXPECT_EQ(BoxColor(Box("txtPartTextureOverride", 6)), kBoxAppliedColor);
    // Each refusal opens exactly one message box, so the box count must equal the refusals seen so
    // far.
    refusals += c.refused;
    ASSERT_EQ(int(m_Boxes.Boxes().size()), refusals) << c.typed;
  }
  EXPECT_EQ(m_Boxes.Boxes().back().caption, u"Invalid data!");
  EXPECT_EQ(m_Boxes.Boxes().back().text,
            u"Enter a valid texture override channel from 0 to 15 for allowing the instance to show another texture "
            u"or -1 for no override.");
}

TEST_F(PartsPanelTest, HidingOtherPartsDeselectsThemOnEveryRefresh) {
  const int a = AddPart(u"A"), b = AddPart(u"B");
  AddTriangle(a, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddTriangle(b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  m_Panel.UpdatePartList();
  // A triangle's vertices start selected, and with the option off a refresh deselects nothing.
  EXPECT_TRUE(m_Shell.IsVertexSelected(Model(), a, 0, 0));  // off: nothing deselected

  // Setting the value runs the checkbox's click handler, which deselects part a's vertex while b
  // is active.
  Find<FormCheckBox>(QStringLiteral("chHideOtherParts"))->SetValue(1);  // runs its click
  EXPECT_FALSE(m_Shell.IsVertexSelected(Model(), a, 0, 0));
  EXPECT_TRUE(m_Shell.IsVertexSelected(Model(), b, 0, 0));
  const int changes = m_Services.SelectionChanges;
  m_Panel.UpdatePartList();
  // A later refresh also deselects part b's vertex and is counted as a selection change.
  EXPECT_FALSE(m_Shell.IsVertexSelected(Model(), b, 0, 0));
  EXPECT_GT(m_Services.SelectionChanges, changes);
}

TEST_F(PartsPanelTest, ChoosersAssignTheChosenFileToTheChannelTheyWereOpenedFor) {
  AddPart(u"A");
  AddPart(u"B");
  // The folder is set before the refresh so both choosers list the temporary folder's files.
  m_Panel.SetBrowseFolders(FromAnsi(s_Folder));
  m_Panel.UpdatePartList();
  auto* shaderFrame = Find<QGroupBox>(QStringLiteral("frmChooseShader"));
  auto* textureFrame = Find<QGroupBox>(QStringLiteral("frmChooseTexture"));
  EXPECT_TRUE(shaderFrame->isHidden());
  Button(QStringLiteral("cmdBrowseShaders2"))->click();
  Button(QStringLiteral("cmdBrowseTexture2"))->click();
  // The shader chooser's title names the channel by a label rather than by its number, unlike the
  // texture chooser's.
  EXPECT_EQ(shaderFrame->title(), QStringLiteral("Choose shader for Infra red"));
  EXPECT_EQ(textureFrame->title(), QStringLiteral("Choose texture for channel 2"));
  EXPECT_FALSE(shaderFrame->isHidden());

  // "Use" without a chosen file changes nothing.
  Button(QStringLiteral("cmdSelectShader"))->click();
  EXPECT_FALSE(shaderFrame->isHidden());
  EXPECT_EQ(ShaderName(1, 2), u"");

  // Retargeted to channel 5, and used after part A became active.
  Button(QStringLiteral("cmdBrowseShaders5"))->click();
  auto* shaders = Find<FileListBox>(QStringLiteral("fileSelectShader"));
  ASSERT_EQ(shaders->ListCount(), 2);
  shaders->SetListIndex(1);
  EXPECT_EQ(shaders->FileName(), u"M_Shadow_Solid.hlsl");
  // The active part changes after the chooser opened; Use writes to the part active at that
  // moment, so part A gets the shader and part B stays empty.
  List()->SetListIndex(0);
  Button(QStringLiteral("cmdSelectShader"))->click();
  EXPECT_TRUE(shaderFrame->isHidden());
  EXPECT_EQ(ShaderName(0, 5), u"M_Shadow_Solid");
  EXPECT_EQ(ShaderName(1, 5), u"");
  EXPECT_EQ(Box("txtPartShader", 5)->Text(), u"M_Shadow_Solid");

  auto* textures = Find<FileListBox>(QStringLiteral("fileSelectTexture"));
  ASSERT_EQ(textures->ListCount(), 1);
  textures->SetListIndex(0);
  // The texture chooser still targets channel 2 from its earlier opening, and now writes to part
  // A.
  Button(QStringLiteral("cmdSelectTexture"))->click();
  EXPECT_TRUE(textureFrame->isHidden());
  m_Engine.Model_Part_GetTextureName_OutSB(Model(), 0, 2);
  EXPECT_EQ(m_Shell.ReceiveString(), u"Stone");

  Button(QStringLiteral("cmdBrowseTexture0"))->click();
  // Cancel only hides the frame; no channel is written and no engine message arises.
  Button(QStringLiteral("cmdCancelTextureSelection"))->click();
  EXPECT_TRUE(textureFrame->isHidden());
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(PartsPanelTest, ShowOptionPicksTheViewedShaderChannel) {
  EXPECT_EQ(m_Panel.ViewShaderChannel(), 0);
  // The option buttons form one exclusive group: choosing channel 3 clears channel 0's option and
  // sets the channel the views render.
  Find<FormOptionButton>(QStringLiteral("optVisibleShaderChannel3"))->SetValue(true);
  EXPECT_EQ(m_Panel.ViewShaderChannel(), 3);
  EXPECT_FALSE(Find<FormOptionButton>(QStringLiteral("optVisibleShaderChannel0"))->Value());
}

}  // namespace
