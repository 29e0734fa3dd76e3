// The assembled editor's form as a user meets it: numbers in the user's locale, the triangle
// table's scroll range, where the first file dialog starts, and the control table's hold on the
// tool option controls.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QGroupBox>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QThreadPool>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <clocale>

#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "SDK_Tools/Vandrel/panels/table/TablePanel.h"
#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"
#include "platform/forms/QtText.h"

namespace {

// ---- Numbers under the user's locale ----

struct LocaleCase {
  const char* Name;  // the C library's locale, as the program gets it from its environment
  char Separator;
};
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.Name; }

// The program takes the C library's locale and Qt's from the environment at start; the test sets
// both before the editor is made, as a user's session would.
class EditorLocaleTest : public EditorTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  void SetUp() override {
    m_Previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, GetParam().Name), nullptr)
        << GetParam().Name << " is not installed (scripts/install-deps.sh makes it)";
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().Name).section(QLatin1Char('.'), 0, 0)));
    EditorTest::SetUp();
  }
  void TearDown() override {
    EditorTest::TearDown();
    std::setlocale(LC_ALL, m_Previous.c_str());
    QLocale::setDefault(QLocale::c());
  }
  // text with every "." as the case's separator.
  QString Local(const char* text) {
    QString local = QString::fromLatin1(text);
    local.replace(QLatin1Char('.'), QLatin1Char(GetParam().Separator));
    return local;
  }
  std::vector<QString> TableTexts() {
    std::vector<QString> texts;
    auto* picture = dynamic_cast<VertexTablePicture*>(Control<QWidget>("picVertexTable"));
    EXPECT_NE(picture, nullptr);
    if (picture)
      for (const TablePrintedText& printed : picture->Printed()) texts.push_back(ToQString(printed.Text));
    return texts;
  }

  std::string m_Previous;
};

