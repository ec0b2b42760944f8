// clsPCollection<T>: the growable array of pointers to heap objects of one
// type, deleting the items it drops while it owns them. The expression
// language, the fields and the archive read items/count/capacity directly.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace zorbbase {

// Moves the first `kept` slots of items into a new zeroed array of n slots
// (n >= kept) and releases the old array; false, with nothing changed, when
// memory runs out. Shared by the pointer arrays of the base library.
template <typename P>
bool ResizeSlots(P**& items, int32_t kept, int32_t n) {
  P** grown = new (std::nothrow) P*[static_cast<size_t>(n)]();
  if (!grown) return false;
  if (kept > 0) std::memcpy(grown, items, sizeof(P*) * static_cast<size_t>(kept));
  delete[] items;
  items = grown;
  return true;
}

template <typename T>
class clsPCollection {
 public:
  T** items = nullptr;   // the slots; null until the first growth
  int32_t count = 0;     // slots in use; a slot in use may hold null
  int32_t capacity = 0;  // slots allocated
  bool owns = true;      // delete the items that are dropped

  clsPCollection() = default;
  // Copying would leave two owners of every item.
  clsPCollection(const clsPCollection&) = delete;
  clsPCollection& operator=(const clsPCollection&) = delete;
  clsPCollection(clsPCollection&& other) noexcept { TakeFrom(other); }
  clsPCollection& operator=(clsPCollection&& other) noexcept {
    if (this != &other) {
      DeleteAll();
      TakeFrom(other);
    }
    return *this;
  }
  virtual ~clsPCollection() { DeleteAll(); }

  // Room for n slots: false below the count or when memory runs out (the
  // list is then unchanged); true without change when n fits already.
  bool SetCapacity(int32_t n) {
    if (items) {
      if (n < count) return false;
      if (n <= capacity) return true;
    }
    const int32_t size = n < 1 ? 1 : n;
    if (!ResizeSlots(items, count, size)) return false;
    capacity = size;
    return true;
  }

  // Appends a pointer, taking it over; the new index, or -1.
  int Push(T* item) {
    if (!EnsureRoom()) return -1;
    items[count] = item;
    return count++;
  }

  // Inserts before index; a negative index or the count appends. An index
  // past the count leaves the slots between null and counted.
  int InsertAt(T* item, int index) {
    if (index < 0 || index == count) return Push(item);
    if (index > count) {
      if (!Reach(index + int64_t{1})) return -1;
      PadTo(index);
      return Push(item);
    }
    if (!EnsureRoom()) return -1;
    std::memmove(items + index + 1, items + index,
                 sizeof(T*) * static_cast<size_t>(count - index));
    items[index] = item;
    ++count;
    return index;
  }

  // Stores a pointer at index, appending null slots up to it first; an
  // owned old item other than the new one is deleted. False when the index
  // is negative or cannot be reached.
  bool PutAt(int index, T* item) {
    if (index < 0) return false;
    if (index >= count) {
      if (!Reach(index + int64_t{1})) return false;
      PadTo(index + 1);
    }
    if (owns && items[index] != item) delete items[index];
    items[index] = item;
    return true;
  }

  // Deletes (when owning) and clears the slot; with closeGap the later
  // slots move down. Trailing null slots then leave the count.
  bool RemoveAt(int index, bool closeGap) {
    if (!items || index < 0 || index >= count) return false;
    if (owns && items[index]) {
      delete items[index];
      items[index] = nullptr;
    }
    if (closeGap) {
      std::memmove(items + index, items + index + 1,
                   sizeof(T*) * static_cast<size_t>(count - index - 1));
      items[--count] = nullptr;
    }
    while (count > 0 && !items[count - 1]) --count;
    return true;
  }

  // Deletes the owned items; keepArray keeps the (cleared) array.
  void Clear(bool keepArray) {
    if (items) {
      for (int32_t i = 0; i < count; ++i) {
        if (owns) delete items[i];
        items[i] = nullptr;
      }
    }
    count = 0;
    if (!keepArray) {
      delete[] items;
      items = nullptr;
      capacity = 0;
    }
  }

  void DeleteAll() { Clear(false); }

  // Appends n heap copies of value; the first index, or -1 (for n <= 0 or
  // when the array cannot grow; copies already added remain).
  int Add(const T& value, int n = 1) {
    if (n <= 0) return -1;
    int first = -1;
    for (int i = 0; i < n; ++i) {
      T* copy = new (std::nothrow) T(value);
      if (!copy) return -1;
      const int at = Push(copy);
      if (at < 0) {
        delete copy;
        return -1;
      }
      if (first < 0) first = at;
    }
    return first;
  }

  // A copy of the item at index; a default value out of range or for null.
  T GetAt(int index) const {
    if (!items || index < 0 || index >= count || !items[index]) return T();
    return *items[index];
  }

  // Copy of the last (first) item, then removed closing the gap; a default
  // value with nothing changed when the list is empty or the slot null.
  T PopLast() { return Pop(count - 1); }
  T PopFirst() { return Pop(0); }

 private:
  void TakeFrom(clsPCollection& other) {
    items = std::exchange(other.items, nullptr);
    count = std::exchange(other.count, 0);
    capacity = std::exchange(other.capacity, 0);
    owns = other.owns;
  }

  // Makes room for one more slot by the growth rule: 1, 2, 3, 4, 6, 8, 11...
  bool EnsureRoom() { return Reach(int64_t{count} + 1); }

  // Capacity for `slots` slots, growing by at least the growth rule.
  bool Reach(int64_t slots) {
    if (slots <= capacity) return true;
    if (slots > INT32_MAX) return false;
    const int64_t rule = count < 1 ? 1 : int64_t{capacity} * 5 / 4 + 1;
    const int64_t size = rule > slots ? rule : slots;
    return SetCapacity(static_cast<int32_t>(size > INT32_MAX ? slots : size));
  }

  // Appends null slots until count reaches target (room already made).
  void PadTo(int target) {
    while (count < target) items[count++] = nullptr;
  }

  T Pop(int index) {
    if (!items || index < 0 || index >= count || !items[index]) return T();
    T value = *items[index];
    RemoveAt(index, true);
    return value;
  }
};

// The typed list under clsCStrings and clsCInts; adds nothing.
template <typename T>
class clsC : public clsPCollection<T> {};

}  // namespace zorbbase
