/*
 * Checks clsPCollection, a growable array of item pointers with a count, a capacity and an owns
 * flag. An owning list deletes the items it removes, replaces or clears, and those still held when
 * it is destroyed; a borrowing list never deletes them. Tracked counts deletions through a shared
 * int. Writing past the count pads with null slots, and those slots are counted.
 */
#include "base/pcollection.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/string.h"

namespace zorbbase {
namespace {

// An item that counts how often it has been destroyed.
struct Tracked {
  explicit Tracked(int* deaths, int id = 0) : deaths(deaths), id(id) {}
  virtual ~Tracked() { ++*deaths; }
  int* deaths;
  int id;
};

using List = clsPCollection<Tracked>;

// A null slot shows as -1.
std::vector<int> TrackedIds(const List& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.count; ++i) ids.push_back(list.items[i] ? list.items[i]->id : -1);
  return ids;
}

TEST(PCollection, GrowsByAQuarterPlusOne) {
  clsPCollection<int> list;
  std::vector<int> capacities;
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(list.Push(new int(i)), i);
    capacities.push_back(list.capacity);
  }
  // Each growth sets the capacity to old + old / 4 + 1, so 4 becomes 6, 6 becomes 8, 8 becomes 11
  // and 11 becomes 14.
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 3, 4, 6, 6, 8, 8, 11, 11, 11, 14}));
}

TEST(PCollection, SetCapacityRefusesBelowCountAndKeepsArrayWhenItFits) {
  clsPCollection<int> list;
  // Add's second argument is a number of copies, so three 7s fill slots 0 to 2.
  list.Add(7, 3);
  ASSERT_TRUE(list.SetCapacity(10));
  int** before = list.items;
  EXPECT_FALSE(list.SetCapacity(2));
  // A capacity of 5 is not below the count of 3, so it is accepted, but the array and its capacity
  // of 10 stay as they are.
  EXPECT_TRUE(list.SetCapacity(5));
  EXPECT_EQ(list.items, before);
  EXPECT_EQ(list.capacity, 10);
  EXPECT_EQ(*list.items[2], 7);
}

TEST(PCollection, RemoveAtOwnershipAndTrailingNulls) {
  int deaths = 0;
  Tracked a(&deaths, 1);  // the non-owning list must never delete this
  {
    List borrowed;
    borrowed.owns = false;
    borrowed.Push(&a);
    borrowed.Push(&a);
    // With false, the borrowing list keeps its count and the pointer in slot 1. With true, the
    // later item moves down and the count drops.
    EXPECT_TRUE(borrowed.RemoveAt(1, false));
    EXPECT_EQ(borrowed.count, 2);
    EXPECT_EQ(borrowed.items[1], &a);
    EXPECT_TRUE(borrowed.RemoveAt(0, true));
    EXPECT_EQ(borrowed.count, 1);
  }
  EXPECT_EQ(deaths, 0);

  List owned;
  for (int id = 0; id < 4; ++id) owned.Push(new Tracked(&deaths, id));
  EXPECT_TRUE(owned.RemoveAt(1, false));  // a null slot in the middle stays
  EXPECT_EQ(TrackedIds(owned), (std::vector<int>{0, -1, 2, 3}));
  EXPECT_TRUE(owned.RemoveAt(2, false));
  EXPECT_TRUE(owned.RemoveAt(3, false));  // last: the count drops past all nulls
  EXPECT_EQ(TrackedIds(owned), (std::vector<int>{0}));
  // Ids 1, 2 and 3 were deleted. Index 1 is now past the count and -1 is below zero, so both
  // removals below fail.
  EXPECT_EQ(deaths, 3);
  EXPECT_FALSE(owned.RemoveAt(1, true));
  EXPECT_FALSE(owned.RemoveAt(-1, true));
}

