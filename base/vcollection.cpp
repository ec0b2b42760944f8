#include "base/vcollection.h"

#include "base/pcollection.h"

#include <cstring>
#include <unordered_set>
#include <utility>

namespace zorbbase {

namespace {

// The capacity after growing from count entries: 1, 2, 3, 5, 7, 10, 13, ...
int64_t NextCapacity(int32_t count) { return (int64_t{count} * 5 + 1) / 4 + 1; }

}  // namespace

clsVCollection::~clsVCollection() { Clear(true); }

clsVCollection& clsVCollection::Assign(const clsVCollection& other) {
  if (&other == this) return *this;
  // Entries the other holds too come straight back: they are not destroyed.
  if (owns && destroy && count > 0 && other.count > 0) {
    const std::unordered_set<void*> kept(other.items, other.items + other.count);
    for (int i = 0; i < count; ++i) {
      if (kept.count(items[i]) != 0) items[i] = nullptr;
    }
  }
  Clear(true);
  if (other.owns && other.destroy) owns = false;
  for (int i = 0; i < other.count; ++i) Add(other.items[i]);
  return *this;
}

void** clsVCollection::ItemAddress(int index) {
  if (!items || index < 0 || index >= count) return nullptr;
  return &items[index];
}

bool clsVCollection::Reserve(int n) {
  if (n <= capacity) return true;
  if (!ResizeSlots(items, capacity, n)) return false;
  capacity = n;
  return true;
}

bool clsVCollection::Grow() {
  if (count < capacity) return true;
  const int64_t wanted = NextCapacity(count);
  if (wanted > INT32_MAX) return false;
  return Reserve(static_cast<int>(wanted));
}

void clsVCollection::DestroyAt(int index) {
  if (owns && destroy && items[index]) {
    destroy(&items[index]);
    items[index] = nullptr;
  }
}

void clsVCollection::Clear(bool destroyEntries) {
  if (items && destroyEntries) {
    for (int i = 0; i < count; ++i) DestroyAt(i);
  }
  delete[] items;
  items = nullptr;
  count = 0;
  capacity = 0;
}

bool clsVCollection::Remove(int index, bool shift) {
  if (!items || index < 0 || index >= count) return false;
  DestroyAt(index);
  if (shift || index == count - 1) {
    std::memmove(items + index, items + index + 1, sizeof(void*) * static_cast<size_t>(count - index - 1));
    items[--count] = nullptr;
  }
  return true;
}

int clsVCollection::Compact() {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (items[i]) items[kept++] = items[i];
  }
  for (int i = kept; i < count; ++i) items[i] = nullptr;
  count = kept;
  return count;
}

bool clsVCollection::Swap(int a, int b) {
  if (a < 0 || b < 0 || a >= count || b >= count) return false;
  std::swap(items[a], items[b]);
  return true;
}

bool clsVCollection::Move(int from, int to) {
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return false;
  void* entry = items[from];
  if (from < to) {
    std::memmove(items + from, items + from + 1, sizeof(void*) * static_cast<size_t>(to - from));
  } else {
    std::memmove(items + to + 1, items + to, sizeof(void*) * static_cast<size_t>(from - to));
  }
  items[to] = entry;
  return true;
}

int clsVCollection::Insert(void* entry, int index) {
  if (index > count) return -1;
  if (!Grow()) return -1;
  if (index < 0) index = count;
  std::memmove(items + index + 1, items + index, sizeof(void*) * static_cast<size_t>(count - index));
  items[index] = entry;
  ++count;
  return index;
}

void clsVCollection::SetAt(int index, void* entry, bool grow) {
  if (index < 0) return;
  if (index < count) {
    if (items[index] == entry) return;
    DestroyAt(index);
    items[index] = entry;
    return;
  }
  if (!grow) return;
  // Room for all of it first, so that a failure stores nothing.
  if (index >= capacity) {
    const int64_t rule = NextCapacity(count);
    const int64_t wanted = rule > index ? rule : int64_t{index} + 1;
    if (wanted > INT32_MAX || !Reserve(static_cast<int>(wanted))) return;
  }
  while (count < index) items[count++] = nullptr;
  items[count++] = entry;
}

int clsVCollection::IndexOf(const void* entry) const {
  if (!entry) return -1;
  for (int i = 0; i < count; ++i) {
    if (items[i] == entry) return i;
  }
  return -1;
}

int clsVCollection::Add(void* entry) {
  if (!Grow()) return -1;
  items[count] = entry;
  return count++;
}

void clsVCollection::Sort(CompareFn compare) {
  if (count < 2) return;
  Compact();
  QuickSort(0, count - 1, compare);
}

void clsVCollection::QuickSort(int first, int last, CompareFn compare) {
  auto exchange = [&](int a, int b) {
    if (compare(&items[a], &items[b]) > 0) std::swap(items[a], items[b]);
  };
  while (last - first + 1 >= 2) {
    const int n = last - first + 1;
    if (n == 2) {
      exchange(first, last);
      return;
    }
    if (n == 3) {
      exchange(first, last);
      exchange(first + 1, last);
      exchange(first, first + 1);
      return;
    }
    // The median of the first, middle and last entries becomes the pivot
    // in the last slot, so sorted and reversed input stay n log n.
    const int mid = first + (last - first) / 2;
    exchange(first, mid);
    exchange(mid, last);
    exchange(first, mid);
    std::swap(items[mid], items[last]);
    // Three-way partition around the last entry: [first, lt) below the
    // pivot, [lt, i) above it, [eq, last] equal to it.
    void* const* pivot = &items[last];
    int lt = first;
    int eq = last;
    for (int i = first; i < eq;) {
      const int c = compare(&items[i], pivot);
      if (c < 0) {
        std::swap(items[i++], items[lt++]);
      } else if (c == 0) {
        std::swap(items[i], items[--eq]);
      } else {
        ++i;
      }
    }
    // Move the equal block between the lower and the upper part.
    const int upper = eq - lt;  // entries above the pivot
    const int equal = last - eq + 1;
    const int moved = upper < equal ? upper : equal;
    for (int k = 0; k < moved; ++k) std::swap(items[lt + k], items[last - k]);
    const int lowLast = lt - 1;
    const int highFirst = lt + equal;
    // Recurse into the smaller part, loop on the larger: stack depth stays
    // logarithmic even on sorted input.
    if (lowLast - first < last - highFirst) {
      QuickSort(first, lowLast, compare);
      first = highFirst;
    } else {
      QuickSort(highFirst, last, compare);
      last = lowLast;
    }
  }
}

}  // namespace zorbbase
