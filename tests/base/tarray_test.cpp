// The paged array: values by page and entry, missing where a page or an
// entry was never made.
#include <gtest/gtest.h>

#include "base/tarray.h"

using namespace zorbbase;

namespace {

TEST(PagedArray, ValuesLiveInPagesMadeOnDemand) {
  clsTArray<unsigned int> array;
  EXPECT_EQ(array.pageSize, 10000);
  EXPECT_EQ(array.count, 0);
  EXPECT_EQ(array.GetAt(0, 99u), 99u);

  ASSERT_TRUE(array.SetAt(2, 7u));
  EXPECT_EQ(array.count, 3);
  EXPECT_EQ(array.pages.count, 1);
  EXPECT_EQ(array.GetAt(0, 99u), 0u);  // below a stored entry of its page
  EXPECT_EQ(array.GetAt(2, 99u), 7u);
  EXPECT_EQ(array.GetAt(3, 99u), 99u);  // past the page's own count

  ASSERT_TRUE(array.SetAt(25001, 5u));  // page 1 is never made
  EXPECT_EQ(array.count, 25002);
  EXPECT_EQ(array.pages.count, 3);
  EXPECT_EQ(array.pages.GetAt(1), nullptr);
  EXPECT_EQ(array.GetAt(10000, 99u), 99u);
  EXPECT_EQ(array.GetAt(25000, 99u), 0u);
  EXPECT_EQ(array.GetAt(25001, 99u), 5u);
  EXPECT_EQ(array.GetAt(-1, 99u), 99u);
  EXPECT_FALSE(array.SetAt(-1, 1u));
}

TEST(PagedArray, SmallPages) {
  clsTArray<int> array(2);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(array.SetAt(i, i * 10));
  EXPECT_EQ(array.pages.count, 3);
  EXPECT_EQ(array.pages.GetAt(2)->count, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array.GetAt(i, -1), i * 10);
  EXPECT_EQ(array.GetAt(5, -1), -1);
}

}  // namespace
