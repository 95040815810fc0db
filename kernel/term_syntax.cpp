// Term language: character classes, normalisation, operator classes, parsing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "platform/numtext.h"

namespace {

bool IsLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsOperatorChar(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// Bytes a typed term may contain; everything else is refused with code 9.
bool IsAllowedChar(char c) {
  if (c == ' ' || c == '\0' || IsDigitChar(c) || IsLetterChar(c)) return true;
  return std::strchr("()*+,-./[\\]^_{}", c) != nullptr;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsFunctionName(const std::string& name) {
  for (const char* f : FunctionNames)
    if (name == f) return true;
  return false;
}

// Function prefixes in the order the parser tries them, with the node kind
// they produce; exp and sqrt build powers instead of function nodes.
enum : uint32_t { pkExp = 1000, pkSqrt = 1001 };
struct tFunctionPrefix {
  const char* prefix;
  uint32_t kind;
};
const tFunctionPrefix FunctionPrefixes[] = {
    {"ln(", tkLn},         {"exp(", pkExp},       {"sin(", tkSin},       {"cos(", tkCos},
    {"tan(", tkTan},       {"cot(", tkCot},       {"sec(", tkSec},       {"csc(", tkCsc},
    {"abs(", tkAbs},       {"sign(", tkSign},     {"sinh(", tkSinh},     {"cosh(", tkCosh},
    {"tanh(", tkTanh},     {"coth(", tkCoth},     {"sech(", tkSech},     {"csch(", tkCsch},
    {"sqrt(", pkSqrt},     {"arcsin(", tkArcsin}, {"arccos(", tkArccos}, {"arctan(", tkArctan},
    {"arccot(", tkArccot}, {"arcsec(", tkArcsec}, {"arccsc(", tkArccsc}, {"arsinh(", tkArsinh},
    {"arcosh(", tkArcosh}, {"artanh(", tkArtanh}, {"arcoth(", tkArcoth}, {"arsech(", tkArsech},
    {"arcsch(", tkArcsch},
};

// Position of the first character of `s` in `ops` at bracket depth 0,
// starting at `from`; npos when there is none.
size_t FindAtDepthZero(const std::string& s, const char* ops, size_t from = 0) {
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && i >= from && std::strchr(ops, c) && c != '\0') return i;
  }
  return std::string::npos;
}


// The recursion depth ParseNode needs for a normal-form text: every bracket
// costs a level, and so does every "^" of a power tower a^b^c (a^(b^c)); the
// operands of a sum or product chain are parsed in a loop, one level below
// the chain however long it is. Computed in one pass, so that a tower is
// refused before the parser copies it once per level.
int ParseDepth(const std::string& s) {
  struct tGroup {
    int powers = 0;  // "^" seen in the current factor
  };
  std::vector<tGroup> groups(1);
  int deepest = 0;
  for (char c : s) {
    if (c == '(') {
      groups.emplace_back();
    } else if (c == ')') {
      if (groups.size() > 1) groups.pop_back();
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      groups.back().powers = 0;
    } else if (c == '^') {
      ++groups.back().powers;
    } else {
      continue;
    }
    int level = static_cast<int>(groups.size()) - 1 + groups.back().powers;
    deepest = std::max(deepest, level);
  }
  return deepest;
}

// Top-level positions of the operators in `ops` (bracket depth 0), from
// position `from` on.
std::vector<size_t> OperatorsAtDepthZero(const std::string& s, const char* ops, size_t from) {
  std::vector<size_t> found;
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && i >= from && c != '\0' && std::strchr(ops, c)) found.push_back(i);
  }
  return found;
}

}  // namespace

int tAnalyse::MaxBracketDepth(const std::string& s) {
  int depth = 0, deepest = 0;
  for (char c : s) {
    if (c == '(') deepest = std::max(deepest, ++depth);
    else if (c == ')') --depth;
  }
  return deepest;
}

bool tAnalyse::IsLetter(const std::string& s) { return s.size() == 1 && IsLetterChar(s[0]); }

bool tAnalyse::IsNumberText(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigitChar(c) && c != ',') return false;
  return true;
}

bool tAnalyse::IsNaturalText(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigitChar(c)) return false;
  return true;
}

bool tAnalyse::IsOperator(const std::string& s) { return s.size() == 1 && IsOperatorChar(s[0]); }

