/*
 * Exercises PointerArray through its public fields and accessors. It checks the fresh 100-slot
 * allocation, the exact text each misuse queues in a MessageQueue (read back with Drain), and
 * repeated allocate and deallocate calls. It also covers redim_preserve growing, shrinking and
 * clamping, and heapSort on a prefix, on ties and on random values checked against std::sort.
 */
#include "engine/core/PointerArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/testing/UtilTestSupport.h"

namespace {

// Eight distinct addresses for the tests to store and compare; P(i) is valid only for i from 0 to
// 7, hence the i % 8 below.
int dummy[8];
void* P(int i) { return &dummy[i]; }

}  // namespace

TEST(PointerArray, FreshAllocationHas100EmptySlotsAndWarnsPastTheEnd) {
  MessageQueue q;
  PointerArray a(&q);
  a.allocate();
  ASSERT_EQ(a.m_Size, 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a.getValue_warning(i), nullptr);
    EXPECT_EQ(a.getSortValue_warning(i), 0.0f);
  }
  // Reads inside the range queue nothing; index 100 is one past the last slot and queues only the
  // upper-bound text.
  EXPECT_TRUE(Drain(q).empty());
  EXPECT_EQ(a.getValue_warning(100), nullptr);
  EXPECT_EQ(Drain(q), std::vector<std::string>{R"("Error in PointerArray::getValue_warning!\nAbove upper bound!")"});
}

// Each accessor on each failure: the exact text, and nothing stored.
TEST(PointerArray, AccessorWarningTexts) {
  struct Case {
    const char* name;
    int state;  // 0 never allocated, 1 allocated, 2 deallocated
    int index;
    const char* text;
  };
  // The getSort rows expect texts that name getValue_warning, with a line break before the
  // not-allocated sentence where the get rows have a space; each table's text is pinned exactly as
  // the code holds it. The setSort rows use the extreme int indexes.
  const Case cases[] = {
      {"get", 0, 0, R"("Error in PointerArray::getValue_warning! The array is not allocated!")"},
      {"get", 2, 0, R"("Error in PointerArray::getValue_warning! The array is not allocated!")"},
      {"get", 1, -1, R"("Error in PointerArray::getValue_warning!\nBelow lower bound!")"},
      {"get", 1, 100, R"("Error in PointerArray::getValue_warning!\nAbove upper bound!")"},
      {"getSort", 0, 0, R"("Error in PointerArray::getValue_warning!\nThe array is not allocated!")"},
      {"getSort", 1, -1, R"("Error in PointerArray::getValue_warning!\nBelow lower bound!")"},
      {"getSort", 1, 100, R"("Error in PointerArray::getValue_warning!\nAbove upper bound!")"},
      {"set", 2, 0, R"("Error in PointerArray::setValue_warning!\nThe array is not allocated!")"},
      {"set", 1, -1, R"("Error in PointerArray::setValue_warning!\nBelow lower bound!")"},
      {"set", 1, 100, R"("Error in PointerArray::setValue_warning!\nAbove upper bound!")"},
      {"setSort", 0, 5, R"("Error in PointerArray::setSortValue_warning!\nThe array is not allocated!")"},
      {"setSort", 1, -2147483647 - 1, R"("Error in PointerArray::setSortValue_warning!\nBelow lower bound!")"},
      {"setSort", 1, 2147483647, R"("Error in PointerArray::setSortValue_warning!\nAbove upper bound!")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
    MessageQueue q;
    PointerArray a(&q);
    // State 2 allocates and then deallocates; both succeed silently, so the drained queue holds
    // only the accessor's text.
    if (c.state >= 1) a.allocate();
    if (c.state == 2) a.deallocate();
    std::string n = c.name;
    if (n == "get") {
      EXPECT_EQ(a.getValue_warning(c.index), nullptr);
    }
    if (n == "getSort") {
      EXPECT_EQ(a.getSortValue_warning(c.index), 0.0f);
    }
    if (n == "set") a.setValue_warning(c.index, P(1));
    if (n == "setSort") a.setSortValue_warning(c.index, 7.0f);
    EXPECT_EQ(Drain(q), std::vector<std::string>{c.text});
    // An allocated array must still be all null and 0 after the rejected call, which shows nothing
    // was written.
    if (a.m_Allocated) {
      EXPECT_EQ(std::count(a.m_Pointers, a.m_Pointers + a.m_Size, nullptr), a.m_Size);
      EXPECT_EQ(std::count(a.m_SortValues, a.m_SortValues + a.m_Size, 0.0f), a.m_Size);
    }
  }
}

// Deallocating a fresh array warns; the second allocate warns and keeps the 100 slots and slot 3's
// pointer; the final deallocate succeeds quietly, so the queue holds exactly those two texts, in
// that order.
TEST(PointerArray, SecondAllocateAndSecondDeallocateWarnAndChangeNothing) {
  MessageQueue q;
  PointerArray a(&q);
  a.deallocate();
  a.allocate();
  a.setValue_warning(3, P(3));
  a.allocate();
  EXPECT_EQ(a.m_Size, 100);
  EXPECT_EQ(a.getValue_warning(3), P(3));
  a.deallocate();
  EXPECT_EQ(a.m_Size, 0);
  EXPECT_FALSE(a.m_Allocated);
  EXPECT_EQ(Drain(q), (std::vector<std::string>{
                          R"("Error in PointerArray::deallocate!\nYou tried to deallocate an array that is not allocated!")",
                          R"("Error in PointerArray::allocate!\nYou tried to allocate an array that already is allocated!\nUse redim_erase or redim_preserve if you want to reallocate.")"}));
}

TEST(PointerArray, RedimPreserveKeepsLeadingSlotsAndClearsNewOnes) {
  MessageQueue q;
  PointerArray a(&q);
  a.redim_preserve(300);  // not allocated: nothing, silently
  EXPECT_EQ(a.m_Size, 0);
  a.allocate();
  for (int i = 0; i < 100; ++i) {
    a.setValue_warning(i, P(i % 8));
    a.setSortValue_warning(i, float(i));
  }
  a.redim_preserve(a.m_Size + 100);
  ASSERT_EQ(a.m_Size, 200);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a.getValue_warning(i), P(i % 8));
    EXPECT_EQ(a.getSortValue_warning(i), float(i));
  }
  for (int i = 100; i < 200; ++i) {
    EXPECT_EQ(a.getValue_warning(i), nullptr);
    EXPECT_EQ(a.getSortValue_warning(i), 0.0f);
  }
  // Shrinking to 10 keeps slots 0 to 9; slot 9 held P(9 % 8), which is P(1), with the value 9.
  a.redim_preserve(10);
  ASSERT_EQ(a.m_Size, 10);
  EXPECT_EQ(a.getValue_warning(9), P(1));
  EXPECT_EQ(a.getSortValue_warning(9), 9.0f);
  // A negative size is clamped to 0 slots, but the array stays allocated and nothing warns.
  a.redim_preserve(-5);
  EXPECT_EQ(a.m_Size, 0);
  EXPECT_TRUE(a.m_Allocated);
  EXPECT_TRUE(Drain(q).empty());
}

