// clsTArray<T>: a paged array of values. The values live in pages of a
// fixed size, made when a value of theirs is first stored; an index whose
// page was never made, or that lies past its page's own count, holds no
// value. The page list is a clsVCollection that deletes its pages through
// a callback.
#pragma once
#include <cstdint>
#include <memory>
#include <new>

#include "base/vcollection.h"

namespace zorbbase {

// One page: its own count of values in use and room for a whole page
// (null when memory ran out).
template <typename T>
struct clsTPage {
  explicit clsTPage(int32_t size) : values(new (std::nothrow) T[static_cast<size_t>(size)]()) {}
  int32_t count = 0;
  std::unique_ptr<T[]> values;
};

// A page list that owns its pages.
template <typename P>
class clsTCollection : public clsVCollection {
 public:
  clsTCollection() {
    owns = true;
    destroy = [](void** slot) { delete static_cast<P*>(*slot); };
  }
  ~clsTCollection() override { Clear(true); }
  P* GetAt(int index) const { return index >= 0 && index < count ? static_cast<P*>(items[index]) : nullptr; }
};

template <typename T>
class clsTArray {
 public:
  static constexpr int32_t kDefaultPageSize = 10000;

  explicit clsTArray(int32_t valuesPerPage = kDefaultPageSize)
      : pageSize(valuesPerPage > 0 ? valuesPerPage : kDefaultPageSize) {}
  clsTArray(const clsTArray&) = delete;
  clsTArray& operator=(const clsTArray&) = delete;

  const int32_t pageSize;
  int32_t count = 0;  // one past the highest index stored
  clsTCollection<clsTPage<T>> pages;

  // The value at index, or missing where its page or its entry does not exist.
  T GetAt(int32_t index, T missing) const {
    if (index < 0) return missing;
    const clsTPage<T>* page = pages.GetAt(index / pageSize);
    const int32_t entry = index % pageSize;
    return page && entry < page->count ? page->values[entry] : missing;
  }

  // Stores value at index, making its page; the entries of the page below
  // it that were never stored hold T(). False when memory runs out.
  bool SetAt(int32_t index, T value) {
    if (index < 0) return false;
    const int32_t at = index / pageSize;
    clsTPage<T>* page = pages.GetAt(at);
    if (!page) {
      page = new (std::nothrow) clsTPage<T>(pageSize);
      if (!page || !page->values) {
        delete page;
        return false;
      }
      pages.SetAt(at, page, true);
      if (pages.GetAt(at) != page) {
        delete page;
        return false;
      }
    }
    const int32_t entry = index % pageSize;
    page->values[entry] = value;
    if (page->count <= entry) page->count = entry + 1;
    if (count <= index) count = index + 1;
    return true;
  }
};

}  // namespace zorbbase
