// The editor's standard modules: the bucket grid's cells, overflow and clearing, the plane
// distance, the mouse capture's three-poll cycle through the engine's cursor methods, and the
// font cell rounding.
#include <gtest/gtest.h>

#include <QLocale>

#include "SDK_Tools/Vandrel/foundation/EditorResources.h"
#include "SDK_Tools/Vandrel/foundation/Grid.h"
#include "SDK_Tools/Vandrel/foundation/Mouse.h"
#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/foundation/PlaneMath.h"
#include "engine/core/Identifiers.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ControlSite.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"

namespace {

std::vector<int> Results(const Grid& grid) {
  std::vector<int> out;
  for (int i = 0; i < grid.GridResultCount(); ++i) out.push_back(grid.GetGridResult(i));
  return out;
}

// Numbers take the locale's separator when shown, and either separator when read.
TEST(VandrelNumbers, ShownWithTheLocalesSeparatorAndReadWithEither) {
  const QLocale previous;
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(locale);
    const char16_t sep = locale.decimalPoint().at(0).unicode();
    auto shown = [sep](std::u16string text) {
      for (char16_t& c : text)
        if (c == u'.') c = sep;
      return text;
    };
    const struct {
      double Value;
      int Decimals;
      const char16_t* Text;
    } rounded[] = {{0.123456, 4, u"0.1235"}, {0.33333, 4, u"0.3333"}, {2, 4, u"2"},      {-0.00001, 4, u"0"},
                   {-1.5, 4, u"-1.5"},       {7, 0, u"7"},            {1e-5, 4, u"0"},   {123.45678, 4, u"123.4568"}};
    for (const auto& c : rounded) EXPECT_EQ(RoundedText(c.Value, c.Decimals), shown(c.Text)) << c.Value;
    const std::pair<float, const char16_t*> singles[] = {
        {2.5f, u"2.5"}, {1, u"1"}, {0.1f, u"0.1"}, {41.67208f, u"41.67208"}, {-0.0f, u"0"}, {1e10f, u"1E+10"}, {1.5e-8f, u"1.5E-08"}};
    for (const auto& [value, text] : singles) EXPECT_EQ(SingleText(value), shown(text)) << value;
  }
  QLocale::setDefault(previous);
  const std::pair<const char16_t*, std::optional<float>> typed[] = {
      {u"0.5", 0.5f}, {u"0,5", 0.5f}, {u" -2 ", -2.0f}, {u"+3", 3.0f}, {u"1e2", 100.0f}, {u"", std::nullopt},
      {u"abc", std::nullopt}, {u"1.5.5", std::nullopt}, {u"1.5x", std::nullopt}, {u"1e99", std::nullopt}, {u"inf", std::nullopt}, {u"1e39", std::nullopt}};
  for (const auto& [text, value] : typed) EXPECT_EQ(ParseNumber(text), value) << ToUtf8(text);
  // Of the texts that give no float, those that are numbers beyond its range, however far.
  const std::pair<const char16_t*, bool> beyond[] = {
      {u"1e39", true},       {u" -3,5e38 ", true}, {u"+1e400", true},  {u"-1e99999999999999999999", true},
      {u"3.4e38", false},    {u"1e-400", false},   {u"1e-39", false},  {u"0e99999", false},
      {u"inf", false},       {u"nan", false},      {u"1e39x", false},  {u"abc", false},
      {u"", false},          {u"1e", false}};
  for (const auto& [text, is] : beyond) EXPECT_EQ(IsBeyondTheFloatRange(text), is) << ToUtf8(text);
}

