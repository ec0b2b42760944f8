/*
 * Exercises the keyed collection through a Counted item whose destructor bumps a shared counter,
 * so each test can tell owned items that had to be deleted from detached or borrowed ones that
 * must survive. Fill keys items by the text of their index and Ids reads back ids in slot order,
 * so expectations can name slots directly. The tests cover growth and case-blind lookup, ownership
 * passing between nodes and collections, the kinds of removal and reordering, and sorting by key
 * and by score. A randomized check then holds bisected lookups on sorted clsStrings to a linear
 * scan, and a last check reads one sorted list from several threads.
 */
#include "base/collection.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/strings.h"

namespace zorbbase {
namespace {

using testsupport::Bytes;
using testsupport::ClsText;

// An item that counts its deletions and carries a score.
struct Counted {
  // score starts equal to id, so SortByScore orders by the same numbers that Ids shows.
  Counted(int* deaths, int id) : deaths(deaths), id(id), score(id) {}
  // Every deletion, by the collection or by the test, is counted here; the tests compare the total
  // with how many items must have died.
  ~Counted() { ++*deaths; }
  int* deaths;
  int id;
  int score;
};

using Coll = clsCollection<Counted>;

// A null slot shows as -1, which makes the holes left by a non-closing RemoveAt visible.
std::vector<int> Ids(const Coll& c) {
  std::vector<int> ids;
  for (int i = 0; i < c.count; ++i) ids.push_back(c.GetItem(i) ? c.GetItem(i)->id : -1);
  return ids;
}

void Fill(Coll& c, int* deaths, int n) {
  for (int i = 0; i < n; ++i) c.AddByName(clsString(i, 0), new Counted(deaths, i));
}

TEST(Collection, AddsGrowByDoublingAndFindIgnoresCase) {
  int deaths = 0;
  Coll c;
  EXPECT_EQ(c.FindByName("x"), -1);
  EXPECT_EQ(c.AddByName("Name", new Counted(&deaths, 0)), 0);
  // The expected capacities pin the growth: 2 after one item and 4 after two.
  EXPECT_EQ(c.capacity, 2);
  EXPECT_EQ(c.AddItem(new Counted(&deaths, 1)), 1);
  EXPECT_EQ(c.capacity, 4);
  EXPECT_EQ(c.FindByName("NAME"), 0);
  EXPECT_EQ(c.FindByName("name"), 0);
  EXPECT_EQ(Bytes(c.GetKeyText(0)), "Name");
  EXPECT_EQ(c.GetKeyText(1).GetLength(), 0);  // keyless node
  // Indexes outside 0 to count-1, on either side, give null.
  EXPECT_EQ(c.GetItem(2), nullptr);
  EXPECT_EQ(c.GetItem(-1), nullptr);
}

TEST(Collection, OwnershipFollowsNodesAndDetach) {
  int deaths = 0;
  Counted* kept = new Counted(&deaths, 100);
  {
    Coll c;
    Fill(c, &deaths, 5);
    c.AddByName("borrowed", kept, true);  // not owned
    const clsVariantString key1(clsString("1"));
    Counted* item1 = c.GetItem(1);
    EXPECT_EQ(c.Set(key1, item1), 1);  // its own item: nothing deleted
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(c.Set(key1, new Counted(&deaths, 11)), 1);
    EXPECT_EQ(deaths, 1);  // the old owned item went
    Counted spare(&deaths, 99);
    EXPECT_EQ(c.AddUniqueByName("2", &spare), 2);  // present: not stored
    EXPECT_EQ(c.count, 6);

    Counted* item0 = c.GetItem(0);
    // The arguments here close the gap and detach, so the count drops to 5 but item 0 stays alive
    // for the test to delete.
    EXPECT_EQ(c.RemoveAt(0, true, true), 5);  // detached: survives
    EXPECT_EQ(deaths, 1);
    delete item0;
    EXPECT_EQ(deaths, 2);

    std::vector<Counted*> tail = {c.GetItem(2), c.GetItem(3)};
    // Removes index 2 to the end, including the borrowed node; with detaching, items 3 and 4 go
    // back to the test, and the borrowed item was never owned.
    EXPECT_EQ(c.RemoveFrom(2, false, true), 2);  // detached: survive
    EXPECT_EQ(deaths, 2);
    for (Counted* p : tail) delete p;
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(Ids(c), (std::vector<int>{11, 2}));
    std::vector<Counted*> rest = {c.GetItem(0), c.GetItem(1)};
    EXPECT_EQ(c.RemoveFrom(0, false, true), 0);  // all detached, array released
    EXPECT_EQ(c.items, nullptr);
    EXPECT_EQ(deaths, 4);
    for (Counted* p : rest) delete p;
    EXPECT_EQ(deaths, 6);
  }
  // Counts 1 for item 1, 1 for item 0, 2 for the tail, 2 for the rest and 1 for the stack spare;
  // kept is deleted only below.
  EXPECT_EQ(deaths, 7);  // the spare on the stack; the borrowed item lives
  delete kept;
}

TEST(Collection, RemovalKindsAndReordering) {
  int deaths = 0;
  Coll c;
  Fill(c, &deaths, 6);
  // Each RemoveAt returns the new count: with no gap closing it stays 6, and only closing or
  // filling from the end lowers it.
  EXPECT_EQ(c.RemoveAt(1, false), 6);  // leaves a null slot that lookups pass
  EXPECT_EQ(c.GetItem(1), nullptr);
  EXPECT_EQ(c.FindByName("1"), -1);
  EXPECT_EQ(c.FindByName("2"), 2);
  EXPECT_EQ(c.RemoveAt(0, false, false, true), 5);  // last node fills the slot
  EXPECT_EQ(Ids(c), (std::vector<int>{5, -1, 2, 3, 4}));
  EXPECT_EQ(c.RemoveAt(1, true), 4);
  EXPECT_EQ(Ids(c), (std::vector<int>{5, 2, 3, 4}));
  // An index past the end removes nothing and still returns the count.
  EXPECT_EQ(c.RemoveAt(9, true), 4);
  EXPECT_EQ(c.RemoveItem(nullptr), -1);
  // Items 1 and 0 were owned and deleted by the two removals above.
  EXPECT_EQ(deaths, 2);

  // Move takes the item at the first index and inserts it at the second, shifting the items
  // between: {5,2,3,4} becomes {4,5,2,3}.
  EXPECT_TRUE(c.Move(3, 0));
  EXPECT_EQ(Ids(c), (std::vector<int>{4, 5, 2, 3}));
  EXPECT_TRUE(c.Move(0, 3));
  EXPECT_EQ(Ids(c), (std::vector<int>{5, 2, 3, 4}));
  // The same index or a target equal to the count is refused.
  EXPECT_FALSE(c.Move(1, 1));
  EXPECT_FALSE(c.Move(0, 4));

  c.AddByName("empty", nullptr);
  c.RemoveAt(0, false);
  // Item 5 is deleted at index 0, leaving a null slot; Compact removes it and the itemless "empty"
  // node, leaving 3.
  EXPECT_EQ(c.Compact(), 3);  // the null slot and the itemless node go
  EXPECT_EQ(Ids(c), (std::vector<int>{2, 3, 4}));
  Counted* item3 = c.GetItem(1);
  EXPECT_EQ(c.RemoveItem(item3), 2);
  EXPECT_EQ(deaths, 4);
  c.Clear(true);
  // Clearing deletes the two owned items left and releases the array, so capacity drops to 0.
  EXPECT_EQ(deaths, 6);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.capacity, 0);
}

TEST(Collection, AddNodeLeavesTheItemWithOneOwner) {
  int deaths = 0;
  {
    Coll c;
    clsNodo<Counted> outside;
    const clsVariantString key(clsString("k"));
    outside.Set(&key, new Counted(&deaths, 1), true);
    EXPECT_EQ(c.AddNode(&outside), 0);
    EXPECT_EQ(c.AddNode(nullptr), -1);
    EXPECT_EQ(c.FindByName("K"), 0);
    // The collection takes the item over and the outside node gives up ownership, so the item is
    // deleted once, by the collection.
    EXPECT_FALSE(outside.ownsItem);
  }
  EXPECT_EQ(deaths, 1);
}

// A node handed to two collections: only the first takes the item over.
TEST(Collection, AddNodeTwiceGivesOneOwner) {
  int deaths = 0;
  {
    Coll first;
    Coll second;
    clsNodo<Counted> outside;
    const clsVariantString key(clsString("k"));
    outside.Set(&key, new Counted(&deaths, 1), true);
    ASSERT_EQ(first.AddNode(&outside), 0);
    // The outside node no longer owns the item, so the second collection gets a node that shares
    // it without owning it.
    ASSERT_EQ(second.AddNode(&outside), 0);
    EXPECT_TRUE(first.items[0]->ownsItem);
    EXPECT_FALSE(second.items[0]->ownsItem);
    EXPECT_EQ(second.GetItem(0), first.GetItem(0));
    // A node that owns it passes it on from the second collection too.
    Coll third;
    // first's node owns the item, so the third collection takes it over and first gives it up.
    ASSERT_EQ(third.AddNode(first.items[0]), 0);
    EXPECT_TRUE(third.items[0]->ownsItem);
    EXPECT_FALSE(first.items[0]->ownsItem);
  }
  // Four nodes shared one item and exactly one deleted it.
  EXPECT_EQ(deaths, 1);
}

TEST(Collection, ItemsOfANonOwningCollectionSurvive) {
  int deaths = 0;
  std::vector<Counted*> items;
  {
    Coll c;
    // With kOwnsItems cleared, removal and destruction leave every item to the caller.
    c.flags &= static_cast<uint8_t>(~Coll::kOwnsItems);
    for (int i = 0; i < 3; ++i) {
      items.push_back(new Counted(&deaths, i));
      c.AddItem(items.back());
    }
    c.RemoveAt(0, true);
    c.RemoveFrom(1);
  }
  EXPECT_EQ(deaths, 0);
  for (Counted* p : items) delete p;
}

// Random keys (mixed case, bytes from 0x80 up, duplicates) are found by
// bisection exactly where a linear scan finds them, before and after the
// operations that remove or reorder nodes.
class Bisection : public ::testing::TestWithParam<int> {
 protected:
  // One to four bytes from a small alphabet make duplicate keys likely; sizeof minus 1 leaves out
  // the terminating zero.
  static std::string RandomKey(std::mt19937& rng) {
    static const char alphabet[] = "aAbBzZ09_\x80\xc3\xa9\xff";
    std::string key;
    const int length = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < length; ++i) key += alphabet[rng() % (sizeof(alphabet) - 1)];
    return key;
  }
  // The reference answer: the first index whose key compares equal, passing null slots and keyless
  // nodes.
  static int LinearFind(const clsStrings& list, const std::string& key) {
    const clsVariantString probe(ClsText(key));
    for (int i = 0; i < list.count; ++i) {
      if (list.items[i] && list.items[i]->key && list.items[i]->key->Compare(probe) == 0) return i;
    }
    return -1;
  }
  void ExpectAllFound(const clsStrings& list, const std::vector<std::string>& probes) {
    for (const auto& key : probes) {
      // ASSERT inside a void helper leaves only the helper, so the test goes on after a failure
      // here.
      ASSERT_EQ(list.FindByName(ClsText(key)), LinearFind(list, key)) << "key " << key;
    }
  }
};