TEST(PCollection, InsertAtPositions) {
  int deaths = 0;
  List list;
  for (int id = 1; id <= 3; ++id) list.Push(new Tracked(&deaths, id));
  EXPECT_EQ(list.InsertAt(new Tracked(&deaths, 0), 0), 0);
  // An index of -1 appends at the end, here at index 4.
  EXPECT_EQ(list.InsertAt(new Tracked(&deaths, 4), -1), 4);
  EXPECT_EQ(list.InsertAt(new Tracked(&deaths, 5), list.count), 5);
  EXPECT_EQ(TrackedIds(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Past the count: the gap is null and counted, the item readable there.
  EXPECT_EQ(list.InsertAt(new Tracked(&deaths, 9), 9), 9);
  EXPECT_EQ(TrackedIds(list), (std::vector<int>{0, 1, 2, 3, 4, 5, -1, -1, -1, 9}));
  EXPECT_LE(list.count, list.capacity);

  clsPCollection<int> fresh;
  EXPECT_EQ(fresh.InsertAt(new int(1), 3), 3);
  EXPECT_EQ(fresh.count, 4);
  EXPECT_EQ(*fresh.items[3], 1);
}

// PutAt past the count pads with nulls. Putting the pointer a slot already holds keeps it alive; a
// different pointer deletes the old item. A negative index fails.
TEST(PCollection, PutAtPadsReplacesAndNeverDeletesTheNewItem) {
  int deaths = 0;
  List list;
  Tracked* first = new Tracked(&deaths, 1);
  EXPECT_TRUE(list.PutAt(2, first));
  EXPECT_EQ(TrackedIds(list), (std::vector<int>{-1, -1, 1}));
  EXPECT_TRUE(list.PutAt(2, first));  // same pointer: kept alive
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(list.PutAt(2, new Tracked(&deaths, 2)));
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(list.PutAt(-1, nullptr));
  // Appending one by one through PutAt keeps the quarter growth.
  for (int i = 3; i < 200; ++i) ASSERT_TRUE(list.PutAt(i, new Tracked(&deaths, i)));
  EXPECT_LT(list.capacity, 300);
}

TEST(PCollection, ClearAndDestructorDeleteOwnedItemsOnly) {
  int deaths = 0;
  {
    List list;
    for (int id = 0; id < 5; ++id) list.Push(new Tracked(&deaths, id));
    list.Push(nullptr);
    // Clear(true) deletes the five items and skips the null slot, but keeps the array and its
    // capacity for reuse.
    list.Clear(true);
    EXPECT_EQ(deaths, 5);
    EXPECT_EQ(list.count, 0);
    EXPECT_NE(list.items, nullptr);
    EXPECT_EQ(list.items[0], nullptr);  // no dangling pointer left behind
    EXPECT_GE(list.capacity, 6);
    list.Push(new Tracked(&deaths, 7));
    list.Push(new Tracked(&deaths, 8));
    // Moving leaves the source empty, so only moved deletes items 7 and 8 when the scope ends,
    // which brings the count to 7.
    List moved(std::move(list));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(TrackedIds(moved), (std::vector<int>{7, 8}));
  }
  EXPECT_EQ(deaths, 7);
  Tracked kept(&deaths);
  {
    List borrowed;
    borrowed.owns = false;
    borrowed.Push(&kept);
    // DeleteAll frees a borrowing list's array without deleting the item it points to.
    borrowed.DeleteAll();
    EXPECT_EQ(borrowed.items, nullptr);
    EXPECT_EQ(borrowed.capacity, 0);
  }
  EXPECT_EQ(deaths, 7);
}

TEST(PCollection, ValueAddGetAndPop) {
  clsPCollection<clsString> list;
  // Adding zero copies returns -1. Popping an empty list, or reading outside the count, gives a
  // default value. Three copies of "b" after "a" return 1, the index of the first copy.
  EXPECT_EQ(list.Add(clsString("x"), 0), -1);
  EXPECT_EQ(list.PopFirst().GetLength(), 0);
  EXPECT_EQ(list.PopLast().GetLength(), 0);
  EXPECT_EQ(list.Add(clsString("a")), 0);
  EXPECT_EQ(list.Add(clsString("b"), 3), 1);
  EXPECT_EQ(list.count, 4);
  EXPECT_STREQ(list.GetAt(3).CharAt(0), "b");
  EXPECT_EQ(list.GetAt(4).GetLength(), 0);
  EXPECT_EQ(list.GetAt(-1).GetLength(), 0);
  EXPECT_STREQ(list.PopFirst().CharAt(0), "a");
  EXPECT_EQ(list.count, 3);
  list.PutAt(3, nullptr);  // a null last slot: nothing is popped
  EXPECT_EQ(list.PopLast().GetLength(), 0);
  EXPECT_EQ(list.count, 4);

  clsPCollection<uint64_t> hashes;
  hashes.Add(0xFFFFFFFFFFFFFFFFull, 2);
  EXPECT_EQ(hashes.PopLast(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(hashes.count, 1);
}

}  // namespace
}  // namespace zorbbase