// The scan looks at each character as it stands when reached (`ch`) and at
// the previous examined character as typed (`prev`); rewriting the text at
// the current position never changes `ch`. The rules run in a fixed order and
// an error does not stop the remaining rules for the same character.
std::string tAnalyse::Normalize(std::string s) {
  const bool empty = s.empty();
  size_t p = 0;
  int brackets = 0;
  char prev = 0;
  bool hasPrev = false;
  auto prevIs = [&](char c) { return hasPrev && prev == c; };
  while (!empty && p < s.size() && Error == 0) {
    const char ch = s[p];
    // character check
    if (!IsAllowedChar(ch)) Error = ecBadCharacter;
    // a space is deleted; the next character moves into its place
    if (ch == ' ') {
      s.erase(p, 1);
      prev = ' ';
      hasPrev = true;
      continue;
    }
    // decimal point, bracket shapes, lower case (but "E")
    if (ch == '.') s[p] = ',';
    if (ch == '[' || ch == '{') s[p] = '(';
    if (ch == ']' || ch == '}') s[p] = ')';
    if (ch != 'E') s[p] = LowerAscii(s[p]);
    // operator rules
    if (IsOperatorChar(ch)) {
      if (hasPrev && IsOperatorChar(prev)) {
        if (p == s.size() - 1) {
          Error = ecOperator;
        } else if (ch == '-' && prev == '^') {
          // x^-y...: bracket the negative exponent up to the next operator
          // outside brackets, x^-x^2 -> x^(-x)^2
          s.insert(s.begin() + p, '(');
          ++brackets;
          prev = '(';
          ++p;
          int balance = 0;
          size_t close = s.size();
          for (size_t i = p + 1; i < s.size(); ++i) {
            if (s[i] == '(') ++balance;
            else if (s[i] == ')') --balance;
            else if (IsOperatorChar(s[i]) && balance <= 0) {
              close = i;
              break;
            }
          }
          s.insert(s.begin() + close, ')');
        } else {
          Error = ecOperator;
        }
      }
      if (!hasPrev || prev == '(') {
        if (ch == '+') {
          s.erase(p, 1);
          prev = ch;
          hasPrev = true;
          continue;  // the next character moves into position p
        }
        if (ch != '-') Error = ecOperator;
      }
    }
    // implicit multiplication: 2x, 2(x), (x)(y), 2_pi
    if (hasPrev && (IsDigitChar(prev) || prev == ',' || prev == ')') &&
        (ch == '(' || IsLetterChar(ch) || ch == '_')) {
      s.insert(s.begin() + p, '*');
      ++p;
    }
    // a lone "e" is Euler's number
    if (ch == 'e' && !prevIs('_') && !(hasPrev && IsLetterChar(prev)) &&
        (p + 1 >= s.size() || !IsLetterChar(s[p + 1]))) {
      s.insert(s.begin() + p, '_');
      ++p;
      prev = '_';
    }
    // opening bracket: a letter run in front of it must name a function
    if (ch == '(') {
      ++brackets;
      if (hasPrev && IsLetterChar(prev)) {
        std::string run;
        size_t j = p - 1;
        while (j > 0 && IsLetterChar(s[j])) run.insert(run.begin(), s[j--]);
        if (j == 0 && s[0] != '(' && s[0] != '-') run.insert(run.begin(), s[0]);
        if (!IsFunctionName(run)) Error = ecUnknownFunction;
      }
    }
    // 10. closing bracket
    if (ch == ')') {
      --brackets;
      if (brackets < 0 || prevIs('(')) Error = ecBrackets;
      if (hasPrev && IsOperatorChar(prev)) Error = ecOperator;
    }
    // 11.
    prev = ch;
    hasPrev = true;
    ++p;
  }
  if (s.empty()) {
    Error = ecBadParameter;
  } else {
    if (brackets != 0 && Error == 0) Error = ecBrackets;
    if (IsOperatorChar(s.back())) Error = ecOperator;
  }
  return s;
}

void tAnalyse::CheckPlotNames(const std::string& normal) {
  size_t i = 0;
  while (i < normal.size()) {
    if (!IsLetterChar(normal[i])) {
      ++i;
      continue;
    }
    if (normal[i] == 'x') {  // the plot variable; a name never starts with it
      ++i;
      continue;
    }
    size_t j = i;
    while (j < normal.size() && IsLetterChar(normal[j])) ++j;
    std::string name = normal.substr(i, j - i);
    if (name != "pi" && name != "e" && !IsFunctionName(name)) {
      Error = ecUnknownFunction;
      return;
    }
    i = j;
  }
}

