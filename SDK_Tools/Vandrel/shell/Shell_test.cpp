// The editor's shell off-screen on a real engine control: start-up with the editor's own
// resources (and without them), the view layout rules and the form's layout, the model file
// commands, the undo history, the UV template export, the message box of the engine's messages
// and the exit question. One form serves the tests that need a started editor; each of them
// begins with a new model in a fresh folder.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

#include "SDK_Tools/Vandrel/modules/EditorMessages.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "SDK_Tools/Vandrel/shell/testing/AnsweringBoxes.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

// The test program's own folder under the temporary folder, removed when the program ends.
const fs::path& TestRoot() {
  struct Root {
    fs::path Path = fs::temp_directory_path() / ("vandrel_shell_test_" + std::to_string(getpid()));
    ~Root() {
      std::error_code ignored;
      fs::remove_all(Path, ignored);
    }
  };
  static const Root root;
  return root.Path;
}

fs::path FreshFolder(const char* name) {
  const fs::path folder = TestRoot() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// ---- The layout rules ---------------------------------------------------------------------

TEST(VandrelLayout, ViewRectanglesOfEachLayout) {
  struct Case {
    ViewLayout Layout;
    float W, H;
    int View;
    ViewRect Rect;
  };
  const Case cases[] = {
      // The worked example: HW = 4260, HH = 4950.
      {ViewLayout::Quad, 8535, 9915, 0, {60, 60, 4170, 4860}},
      {ViewLayout::Quad, 8535, 9915, 1, {4290, 60, 4170, 4860}},
      {ViewLayout::Quad, 8535, 9915, 2, {60, 4980, 4170, 4860}},
      {ViewLayout::Quad, 8535, 9915, 3, {4290, 4980, 4170, 4860}},
      {ViewLayout::Quad, 8537, 9915, 1, {4290, 60, 4170, 4860}},  // an odd width rounds down
      {ViewLayout::Single, 8535, 9915, 3, {0, 0, 8535, 9915}},
      {ViewLayout::VerticalSplit, 8535, 9915, 0, {60, 60, 4170, 9795}},
      {ViewLayout::VerticalSplit, 8535, 9915, 3, {4290, 60, 4170, 9795}},
      {ViewLayout::HorizontalSplit, 8535, 9915, 0, {60, 60, 8415, 4860}},
      {ViewLayout::HorizontalSplit, 8535, 9915, 3, {60, 4980, 8415, 4860}},
  };
  for (const Case& c : cases) {
    std::array<ViewInfo, 4> views;
    PlaceViews(c.Layout, c.W, c.H, views);
    const ViewInfo& v = views[static_cast<size_t>(c.View)];
    EXPECT_TRUE(v.Visible) << static_cast<int>(c.Layout) << " view " << c.View;
    EXPECT_EQ(v.Left, c.Rect.Left) << static_cast<int>(c.Layout) << " view " << c.View;
    EXPECT_EQ(v.Top, c.Rect.Top);
    EXPECT_EQ(v.Width, c.Rect.Width);
    EXPECT_EQ(v.Height, c.Rect.Height);
  }
  // Views a layout does not name are hidden and keep their rectangles; no layout hides all.
  std::array<ViewInfo, 4> views;
  PlaceViews(ViewLayout::Quad, 8535, 9915, views);
  PlaceViews(ViewLayout::Single, 8535, 9915, views);
  EXPECT_FALSE(views[0].Visible);
  EXPECT_EQ(views[0].Width, 4170);
  PlaceViews(ViewLayout::None, 8535, 9915, views);
  for (const ViewInfo& v : views) EXPECT_FALSE(v.Visible);
}

TEST(VandrelLayout, ModeButtonsCoverTheStripAndSurfacesMatchTheDrawingArea) {
  ViewInfo view;
  view.Left = 4290, view.Top = 60, view.Width = 4170, view.Height = 4860;
  PlaceViewParts(view, 32, 20);
  EXPECT_EQ(view.DrawTop, 360);
  EXPECT_EQ(view.DrawHeight, 4560);
  EXPECT_EQ(SurfacePixels(view.DrawWidth), 278);
  EXPECT_EQ(SurfacePixels(view.DrawHeight), 304);
  EXPECT_EQ(view.ModeButtons[0].Left, 4290);
  for (size_t k = 0; k + 1 < 9; ++k) {
    EXPECT_EQ(view.ModeButtons[k].Left + view.ModeButtons[k].Width, view.ModeButtons[k + 1].Left);
    EXPECT_EQ(std::fmod(view.ModeButtons[k].Left, 15.0f), 0);
    EXPECT_EQ(view.ModeButtons[k].Height, 300);
  }
  EXPECT_EQ(view.ModeButtons[8].Left + view.ModeButtons[8].Width, view.Left + view.Width);
  EXPECT_EQ(view.BackgroundButtons[3].Top, 1150 + 3 * 300);
  EXPECT_EQ(view.BackgroundButtons[3].Width, 480);
  EXPECT_EQ(SurfacePixels(7.5f * 15), 8);  // halves go to the even neighbour
  EXPECT_EQ(SurfacePixels(8.5f * 15), 8);
}

// ---- The message box ----

TEST(VandrelMessageBox, AVeryLongTextScrollsAndTheBoxFitsTheScreen) {
  OffscreenApp();
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += u"Model_Part_GetTextureName_OutSB: PartIndex is out of bound.\r\n";
  const std::unique_ptr<QDialog> box = BuildEditorBox(text.c_str(), kEngineMessagesTitle, MB_OK | MB_ICONERROR);
  box->show();
  const QRect screen = box->screen()->availableGeometry();
  EXPECT_LE(box->frameGeometry().height(), screen.height());
  auto* buttons = box->findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
  ASSERT_NE(buttons, nullptr);
  EXPECT_LE(buttons->mapTo(box.get(), QPoint(0, buttons->height())).y(), box->height());
  auto* scroll = box->findChild<QScrollArea*>(QStringLiteral("scrText"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  // A short text shows whole.
  const std::unique_ptr<QDialog> small = BuildEditorBox(u"The validation is completed.", u"", MB_OK);
  small->show();
  EXPECT_EQ(small->findChild<QScrollArea*>(QStringLiteral("scrText"))->verticalScrollBar()->maximum(), 0);
}

// A line wider than the box may be wraps at the box's width: all of it shows, none is cut off.
TEST(VandrelMessageBox, ALineWiderThanTheBoxWraps) {
  OffscreenApp();
  std::u16string line;
  for (int i = 0; i < 40; ++i) line += u"the model may lack the end of the file ";
  const std::u16string text = line + u"\nDo you want to write the model over box.vqt?";
  const std::unique_ptr<QDialog> box = BuildEditorBox(text.c_str(), u"Save", MB_YESNO | MB_ICONEXCLAMATION);
  box->show();
  EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width());
  auto* scroll = box->findChild<QScrollArea*>(QStringLiteral("scrText"));
  auto* label = box->findChild<QLabel*>(QStringLiteral("lblText"));
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_LE(label->width(), scroll->viewport()->width());
  // The wrapped text is as tall as its lines at that width need, so that the last shows too.
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

// Enter answers with the box's default button: the first, or the one the type names.
TEST(VandrelMessageBox, EnterPressesTheDefaultButton) {
  OffscreenApp();
  const struct {
    unsigned Type;
    int Answer;
  } cases[] = {
      {MB_YESNO, IDYES},          {MB_YESNO | MB_DEFBUTTON2, IDNO},          {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_OK, IDOK},
  };
  for (const auto& c : cases) {
    // The key comes once the box runs its own event loop, as the user's would.
    QTimer::singleShot(0, [] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowEditorBox(nullptr, u"Write over the file?", u"Save", c.Type | MB_ICONEXCLAMATION), c.Answer)
        << std::hex << c.Type;
  }
}

// ---- The editor on a real engine ------------------------------------------------------------

struct SharedEditor {
  OffscreenAppFirst AppFirst;
  TempRegistry Registry;
  ServerRegistration Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  AnsweringBoxes Boxes;
  std::vector<MessageBoxRecorder::Box> StartUpBoxes;
  std::unique_ptr<frmMain> Form;

  SharedEditor() {
    if (!Registration.Ready()) return;
    EditorOptions options;
    options.AppPath = FromUtf8(VANDREL_APP_DIR);
    options.StartRenderTimer = false;
    Form = std::make_unique<frmMain>(options, VandrelModules());
    Form->resize(1138, 790);
    Form->show();
    Form->Form_Load();
    StartUpBoxes = Boxes.Boxes();
    Boxes.Clear();
  }
};

class VandrelEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_Editor = new SharedEditor; }
  static void TearDownTestSuite() {
    delete s_Editor;
    s_Editor = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_Editor->Form) << s_Editor->Registration.Error();
    ASSERT_FALSE(s_Editor->Form->Ended());
    Boxes().Clear();
    Form().Data().Modified = false;
  }

  static frmMain& Form() { return *s_Editor->Form; }
  static AnsweringBoxes& Boxes() { return s_Editor->Boxes; }
  static QUELMFacade& Engine() { return Form().Engine(); }
  static int Model() { return Form().Data().Model; }

  // File > New into a fresh folder; the model file's path.
  static WString NewModel(const char* folder, const char* name = "model.vqt") {
    const WString path = FromUtf8((FreshFolder(folder) / name).string());
    FileDialogScript dialogs({path});
    Form().mnuNew_Click();
    return path;
  }
  static void LoadModel(const WString& path) {
    FileDialogScript dialogs({path});
    Form().mnuLoad_Click();
  }
  // A triangle in part 0 whose corners stand at the texture coordinates given.
  static void AddTriangle(float u0, float v0, float u1, float v1, float u2, float v2) {
    const int t = Engine().Model_Part_InsertTriangle(Model(), 0);
    const float uv[3][2] = {{u0, v0}, {u1, v1}, {u2, v2}};
    for (int c = 0; c < 3; ++c) {
      Engine().Model_Part_Vertice_SetPos(Model(), 0, t, c, uv[c][0], uv[c][1], 0);
      Engine().Model_Part_Vertice_SetTexCoord(Model(), 0, t, c, uv[c][0], uv[c][1], uv[c][0], uv[c][1]);
    }
  }
  static int Triangles() { return Engine().Model_Part_GetTriangleCount(Model(), 0); }
  static WString PartName(int part) {
    Engine().Model_Part_GetName_OutSB(Model(), part);
    return Form().Shell().ReceiveString();
  }
  static bool MenuVisible(MenuId id) { return Form().Menu(id).isVisible(); }

  static SharedEditor* s_Editor;
};