TEST(VandrelGrid, PositionsFallIntoClampedCells) {
  Grid grid;
  grid.ClearGrid(0, 0, 0, 1, 1, 1);
  struct Case {
    float X, Y, Z;
    std::array<int, 3> Cell;
  };
  const Case cases[] = {
      {1, 1, 1, {31, 31, 31}},        // the box's far corner
      {-5, 0.5f, 0.5f, {0, 16, 16}},  // below Min clamps to 0
      {0.03125f, 0.999f, 7, {1, 31, 31}},
      {0, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid.CellOf(c.X, c.Y, c.Z), c.Cell) << c.X << " " << c.Y << " " << c.Z;
  // A box without extent along an axis files everything into cell 0 there.
  grid.ClearGrid(0, 0, 0, 0, 1, 1);
  EXPECT_EQ(grid.CellOf(3, 0.5f, 0.5f), (std::array<int, 3>{0, 16, 16}));
}

TEST(VandrelGrid, QueriesVisitTheBoxOfCellsInOrder) {
  Grid grid;
  grid.ClearGrid(0, 0, 0, 32, 32, 32);  // one unit per cell
  grid.InsertIntoGrid(1, 5.5f, 5.5f, 5.5f);
  grid.InsertIntoGrid(2, 5.5f, 5.5f, 6.5f);   // next in Z
  grid.InsertIntoGrid(3, 6.5f, 5.5f, 5.5f);   // next in X
  grid.InsertIntoGrid(4, 5.5f, 5.5f, 5.6f);   // same cell as 1, filed later
  grid.InsertIntoGrid(5, 20, 20, 20);         // far away
  grid.FindInGrid(5.5f, 5.5f, 5.5f, 0);       // radius 0: one cell
  EXPECT_EQ(Results(grid), (std::vector<int>{1, 4}));
  grid.FindInGrid(6, 5.5f, 6, 0.9f);          // X outermost, Z innermost
  EXPECT_EQ(Results(grid), (std::vector<int>{1, 4, 2, 3}));
  EXPECT_EQ(grid.GetGridResult(99), 0);
}

TEST(VandrelGrid, AFullCellBringsTheWholeOverflowList) {
  Grid grid;
  grid.ClearGrid(0, 0, 0, 1, 1, 1);
  for (int i = 0; i < 64; ++i) grid.InsertIntoGrid(i, 0.5f, 0.5f, 0.5f);
  grid.InsertIntoGrid(100, 0.5f, 0.5f, 0.5f);  // the 65th goes to the overflow list
  for (int i = 0; i < 64; ++i) grid.InsertIntoGrid(200 + i, 0.1f, 0.1f, 0.1f);
  grid.InsertIntoGrid(300, 0.1f, 0.1f, 0.1f);  // overflow of another cell
  for (int i = 0; i < 400; ++i) grid.InsertIntoGrid(1000 + i, 0.9f, 0.1f, 0.1f);  // grows the list

  grid.FindInGrid(0.5f, 0.5f, 0.5f, 0);
  std::vector<int> expected;
  for (int i = 0; i < 64; ++i) expected.push_back(i);
  expected.push_back(100);
  expected.push_back(300);
  for (int i = 0; i < 336; ++i) expected.push_back(1064 + i);
  EXPECT_EQ(Results(grid), expected);

  // A cell that is not full gives its own entries alone.
  grid.InsertIntoGrid(7, 0.5f, 0.9f, 0.5f);
  grid.FindInGrid(0.5f, 0.9f, 0.5f, 0);
  EXPECT_EQ(Results(grid), (std::vector<int>{7}));

  // After clearing, nothing comes back until indices are filed again, overflow included.
  grid.ClearGrid(0, 0, 0, 1, 1, 1);
  grid.FindInGrid(0.5f, 0.5f, 0.5f, 1);
  EXPECT_EQ(grid.GridResultCount(), 0);
  grid.InsertIntoGrid(9, 0.5f, 0.5f, 0.5f);
  grid.FindInGrid(0.5f, 0.5f, 0.5f, 1);
  EXPECT_EQ(Results(grid), (std::vector<int>{9}));
}

TEST(VandrelPlaneMath, DistanceIsSignedAndNotDivided) {
  EXPECT_FLOAT_EQ(DistanceToPlane({0, 2, 0}, MakePlane({0, 0, 0}, {0, 1, 0})), 2);
  EXPECT_FLOAT_EQ(DistanceToPlane({0, 2, 0}, MakePlane({0, 0, 0}, {0, -1, 0})), -2);
  EXPECT_FLOAT_EQ(DistanceToPlane({1, 1, 1}, MakePlane({1, 0, 1}, {0, 2, 0})), 2);  // normal of length 2
  EXPECT_FLOAT_EQ(DistanceToPlane({4, 5, 6}, MakePlane({4, 5, 6}, {0.6f, 0.8f, 0})), 0);
}

TEST(VandrelResources, FontCellsRoundHalvesToEven) {
  EXPECT_EQ(FontCellSize(256), 16);
  EXPECT_EQ(FontCellSize(200), 12);  // 12.5
  EXPECT_EQ(FontCellSize(216), 14);  // 13.5
  EXPECT_EQ(FontCellSize(210), 13);  // 13.125
  EXPECT_EQ(FontCellSize(0), 0);
}

// A desktop cursor that moves 10 pixels right before every poll (a poll reads X, then Y) and
// records where it is set.
class SteppingCursor final : public CursorProvider {
 public:
  bool GetCursorPos(POINT* point) override {
    if (m_StepBeforeRead && m_Reads++ % 2 == 0) m_X += 10;
    point->x = m_X;
    point->y = m_Y;
    return true;
  }
  bool SetCursorPos(int x, int y) override {
    m_X = x;
    m_Y = y;
    ++m_Sets;
    return true;
  }
  int m_X = 500, m_Y = 300, m_Sets = 0, m_Reads = 0;
  bool m_StepBeforeRead = false;
};

class VandrelMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Registration.Ready()) << m_Registration.Error();
    ASSERT_EQ(m_Site.Create(u"QUELM.QUELMCtrl.1", IID__DQUELMEvents), S_OK);
    m_Engine = QUELMFacade(m_Site.Control());
    m_Previous = SetCursorProvider(&m_Cursor);
  }
  void TearDown() override { SetCursorProvider(m_Previous); }

  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;
  ServerRegistration m_Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  ControlSite m_Site;
  QUELMFacade m_Engine;
  SteppingCursor m_Cursor;
  CursorProvider* m_Previous = nullptr;
  bool m_Escape = false;
  Mouse m_Mouse{m_Engine, [this](int key) { return key == 27 && m_Escape; }};
};