TEST_P(Bisection, FindsEveryKeyLikeALinearScan) {
  // Seeding with the size makes each instance reproducible.
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  std::vector<std::string> keys, probes;
  for (int i = 0; i < GetParam(); ++i) keys.push_back(RandomKey(rng));
  for (int i = 0; i < 50; ++i) probes.push_back(RandomKey(rng));
  // Probes are 50 random keys, which may be absent, plus every stored key.
  probes.insert(probes.end(), keys.begin(), keys.end());

  clsStrings list;
  for (const auto& key : keys) list.Put(ClsText(key), ClsText(key), false);
  list.Sort(false);
  // The count equals the number of Puts, so duplicate keys stay as separate nodes and bisection
  // must find the same first one the linear scan does.
  ASSERT_EQ(list.count, GetParam());
  for (const auto& key : keys) ASSERT_GE(list.FindByName(ClsText(key)), 0) << key;
  EXPECT_EQ(list.FindByName("absent-key"), -1);
  ExpectAllFound(list, probes);

  const std::string gone = Bytes(list.GetKeyText(list.count / 2));
  list.ExtractValue(ClsText(gone));
  ExpectAllFound(list, probes);
  // Moving the first node to the end breaks key order; lookups must still agree with the scan.
  list.Move(0, list.count - 1);
  ExpectAllFound(list, probes);
  list.Sort(false);
  // After re-sorting, filling slot 1 from the end breaks the order again.
  list.RemoveAt(1, false, false, true);
  ExpectAllFound(list, probes);
  list.Sort(true);
  ExpectAllFound(list, probes);
}