int tAnalyse::OperatorClass(const std::string& s) const {
  int depth = 0;
  int cls = 5;
  for (size_t i = 0; i < s.size() && cls != 0; ++i) {
    char c = s[i];
    if (c == '(') {
      bool atTop = depth == 0;
      ++depth;
      cls = std::min(cls, 4);
      if (cls > 3 && atTop && i > 0 && IsLetterChar(s[i - 1])) cls = 3;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0) {
      if (c == '^') cls = std::min(cls, 2);
      else if (c == '*' || c == '/') cls = std::min(cls, 1);
      else if (c == '+' || c == '-') cls = std::min(cls, 0);
      else if (c == '=') cls = -1;
    }
  }
  return depth != 0 ? 6 : cls;
}

PTermTyp tAnalyse::ParseTerm(const std::string& normal) {
  // Brackets nested too deep are a bracket error; a power tower as deep has
  // no brackets and is refused as out of range.
  if (MaxBracketDepth(normal) > MaxTermDepth) {
    Error = ecBrackets;
    return NewNode(tkEmpty);
  }
  if (ParseDepth(normal) > MaxTermDepth) {
    Error = ecNumberRange;
    return NewNode(tkEmpty);
  }
  return ParseNode(normal, 0);
}

// Number literal: exact value digits/10^k reduced, Approx from the decimal
// reader. A text the reader refuses (two commas, a lone comma) cannot be a
// number: code 17 and an empty node.
PTermTyp tAnalyse::ParseNumber(const std::string& s) {
  size_t comma = s.find(',');
  if (s == "," || (comma != std::string::npos && s.find(',', comma + 1) != std::string::npos)) {
    Error = ecConversion;
    return NewNode(tkEmpty);
  }
  tTermPtr t(NewNode(tkNumber));
  t->Approx = 1.0;
  if (s.size() < 255) TextToFloat(s, t->Approx);
  if (comma == std::string::npos) {
    t->Value.Numerator = TextToNat(s);
    t->Value.Denominator = NatOne();
  } else {
    std::string digits = s.substr(0, comma) + s.substr(comma + 1);
    t->Value.Numerator = TextToNat(digits.empty() ? "0" : digits);
    std::string tenPower(s.size() - comma, '0');  // "1" followed by one "0" per decimal
    tenPower[0] = '1';
    t->Value.Denominator = TextToNat(tenPower);
    t->Value = RatReduce(t->Value);
  }
  t->Value.Negative = false;
  return t.release();
}

namespace {

// Parts are held until they are linked, so that running out of memory half
// way leaks nothing.
PTermTyp Link(uint32_t kind, tTermPtr& left, tTermPtr& right) {
  PTermTyp node = tAnalyse::NewNode(kind);
  node->Left = left.release();
  node->Right = right.release();
  return node;
}

}  // namespace

PTermTyp tAnalyse::ParseNode(const std::string& s, int depth) {
  if (depth > MaxTermDepth) {
    Error = ecBrackets;
    return NewNode(tkEmpty);
  }
  // Every case with more than a call lives in its own function, so that the
  // frame of this recursion stays small on a thread's stack.
  switch (OperatorClass(s)) {
    case 0:
      return ParseSum(s, depth);
    case 1:
      return ParseProduct(s, depth);
    case 2: {  // power a^b^c = a^(b^c)
      size_t op = FindAtDepthZero(s, "^");
      tTermPtr base(ParseNode(s.substr(0, op), depth + 1));
      tTermPtr exponent(ParseNode(s.substr(op + 1), depth + 1));
      return Link(tkPower, base, exponent);
    }
    case 3:
      return ParseFunction(s, depth);
    case 4:  // (a)
      return ParseNode(s.substr(1, s.size() - 2), depth + 1);
    case 5:
      if (IsNumberText(s)) return ParseNumber(s);
      return NewName(s);
    default:  // equations and unbalanced brackets
      return NewNode(tkEmpty);
  }
}