SharedEditor* VandrelEditor::s_Editor = nullptr;

TEST_F(VandrelEditor, StartUpLoadsTheEditorsResourcesAndOpensNoModel) {
  EXPECT_TRUE(s_Editor->StartUpBoxes.empty()) << Utf8(s_Editor->StartUpBoxes.empty() ? u"" : s_Editor->StartUpBoxes[0].text);
  const EditorResources& r = Form().Resources();
  for (int shader : {r.Shaders.ShaderCircleFilled, r.Shaders.ShaderFullQuadAddBorder2Tex, r.Shaders.ShaderWire,
                     r.Shaders.ShaderWireUV1, r.Shaders.ShaderWireSelectionUV2, r.Shaders.ShaderPosition})
    EXPECT_EQ(Engine().Engine_GetTypeFromID(shader), 6);
  EXPECT_EQ(Engine().Engine_GetTypeFromID(r.Textures.TextureGrid128), 1);
  EXPECT_EQ(r.Textures.FontCellWidth, 16);
  EXPECT_EQ(r.Textures.FontCellHeight, 16);
  EXPECT_EQ(r.Textures.TabWidth, 32);
  EXPECT_EQ(r.Textures.ButtonWidth, 32);
  EXPECT_EQ(r.Textures.ButtonHeight, 20);

  const DisplayObjects& d = Form().Display();
  for (int instance : {d.GridInstanceX, d.GridInstanceZ, d.BallInstances[255], d.LineInstancesB[255],
                       d.BoneLineInstances[63], d.ShapeDrawInstance, d.PlaneInstance})
    EXPECT_EQ(Engine().Engine_GetTypeFromID(instance), 3);
  EXPECT_EQ(Engine().Engine_GetTypeFromID(d.PerspectiveCamera), 5);
  EXPECT_EQ(Engine().Engine_GetTypeFromID(d.SunLight), 7);
  EXPECT_EQ(d.FinalSurface, 1);
  EXPECT_EQ(Engine().Engine_GetAutomaticSwapChain(), 0);
  const int modes[4] = {2, 1, 4, 6};
  for (size_t v = 0; v < 4; ++v) EXPECT_EQ(Form().Form().Views[v].ViewMode, modes[v]);

  // The render timer's tick presents the final surface itself.
  const int presented = Form().Kiv().PresentCount();
  Form().RenderTimer_Timer();
  EXPECT_EQ(Form().Kiv().PresentCount(), presented + 1);
  EXPECT_TRUE(Boxes().Boxes().empty()) << Utf8(Boxes().Texts());
}