TEST_P(EditorLocaleTest, EveryNumberHasTheLocalesSeparatorAndNoTrailingZeros) {
  FormControlTable& controls = m_Form->Controls();
  QLabel* detail = controls.Label(FormControl::lblDetailLevelFloat);
  EXPECT_EQ(detail->text(), Local("2.0"));  // the form's own caption
  EXPECT_EQ(Control<QLabel>("lblExtrudeDepth")->text(), Local("Depth = 0.25"));

  OpenModel("Numbers.obj", "v -1 -1 0\nv 0.123456 1 0\nv 1 -1 0.5\nf 1 2 3\n");
  for (int corner = 0; corner < 3; ++corner)
    Engine().Model_Part_Vertice_SetColor(Model(), 0, 0, corner, corner == 0 ? 0.33333f : 1.0f / float(corner), 1, 1, 1);
  Trigger(MenuId::mnuSelectAll);
  m_Form->Shell().CheckEngineMessages();
  // The table in the "Pos" content: corner by corner the triangle and corner index, X, Y, Z.
  std::vector<QString> expected;
  for (const char* text : {"0", "0", "-1", "-1", "0", "0", "1", "0.1235", "1", "0", "0", "2", "1", "-1", "0.5"})
    expected.push_back(Local(text));
  EXPECT_EQ(TableTexts(), expected);
  EXPECT_EQ(Control<QLabel>("lblSelectedVertices")->text(), QStringLiteral("3"));
  EXPECT_EQ(Control<QLabel>("lblRange0")->text(), Local("0.3333 to 1"));
  EXPECT_EQ(Control<QLabel>("lblRange3")->text(), QStringLiteral("1 to 1"));

  const std::pair<int, const char*> details[] = {{99, "1.98"}, {50, "1"}, {1, "0.02"}, {100, "2"}};
  for (const auto& [value, text] : details) {
    controls.Slider(FormControl::chDetailLevel)->setValue(value);
    EXPECT_EQ(detail->text(), Local(text)) << value;
  }
  controls.Slider(FormControl::scExtrudeDepth)->setValue(3);
  EXPECT_EQ(Control<QLabel>("lblExtrudeDepth")->text(), Local("Depth = 0.125"));
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// The model file is the engine's own text: its numbers take a point under every locale, and
// read back as they were written.
TEST_P(EditorLocaleTest, ModelFilesWriteAndReadNumbersWithAPoint) {
  OpenModel("Point.obj", "v -1.5 -1 0\nv 0.123456 1 0\nv 1 -1 0.25\nf 1 2 3\n");
  const WString saved = FromUtf8((m_Data.Root() / "Point.vqt").string());
  {
    FileDialogScript dialogs({saved});
    Trigger(MenuId::mnuSaveAs);
  }
  const std::string text = ReadFile(saved);
  for (const char* number : {"(-1.5)", "(0.123456)", "(0.25)"}) EXPECT_NE(text.find(number), std::string::npos) << number;
  FileDialogScript dialogs({saved});
  m_Form->mnuLoad_Click();
  ASSERT_EQ(m_Form->Data().ModelPath, saved) << Boxes();
  EXPECT_FLOAT_EQ(m_Form->Shell().GetVertexPos(Model(), 0, 0, 1).X, 0.123456f);
  EXPECT_FLOAT_EQ(m_Form->Shell().GetVertexPos(Model(), 0, 0, 0).X, -1.5f);
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

INSTANTIATE_TEST_SUITE_P(Locales, EditorLocaleTest,
                         ::testing::Values(LocaleCase{"C", '.'}, LocaleCase{"de_DE.UTF-8", ','}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                           return std::string(info.param.Separator == '.' ? "C" : "German");
                         });

// ---- The triangle table's scroll range ----

TEST_F(EditorTest, TheTrianglesScrollMaximumIsTheLastTriangleAndMinusOneForAnEmptyPart) {
  OpenModel("Strip.obj", "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nf 1 2 3\nf 3 2 1\nf 1 3 2\n");
  auto* bar = Control<FormScrollBar>("scVertexTable");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Max(), 2);
  m_Form->Shell().SendString(u"Empty");
  ASSERT_EQ(Engine().Model_Part_Create_InSB(Model(), 0), 1);
  m_Form->CheckEngineMessages();
  m_Form->UpdateTitleAndLists();
  Control<FormListBox>("listParts")->SetListIndex(1);
  ASSERT_EQ(m_Form->Panels().ActivePart(), 1);
  EXPECT_EQ(bar->Max(), -1);
  EXPECT_EQ(bar->Value(), 0);
  EXPECT_EQ(bar->maximum(), 0);  // the bar itself cannot move
  Control<FormListBox>("listParts")->SetListIndex(0);
  EXPECT_EQ(bar->Max(), 2);
}

// ---- The first file dialog ----

// The editor started from a folder of the user's, not the program's.
class EditorStartFolderTest : public EditorTest {
 protected:
  void SetUp() override {
    m_StartFolder = fs::temp_directory_path() / ("vandrel_start_" + std::to_string(::getpid()));
    fs::create_directories(m_StartFolder);
    ASSERT_EQ(::chdir(m_StartFolder.c_str()), 0);
    EditorTest::SetUp();
  }
  void TearDown() override {
    EditorTest::TearDown();
    std::error_code ignored;
    fs::remove_all(m_StartFolder, ignored);
  }
  fs::path m_StartFolder;
};

TEST_F(EditorStartFolderTest, TheFirstOpenDialogStartsInTheFolderTheEditorWasStartedFrom) {
  ASSERT_NE(m_Data.Root(), m_StartFolder);
  FileDialogScript dialogs({WString()});
  m_Form->mnuLoad_Click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Request.InitDir, FromUtf8(m_StartFolder.string()));
}

// ---- The control table ----

TEST_F(EditorTest, EveryToolOptionControlIsInTheControlTableSoThatAMissingOneStopsTheStart) {
  // Every button and bar of the tool option panels is a control of the table, so the tools
  // never read an option whose control is gone.
  QWidget* options = m_Form->ToolOptions();
  int checked = 0;
  for (QWidget* control : options->findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QAbstractSlider*>(control)) continue;
    if (control->parentWidget()->objectName().startsWith(QStringLiteral("qt_"))) continue;  // a scroll area's own bars
    const std::string name = control->objectName().toStdString();
    EXPECT_TRUE(std::any_of(kFormControls.begin(), kFormControls.end(),
                            [&](const FormControlEntry& e) { return name == e.Name; }))
        << "'" << name << "' is not in the control table";
    ++checked;
  }
  EXPECT_GE(checked, 30);
  // A control renamed away is missing: the check that ends the start names it.
  QObject* fan = Control<QObject>("optTriFan");
  ASSERT_NE(fan, nullptr);
  fan->setObjectName(QStringLiteral("optTriFanGone"));
  FormControlTable table;
  table.SetRoot(m_Form.get());
  EXPECT_EQ(table.Missing(), std::vector<std::string>{"optTriFan"});
  EXPECT_THROW(table.Verify(), std::runtime_error);
}

