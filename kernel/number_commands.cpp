// Console commands on natural numbers of any size. Every command checks its
// text arguments first and answers "" with Error set when one is unfit;
// otherwise it computes exactly and answers with text.
#include <algorithm>

#include "kernel/u_vtr_kernel.h"

namespace {

// Text answer of the truth-valued commands IsPrimeCommand and MillerRabinCommand.
const char* TruthText(bool b) { return b ? "wahr" : "falsch"; }

// Digit value of a character in the bases up to 16; -1 for anything else.
int DigitValue(char c) {
  // Only lower-case letters count as digits: 'A' gives -1, so ChangeBaseCommand answers
  // ecBadCharacter for upper-case hex digits.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Argument checks and answers
// ---------------------------------------------------------------------------

uint32_t tAnalyse::ShortDecimalValue(const std::string& text) {
  uint32_t v = 0;
  // Expects decimal digits only, at most nine of them, so v stays below 10^9 and fits in 32 bits;
  // callers check this first. Example: "305" gives ((0*10+3)*10+0)*10+5 = 305; an empty text gives
  // 0.
  for (char c : text) v = v * 10 + static_cast<uint32_t>(c - '0');
  return v;
}

bool tAnalyse::NaturalArguments(std::initializer_list<const std::string*> args) {
  // Arguments are checked in the order given, and the first unfit one ends the check with
  // ecNotNatural, so later ones are never looked at.
  for (const std::string* a : args)
    if (!IsNaturalText(*a)) {
      Error = ecNotNatural;
      return false;
    }
  return true;
}

bool tAnalyse::SmallNatural(const std::string& text, uint32_t& value) {
  // The nine-digit limit keeps ShortDecimalValue from overflowing; it counts characters, so
  // "0000000005" is refused with ecNumberRange although its value is small.
  if (text.size() > 9) {
    Error = ecNumberRange;
    return false;
  }
  value = ShortDecimalValue(text);
  return true;
}

PTermTyp tAnalyse::ParseArgument(const std::string& text) {
  // Stopping on a Normalize error skips parsing, and a term parsed with an error is freed, so the
  // caller gets either a whole term or nullptr.
  std::string normal = Normalize(text);
  if (Error) return nullptr;
  PTermTyp t = ParseTerm(normal);
  if (Error) {
    FreeTerm(t);
    return nullptr;
  }
  return t;
}

std::string tAnalyse::WriteExact(PTermTyp& T) {
  // T is freed here, so the caller must not use or free it afterwards; if formatting set Error,
  // the text is dropped.
  std::string s = FormatTerm(T, 0);
  if (T) FreeTerm(T);
  return Error ? "" : s;
}

std::string tAnalyse::NaturalOperation(const std::string& a,
                                       GNZTyp (tAnalyse::*op)(const GNZTyp&)) {
  // Common path of the one-argument commands: check the text, convert it, call the member through
  // the pointer, then answer "" if that call set Error.
  if (!NaturalArguments({&a})) return "";
  GNZTyp r = (this->*op)(TextToNat(a));
  return Error ? "" : NatToText(r);
}

std::string tAnalyse::NaturalOperation(const std::string& a, const std::string& b,
                                       GNZTyp (tAnalyse::*op)(const GNZTyp&, const GNZTyp&)) {
  // Same as the one-argument form; both texts are checked before either is converted.
  if (!NaturalArguments({&a, &b})) return "";
  GNZTyp r = (this->*op)(TextToNat(a), TextToNat(b));
  return Error ? "" : NatToText(r);
}

// ---------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------

std::string tAnalyse::DivCommand(const std::string& a, const std::string& b) {
  return NaturalOperation(a, b, &tAnalyse::NatDiv);
}

std::string tAnalyse::ModCommand(const std::string& a, const std::string& b) {
  return NaturalOperation(a, b, &tAnalyse::NatMod);
}

std::string tAnalyse::GcdCommand(const std::string& a, const std::string& b) {
  return NaturalOperation(a, b, &tAnalyse::NatGcd);
}

std::string tAnalyse::LcmCommand(const std::string& a, const std::string& b) {
  return NaturalOperation(a, b, &tAnalyse::NatLcm);
}

std::string tAnalyse::FactorialCommand(const std::string& n) {
  uint32_t v = 0;
  // The order matters: SmallNatural reads digits with ShortDecimalValue, which assumes digits
  // only, so NaturalArguments must succeed first, and the || short-circuit keeps that order.
  if (!NaturalArguments({&n}) || !SmallNatural(n, v)) return "";
  GNZTyp r = NatFactorial(v);
  return Error ? "" : NatToText(r);
}

std::string tAnalyse::BinomialCommand(const std::string& n, const std::string& k) {
  uint32_t nv = 0, kv = 0;
  // Both n and k must have at most nine digits, since NatBinomial takes 32-bit values.
  if (!NaturalArguments({&n, &k}) || !SmallNatural(n, nv) || !SmallNatural(k, kv)) return "";
  GNZTyp r = NatBinomial(nv, kv);
  return Error ? "" : NatToText(r);
}

std::string tAnalyse::PowerModCommand(const std::string& a, const std::string& e,
                                      const std::string& m) {
  if (!NaturalArguments({&a, &e, &m})) return "";
  GNZTyp r = NatPowerMod(TextToNat(a), TextToNat(e), TextToNat(m));
  return Error ? "" : NatToText(r);
}

// ---------------------------------------------------------------------------
// Primes and random numbers
// ---------------------------------------------------------------------------

std::string tAnalyse::IsPrimeCommand(const std::string& n) {
  if (!NaturalArguments({&n})) return "";
  bool prime = IsPrime(TextToNat(n));
  return Error ? "" : TruthText(prime);
}

std::string tAnalyse::MillerRabinCommand(const std::string& n, const std::string& a) {
  if (!NaturalArguments({&n, &a})) return "";
  bool passed = MillerRabin(TextToNat(n), TextToNat(a));
  return Error ? "" : TruthText(passed);
}

std::string tAnalyse::NextPrimeCommand(const std::string& n) {
  return NaturalOperation(n, &tAnalyse::NextPrime);
}

std::string tAnalyse::PrevPrimeCommand(const std::string& n) {
  return NaturalOperation(n, &tAnalyse::PrevPrime);
}

std::string tAnalyse::PrimeListCommand(const std::string& a, const std::string& b) {
  if (!NaturalArguments({&a, &b})) return "";
  // The answer lists the primes separated by spaces between brackets, e.g. "[ 2 3 5 ]"; a range
  // with no primes gives "[ ]".
  GNZListeTyp primes = PrimeList(TextToNat(a), TextToNat(b));
  if (Error) return "";
  std::string s = "[ ";
  for (const GNZTyp& p : primes) s += NatToText(p) + " ";
  return s + "]";
}

std::string tAnalyse::PrimeFactorsCommand(const std::string& n) {
  if (!NaturalArguments({&n})) return "";
  // On an error any partly built tree is freed here; otherwise WriteExact takes it over and frees
  // it.
  PTermTyp factors = PrimeFactors(TextToNat(n));
  if (Error) {
    if (factors) FreeTerm(factors);
    return "";
  }
  return WriteExact(factors);
}

std::string tAnalyse::RandomCommand(const std::string& n) {
  return NaturalOperation(n, &tAnalyse::NatRandomBelow);
}

// ---------------------------------------------------------------------------
// Change of base
// ---------------------------------------------------------------------------
//
// Number texts by base: up to 10 decimal digits, 11 to 16 digits and the
// letters a.., above 16 decimal digit groups between bars, most significant
// first: |5|15| is 5*17 + 15 in base 17.

std::string tAnalyse::ChangeBaseCommand(const std::string& from, const std::string& to,
                                        const std::string& number) {
  // The bases are checked by hand: a base text longer than nine digits counts as ecNotNatural
  // here, not as ecNumberRange as in SmallNatural.
  if (!IsNaturalText(from) || !IsNaturalText(to) || from.size() > 9 || to.size() > 9) {
    Error = ecNotNatural;
    return "";
  }
  uint32_t fromBase = ShortDecimalValue(from), toBase = ShortDecimalValue(to);
  if (fromBase < 2 || toBase < 2 || fromBase > 2147483647u || toBase > 2147483647u) {
    Error = ecNumberRange;
    return "";
  }
  // An empty number text has no value at all.
  if (number.empty()) {
    Error = ecNotANumber;
    return "";
  }

  std::vector<uint32_t> digits;  // least significant first
  // Every character is checked before any digit is stored, so digits is filled only for a fully
  // valid text. It is then filled in reverse, least significant first: "1f" in base 16 gives {15,
  // 1}.
  if (fromBase <= 16) {
    for (char c : number) {
      int d = DigitValue(c);
      if (d < 0 || static_cast<uint32_t>(d) >= fromBase) {
        Error = ecBadCharacter;
        return "";
      }
    }
    for (auto it = number.rbegin(); it != number.rend(); ++it)
      digits.push_back(static_cast<uint32_t>(DigitValue(*it)));
  } else {
    // Read backwards from the next-to-last character (the last one closes the
    // lowest group); a group counts once the bar before it is reached.
    std::string group;
    // i runs from size-2 down to 0, so the closing last character is never read. Example "|5|15|":
    // '5' and '1' build "15", the bar at index 3 pushes 15, then '5' and the bar at index 0 push
    // 5, giving {15, 5}.
    for (size_t i = number.size() - 1; i-- > 0;) {
      char c = number[i];
      if (c == '|') {
        // Adjacent bars leave the group empty and add no digit.
        if (!group.empty()) {
          if (group.size() > 9) {
            Error = ecNumberRange;
            return "";
          }
          digits.push_back(ShortDecimalValue(group));
          group.clear();
        }
      } else if (c >= '0' && c <= '9') {
        group.insert(group.begin(), c);
      } else {
        Error = ecBadCharacter;
        return "";
      }
    }
    // A text with bars but no digit group, such as "||", has no value.
    if (digits.empty()) {
      Error = ecNotANumber;
      return "";
    }
  }

  std::vector<uint32_t> result = ChangeBase(fromBase, toBase, digits);
  if (Error) return "";
  std::string s;
  // Above base 16 the answer is bar-framed decimal groups, most significant first: {15, 5} in base
  // 17 gives "|5|15|". Otherwise each digit indexes the character table, which relies on
  // ChangeBase giving digits below toBase.
  if (toBase > 16) s = "|";
  for (auto it = result.rbegin(); it != result.rend(); ++it) {
    if (toBase > 16)
      s += std::to_string(*it) + "|";
    else
      s += "0123456789abcdef"[*it];
  }
  return s;
}