// The display models face outwards: drawn with back faces culled from outside, each covers the
// middle of the picture.
TEST_F(VandrelEditor, DisplayModelsShowTheirFrontFacesFromOutside) {
  const DisplayObjects& d = Form().Display();
  const int surface = Engine().DrawSurface_CreateFixed(64, 64, 1, false);
  const int camera = d.PerspectiveCamera;
  const fs::path file = FreshFolder("display") / "shot.png";
  struct Case {
    const char* Name;
    int Instance;
    float Eye[3];
    float Target[3];
  };
  const Case cases[] = {
      {"box", d.BoxInstance, {0.5f, 1.5f, -4}, {0, 0, 0}},
      {"box from behind", d.BoxInstance, {-0.5f, -1, 4}, {0, 0, 0}},
      {"ball", d.BallInstance, {0, 0.5f, -4}, {0, 0, 0}},
      {"bone", d.BoneInstances[0], {0, 0.2f, -0.6f}, {0, 0.2f, 0}},
      {"plane", d.PlaneInstance, {0, 0, -1.5f}, {0, 0, 0}},
      {"plane from behind", d.PlaneInstance, {0, 0, 1.5f}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Engine().DrawSurface_FillWithColor(surface, 0, 0, 0, 1);
    Engine().Camera_Place(camera, c.Eye[0], c.Eye[1], c.Eye[2], c.Target[0], c.Target[1], c.Target[2], 0, 1, 0);
    Engine().Camera_RenderInstance(camera, surface, c.Instance, 0, 0, 0, false, 1, 1, 1, 1, -1);
    Form().Shell().SendString(FromUtf8(file.string()));
    ASSERT_EQ(Engine().DrawSurface_SaveToFile_InSB(surface), 1);
    const QImage image(QString::fromStdString(file.string()));
    EXPECT_GT(qRed(image.pixel(32, 32)) + qGreen(image.pixel(32, 32)), 20) << c.Name;
  }
  Engine().DrawSurface_Delete(surface);
  Form().CheckEngineMessages();
  EXPECT_TRUE(Boxes().Boxes().empty()) << Utf8(Boxes().Texts());
}

TEST_F(VandrelEditor, ModelStateDrivesMenusPanelsAndTitle) {
  // The first test to open a model sees the state before it.
  if (!Form().Data().ModelOpen) {
    EXPECT_TRUE(MenuVisible(MenuId::mnuFile));
    EXPECT_FALSE(MenuVisible(MenuId::mnuHistory));
    EXPECT_FALSE(MenuVisible(MenuId::mnuTexture));
    EXPECT_FALSE(Form().Menu(MenuId::mnuSave).isEnabled());
    EXPECT_EQ(Form().CurrentLayout(), ViewLayout::None);
    EXPECT_TRUE(Form().SettingsPanel()->isHidden());
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Model editor for Orlen Tessek's graphics engine"));
  }
  const WString path = NewModel("state");
  for (MenuId id : {MenuId::mnuHistory, MenuId::mnuHelpers, MenuId::mnuTools, MenuId::mnuView, MenuId::mnuSelect,
                    MenuId::mnuModify, MenuId::mnuValidate, MenuId::mnuPreview, MenuId::mnuTexture})
    EXPECT_TRUE(MenuVisible(id)) << MenuOf(id).Name;
  EXPECT_TRUE(Form().Menu(MenuId::mnuSaveCopy).isEnabled());
  EXPECT_EQ(Form().CurrentLayout(), ViewLayout::Quad);
  EXPECT_FALSE(Form().SettingsPanel()->isHidden());
  EXPECT_TRUE(Form().StartPanel()->isHidden());
  EXPECT_EQ(Form().windowTitle().toStdU16String(), u"Model editor for Orlen Tessek's graphics engine - " + path);
}

TEST_F(VandrelEditor, NewSavesAModelWithOnePartAndCopiesTheDefaultShaders) {
  const fs::path folder = FreshFolder("new");
  std::ofstream(folder / "M_Multiply_0Tex.hlsl") << "kept";  // an existing file is never replaced
  const WString path = FromUtf8((folder / "fresh.vqt").string());
  {
    FileDialogScript dialogs({path});
    Form().mnuNew_Click();
  }
  EXPECT_TRUE(Boxes().Boxes().empty()) << Utf8(Boxes().Texts());
  ASSERT_TRUE(Form().Data().ModelOpen);
  EXPECT_EQ(Form().Data().ModelPath, path);
  EXPECT_FALSE(Form().Data().Modified);
  EXPECT_EQ(Form().GetPartCount(), 1);
  EXPECT_EQ(PartName(0), u"Nameless");
  ASSERT_TRUE(fs::exists(folder / "fresh.vqt"));
  std::ifstream saved(folder / "fresh.vqt");
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("M_Multiply_1Tex"), std::string::npos);
  EXPECT_NE(text.find("M_Shadow_Solid"), std::string::npos);
  for (const char* file : {"M_Multiply_1Tex.hlsl", "M_Multiply_2Tex.hlsl", "M_Shadow_Solid.hlsl"})
    EXPECT_TRUE(fs::exists(folder / file)) << file;
  std::ifstream kept(folder / "M_Multiply_0Tex.hlsl");
  std::string word;
  kept >> word;
  EXPECT_EQ(word, "kept");
  EXPECT_EQ(Form().History().HistoryCount(), 0);

  // New onto an existing file, answered No: the open model stays as it was.
  const int model = Model();
  AddTriangle(0, 0, 1, 0, 0, 1);
  {
    FileDialogScript dialogs({path});
    Boxes().Answer(IDNO);
    Form().mnuNew_Click();
  }
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].caption, u"File already exist!");
  EXPECT_EQ(Model(), model);
  EXPECT_EQ(Triangles(), 1);
}

