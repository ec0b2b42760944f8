// The field orders are total: the rowset sort relies on Compare being
// antisymmetric and transitive for every kind, NaN, signed zeros, limits
// and currencies of every scale included.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fields/field.h"
#include "tests/fields/field_support.h"

namespace {

using namespace kelvora;
using namespace kelvora::testsupport;

// Copies the object bytes of v, in the machine's byte order, into a string of exactly sizeof v
// bytes, so a pool entry can go to SetRaw unchanged.
template <typename T>
std::string RawOf(T v) {
  std::string bytes(sizeof v, '\0');
  std::memcpy(bytes.data(), &v, sizeof v);
  return bytes;
}

// Builds 16 bytes: the 8 bytes of the amount, the 4 bytes of the scale, then 4 zero bytes. The
// exactness test reads (150, 2) as 1.50.
std::string CurrencyRaw(int64_t amount, int32_t scale) {
  return RawOf(amount) + RawOf(scale) + std::string(4, '\0');
}

// Raw values (or texts for T) of each scalar letter: edge values and some
// random ones.
std::vector<std::string> Pool(char letter, std::mt19937_64& rng) {
  std::vector<std::string> pool;
  // Passes the nine fixed 64-bit edge values and 16 random ones through cast, so narrower kinds
  // get truncated edges; INT64_MAX cast to int16_t, for instance, keeps only its low 16 bits.
  const auto add64 = [&](auto cast) {
    for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{-1}, INT64_MIN, INT64_MAX,
                      int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{32767}, int64_t{-32768}})
      pool.push_back(RawOf(cast(v)));
    for (int i = 0; i < 16; ++i) pool.push_back(RawOf(cast(static_cast<int64_t>(rng()))));
  };
  // Uses the cast only to learn the floating type F. The eleven fixed values (both zeros, NaN of
  // both signs, both infinities, the limits and the smallest denormal) are built in F directly;
  // the 14 random values in -1e6..1e6 go through cast.
  const auto addFloating = [&](auto cast) {
    using F = decltype(cast(0.0));
    const F nan = std::numeric_limits<F>::quiet_NaN();
    for (F v : {F(0), F(-0.0), F(1), F(-1), nan, -nan, std::numeric_limits<F>::infinity(),
                -std::numeric_limits<F>::infinity(), std::numeric_limits<F>::max(),
                std::numeric_limits<F>::lowest(), std::numeric_limits<F>::denorm_min()})
      pool.push_back(RawOf(v));
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 14; ++i) pool.push_back(RawOf(cast(any(rng))));
  };
  switch (letter) {
    case 'I': add64([](int64_t v) { return static_cast<int16_t>(v); }); break;
    case 'L': add64([](int64_t v) { return static_cast<int32_t>(v); }); break;
    case 'H': add64([](int64_t v) { return static_cast<char>(v); }); break;
    case 'B': add64([](int64_t v) { return static_cast<uint8_t>(v); }); break;
    case 'U': add64([](int64_t v) { return static_cast<uint64_t>(v); }); break;
    case 'S': addFloating([](double v) { return static_cast<float>(v); }); break;
    case 'F': addFloating([](double v) { return v; }); break;
    case 'C':
      // For each scale from 0 to 19 this adds the most negative amount, 15 × PowerOfTen(scale %
      // 19) and a random amount in -1000..999. The middle amount holds the value 15 at every scale
      // from 0 to 18, so equal values recur at different scales.
      for (int scale = 0; scale <= 19; ++scale) {
        pool.push_back(CurrencyRaw(INT64_MIN, scale));
        pool.push_back(CurrencyRaw(static_cast<int64_t>(15 * zorbbase::PowerOfTen(scale % 19)), scale));
        pool.push_back(CurrencyRaw(static_cast<int64_t>(rng() % 2000) - 1000, scale));
      }
      pool.push_back(CurrencyRaw(INT64_MAX, 0));
      pool.push_back(CurrencyRaw(0, 2));
      break;
    case 'D':
      // Adds an all-zero date first, then 24 random ones. Days stop at 28 so that every month can
      // hold them.
      pool.push_back(std::string(8, '\0'));
      for (int i = 0; i < 24; ++i) {
        const auto d = zorbbase::clsDateTime::Make(1 + static_cast<int>(rng() % 9999), 1 + static_cast<int>(rng() % 12),
                                                   1 + static_cast<int>(rng() % 28), static_cast<int>(rng() % 24));
        pool.push_back(std::string(reinterpret_cast<const char*>(d.bytes), 8));
      }
      break;
    default:
      for (const char* t : {"", "a", "A", "ab", "aB", "b", "\xff", "a\xff", "Z", "_", "0"}) pool.push_back(t);
      // Texts read from a file may hold zero bytes.
      for (const char* t : {"a\0b", "a\0", "\0", "A\0B", "a\0c"}) pool.push_back(std::string(t, t[0] == 0 ? 1 : t[2] ? 3 : 2));
      // Builds random texts of 0 to 3 characters drawn from seven. Index 6 is the literal's
      // terminating zero byte, so random texts can also carry embedded zeros.
      for (int i = 0; i < 14; ++i) {
        std::string t;
        for (uint64_t n = rng() % 4; n > 0; --n) t.push_back("aAbB_\x80\0"[rng() % 7]);
        pool.push_back(t);
      }
  }
  return pool;
}

// Builds a one-value field. T and t take the bytes as text; every other letter takes them byte for
// byte through SetRaw on element 0.
FieldPtr FromRaw(char letter, const std::string& raw) {
  FieldPtr f = Make(letter);
  if (letter == 'T' || letter == 't') {
    f->SetString(ClsText(raw), 0);
  } else {
    if (f->Count() == 0) f->SetString("", 0);  // a collection gets element 0 first
    f->SetRaw(0, raw.data(), static_cast<int>(raw.size()));
  }
  return f;
}

