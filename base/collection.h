// clsCollection<T>: the keyed list of the program. An array of nodes, each
// holding a cloned variant key, an item pointer and whether the node owns
// that item. Insertion order is kept and duplicate keys are allowed; after
// Sort a collection of more than five nodes is searched by bisection.
// Keys compare with clsVariant::Compare, so text keys ignore ASCII case.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/pcollection.h"
#include "base/string.h"
#include "base/variant.h"

namespace zorbbase {

// A node's key: always a clone made by the node, deleted with it.
class clsNodoBase {
 public:
  clsVariant* key = nullptr;

  clsNodoBase() = default;
  clsNodoBase(const clsNodoBase&) = delete;
  clsNodoBase& operator=(const clsNodoBase&) = delete;
  virtual ~clsNodoBase() { delete key; }

  // Replaces the key by a clone of newKey (null clears it); the node's own
  // key object is kept as it is.
  void SetKey(const clsVariant* newKey) {
    if (newKey == key) return;
    clsVariant* clone = newKey ? newKey->Clone() : nullptr;
    delete key;
    key = clone;
  }
};

template <typename T>
class clsNodo : public clsNodoBase {
 public:
  T* item = nullptr;
  bool ownsItem = false;

  ~clsNodo() override {
    if (ownsItem) delete item;
  }

  // New key (cloned), item and ownership. An owned old item is deleted
  // unless it is the item given, which then stays alive.
  void Set(const clsVariant* newKey, T* newItem, bool owns) {
    SetKey(newKey);
    if (ownsItem && item != newItem) delete item;
    item = newItem;
    ownsItem = owns;
  }
};

template <typename T>
class clsCollection {
 public:
  enum : uint8_t {
    kOwnsItems = 0x01,   // new nodes own their items
    kScoreOrder = 0x02,  // ordered by something other than the key
    kSorted = 0x04,      // ordered by key: Find may bisect
    kDescending = 0x08,  // the last sort was descending
  };

  clsNodo<T>** items = nullptr;  // node slots; a slot in use may be null
  int32_t count = 0;
  int32_t capacity = 0;
  uint8_t flags = kOwnsItems;

  clsCollection() = default;
  clsCollection(const clsCollection&) = delete;
  clsCollection& operator=(const clsCollection&) = delete;
  virtual ~clsCollection() { Clear(true); }