TEST_F(VandrelEditor, LayoutMakesOneSurfacePerViewAndFollowsThePanels) {
  NewModel("layout");
  Form().resize(1138, 790);
  Form().Form_Resize();
  const auto& views = Form().Form().Views;
  for (const ViewInfo& v : views) {
    ASSERT_EQ(Engine().Engine_GetTypeFromID(v.ViewSurface), 2);
    EXPECT_EQ(Engine().DrawSurface_GetWidth(v.ViewSurface), SurfacePixels(v.DrawWidth));
    EXPECT_EQ(Engine().DrawSurface_GetHeight(v.ViewSurface), SurfacePixels(v.DrawHeight));
    EXPECT_TRUE(v.Visible);
  }
  const int viewAreaWidth = Form().ViewArea()->width();

  // Hiding both side panels gives the view area the whole width; the old surfaces are gone.
  Form().Menu(MenuId::mnuSettings).trigger();  // as the user does it
  EXPECT_FALSE(Form().Menu(MenuId::mnuSettings).isChecked());
  EXPECT_TRUE(Form().SettingsPanel()->isHidden());
  Form().TogglePanel(MenuId::mnuToolOptions);
  EXPECT_EQ(Form().ViewArea()->x(), 0);
  EXPECT_GT(Form().ViewArea()->width(), viewAreaWidth);
  EXPECT_EQ(Form().ViewArea()->width(), Form().ViewArea()->parentWidget()->width());
  EXPECT_EQ(Engine().DrawSurface_GetWidth(views[0].ViewSurface), SurfacePixels(views[0].DrawWidth));
  // Hiding the toolbar puts the main area at the top.
  const int mainTop = Form().ViewArea()->parentWidget()->y();
  Form().TogglePanel(MenuId::mnuToolbar);
  EXPECT_GT(mainTop, 0);
  EXPECT_EQ(Form().ViewArea()->parentWidget()->y(), 0);

  // Single: view 3 takes the whole view area without the margin.
  Form().SetLayout(ViewLayout::Single);
  EXPECT_FALSE(views[0].Visible);
  EXPECT_TRUE(views[3].Visible);
  EXPECT_EQ(views[3].Left, 0);
  EXPECT_EQ(views[3].Width, Form().ViewArea()->width() * 15.0f);
  EXPECT_TRUE(Form().Menu(MenuId::mnuView_Single).isChecked());
  EXPECT_FALSE(Form().Menu(MenuId::mnuView_Quad).isChecked());

  // Too small a window snaps back to the settings panel's width and 2115 twips, 3500 high.
  Form().resize(100, 100);
  Form().Form_Resize();
  EXPECT_GE(Form().width() * 15, Form().SettingsPanel()->width() * 15 + 2115 - 15);
  EXPECT_GE(Form().height() * 15, 3500 - 15);
  Form().resize(1138, 790);
  for (MenuId id : {MenuId::mnuSettings, MenuId::mnuToolOptions, MenuId::mnuToolbar}) Form().TogglePanel(id);
  EXPECT_TRUE(Boxes().Boxes().empty()) << Utf8(Boxes().Texts());
}

