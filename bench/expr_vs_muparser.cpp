// Formula speed against muParser: the same seeded, distinct formulas
// (numbers, the variables a and b, + - * / ^ and parentheses; no unary
// minus and no chained ^, where the two languages differ) are each parsed
// and evaluated once by clsParser::Compute and by muParser's SetExpr and
// Eval, in the same run. Formulas that divide by zero are left out while
// the set is made: Tavolen gives an error value where muParser gives an
// infinity. Prints both rates, their ratio and how many
// results disagree by more than 1e-9 relative.
//   bench_expr_vs_muparser [count [seed]]   (default: 100000 formulas, seed 1)
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/clock.h"
#include "bench/benchsupport.h"
#include "expr/parser.h"

#include <muParser.h>

namespace {

class clsFormulaMaker {
 public:
  explicit clsFormulaMaker(uint64_t seed) : rng_(seed) {}

  std::string Make() {
    std::string out;
    Expression(out, 1 + Below(4));
    return out;
  }

 private:
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

  // Appends to out, so that no temporary strings are joined.
  void Atom(std::string& out) {
    switch (Below(4)) {
      case 0: out += 'a'; break;
      case 1: out += 'b'; break;
      case 2: out += std::to_string(1 + Below(999)); break;
      default:
        out += std::to_string(Below(100));
        out += '.';
        out += std::to_string(10 + Below(90));
    }
  }

  void Primary(std::string& out, int depth) {
    if (depth > 0 && Below(2)) {
      out += '(';
      Expression(out, depth);
      out += ')';
    } else {
      Atom(out);
    }
  }

  void Expression(std::string& out, int depth) {
    if (depth <= 0) return Atom(out);
    static const char kOperators[] = {'+', '-', '*', '/', '^'};
    const char op = kOperators[Below(5)];
    Primary(out, depth - 1);
    out += op;
    if (op == '^') {
      out += static_cast<char>('1' + Below(3));
    } else {
      Primary(out, depth - 1);
    }
  }

  std::mt19937_64 rng_;
};

bool Agree(double ours, double theirs) {
  if (std::isnan(ours) || std::isnan(theirs)) return std::isnan(ours) && std::isnan(theirs);
  if (std::isinf(ours) || std::isinf(theirs)) return ours == theirs;
  return std::fabs(ours - theirs) <= 1e-9 * std::fmax(std::fabs(ours), std::fabs(theirs));
}

}  // namespace

int main(int argc, char** argv) {
  const int count = benchsupport::IntArgument(argc, argv, 1, 100000);
  const uint64_t seed = benchsupport::SeedArgument(argc, argv, 2);
  const double a = 1.2345678;
  const double b = 2.7182818;

  // Tavolen: a parser with a and b in its working scope.
  kelvora::clsPlainArchive archive;
  kelvora::clsParser parser(&archive);
  parser.InnermostScope().Set("a", kelvora::clsStackValue(a));
  parser.InnermostScope().Set("b", kelvora::clsStackValue(b));
  mu::Parser mp;
  double va = a;
  double vb = b;
  mp.DefineVar("a", &va);
  mp.DefineVar("b", &vb);

  std::vector<std::string> formulas;
  std::vector<zorbbase::clsString> texts;
  std::unordered_set<std::string> seen;
  clsFormulaMaker maker(seed);
  zorbbase::clsString result;
  while (static_cast<int>(formulas.size()) < count) {
    std::string f = maker.Make();
    if (!seen.insert(f).second) continue;
    zorbbase::clsString text(f.c_str());
    mp.SetExpr(f);
    if (parser.Compute(text, result, false) != 0 || !std::isfinite(mp.Eval())) continue;
    formulas.push_back(std::move(f));
    texts.push_back(std::move(text));
  }
  std::vector<double> ours(formulas.size());
  int failed = 0;
  int64_t start = zorbbase::NowMs();
  for (size_t i = 0; i < texts.size(); ++i) {
    const int code = parser.Compute(texts[i], result, false);
    // The value itself stays in the bottom slot after Compute.
    ours[i] = code == 0 ? parser.State().stack.slots[0].ToDouble() : NAN;
    if (code != 0) ++failed;
  }
  const int64_t ourMs = zorbbase::NowMs() - start;

  std::vector<double> theirs(formulas.size());
  start = zorbbase::NowMs();
  for (size_t i = 0; i < formulas.size(); ++i) {
    try {
      mp.SetExpr(formulas[i]);
      theirs[i] = mp.Eval();
    } catch (const mu::Parser::exception_type&) {
      theirs[i] = NAN;
    }
  }
  const int64_t theirMs = zorbbase::NowMs() - start;

  int differ = 0;
  for (size_t i = 0; i < formulas.size(); ++i) {
    if (!Agree(ours[i], theirs[i])) {
      if (differ < 5) std::fprintf(stderr, "differ: %s -> %.17g vs %.17g\n", formulas[i].c_str(), ours[i], theirs[i]);
      ++differ;
    }
  }
  const double ourRate = formulas.size() * 1000.0 / static_cast<double>(ourMs + 1);
  const double theirRate = formulas.size() * 1000.0 / static_cast<double>(theirMs + 1);
  std::printf("formulas %zu seed %llu\n", formulas.size(), static_cast<unsigned long long>(seed));
  std::printf("tavolen  %lld ms %.0f formulas/s\n", static_cast<long long>(ourMs), ourRate);
  std::printf("muparser %lld ms %.0f formulas/s\n", static_cast<long long>(theirMs), theirRate);
  std::printf("ratio tavolen/muparser: %.2f (target >= 1.0)\n", ourRate / theirRate);
  std::printf("disagreements %d failures %d\n", differ, failed);
  return differ == 0 && failed == 0 ? 0 : 1;
}
