#include "base/vcollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace zorbbase {
namespace {

// Entries are heap ints; the callback deletes one and counts it. The
// callback deliberately leaves the slot set: the collection must null it.
int g_destroyed = 0;
void DestroyInt(void** slot) {
  delete static_cast<int*>(*slot);
  ++g_destroyed;
}

int CompareInts(void* const* a, void* const* b) {
  const int x = *static_cast<int*>(*a);
  const int y = *static_cast<int*>(*b);
  return (x > y) - (x < y);
}

class VCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_destroyed = 0;
    owned.destroy = DestroyInt;
    owned.owns = true;
  }
  std::vector<int> Values(const clsVCollection& c) {
    std::vector<int> v;
    for (int i = 0; i < c.count; ++i) v.push_back(c.items[i] ? *static_cast<int*>(c.items[i]) : -1);
    return v;
  }
  clsVCollection owned;
};

TEST_F(VCollectionTest, GrowthRule) {
  std::vector<int> capacities;
  for (int i = 0; i < 6; ++i) {
    owned.Add(new int(i));
    capacities.push_back(owned.capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 3, 5, 5, 7}));
}

TEST_F(VCollectionTest, RemoveWithoutShiftLeavesNullSlotThenCompact) {
  for (int i = 1; i <= 3; ++i) owned.Add(new int(i));
  EXPECT_TRUE(owned.Remove(0, false));
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(owned.items[0], nullptr);  // nulled even though the callback did not
  EXPECT_EQ(owned.count, 3);
  EXPECT_EQ(owned.Compact(), 2);
  EXPECT_EQ(Values(owned), (std::vector<int>{2, 3}));
  EXPECT_TRUE(owned.Remove(1, false));  // the last index always shifts
  EXPECT_EQ(owned.count, 1);
  EXPECT_FALSE(owned.Remove(1, true));
  EXPECT_FALSE(owned.Remove(-1, true));
}

TEST_F(VCollectionTest, InsertMoveSwapAndIndexOf) {
  for (int i = 1; i <= 3; ++i) owned.Add(new int(i));
  EXPECT_EQ(owned.Insert(new int(0), 0), 0);
  EXPECT_EQ(Values(owned), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(owned.Insert(new int(4), -1), 4);
  EXPECT_EQ(owned.Insert(new int(5), 5), 5);
  int outside = 9;
  EXPECT_EQ(owned.Insert(&outside, 7), -1);  // past the count: refused
  g_destroyed = 0;
  EXPECT_TRUE(owned.Move(0, 3));
  EXPECT_EQ(Values(owned), (std::vector<int>{1, 2, 3, 0, 4, 5}));
  EXPECT_TRUE(owned.Move(5, 1));
  EXPECT_EQ(Values(owned), (std::vector<int>{1, 5, 2, 3, 0, 4}));
  EXPECT_FALSE(owned.Move(2, 2));
  EXPECT_FALSE(owned.Move(0, 6));
  EXPECT_TRUE(owned.Swap(0, 5));
  EXPECT_TRUE(owned.Swap(1, 1));
  EXPECT_FALSE(owned.Swap(0, 6));
  EXPECT_EQ(Values(owned), (std::vector<int>{4, 5, 2, 3, 0, 1}));
  EXPECT_EQ(owned.IndexOf(owned.items[3]), 3);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(owned.ItemAddress(6), nullptr);
  EXPECT_EQ(*owned.ItemAddress(2), owned.items[2]);
}

TEST_F(VCollectionTest, SetAtGrowsReplacesAndKeepsTheSamePointer) {
  int* p = new int(5);
  owned.SetAt(5, p, true);
  EXPECT_EQ(Values(owned), (std::vector<int>{-1, -1, -1, -1, -1, 5}));
  EXPECT_EQ(owned.IndexOf(nullptr), -1);
  owned.SetAt(5, p, false);
  EXPECT_EQ(g_destroyed, 0);
  owned.SetAt(5, new int(6), false);
  EXPECT_EQ(g_destroyed, 1);
  int outside = 8;
  owned.SetAt(8, &outside, false);  // past the count without grow: not stored
  EXPECT_EQ(owned.count, 6);
  owned.SetAt(-1, nullptr, true);
  EXPECT_EQ(owned.count, 6);
}

TEST_F(VCollectionTest, EntriesAreDestroyedOnlyWhenOwnedWithACallback) {
  int a = 1, b = 2;
  {
    clsVCollection noCallback;
    noCallback.owns = true;
    noCallback.Add(&a);
    noCallback.Remove(0, true);
    clsVCollection notOwning;
    notOwning.destroy = DestroyInt;
    notOwning.Add(&b);
    notOwning.Clear(true);
  }
  EXPECT_EQ(g_destroyed, 0);
  std::vector<int> held = {0, 1, 2, 3};
  for (int& v : held) owned.Add(&v);
  owned.Clear(false);  // entries left to whoever holds them
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(owned.count, 0);
}

TEST_F(VCollectionTest, AssignSharesPointersWithoutTwoOwners) {
  for (int i = 0; i < 3; ++i) owned.Add(new int(i));
  owned.Assign(owned);  // to itself: unchanged
  EXPECT_EQ(Values(owned), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(g_destroyed, 0);
  {
    clsVCollection copy;
    copy.destroy = DestroyInt;
    copy.owns = true;
    copy.Add(new int(42));
    copy.Assign(owned);
    EXPECT_EQ(g_destroyed, 1);  // its own entry went
    EXPECT_EQ(Values(copy), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(copy.owns);
  }
  EXPECT_EQ(g_destroyed, 1);  // the shared entries are still owned once
  owned.Clear(true);
  EXPECT_EQ(g_destroyed, 4);
}

// Assigning a view back to the collection it shares: the entries stay
// alive and owned once.
TEST_F(VCollectionTest, AssignBackKeepsTheSharedEntries) {
  for (int i = 0; i < 3; ++i) owned.Add(new int(i));
  clsVCollection view;
  view.Assign(owned);
  owned.Add(new int(7));  // not in the view: destroyed by the assignment
  owned.Assign(view);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(Values(owned), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(owned.owns);
  owned.Clear(true);
  EXPECT_EQ(g_destroyed, 4);
}

// Sorts with the pointed-to values over short runs, many duplicates, and
// long sorted and reversed inputs (which must not exhaust the stack).
TEST_F(VCollectionTest, SortOrdersAscending) {
  std::mt19937 rng(7);
  std::vector<std::vector<int>> inputs = {{}, {1}, {2, 1}, {3, 1, 2}, {2, 2, 1}, {5, 5, 5, 5, 5}};
  std::vector<int> dup;
  for (int i = 0; i < 500; ++i) dup.push_back(static_cast<int>(rng() % 4));
  inputs.push_back(dup);
  std::vector<int> ascending(200000), descending(200000);
  for (int i = 0; i < 200000; ++i) ascending[i] = i, descending[i] = 200000 - i;
  inputs.push_back(ascending);
  inputs.push_back(descending);
  for (int size : {4, 5, 17, 1000}) {
    std::vector<int> random;
    for (int i = 0; i < size; ++i) random.push_back(static_cast<int>(rng() % 1000));
    inputs.push_back(random);
  }
  for (const auto& input : inputs) {
    clsVCollection c;
    c.destroy = DestroyInt;
    c.owns = true;
    for (int v : input) c.Add(new int(v));
    if (!input.empty()) c.Insert(nullptr, 0);  // dropped by the sort
    c.Sort(CompareInts);
    std::vector<int> expected = input;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Values(c), expected) << "size " << input.size();
  }
}

}  // namespace
}  // namespace zorbbase