TEST_F(VandrelEditor, SaveAndLoadRoundTripAndAFailedLoadKeepsTheOpenModelOrNone) {
  const WString path = NewModel("roundtrip");
  AddTriangle(0, 0, 1, 0, 0, 1);
  AddTriangle(0, 0, 0, 1, 1, 1);
  Form().Data().Modified = true;
  Form().mnuSave_Click();
  EXPECT_FALSE(Form().Data().Modified);
  LoadModel(path);
  EXPECT_TRUE(Boxes().Boxes().empty()) << Utf8(Boxes().Texts());
  ASSERT_TRUE(Form().Data().ModelOpen);
  EXPECT_EQ(Triangles(), 2);
  EXPECT_EQ(PartName(0), u"Nameless");
  for (int instance : Form().Data().ModelInstance) EXPECT_EQ(Engine().Engine_GetTypeFromID(instance), 3);

  // Save a copy keeps the path; Save as takes the new one, once the copy may be replaced.
  const WString copy = FromUtf8((fs::path(ToUtf8(GetFolder(path))) / "copy.vqt").string());
  {
    FileDialogScript dialogs({copy, copy});
    Form().Data().Modified = true;
    Form().mnuSaveCopy_Click();
    EXPECT_EQ(Form().Data().ModelPath, path);
    EXPECT_TRUE(Form().Data().Modified);
    Boxes().Answer(IDYES);
    Form().mnuSaveAs_Click();
    EXPECT_EQ(Form().Data().ModelPath, copy);
    EXPECT_FALSE(Form().Data().Modified);
  }
  EXPECT_TRUE(fs::exists(ToUtf8(copy)));
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].text, u"copy.vqt already exists.\nDo you want to replace it?");
  Boxes().Clear();

  // Save as into a folder that does not exist: the engine's message, and the model stays
  // modified under its old path.
  {
    FileDialogScript dialogs({FromUtf8((fs::path(ToUtf8(GetFolder(path))) / "no" / "such.vqt").string())});
    Form().Data().Modified = true;
    Form().mnuSaveAs_Click();
  }
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].caption, u"Messages from the graphics engine!");
  EXPECT_EQ(Form().Data().ModelPath, copy);
  EXPECT_TRUE(Form().Data().Modified);
  Boxes().Clear();
  Form().Data().Modified = false;

  // An unknown extension: the box, and the open model stays as it was, with its history.
  Form().AddToHistory(u"a step of the open model");
  const int open = Model(), steps = Form().History().HistoryCount();
  LoadModel(FromUtf8((fs::path(ToUtf8(GetFolder(path))) / "car.3ds").string()));
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].text, u"This application can't load *.3DS files.");
  EXPECT_EQ(Boxes().Boxes()[0].caption, u"Unknown format!");
  EXPECT_TRUE(Form().Data().ModelOpen);
  EXPECT_EQ(Model(), open);
  EXPECT_EQ(Form().Data().ModelPath, copy);
  EXPECT_EQ(Form().History().HistoryCount(), steps);

  // Without a model open, a missing model file: the engine's message, and still no model, no
  // view surfaces left, no history to undo.
  Form().CloseModel();
  Form().SetOpenedModel(0, WString());
  Boxes().Clear();
  LoadModel(FromUtf8((fs::path(ToUtf8(GetFolder(path))) / "missing.vqt").string()));
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].caption, u"Messages from the graphics engine!");
  EXPECT_FALSE(Form().Data().ModelOpen);
  EXPECT_EQ(Model(), 0);
  EXPECT_TRUE(Form().Data().ModelPath.empty());
  for (const ViewInfo& v : Form().Form().Views) EXPECT_EQ(v.ViewSurface, 0);
  Form().Form_Resize();  // deletes nothing: no stale references
  EXPECT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Form().History().HistoryCount(), 0);
  Form().mnuUndo_Click();
  EXPECT_EQ(Boxes().Boxes().back().text, u"There is nothing to undo because the history is empty.");
  EXPECT_EQ(Model(), 0);
}

