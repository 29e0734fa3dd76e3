// Deleting selected triangles, removing invisible and double triangles and empty parts, the
// whole validation, and adopting selected triangles into the active part.
#include "SDK_Tools/Vandrel/operations/CleaningOperations.h"

#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"

namespace {

// The helpers go straight to the engine: Triangles and Parts read the edited model's counts, and
// Select sets one corner's selection value, where 0 leaves it unselected.
class CleaningTest : public OperationsTest {
 protected:
  int Triangles(int part) { return m_Engine.Model_Part_GetTriangleCount(Model(), part); }
  int Parts() { return m_Engine.Model_GetNumberOfParts(Model()); }
  void Select(int p, int t, int v, float value) { m_Engine.Model_Part_Vertice_SetSelected(Model(), p, t, v, value); }

  CleaningOperations m_Cleaning{m_Services};
};

constexpr Vector3 P{0, 0, 0}, Q{1, 0, 0}, R{0, 1, 0}, S{1, 1, 0};

TEST_F(CleaningTest, InvisibleTrianglesAreThoseWithTwoCoincidingCorners) {
  const int part = AddPart();
  // Cases at the 1e-7 limit: corners 5e-8 apart are removed, corners exactly 1e-7 apart are kept,
  // and a thin triangle along the x axis is kept because no two of its corners meet.
  const struct {
    Vector3 a, b, c;
    bool removed;
  } cases[] = {{P, Q, R, false},
               {P, {5e-8f, 0, 0}, R, true},
               {P, Q, {2, 0, 0}, false},  // thin but three distinct corners
               {{0, 0, 1e-7f}, P, R, false},
               {Q, Q, Q, true},
               {P, R, R, true}};
  for (const auto& c : cases) AddTriangle(part, c.a, c.b, c.c);
  m_Cleaning.mnuRemoveInvisibleTriangles_Click();
  // The first, third and fourth cases remain, so index 1 is the thin triangle whose third corner
  // is (2, 0, 0).
  ASSERT_EQ(Triangles(part), 3);
  ExpectNear3(Pos(part, 1, 2), {2, 0, 0});  // the survivors keep their order
  EXPECT_EQ(Boxes(), std::vector<WString>{u"3 invisible triangles were removed."});
  // Removing invisible triangles records no undo step, yet it draws the vertex table once.
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_EQ(m_Services.TableDraws, 1);

  // A clean model: no message, still modified.
  m_Services.Modified = false;
  EXPECT_EQ(m_Cleaning.RemoveInvisibleTriangles(true), 0);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(m_Services.Modified);
  // A single removal gets the singular wording of the message.
  AddTriangle(part, S, S, P);
  m_Cleaning.RemoveInvisibleTriangles(true);
  EXPECT_EQ(Boxes().back(), u"1 invisible triangle was removed.");
}

TEST_F(CleaningTest, DoubleTrianglesAreLaterCyclicCopiesWithinOnePart) {
  const int first = AddPart(), second = AddPart();
  AddTriangle(first, P, Q, R);
  AddTriangle(first, Q, R, P);                         // rotated copy: removed
  AddTriangle(first, P, R, Q);                         // reversed winding: kept
  AddTriangle(first, {0, 0.00005f, 0}, Q, R);          // within 0.0001: removed
  AddTriangle(second, P, Q, R);                        // another part: kept
  // Triangle 1 is given a texture coordinate of its own, and it is still removed as a copy of
  // triangle 0.
  m_Engine.Model_Part_Vertice_SetTexCoord(Model(), first, 1, 0, 0.5f, 0.5f, 0, 0);
  m_Cleaning.mnuRemoveDoubleTriangles_Click();
  // What remains in the first part is P, Q, R and the reversed P, R, Q, whose second corner is R.
  EXPECT_EQ(Triangles(first), 2);
  EXPECT_EQ(Triangles(second), 1);
  ExpectNear3(Pos(first, 1, 1), R);
  EXPECT_EQ(Boxes(), std::vector<WString>{u"Deleted 2 triangles."});
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"removing double triangles"});

  // A run that removes nothing records no step and leaves the modified flag false, unlike the
  // invisible-triangle removal.
  m_Services.Modified = false;
  m_Cleaning.mnuRemoveDoubleTriangles_Click();  // nothing left to remove
  EXPECT_FALSE(m_Services.Modified);
  EXPECT_EQ(m_Services.History.size(), 1u);
  // R, P, Q is a rotation of the second part's P, Q, R, so exactly one triangle is removed.
  AddTriangle(second, R, P, Q);
  m_Cleaning.mnuRemoveDoubleTriangles_Click();
  EXPECT_EQ(Boxes().back(), u"Deleted 1 triangle.");
}