// sum: a+b, a-b -> a + (-1)*b, -a -> (-1)*a
PTermTyp tAnalyse::ParseSum(const std::string& s, int depth) {
  auto parsePart = [&](const std::string& part) { return tTermPtr(ParseNode(part, depth + 1)); };
  const std::vector<size_t> ops = OperatorsAtDepthZero(s, "+-", 1);
  if (ops.empty()) {
    if (s[0] == '+') return ParseNode(s.substr(1), depth + 1);  // "+a" is a itself
    tTermPtr operand = parsePart(s.substr(1));
    GRaZTyp minusOne = RatOne();
    minusOne.Negative = true;
    tTermPtr factor(NewNumber(minusOne));
    factor->Approx = -1.0;
    return Link(tkProduct, factor, operand);
  }
  // a-b+c -> a + ((-1)*b + c): the operands in a loop, a "-" stays with
  // its operand
  tTermPtr chain;
  PTermTyp* slot = nullptr;  // the open link of the chain
  for (size_t i = 0; i <= ops.size(); ++i) {
    size_t begin = i == 0 ? 0 : (s[ops[i - 1]] == '-' ? ops[i - 1] : ops[i - 1] + 1);
    size_t end = i < ops.size() ? ops[i] : s.size();
    tTermPtr operand = parsePart(s.substr(begin, end - begin));
    PTermTyp node = operand.get();
    if (i < ops.size()) {
      node = NewNode(tkSum);
      node->Left = operand.release();
    }
    operand.release();
    if (slot) *slot = node;
    else chain.reset(node);
    slot = &node->Right;
  }
  return chain.release();
}

// product: a*b; quotient a/b -> a * (b)^(-1), a/b*c -> (a*c) * (b)^(-1)
PTermTyp tAnalyse::ParseProduct(const std::string& s, int depth) {
  auto parsePart = [&](const std::string& part) { return tTermPtr(ParseNode(part, depth + 1)); };
  // f0 op1 f1 ... opn fn in a loop: "*" links the current factor on the
  // left of a new product and goes on in its right operand; "/" puts
  // (fi)^(-1) on the right of a new product and goes on in its left one.
  const std::vector<size_t> ops = OperatorsAtDepthZero(s, "*/", 0);
  tTermPtr chain;
  PTermTyp* slot = nullptr;  // the open link of the chain
  auto attach = [&](PTermTyp node) {
    if (slot) *slot = node;
    else chain.reset(node);
  };
  size_t head = 0, headEnd = ops[0];  // the factor not linked yet
  for (size_t i = 0; i < ops.size(); ++i) {
    size_t begin = ops[i] + 1;
    size_t end = i + 1 < ops.size() ? ops[i + 1] : s.size();
    if (s[ops[i]] == '*') {
      tTermPtr factor = parsePart(s.substr(head, headEnd - head));
      PTermTyp node = NewNode(tkProduct);
      node->Left = factor.release();
      attach(node);
      slot = &node->Right;
      head = begin;
      headEnd = end;
    } else {
      // built by append: GCC 12 misreports -Wrestrict for a literal plus a temporary
      std::string inverseText = "(";
      inverseText.append(s, begin, end - begin).append(")^(-1)");
      tTermPtr inverse = parsePart(inverseText);
      PTermTyp node = NewNode(tkProduct);
      node->Right = inverse.release();
      attach(node);
      slot = &node->Left;
    }
  }
  *slot = parsePart(s.substr(head, headEnd - head)).release();
  return chain.release();
}

// function application
PTermTyp tAnalyse::ParseFunction(const std::string& s, int depth) {
  auto parsePart = [&](const std::string& part) { return tTermPtr(ParseNode(part, depth + 1)); };
  for (const auto& f : FunctionPrefixes) {
    size_t len = std::strlen(f.prefix);
    if (s.compare(0, len, f.prefix) != 0) continue;
    tTermPtr arg = parsePart(s.substr(len, s.size() - len - 1));
    if (f.kind == pkExp) {
      tTermPtr e(NewName("_e"));
      return Link(tkPower, e, arg);
    }
    if (f.kind == pkSqrt) {
      tTermPtr half(NewNumber(RatFromInts(1, 2, false)));
      half->Approx = 0.5;
      return Link(tkPower, arg, half);
    }
    PTermTyp node = NewNode(f.kind);
    node->Left = arg.release();
    return node;
  }
  return NewNode(tkEmpty);
}
