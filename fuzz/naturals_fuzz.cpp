// Natural-number identities on arbitrary digit arrays: every fast method
// (Karatsuba at a fuzzed threshold, recursive division, Lehmer gcd, divide and
// conquer decimal conversion) must agree with the plain definitions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/u_vtr_kernel.h"

namespace {

GNZTyp Digits(const uint8_t* data, size_t size, tAnalyse& k) {
  GNZTyp r;
  for (size_t i = 0; i + 4 <= size; i += 4)
    r.push_back((uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16 |
                 uint32_t{data[i + 3]} << 24) &
                0x7FFFFFFF);
  return k.NatAdd(r, {0});  // normalised; empty gives 0
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "naturals_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size = std::min<size_t>(size, 1 + 2 * 4 * 160);  // up to 160 digits each keeps runs fast
  tAnalyse k, plain;
  k.KaratsubaThreshold = 2 + data[0] % 64;
  plain.KaratsubaThreshold = 1u << 30;
  // k hands over to GMP from a size the input picks; plain never does.
  k.GmpMulThreshold = k.GmpDivThreshold = k.GmpGcdThreshold = k.GmpTextThreshold = 1 + data[0] / 4 % 48;
  plain.GmpMulThreshold = plain.GmpDivThreshold = plain.GmpGcdThreshold = plain.GmpTextThreshold = UINT32_MAX;
  size_t half = (size - 1) / 2;
  GNZTyp a = Digits(data + 1, half, k), b = Digits(data + 1 + half, size - 1 - half, k);

  GNZTyp product = k.NatMul(a, b);
  Check(product == plain.NatMul(a, b), "Karatsuba or GMP differs from schoolbook");
  Check(k.NatMul(a, a) == plain.NatMul(a, GNZTyp(a)), "square differs from product");
  if (!k.NatEqualDigit(b, 0)) {
    GNZTyp q = k.NatDiv(a, b), r = k.NatMod(a, b);
    Check(k.NatLess(r, b), "remainder not below divisor");
    Check(plain.NatAdd(plain.NatMul(q, b), r) == a, "a != q*b + r");
    Check(k.NatDiv(product, b) == a, "(a*b)/b != a");
    GNZTyp g = k.NatGcd(a, b);
    Check(plain.NatMod(a, g) == GNZTyp{0} && plain.NatMod(b, g) == GNZTyp{0}, "gcd does not divide");
    Check(k.NatGcd(plain.NatDiv(a, g), plain.NatDiv(b, g)) == GNZTyp{1}, "gcd not greatest");
  }
  std::string text = k.NatToText(a);
  Check(text.size() == 1 || text[0] != '0', "leading zero in text");
  Check(k.TextToNat(text) == a, "text round trip");
  Check(k.GetError() == 0 && plain.GetError() == 0, "unexpected error code");
  return 0;
}