TEST(PointerArray, HeapSortOrdersTheFirstCountSlotsOnly) {
  PointerArray a;
  a.allocate();
  const float values[] = {3, 1, 2, 9};
  for (int i = 0; i < 4; ++i) {
    a.setValue_warning(i, P(i));
    a.setSortValue_warning(i, values[i]);
  }
  // Counts 0 and 1 return before any sorting, so slot 0 keeps P(0).
  for (int count : {0, 1}) {
    a.m_Count = count;
    a.heapSort();
    EXPECT_EQ(a.getValue_warning(0), P(0));
  }
  // The values 3, 1, 2 sort to 1, 2, 3 and carry P(1), P(2), P(0) with them; slot 3 lies outside
  // the count.
  a.m_Count = 3;
  a.heapSort();
  EXPECT_EQ(a.getValue_warning(0), P(1));
  EXPECT_EQ(a.getValue_warning(1), P(2));
  EXPECT_EQ(a.getValue_warning(2), P(0));
  EXPECT_EQ(a.getSortValue_warning(2), 3.0f);
  EXPECT_EQ(a.getValue_warning(3), P(3));  // beyond count: untouched
  EXPECT_EQ(a.getSortValue_warning(3), 9.0f);
}

TEST(PointerArray, HeapSortOrderAmongEqualValuesFollowsTheHeapSteps) {
  // Values 1,1,1 on A,B,C: the build leaves the heap, then each pass swaps root with the end.
  // Pass 1 swaps slots 0 and 2 (C,B,A); no sift since equal children never displace the parent;
  // pass 2 swaps slots 0 and 1 (B,C,A).
  PointerArray a;
  a.allocate();
  for (int i = 0; i < 3; ++i) {
    a.setValue_warning(i, P(i));
    a.setSortValue_warning(i, 1.0f);
  }
  a.m_Count = 3;
  a.heapSort();
  EXPECT_EQ(a.getValue_warning(0), P(1));
  EXPECT_EQ(a.getValue_warning(1), P(2));
  EXPECT_EQ(a.getValue_warning(2), P(0));
}

TEST(PointerArray, HeapSortMatchesASortOfRandomValuesAndIgnoresACountBeyondTheSlots) {
  PointerArray a;
  a.allocate();
  // Grows to 537 slots, so the sort runs past the first allocation.
  a.redim_preserve(537);
  std::mt19937 rng(7);
  std::vector<std::pair<float, void*>> expected;
  for (int i = 0; i < a.m_Size; ++i) {
    float v = float(rng() % 50);  // many ties
    a.setSortValue_warning(i, v);
    // Each slot's pointer is its own address and so is unique, which lets the sorted-pair
    // comparison prove that every pointer travelled with its value.
    a.setValue_warning(i, &a.m_Pointers[i]);
    expected.push_back({v, &a.m_Pointers[i]});
  }
  // A count far above 537 is clamped to the slot count, so every slot is sorted.
  a.m_Count = 100000;
  a.heapSort();
  std::vector<std::pair<float, void*>> got;
  for (int i = 0; i < a.m_Size; ++i) got.push_back({a.m_SortValues[i], a.m_Pointers[i]});
  // Only the order of values is checked here, because the order of ties follows the heap steps.
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](auto& x, auto& y) { return x.first < y.first; }));
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);  // every pointer kept its value
}