TEST_F(VandrelEditor, AnObjFileOfAnyCaseOpensThroughTheImporter) {
  const fs::path folder = FreshFolder("obj");
  std::ofstream(folder / "car.Obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  LoadModel(FromUtf8((folder / "car.Obj").string()));
  EXPECT_TRUE(Boxes().Boxes().empty()) << Utf8(Boxes().Texts());
  ASSERT_TRUE(Form().Data().ModelOpen);
  EXPECT_GE(Form().GetPartCount(), 1);
  EXPECT_EQ(Triangles(), 1);
  for (const char* file : {"M_Multiply_0Tex.hlsl", "M_Multiply_1Tex.hlsl", "M_Shadow_Solid.hlsl"})
    EXPECT_TRUE(fs::exists(folder / file)) << file;
  EXPECT_FALSE(fs::exists(folder / "M_Multiply_2Tex.hlsl"));
}

TEST_F(VandrelEditor, MergeAppendsTheChosenModelsPartsAsOneUndoStep) {
  const WString path = NewModel("merge");
  AddTriangle(0, 0, 1, 0, 0, 1);
  Form().mnuSave_Click();
  Form().cmdMerge_Click();  // nothing chosen
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].text, u"You must select a model to copy parts from.");

  Form().ModelList()->Refresh();
  ASSERT_EQ(Form().ModelList()->ListCount(), 1);  // model.vqt; the shaders do not match
  Form().ModelList()->SetListIndex(0);
  Form().cmdMerge_Click();
  EXPECT_EQ(Form().GetPartCount(), 2);
  EXPECT_TRUE(Form().Data().Modified);
  EXPECT_EQ(Form().Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo merging model from file"));
  Form().mnuUndo_Click();
  EXPECT_EQ(Form().GetPartCount(), 1);
  EXPECT_EQ(Boxes().Boxes().size(), 1u) << Utf8(Boxes().Texts());
}