TEST_F(CleaningTest, DeletedSelectionLeavesEmptyPartsThatAreRemovedFromTheLast) {
  const int a = AddPart(u"A"), b = AddPart(u"B"), c = AddPart(u"C"), d = AddPart(u"D");
  // Part A's only triangle is fully selected and gets deleted; part D stays empty from the start.
  AddTriangle(a, P, Q, R);
  AddTriangle(b, P, Q, R);
  AddTriangle(b, P, Q, S);
  Select(b, 1, 2, 0);  // partly selected: stays
  AddTriangle(c, P, Q, R, false);
  (void)d;

  m_Cleaning.mnuDelete_Click();
  EXPECT_EQ(Triangles(a), 0);
  EXPECT_EQ(Triangles(b), 1);
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"deleting triangles"});

  // A and D are now empty; removing them leaves B at index 0 and C at index 1.
  m_Cleaning.mnuRemoveEmptyParts_Click();
  ASSERT_EQ(Parts(), 2);
  m_Engine.Model_Part_GetName_OutSB(Model(), 0);
  EXPECT_EQ(m_Shell.ReceiveString(), u"B");
  m_Engine.Model_Part_GetName_OutSB(Model(), 1);
  EXPECT_EQ(m_Shell.ReceiveString(), u"C");
  EXPECT_EQ(Boxes(), std::vector<WString>{u"Deleted 2 empty parts."});
  EXPECT_EQ(m_Services.History.back(), u"removing empty parts");
  EXPECT_EQ(m_Services.PartListUpdates, 1);

  // Nothing fully selected: no undo step, still modified.
  m_Services.Modified = false;
  m_Cleaning.DeleteSelectedTriangles();
  EXPECT_EQ(m_Services.History.size(), 2u);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(CleaningTest, ValidateEverythingRunsEachStepThenCloses) {
  const int part = AddPart();
  // One invisible triangle, then a triangle and its rotated copy, then an empty part: each of the
  // three removals finds exactly one thing.
  AddTriangle(part, P, P, Q);
  AddTriangle(part, P, Q, R);
  AddTriangle(part, Q, R, P);
  AddPart();
  m_Cleaning.mnuValidateEverything_Click();
  EXPECT_EQ(Boxes(), (std::vector<WString>{u"1 invisible triangle was removed.", u"Deleted 1 triangle.",
                                           u"Deleted 1 empty part.", u"The validation is completed."}));
  EXPECT_EQ(m_Boxes.Boxes().back().caption, u"Done!");
  // The validation refreshes the bone list once.
  EXPECT_EQ(m_Services.BoneListUpdates, 1);
  EXPECT_EQ(Triangles(0), 1);
}

TEST_F(CleaningTest, AdoptionMovesFullySelectedTrianglesOfOtherParts) {
  const int target = AddPart(), first = AddPart(), second = AddPart();
  AddTriangle(target, P, Q, R);  // selected, but in the active part: stays
  AddTriangle(first, P, Q, S);
  AddTriangle(first, Q, R, S);
  Select(first, 1, 0, 0);        // partly selected: stays
  AddTriangle(second, R, Q, S);
  m_Engine.Model_Part_Vertice_SetColor(Model(), second, 0, 1, 0.25f, 0.5f, 0.75f, 1);

  m_Cleaning.cmdSelectedToPart_Click();
  // Without an active part the adoption stops at this message and records nothing.
  EXPECT_EQ(Boxes(), std::vector<WString>{u"You must choose an \"Active part\" to move the triangles to."});
  EXPECT_TRUE(m_Services.History.empty());

  m_Services.ActivePartIndex = target;
  m_Cleaning.cmdSelectedToPart_Click();
  // The active part keeps its own triangle and gains first's P, Q, S and second's R, Q, S,
  // appended in that order.
  ASSERT_EQ(Triangles(target), 3);
  EXPECT_EQ(Triangles(first), 1);
  EXPECT_EQ(Triangles(second), 0);
  ExpectNear3(Pos(target, 1, 2), S);
  ExpectNear3(Pos(target, 2, 0), R);
  EXPECT_FLOAT_EQ(Color(target, 2, 1).Y, 0.5f);  // all vertex data travels
  // Adopting records its own step, and deleting the moved originals then records another.
  EXPECT_EQ(m_Services.History, (std::vector<WString>{u"adopting triangles", u"deleting triangles"}));
  // After the move no corner in any part is selected, including the partly selected triangle left
  // in first.
  for (int p = 0; p < 3; ++p)
    for (int t = 0; t < Triangles(p); ++t)
      for (int v = 0; v < 3; ++v) EXPECT_EQ(m_Engine.Model_Part_Vertice_GetSelected(Model(), p, t, v), 0);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

}  // namespace