// ---- Controls within reach ----

// The scroll area whose scrolled content w is, or null.
QAbstractScrollArea* ScrolledBy(const QWidget* w) {
  const QWidget* viewport = w->parentWidget();
  auto* area = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
  return area && area->viewport() == viewport ? area : nullptr;
}

std::string Describe(const QWidget* w) {
  std::string path;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
    if (!p->objectName().isEmpty() || p == w) {
      path = (p->objectName().isEmpty() ? std::string(p->metaObject()->className()) : p->objectName().toStdString()) +
             (path.empty() ? "" : "/" + path);
    }
  const QRect g = w->geometry();
  return path + " (" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height()) + ")";
}

// Why the caption of w does not fit it, by the metrics of its font; empty when it fits.
std::string CaptionFault(QWidget* w) {
  const QFontMetrics metrics(w->font());
  auto tooSmall = [&](const QString& text, const QRect& room) {
    const QSize need = metrics.size(Qt::TextShowMnemonic, text);
    return need.width() > room.width() || need.height() > room.height();
  };
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    if (button->text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
                                        : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                              : QStyle::SE_PushButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    return tooSmall(button->text(), room) ? "its caption \"" + button->text().toStdString() + "\" does not fit" : "";
  }
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text().isEmpty() || Qt::mightBeRichText(label->text())) return {};
    const QRect room = label->contentsRect();
    const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                        : !tooSmall(label->text(), room);
    return fits ? "" : "its text \"" + label->text().toStdString() + "\" does not fit";
  }
  if (auto* group = qobject_cast<QGroupBox*>(w))
    if (!group->title().isEmpty() && metrics.horizontalAdvance(group->title()) > group->width())
      return "its title does not fit";
  return {};
}

// Every visible control under root lies inside the part of its parent that shows, or in the
// content of a scroll area that can reach it by scrolling up and down, and its caption fits.
void CheckReach(QWidget* root, const std::string& when, std::set<std::string>& faults) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow()) continue;
    if (QAbstractScrollArea* area = ScrolledBy(w)) {
      if (w->width() > area->viewport()->width()) faults.insert(when + ": " + Describe(w) + " scrolls sideways");
      if (w->height() > area->viewport()->height() && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        faults.insert(when + ": " + Describe(w) + " cannot scroll to its end");
      continue;
    }
    const QWidget* parent = w->parentWidget();
    if (!parent->rect().contains(w->geometry()))
      faults.insert(when + ": " + Describe(w) + " lies outside " + Describe(parent));
    if (const std::string caption = CaptionFault(w); !caption.empty())
      faults.insert(when + ": " + Describe(w) + " " + caption);
  }
}

// The layouts take their new geometry.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

TEST_F(EditorTest, EveryControlIsWithinReachAndItsCaptionFitsAtTheSmallestAndTheOpeningSize) {
  OpenTriangleModel();
  // The smallest is the size the form snaps to; the opening size the design's inner area below
  // the menu bar.
  const std::pair<const char*, QSize> sizes[] = {
      {"smallest", QSize(1, 1)},
      {"1000 x 700", QSize(1000, 700)},
      {"opening", QSize(17070 / 15, 11535 / 15 + m_Form->menuBar()->sizeHint().height())}};
  std::set<std::string> faults;
  QWidget* settings = m_Form->SettingsPanel();
  for (const auto& [name, size] : sizes) {
    m_Form->resize(size);
    Settle();
    const std::string when = std::string(name) + " " + std::to_string(m_Form->width()) + "x" + std::to_string(m_Form->height());
    for (short tool = 0; tool < kToolCount; ++tool) {
      m_Form->Views().SelectTool(tool);
      Settle();
      CheckReach(m_Form.get(), when + ", tool " + std::to_string(tool), faults);
    }
    // Every page of every tab of the settings panel, the tabs inside tabs included.
    for (QTabWidget* tabs : settings->findChildren<QTabWidget*>()) {
      for (QWidget* page = tabs; page != settings; page = page->parentWidget())
        if (auto* outer = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
          outer->setCurrentWidget(page);
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        Settle();
        CheckReach(settings, when + ", page " + tabs->tabText(i).toStdString(), faults);
      }
    }
  }
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << text;
  // Painting the big frames converted images on the pool's threads: they end with the test.
  QThreadPool::globalInstance()->waitForDone();
}

}  // namespace