TEST_F(VandrelEditor, HistoryKeepsSixteenStepsAndUndoRedoRestoreCopies) {
  NewModel("history");
  Form().mnuUndo_Click();
  Form().mnuRedo_Click();
  ASSERT_EQ(Boxes().Boxes().size(), 2u);
  EXPECT_EQ(Boxes().Boxes()[0].text, u"There is nothing to undo because the history is empty.");
  EXPECT_EQ(Boxes().Boxes()[1].text, u"There is nothing to redo.");
  Boxes().Clear();

  // 20 operations, each adding one triangle after its undo step; the engine then holds 16
  // copies more than before (pushed-out copies are deleted, their numbers used again).
  auto models = [] {
    int count = 0;
    for (int id = 1; id < 4000; ++id) count += Engine().Engine_GetTypeFromID(id) == 4;
    return count;
  };
  const int before = models();
  for (int i = 1; i <= 20; ++i) {
    Form().AddToHistory(u"step " + FromUtf8(std::to_string(i)));
    AddTriangle(0, 0, 1, 0, 0, 1);
  }
  const UndoHistory& h = Form().History();
  EXPECT_EQ(h.HistoryCount(), 16);
  EXPECT_EQ(h.Step(0).Description, u"step 20");
  EXPECT_EQ(h.Step(15).Description, u"step 5");
  EXPECT_EQ(models(), before + 16);
  EXPECT_EQ(Form().Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo step 20"));
  EXPECT_FALSE(Form().Menu(MenuId::mnuRedo).isEnabled());

  // Undo three times: the model goes back three states and counts as modified.
  Form().Data().Modified = false;
  for (int i = 0; i < 3; ++i) Form().mnuUndo_Click();
  EXPECT_EQ(Triangles(), 17);
  EXPECT_TRUE(Form().Data().Modified);
  EXPECT_TRUE(Form().Menu(MenuId::mnuRedo).isEnabled());
  for (int instance : Form().Data().ModelInstance) EXPECT_EQ(Engine().Engine_GetTypeFromID(instance), 3);
  // Undo then redo returns to the state before that undo.
  Form().mnuUndo_Click();
  Form().mnuRedo_Click();
  EXPECT_EQ(Triangles(), 17);
  Form().mnuRedo_Click();
  Form().mnuRedo_Click();
  Form().mnuRedo_Click();  // back at the present: the copy made at the first undo
  EXPECT_EQ(Triangles(), 20);
  EXPECT_EQ(Form().Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo step 20"));

  // Undo three times and do something new: the redo states go, the count drops by 3, rises by 1.
  for (int i = 0; i < 3; ++i) Form().mnuUndo_Click();
  const int withRedo = models();
  Form().AddToHistory(u"new step");
  EXPECT_EQ(h.HistoryCount(), 14);
  EXPECT_EQ(h.HistoryPosition(), 0);
  EXPECT_EQ(models(), withRedo - 3 + 1);
  EXPECT_EQ(h.Step(1).Description, u"step 17");
  EXPECT_FALSE(Form().Menu(MenuId::mnuRedo).isEnabled());

  // Undo to the end of the history, then once more.
  for (int i = 0; i < 14; ++i) Form().mnuUndo_Click();
  EXPECT_TRUE(Boxes().Boxes().empty()) << Utf8(Boxes().Texts());
  EXPECT_EQ(Triangles(), 4);  // the state before step 5
  Form().mnuUndo_Click();
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].text, u"There is nothing to undo because you have reached the end of the undo history.");
  EXPECT_FALSE(Form().Menu(MenuId::mnuUndo).isEnabled());
  EXPECT_EQ(Form().Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo"));

  // Clearing disables both items, and the caption names no step.
  Form().mnuRedo_Click();
  EXPECT_EQ(Form().Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo step 5"));
  Form().ClearHistory();
  EXPECT_FALSE(Form().Menu(MenuId::mnuUndo).isEnabled());
  EXPECT_FALSE(Form().Menu(MenuId::mnuRedo).isEnabled());
  EXPECT_EQ(Form().Menu(MenuId::mnuUndo).text(), QStringLiteral("Undo"));
  EXPECT_EQ(h.HistoryCount(), 0);
}

TEST_F(VandrelEditor, UVTemplateDrawsTheVisiblePartsIntoTheModelsFolder) {
  const WString path = NewModel("uv");
  const fs::path file = fs::path(ToUtf8(GetFolder(path))) / "Template_UV1.png";
  auto exportAndRead = [&] {
    Boxes().Clear();
    Form().Menu(MenuId::mnuExportUV1Template).trigger();
    EXPECT_EQ(Boxes().Boxes().size(), 1u) << Utf8(Boxes().Texts());
    if (!Boxes().Boxes().empty()) { EXPECT_EQ(Boxes().Boxes().back().caption, u"Done"); }
    return QImage(QString::fromStdString(file.string()));
  };
  auto whiteIn = [](const QImage& image, QRect area) {
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) white += qRed(image.pixel(x, y)) > 200;
    return white;
  };

  // A part without triangles: all black.
  QImage image = exportAndRead();
  ASSERT_EQ(image.width(), 1024);
  EXPECT_EQ(whiteIn(image, image.rect()), 0);
  EXPECT_EQ(Boxes().Boxes()[0].text,
            u"Template_UV1.png was saved to the model's current directory.\r\nUse it to draw textures.");

  // A triangle from (0.1, 0.1) to (0.9, 0.1) and (0.5, 0.9): its edges, not its inside.
  AddTriangle(0.1f, 0.1f, 0.9f, 0.1f, 0.5f, 0.9f);
  image = exportAndRead();
  EXPECT_GT(whiteIn(image, QRect(200, 98, 600, 8)), 300);  // the edge along v = 0.1
  EXPECT_EQ(whiteIn(image, QRect(480, 400, 60, 60)), 0);   // inside stays black
  EXPECT_EQ(whiteIn(image, QRect(0, 0, 90, 90)), 0);

  // A part whose detail levels exclude the previewed one is left out.
  Engine().Model_Part_SetMaxDetailLevel(Model(), 0, 1);
  image = exportAndRead();
  EXPECT_EQ(whiteIn(image, image.rect()), 0);
}

TEST_F(VandrelEditor, EngineMessagesShowInOneBox) {
  Engine().Model_Delete(987654);
  Engine().Camera_Delete(987655);
  Form().CheckEngineMessages();
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  const auto& box = Boxes().Boxes()[0];
  EXPECT_EQ(box.caption, u"Messages from the graphics engine!");
  EXPECT_EQ(box.type & 0xF0, MB_ICONERROR);
  EXPECT_NE(box.text.find(u"\r\n\r\n"), std::u16string::npos);
  Form().CheckEngineMessages();  // nothing waits any more
  EXPECT_EQ(Boxes().Boxes().size(), 1u);
}

// The last test of the form: the exit question.
TEST_F(VandrelEditor, ExitAsksAboutUnsavedChangesAndCancelKeepsTheEditor) {
  NewModel("exit");
  Form().Data().Modified = true;
  Boxes().Answer(IDCANCEL);
  Form().close();  // by the frame: the same question
  EXPECT_FALSE(Form().Ended());
  ASSERT_EQ(Boxes().Boxes().size(), 1u);
  EXPECT_EQ(Boxes().Boxes()[0].caption, u"Save changes before exiting?");
  // Yes, then Cancel in the save dialog: nothing was saved, so the editor stays.
  {
    FileDialogScript dialogs({WString()});
    Boxes().Answer(IDYES);
    Form().mnuExit_Click();
    EXPECT_FALSE(Form().Ended());
    EXPECT_EQ(dialogs.Requests().size(), 1u);
  }
  // No: the program ends without saving.
  Boxes().Answer(IDNO);
  Form().mnuExit_Click();
  EXPECT_TRUE(Form().Ended());
}

// Without a registered engine the control cannot be made: the editor says so and ends before
// it loads anything.
TEST(VandrelStartUp, AnEngineThatCannotStartEndsTheProgram) {
  OffscreenApp();
  TempRegistry registry;  // empty: the ProgID leads nowhere
  AnsweringBoxes boxes;
  EditorOptions options;
  options.AppPath = FromUtf8(VANDREL_APP_DIR);
  frmMain form(options, VandrelModules());
  form.Form_Load();
  EXPECT_TRUE(form.Ended());
  EXPECT_EQ(form.ExitCode(), 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, u"Failed to load engine.");
  EXPECT_EQ(boxes.Boxes()[0].caption, u"Error!");
  EXPECT_EQ(form.Display().GridModel, 0);
  EXPECT_FALSE(form.RenderTimer().Enabled());
}

// The panels follow the shell's calls: at start-up no bone display slot shows; after New the
// parts list holds the new part, chosen, and the part page's texture browser looks into the
// model's folder; a save of unsorted bones asks first, No saves them as they are and Yes sorts
// them.
TEST(VandrelStartUp, ThePanelsFollowTheModelAndUnsortedBonesAreOfferedASortBeforeASave) {
  OffscreenApp();
  TempRegistry registry;
  ServerRegistration registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  ASSERT_TRUE(registration.Ready()) << registration.Error();
  AnsweringBoxes boxes;
  EditorOptions options;
  options.AppPath = FromUtf8(VANDREL_APP_DIR);
  options.StartRenderTimer = false;
  frmMain form(options, VandrelModules());
  form.show();
  form.Form_Load();
  QUELMFacade& engine = form.Engine();
  for (int instance : form.Display().BoneInstances) EXPECT_EQ(engine.Instance_GetVisibility(instance, 0), 0);

  const fs::path folder = FreshFolder("panels");
  {
    FileDialogScript dialogs({FromUtf8((folder / "m.vqt").string())});
    form.mnuNew_Click();
  }
  const QListWidget* parts = form.Controls().List(FormControl::listParts);
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->count(), 1);
  EXPECT_EQ(parts->currentRow(), 0);
  const auto* textures = form.findChild<FileListBox*>(QString::fromLatin1(FormControlName(FormControl::fileSelectTexture)));
  ASSERT_NE(textures, nullptr);
  EXPECT_EQ(textures->Path(), FromUtf8(folder.string()));

  // Bone 0 is the child of bone 1.
  const int model = form.Data().Model;
  for (int b = 0; b < 2; ++b) {
    form.Shell().SendString(u"Bone");
    ASSERT_EQ(engine.Model_Bone_Create_InSB(model), b);
  }
  engine.Model_Bone_SetParentIndex(model, 0, 1);
  ASSERT_FALSE(form.Panels().AreBonesSorted());
  boxes.Answer(IDNO);
  form.mnuSave_Click();
  EXPECT_EQ(engine.Model_Bone_GetParentIndex(model, 0), 1);
  boxes.Answer(IDYES);
  form.mnuSave_Click();
  EXPECT_EQ(engine.Model_Bone_GetParentIndex(model, 0), -1);
  EXPECT_EQ(engine.Model_Bone_GetParentIndex(model, 1), 0);
  form.mnuSave_Click();  // sorted now: no question
  ASSERT_EQ(boxes.Boxes().size(), 2u) << Utf8(boxes.Texts());
  EXPECT_EQ(boxes.Boxes()[0].text, u"The bones are not sorted by inheritance. Do you want to sort them now?");
}