TEST_F(VandrelMouse, OnlyEveryThirdPollAddsAndTheNextPutsTheCursorBack) {
  EXPECT_FALSE(m_Mouse.Capturing());
  const Vector2 idle = m_Mouse.GetMouseCaptureOffset();
  EXPECT_EQ(idle.X, 0);
  EXPECT_EQ(m_Cursor.m_Sets, 0);  // no capture moves nothing

  m_Mouse.BeginMouseCapture();
  m_Cursor.m_StepBeforeRead = true;  // the user moves 10 pixels right before each poll
  float offsets[6];
  int setsAfter[6];
  for (int i = 0; i < 6; ++i) {
    offsets[i] = m_Mouse.GetMouseCaptureOffset().X;
    setsAfter[i] = m_Cursor.m_Sets;
  }
  EXPECT_EQ(offsets[0], 10);
  EXPECT_EQ(offsets[1], 10);
  EXPECT_EQ(offsets[2], 10);
  EXPECT_EQ(offsets[3], 20);
  EXPECT_EQ(offsets[5], 20);
  EXPECT_EQ(setsAfter[0], 0);
  EXPECT_EQ(setsAfter[1], 1);  // the second poll re-centres
  EXPECT_EQ(setsAfter[4], 2);
  EXPECT_EQ(m_Cursor.m_X, 510);  // put back at the start, then moved once more by the next read
}

TEST_F(VandrelMouse, EscapeEndsTheCaptureAndANewOneStartsAfresh) {
  m_Mouse.BeginMouseCapture();
  m_Cursor.m_StepBeforeRead = true;
  EXPECT_EQ(m_Mouse.GetMouseCaptureOffset().X, 10);
  m_Escape = true;
  EXPECT_EQ(m_Mouse.GetMouseCaptureOffset().X, 0);
  EXPECT_FALSE(m_Mouse.Capturing());
  m_Escape = false;
  EXPECT_EQ(m_Mouse.GetMouseCaptureOffset().X, 0);

  m_Mouse.BeginMouseCapture();
  EXPECT_EQ(m_Mouse.GetMouseCaptureOffset().X, 10);  // the offset starts again from 0
  m_Mouse.EndMouseCapture();
  EXPECT_EQ(m_Mouse.GetMouseCaptureOffset().X, 0);
}

}  // namespace