// Odd and even small sizes, then larger ones where bisection takes several steps.
INSTANTIATE_TEST_SUITE_P(Sizes, Bisection, ::testing::Values(6, 7, 13, 50, 200));

TEST(Collection, SortOrdersKeysAndByScore) {
  int deaths = 0;
  clsCollectionExt<Counted> c;
  c.AddByName("b", new Counted(&deaths, 5));
  c.AddItem(new Counted(&deaths, 1));
  c.AddByName("A", new Counted(&deaths, 9));
  c.AddByName("c", nullptr);  // dropped by sorting
  c.Sort(false);
  // The keyless item sorts first, and "A" comes before "b" because comparison ignores case; the
  // itemless "c" node is gone.
  EXPECT_EQ(Ids(c), (std::vector<int>{1, 9, 5}));
  EXPECT_TRUE(c.flags & Coll::kSorted);
  c.Sort(true);
  EXPECT_EQ(Ids(c), (std::vector<int>{5, 9, 1}));
  c.SortByScore(true);
  EXPECT_EQ(Ids(c), (std::vector<int>{9, 5, 1}));
  c.SortByScore(false);
  EXPECT_EQ(Ids(c), (std::vector<int>{1, 5, 9}));
  // Adds keys "0" to "5" with ids, and so scores, 20 to 25.
  for (int i = 0; i < 6; ++i) c.AddByName(clsString(i, 0), new Counted(&deaths, 20 + i));
  c.SortByScore(true);
  EXPECT_EQ(Ids(c), (std::vector<int>{25, 24, 23, 22, 21, 20, 9, 5, 1}));
  // In score order "b" sits at index 7 and is still found, as the score sort leaves kSorted off.
  EXPECT_EQ(c.FindByName("b"), 7);  // not bisected in score order
  c.AddByName("x", new Counted(&deaths, 0));
  // Any add clears kSorted.
  EXPECT_FALSE(c.flags & Coll::kSorted);
  // Keys order their bytes unsigned: bytes from 0x80 up after ASCII.
  clsCollection<Counted> accents;
  accents.AddByName("\xe9", new Counted(&deaths, 2));
  accents.AddByName("a", new Counted(&deaths, 1));
  accents.Sort(false);
  EXPECT_EQ(Ids(accents), (std::vector<int>{1, 2}));
}

// A sorted collection is only read by lookups, so threads may share it.
TEST(Collection, ConcurrentLookupsOnASharedSortedList) {
  clsStrings list;
  // Keys "0" to "299" map to twice their number.
  for (int i = 0; i < 300; ++i) list.Put(clsString(i, 0), clsString(i * 2, 0), false);
  list.Sort(false);
  std::vector<std::thread> threads;
  std::vector<int> misses(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&list, &misses, t] {
      for (int i = 0; i < 300; ++i) {
        // Compare with cmpEqual gives 1 on a match; each thread counts misses in its own slot, so
        // the threads never write the same element.
        if (list.GetValue(clsString(i, 0)).Compare(clsString(i * 2, 0), cmpEqual) != 1) ++misses[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(misses, (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zorbbase