// A module table whose factory makes nothing stops the form's construction.
TEST(VandrelStartUp, AModuleThatIsNotMadeStopsTheForm) {
  OffscreenApp();
  TempRegistry registry;
  struct NoImporter final : EditorModules {
    std::unique_ptr<EditorViews> CreateViews(EditorShell& shell) const override { return VandrelModules().CreateViews(shell); }
    std::unique_ptr<EditorPanels> CreatePanels(EditorShell& shell) const override {
      return VandrelModules().CreatePanels(shell);
    }
    std::unique_ptr<ModelImporter> CreateImporter(EditorShell&) const override { return nullptr; }
  };
  EditorOptions options;
  options.AppPath = FromUtf8(VANDREL_APP_DIR);
  options.StartRenderTimer = false;
  EXPECT_THROW(frmMain(options, NoImporter{}), std::logic_error);
}

// A missing resource folder: each failing load shows the engine's message and start-up goes on.
TEST(VandrelStartUp, MissingResourcesAreReportedAndStartUpGoesOn) {
  OffscreenApp();
  TempRegistry registry;
  ServerRegistration registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  ASSERT_TRUE(registration.Ready()) << registration.Error();
  AnsweringBoxes boxes;
  EditorOptions options;
  options.AppPath = FromUtf8(FreshFolder("empty").string());
  options.StartRenderTimer = false;
  frmMain form(options, VandrelModules());
  form.Form_Load();
  EXPECT_FALSE(form.Ended());
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes()[0].caption, u"Messages from the graphics engine!");
  EXPECT_EQ(form.Resources().Textures.TextureFontAtlas, 0);
  EXPECT_EQ(form.Resources().Textures.FontCellWidth, 0);
  EXPECT_EQ(form.Display().GridModel, -1);
  EXPECT_GT(form.Display().PerspectiveCamera, 0);
}

}  // namespace
