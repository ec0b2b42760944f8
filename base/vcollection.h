// clsVCollection: an untyped growable array of pointers whose entries are
// destroyed through a callback of the owner; base of the archive's page
// lists. Offers reordering and a comparator-driven sort.
#pragma once
#include <cstdint>

namespace zorbbase {

class clsVCollection {
 public:
  // Destroys the entry held in *slot (the collection nulls the slot after).
  using DestroyFn = void (*)(void** slot);
  // Compares the entries of two slots: negative, 0 or positive.
  using CompareFn = int (*)(void* const* a, void* const* b);

  void** items = nullptr;      // the slots; null until the first growth
  DestroyFn destroy = nullptr;  // may be null: entries are then never destroyed
  int32_t count = 0;           // entries in use; an entry may be null
  int32_t capacity = 0;        // slots allocated
  bool owns = false;           // pass dropped entries to destroy

  clsVCollection() = default;
  clsVCollection(const clsVCollection&) = delete;
  clsVCollection& operator=(const clsVCollection&) = delete;

  // Drops the own entries, then shares the other's pointers (callback and
  // owns are not copied). Assigning to itself changes nothing. When the
  // other destroys its entries, this collection stops owning, so that no
  // entry has two owners; own entries the other holds too are kept.
  virtual clsVCollection& Assign(const clsVCollection& other);
  virtual ~clsVCollection();
  // Address of the slot at index, or null outside 0..count-1.
  virtual void** ItemAddress(int index);
  // Room for n slots; false (unchanged) when memory runs out.
  virtual bool Reserve(int n);
  virtual void Clear(bool destroyEntries);
  // Destroys the entry; with shift (or at the last index) later entries
  // move down, otherwise the slot stays, null.
  virtual bool Remove(int index, bool shift);
  // Drops null entries, keeping order; the new count.
  virtual int Compact();
  virtual bool Swap(int a, int b);
  virtual bool Move(int from, int to);
  // Inserts before index (0..count); negative appends. -1 on failure or
  // for an index past the count.
  virtual int Insert(void* entry, int index);
  // Replaces the entry at index (destroying the old one); past the count
  // it appends null entries up to index when grow is set.
  virtual void SetAt(int index, void* entry, bool grow);
  virtual int IndexOf(const void* entry) const;
  virtual int Add(void* entry);
  // Compacts, then sorts ascending by the comparator (not stable).
  virtual void Sort(CompareFn compare);

  void QuickSort(int first, int last, CompareFn compare);

 private:
  bool Grow();  // growth rule: 1, 2, 3, 5, 7, 10, 13, ...
  void DestroyAt(int index);
};

}  // namespace zorbbase