  // --- adding: the index of the node used, or -1 when memory runs out ----
  virtual int AddByName(const clsString& name, T* item, bool noOwn = false) {
    const clsVariantString key(name);
    return Add(&key, item, noOwn);
  }
  virtual int AddByKey(const clsVariant* key, T* item, bool noOwn = false) {
    return Add(key, item, noOwn);
  }
  // Appends a node with a clone of key (null: no key); it owns the item
  // when the collection owns its items and noOwn is false.
  virtual int Add(const clsVariant* key, T* item, bool noOwn = false) {
    if (!items && !Allocate(capacity)) return -1;
    if (count + 1 >= capacity && !Allocate(capacity < 1 ? 2 : capacity * int64_t{2})) return -1;
    clsNodo<T>*& slot = items[count];
    if (!slot) slot = new (std::nothrow) clsNodo<T>();
    if (!slot) return -1;
    try {
      slot->Set(key, item, (flags & kOwnsItems) && !noOwn);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    flags &= static_cast<uint8_t>(~(kSorted | kScoreOrder));
    return count++;
  }
  // Adds the node's key and item; the node itself is not taken over. The
  // new node owns the item only when the given node did (and this
  // collection owns its items); that node then stops owning it, so the
  // item never has two owners.
  virtual int AddNode(clsNodo<T>* node) {
    if (!node) return -1;
    const int at = Add(node->key, node->item, !node->ownsItem);
    if (at >= 0 && items[at]->ownsItem) node->ownsItem = false;
    return at;
  }
  virtual int AddItem(T* item, bool noOwn = false) { return Add(nullptr, item, noOwn); }
  virtual int AddUniqueByName(const clsString& name, T* item, bool noOwn = false) {
    const clsVariantString key(name);
    return AddUnique(key, item, noOwn);
  }
  // The index of the key when present (item neither stored nor deleted).
  virtual int AddUnique(const clsVariant& key, T* item, bool noOwn = false) {
    const int found = Find(key);
    return found >= 0 ? found : Add(&key, item, noOwn);
  }
  virtual int SetByName(const clsString& name, T* item) {
    const clsVariantString key(name);
    return Set(key, item);
  }
  // Gives the node found for key the item (an owned old one is deleted,
  // the key respelled as given); appends when the key is absent. Setting a
  // node's own current item changes nothing.
  virtual int Set(const clsVariant& key, T* item) {
    const int found = Find(key);
    if (found < 0) return Add(&key, item, false);
    clsNodo<T>* node = items[found];
    if (node->item == item) return found;
    try {
      node->Set(&key, item, flags & kOwnsItems);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    return found;
  }

  // --- reordering ------------------------------------------------------------
  // Takes the node at from out and stores it at to, the nodes between
  // moving one slot towards from.
  virtual bool Move(int from, int to) {
    if (!InRange(from) || !InRange(to) || from == to) return false;
    clsNodo<T>* node = items[from];
    if (from < to) {
      std::memmove(items + from, items + from + 1, sizeof(*items) * static_cast<size_t>(to - from));
    } else {
      std::memmove(items + to + 1, items + to, sizeof(*items) * static_cast<size_t>(from - to));
    }
    items[to] = node;
    flags &= static_cast<uint8_t>(~kSorted);
    return true;
  }

  // --- removing: the count afterwards --------------------------------------
  // Deletes the node (its item too unless detach or not owned). moveLast
  // (without detach) fills the slot with the last node; shift closes the
  // gap; otherwise a null slot remains.
  virtual int RemoveAt(int index, bool shift = true, bool detach = false, bool moveLast = false) {
    if (!InRange(index)) return count;
    DeleteNode(index, detach);
    if (moveLast && !detach) {
      items[index] = items[count - 1];
      items[--count] = nullptr;
      if (index != count) flags &= static_cast<uint8_t>(~kSorted);
    } else if (shift) {
      std::memmove(items + index, items + index + 1,
                   sizeof(*items) * static_cast<size_t>(count - index - 1));
      items[--count] = nullptr;
    }
    return count;
  }
  virtual int Remove(const clsVariant& key, bool shift = true, bool detach = false,
                     bool moveLast = false) {
    const int found = Find(key);
    return found < 0 ? count : RemoveAt(found, shift, detach, moveLast);
  }
  // -1 when item is null or held by no node.
  virtual int RemoveItem(const T* item, bool shift = true, bool detach = false,
                         bool moveLast = false) {
    if (!item) return -1;
    for (int i = 0; i < count; ++i) {
      if (items[i] && items[i]->item == item) return RemoveAt(i, shift, detach, moveLast);
    }
    return -1;
  }
  // Deletes every node from index on (0 or less: all of them, releasing
  // the array); with detach their items survive.
  // (shift and moveLast do not matter: nothing remains after the index.)
  virtual int RemoveFrom(int index, bool /*shift*/ = true, bool detach = false,
                         bool /*moveLast*/ = false) {
    if (index <= 0) {
      if (detach) Detach(0);
      Clear(true);
      return count;
    }
    if (index >= count) return count;
    for (int i = index; i < count; ++i) DeleteNode(i, detach);
    count = index;
    return count;
  }
  // Keeps, in order, the nodes that hold an item; the new count.
  virtual int Compact() {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      clsNodo<T>* node = items[i];
      items[i] = nullptr;
      if (node && node->item) {
        items[kept++] = node;
      } else {
        delete node;
      }
    }
    count = kept;
    return count;
  }
  // Releases the array; with deleteNodes every node in it is deleted.
  virtual void Clear(bool deleteNodes = true) {
    if (items && deleteNodes) {
      for (int i = 0; i < capacity; ++i) delete items[i];
    }
    delete[] items;
    items = nullptr;
    count = 0;
    capacity = 0;
  }
  // Compacts, then orders by key (stable; nodes without key first when
  // ascending, last when descending).
  virtual void Sort(bool descending = false) {
    OrderBy(descending, [descending](const clsNodo<T>* a, const clsNodo<T>* b) {
      if (descending) std::swap(a, b);
      if (!b->key) return false;
      if (!a->key) return true;
      return a->key->Compare(*b->key) < 0;
    });
    flags &= static_cast<uint8_t>(~kScoreOrder);
  }

  // --- looking up --------------------------------------------------------------
  // Index of a node whose key equals key (the first one in the collection's
  // order), or -1. Bisects a collection sorted by key of more than five
  // nodes, else scans.
  int Find(const clsVariant& key) const {
    if (!items) return -1;
    if ((flags & (kSorted | kScoreOrder)) != kSorted || count <= 5) {
      for (int i = 0; i < count; ++i) {
        if (items[i] && items[i]->key && items[i]->key->Compare(key) == 0) return i;
      }
      return -1;
    }
    return Bisect(key);
  }
  int FindByName(const clsString& name) const { return Find(clsVariantString(name)); }
  T* GetItem(int index) const { return InRange(index) && items[index] ? items[index]->item : nullptr; }
  clsString GetKeyText(int index) const {
    if (!InRange(index) || !items[index] || !items[index]->key) return clsString();
    return items[index]->key->ToString();
  }

 protected:
  bool InRange(int index) const { return items && index >= 0 && index < count; }

  // A zeroed array of n slots (2 when n < 2) holding the count nodes.
  bool Allocate(int64_t n) {
    if (n < 2) n = 2;
    if (n > INT32_MAX || !ResizeSlots(items, items ? count : 0, static_cast<int32_t>(n))) return false;
    capacity = static_cast<int32_t>(n);
    return true;
  }

  void DeleteNode(int index, bool detach) {
    if (items[index] && detach) items[index]->ownsItem = false;
    delete items[index];
    items[index] = nullptr;
  }

  void Detach(int from) {
    for (int i = from; i < capacity; ++i) {
      if (items && items[i]) items[i]->ownsItem = false;
    }
  }

  // Compacts, writes the direction and sorts stably by less.
  template <typename Less>
  void OrderBy(bool descending, Less less) {
    Compact();
    flags = static_cast<uint8_t>(descending ? flags | kDescending : flags & ~kDescending);
    if (count > 1) std::stable_sort(items, items + count, less);
    flags |= kSorted;
  }

  // Lower bound over the non-null slots in the collection's key order.
  int Bisect(const clsVariant& key) const {
    const bool descending = flags & kDescending;
    auto before = [&](const clsNodo<T>* node) {
      if (!node->key) return !descending;
      const int c = node->key->Compare(key);
      return descending ? c > 0 : c < 0;
    };
    int lo = 0;
    int hi = count;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      const int j = NextNode(mid, hi);
      if (j < 0 || !before(items[j])) {
        hi = mid;
      } else {
        lo = j + 1;
      }
    }
    const int j = NextNode(lo, count);
    return (j >= 0 && items[j]->key && items[j]->key->Compare(key) == 0) ? j : -1;
  }

  // First non-null slot in [from, to), or -1.
  int NextNode(int from, int to) const {
    for (int i = from; i < to; ++i) {
      if (items[i]) return i;
    }
    return -1;
  }
};

// A collection whose items carry an int `score`, sortable by it.
template <typename T>
class clsCollectionExt : public clsCollection<T> {
 public:
  // Null nodes and items first, then by score; descending reverses it.
  // Find does not bisect a collection in this order.
  virtual void SortByScore(bool descending) {
    this->OrderBy(descending, [descending](const clsNodo<T>* a, const clsNodo<T>* b) {
      if (descending) std::swap(a, b);
      if (!b->item) return false;
      if (!a->item) return true;
      return a->item->score < b->item->score;
    });
    this->flags |= this->kScoreOrder;
  }
};

// The int-valued collection of the script interpreter.
class clsIntegers : public clsCollection<int> {};

}  // namespace zorbbase