// Runs every Compare once into an n×n table, then checks three rules: each field equals itself,
// cmp[i][j] is the negation of cmp[j][i], and i ≤ j ≤ k gives i ≤ k. The last result must be
// strict if either step is strict; e.g. a<b and b=c require a<c.
void ExpectTotalOrder(const std::vector<FieldPtr>& fields) {
  const size_t n = fields.size();
  std::vector<int> cmp(n * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) cmp[i * n + j] = fields[i]->Compare(fields[j].get());
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(cmp[i * n + i], 0) << Bytes(fields[i]->AsString(0));
    for (size_t j = 0; j < n; ++j) {
      // The test needs exact negation, not just opposite signs: a Compare that returns 2 one way
      // and -1 the other fails here.
      ASSERT_EQ(cmp[i * n + j], -cmp[j * n + i])
          << Bytes(fields[i]->AsString(0)) << " vs " << Bytes(fields[j]->AsString(0));
      for (size_t k = 0; k < n; ++k) {
        if (cmp[i * n + j] <= 0 && cmp[j * n + k] <= 0) {
          ASSERT_LE(cmp[i * n + k], 0) << i << " " << j << " " << k;
          if (cmp[i * n + j] < 0 || cmp[j * n + k] < 0) {
            ASSERT_LT(cmp[i * n + k], 0);
          }
        }
      }
    }
  }
}

TEST(FieldOrder, ScalarsAndCollectionsAreTotal) {
  std::mt19937_64 rng(20261214);
  // The letter T takes its pool from the default branch. letter | 0x20 turns each capital into its
  // lowercase letter, e.g. 'I' into 'i', and FromRaw fills that kind through element 0 as well.
  for (char letter : std::string("ILHBUSFCDT")) {
    SCOPED_TRACE(letter);
    const std::vector<std::string> pool = Pool(letter, rng);
    std::vector<FieldPtr> scalars;
    std::vector<FieldPtr> lists;
    for (const auto& raw : pool) {
      scalars.push_back(FromRaw(letter, raw));
      lists.push_back(FromRaw(static_cast<char>(letter | 0x20), raw));
    }
    // Lists of two elements and the empty list.
    lists.push_back(Make(static_cast<char>(letter | 0x20)));
    for (int i = 0; i < 12; ++i) {
      // Element 0 takes raw pool bytes and element 1 takes the text of a scalar of the same kind,
      // so both elements hold pool values.
      FieldPtr pair = FromRaw(static_cast<char>(letter | 0x20), pool[rng() % pool.size()]);
      FieldPtr second = FromRaw(letter, pool[rng() % pool.size()]);
      pair->SetString(second->AsString(0), 1);
      lists.push_back(std::move(pair));
    }
    ExpectTotalOrder(scalars);
    ExpectTotalOrder(lists);
  }
}

// Currencies compare by their exact value at any two scales.
TEST(FieldOrder, CurrencyIsExactAcrossScales) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 4000; ++i) {
    // Shifting by 0 to 63 bits spreads magnitudes from full 64-bit width down to 0 or -1.
    const int64_t a = static_cast<int64_t>(rng()) >> (rng() % 64);
    const int64_t b = static_cast<int64_t>(rng()) >> (rng() % 64);
    const int sa = static_cast<int>(rng() % 20), sb = static_cast<int>(rng() % 20);
    // a at scale sa against b at scale sb compares as a×10^sb against b×10^sa. These products need
    // more than 64 bits, so they are formed in Int128.
    const zorbbase::Int128 left = static_cast<zorbbase::Int128>(a) * zorbbase::PowerOfTen(sb);
    const zorbbase::Int128 right = static_cast<zorbbase::Int128>(b) * zorbbase::PowerOfTen(sa);
    const int expected = left < right ? -1 : (left > right ? 1 : 0);
    EXPECT_EQ(FromRaw('C', CurrencyRaw(a, sa))->Compare(FromRaw('C', CurrencyRaw(b, sb)).get()), expected)
        << a << "@" << sa << " vs " << b << "@" << sb;
  }
  // For 150 at scale 2 against 1500 at scale 3, 150×1000 and 1500×100 are both 150000, so Compare
  // must give 0.
  EXPECT_EQ(FromRaw('C', CurrencyRaw(150, 2))->Compare(FromRaw('C', CurrencyRaw(1500, 3)).get()), 0);
}

TEST(FieldOrder, NanEqualsNanAndSortsAboveNumbers) {
  for (char letter : {'F', 'S', 'f', 's'}) {
    FieldPtr nan = Make(letter), inf = Make(letter), zero = Make(letter), negZero = Make(letter);
    // Checks scalars and collections of both floating kinds. NaN must equal a copy of itself and
    // sort above infinity, and 0 must equal -0.
    nan->SetDouble(std::nan(""), 0);
    inf->SetDouble(INFINITY, 0);
    zero->SetDouble(0.0, 0);
    negZero->SetDouble(-0.0, 0);
    FieldPtr nan2(nan->Clone(nullptr));
    EXPECT_EQ(nan->Compare(nan2.get()), 0) << letter;
    EXPECT_EQ(nan->Compare(inf.get()), 1) << letter;
    EXPECT_EQ(inf->Compare(nan.get()), -1) << letter;
    EXPECT_EQ(zero->Compare(negZero.get()), 0) << letter;
  }
}

}  // namespace
