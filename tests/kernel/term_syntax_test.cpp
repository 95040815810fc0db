/*
 * Tests the term kernel's text stages on tables of inputs. Normalize rewrites typed text into a
 * normal form and sets an Error code. CheckPlotNames and OperatorClass inspect normal-form text,
 * and ParseTerm builds a tree of nodes from it. Each case uses a fresh tAnalyse, because Error
 * stays on the object and a nonzero value stops later scans. Shape prints a whole tree as one
 * comparable string, and ReferenceShape derives the expected string for random operator chains
 * without the parser. Depth bounds, number conversion, deep copying and the error text table come
 * last.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kernel/u_vtr_kernel.h"

namespace {

// One row of the Normalize table: the typed text, the normal form, and the Error code expected
// afterwards. The normal form is only compared for rows whose expected code is 0.
struct NormalizeCase {
  std::string input;
  std::string normal;
  int error;
};

// The rows with code 0 show the rewriting rules by example. A "*" is inserted between a number and
// a following letter or bracket. The operand after "^-" is bracketed together with its sign.
// Square and curly brackets become round ones, and a decimal point becomes a comma. The rows after
// the errors marker give the code that each malformed text sets.
const NormalizeCase NormalizeCases[] = {
    {"2x^2-3x", "2*x^2-3*x", 0},
    {"(x+1)(x-1)", "(x+1)*(x-1)", 0},
    {"[x+1]{x-1}", "(x+1)(x-1)", 0},  // no "*" after a typed "]"
    {"e^x", "_e^x", 0},
    {"x^-2*3", "x^(-2)*3", 0},
    {"x^-x^2", "x^(-x)^2", 0},
    {"(x^-2)", "(x^(-2))", 0},
    {"x^-(2+3)", "x^(-(2+3))", 0},
    {"SIN(X)", "sin(x)", 0},
    {"(+x)", "(x)", 0},
    {"+x", "x", 0},
    {"-x", "-x", 0},
    {"[+x]", "(+x)", 0},  // "+" is dropped only after a typed "("
    {"2 x", "2x", 0},     // no "*" after a deleted space
    {"2.5x", "2,5*x", 0},
    {"sin[x]", "sin(x)", 0},
    {"2E3", "2*E3", 0},
    {"2e", "2*_e", 0},
    {"exp(x)", "exp(x)", 0},
    {"2_pi", "2*_pi", 0},
    {"2sin(x)", "2*sin(x)", 0},
    {"x e", "x_e", 0},
    {"1,2,3", "1,2,3", 0},
    {"abs(x)+sqrt(x)", "abs(x)+sqrt(x)", 0},
    {"(sin(x))", "(sin(x))", 0},
    {"-sin(x)", "-sin(x)", 0},
    {"a\\b", "a\\b", 0},
    // errors
    {"f(x)", "f(x)", 3},
    {"x(2)", "x(2)", 3},
    {"_pi(2)", "_pi(2)", 3},
    {"()", "()", 5},
    {"2*-3", "2*-3", 4},
    {"2--3", "2--3", 4},
    {"x^*2", "x^*2", 4},
    {"*x", "*x", 4},
    {"x+", "x+", 4},
    {"x++", "x++", 4},
    {"x^-", "x^-", 4},
    {"(x]", "(x)", 5},
    {"(x", "(x", 5},
    {"x)", "x)", 5},
    {"(x+)", "(x+)", 4},
    {"", "", 6},
    {"   ", "", 6},
    {"x=2", "x=2", 9},
    {"2;3", "2;3", 9},
    {"x\x01", "x\x01", 9},
    {"x\xc3\xa4", "x\xc3\xa4", 9},
    {"x|1", "x|1", 9},
    {"x~", "x~", 9},
};

// Each row gets a fresh object because Error is kept on it. The returned text is only compared for
// rows expected to pass.
TEST(Normalize, RulesAndErrors) {
  for (const auto& c : NormalizeCases) {
    tAnalyse k;
    std::string got = k.Normalize(c.input);
    EXPECT_EQ(k.Error, c.error) << "input: " << c.input;
    if (c.error == 0) {
      EXPECT_EQ(got, c.normal) << "input: " << c.input;
    }
  }
}

// A nonzero Error set before the call makes Normalize return its input untouched and keep the
// code. Without it, "2x" would get a "*" as in the table's "2x^2-3x".
TEST(Normalize, KeepsAnEarlierErrorAndDoesNotScan) {
  tAnalyse k;
  k.Error = 7;
  EXPECT_EQ(k.Normalize("2x"), "2x");
  EXPECT_EQ(k.Error, 7);
}

// Any bytes either set a code or give a normal form that Normalize leaves
// as it is. Spaces and the bracket shapes []{} are the exceptions the rules
// make: a deleted space hides the character before it from the next one
// ("2 x" stays "2x"), and "]" closes no typed bracket ("2[x]" stays "2(x)").
TEST(Normalize, AnyByteStringIsSafe) {
  // All 256 byte values in order, so substrings of this text reach every byte next to its
  // neighbours.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Both counters must pass 100 at the end, so the generated inputs have to exercise both the
  // accepting path and the refusing path.
  int accepted = 0, refused = 0;
  // On refusal only the code's bound is checked: it must be no greater than ErrorCodeCount. On
  // acceptance the normal form must be a fixed point: Normalize on a fresh object returns it
  // unchanged, with Error 0.
  auto check = [&](const std::string& text) {
    tAnalyse k;
    const std::string normal = k.Normalize(text);
    if (k.Error != 0) {
      EXPECT_LE(k.Error, ErrorCodeCount) << "input of " << text.size() << " bytes";
      ++refused;
      return;
    }
    // This return comes before the counter, so accepted counts only inputs whose fixed point was
    // actually checked.
    if (text.find_first_of(" []{}") != std::string::npos) return;
    ++accepted;
    tAnalyse again;
    EXPECT_EQ(again.Normalize(normal), normal) << "normal form " << normal;
    EXPECT_EQ(again.Error, 0) << "normal form " << normal;
  };
  // Three shapes per start byte: up to 7 consecutive bytes, the byte placed before "x^-" with up
  // to 3 bytes after it, and the byte placed between "2" and "x". substr clips at the end of all,
  // so the last start positions give shorter texts.
  for (size_t start = 0; start < all.size(); ++start) {
    check(all.substr(start, 7));
    check(std::string(1, all[start]) + "x^-" + all.substr(start, 3));
    check("2" + std::string(1, all[start]) + "x");
  }
  EXPECT_GT(accepted, 100);
  EXPECT_GT(refused, 100);
  // The three bytes x, NUL, y are passed with their length, so the NUL is part of the text; it is
  // accepted with Error 0.
  tAnalyse k;
  k.Normalize(std::string("x\0y", 3));
  EXPECT_EQ(k.Error, 0);
}

TEST(CheckPlotNames, OnlyXConstantsAndFunctions) {
  struct {
    const char* text;
    int error;
  } cases[] = {
      {"x", 0},    {"sin(x)*exp(x)", 0}, {"_pi*x", 0}, {"_e^x", 0}, {"pi", 0},
      {"xy", 3},   {"ax", 3},            {"t", 3},     {"E", 3},    {"2*E3", 3},
      {"x*xe", 0},  // "x" is passed over on its own, then "e" is Euler's number
      {"arcsch(x)+sqrt(x)", 0},
  };
  // Only the Error code is compared. It is 0 for texts whose names are x, constants or function
  // names, and 3 for rows with any other letter run such as "xy", "t" or "E".
  for (const auto& c : cases) {
    tAnalyse k;
    k.CheckPlotNames(c.text);
    EXPECT_EQ(k.Error, c.error) << c.text;
  }
}

// Expected classes, read from the rows: 0 for a top-level + or -, 1 for * or /, 2 for ^, 3 for a
// function call and 4 for a bracket. A plain number or name gives 5, unbalanced brackets give 6,
// and "x=2" and "x=2+1" give -1, while "x+1=2" gives 0.
TEST(OperatorClass, TopLevelOperator) {
  struct {
    const char* text;
    int cls;
  } cases[] = {
      {"x", 5},        {"2,5", 5},     {"(x+1)", 4}, {"sin(x)", 3}, {"x^2", 2},
      {"2*x", 1},      {"x/2", 1},     {"x+1", 0},   {"-x", 0},     {"x=2", -1},
      {"x+1=2", 0},    {"(x", 6},      {"x)", 6},    {"sin(x)^2", 2}, {"(x)(y)", 4},
      {"x*sin(x)", 1}, {"x=2+1", -1},
  };
  for (const auto& c : cases) {
    tAnalyse k;
    EXPECT_EQ(k.OperatorClass(c.text), c.cls) << c.text;
  }
}

// Predicates on whole strings. IsLetter accepts exactly one letter. IsNumberText accepts digits
// and commas in any mix, even ",," with no digit. IsNaturalText accepts digits only. All of them
// are false for the empty string.
TEST(CharacterClasses, Predicates) {
  EXPECT_TRUE(tAnalyse::IsLetter("a"));
  EXPECT_TRUE(tAnalyse::IsLetter("Z"));
  EXPECT_FALSE(tAnalyse::IsLetter("ab"));
  EXPECT_FALSE(tAnalyse::IsLetter("_"));
  EXPECT_FALSE(tAnalyse::IsLetter(""));
  EXPECT_TRUE(tAnalyse::IsNumberText("1,5"));
  EXPECT_TRUE(tAnalyse::IsNumberText(",,"));
  EXPECT_FALSE(tAnalyse::IsNumberText(""));
  EXPECT_FALSE(tAnalyse::IsNumberText("1.5"));
  EXPECT_TRUE(tAnalyse::IsNaturalText("007"));
  EXPECT_FALSE(tAnalyse::IsNaturalText("1,5"));
  EXPECT_FALSE(tAnalyse::IsNaturalText(""));
  for (const char* op : {"+", "-", "*", "/", "^"}) EXPECT_TRUE(tAnalyse::IsOperator(op));
  for (const char* op : {"=", "", "++", "("}) EXPECT_FALSE(tAnalyse::IsOperator(op));
}

// Prints a tree fully bracketed: sums "(a + b)", products "(a * b)", powers
// "(a ^ b)", numbers as [-]num/den, constants with "!", functions kind{arg}.
std::string Shape(const TermTyp* t) {
  // The tAnalyse here only serves the natural-number helpers. A denominator of one is left out, so
  // 2,75 prints "11/4" but 007 prints "7". Any kind other than empty, number, name, sum, product
  // or power prints its kind number and its Left operand in braces.
  if (!t) return "null";
  tAnalyse k;
  switch (t->Kind) {
    case tkEmpty: return "<empty>";
    case tkNumber: {
      std::string s = (t->Value.Negative ? "-" : "") + k.NatToText(t->Value.Numerator);
      if (!k.NatEqual(t->Value.Denominator, k.NatOne())) s += "/" + k.NatToText(t->Value.Denominator);
      return s;
    }
    case tkName: return t->Name + (t->IsConstant ? "!" : "");
    case tkSum: return "(" + Shape(t->Left) + " + " + Shape(t->Right) + ")";
    case tkProduct: return "(" + Shape(t->Left) + " * " + Shape(t->Right) + ")";
    case tkPower: return "(" + Shape(t->Left) + " ^ " + Shape(t->Right) + ")";
    default: return std::to_string(t->Kind) + "{" + Shape(t->Left) + "}";
  }
}

TEST(ParseTerm, TreeShapes) {
  struct {
    const char* normal;
    const char* shape;
  } cases[] = {
      {"x", "x"},
      {"_pi", "_pi!"},
      {"_e", "_e!"},
      {"pi", "pi"},
      {"2,75", "11/4"},
      {"1,25", "5/4"},
      {",5", "1/2"},
      {"5,", "5"},
      {"007", "7"},
      {"a-b-c", "(a + ((-1 * b) + (-1 * c)))"},
      {"-x^2", "(-1 * (x ^ 2))"},
      {"a/b", "(a * (b ^ (-1 * 1)))"},
      {"a/b*c", "((a * c) * (b ^ (-1 * 1)))"},
      {"a/b/c", "((a * (c ^ (-1 * 1))) * (b ^ (-1 * 1)))"},
      {"a*b/c", "(a * (b * (c ^ (-1 * 1))))"},
      {"a/b*c/d*e", "((a * ((c * e) * (d ^ (-1 * 1)))) * (b ^ (-1 * 1)))"},
      {"a*b*c", "(a * (b * c))"},
      {"a-b+c-d", "(a + ((-1 * b) + (c + (-1 * d))))"},
      {"-a-b", "((-1 * a) + (-1 * b))"},
      {"a+(b-c)*d", "(a + ((b + (-1 * c)) * d))"},
      {"a^b^c", "(a ^ (b ^ c))"},
      {"exp(x)", "(_e! ^ x)"},
      {"sqrt(x+1)", "((x + 1) ^ 1/2)"},
      {"sin(x)", "103{x}"},
      {"ln(x)", "101{x}"},
      {"sinh(x)", "111{x}"},
      {"arcsch(x)", "128{x}"},
      {"arsinh(x)", "123{x}"},
      {"((x))", "x"},
      {"(+x)", "x"},  // a leading "+" is the term itself, not its negation
      {"+x-y", "(x + (-1 * y))"},
      {"x=2", "<empty>"},
      {"(x", "<empty>"},
      {"2*x^2-3*x", "((2 * (x ^ 2)) + (-1 * (3 * x)))"},
  };
  // Whole trees are compared through Shape. a-b becomes a sum with (-1 * b), and a/b becomes a
  // product with b ^ (-1 * 1). Chains nest to the right. exp becomes _e to a power and sqrt a
  // power of 1/2. A decimal comma gives an exact fraction, 2,75 = 11/4. "x=2" and "(x" give an
  // empty node while Error stays 0.
  for (const auto& c : cases) {
    tAnalyse k;
    tTermPtr t(k.ParseTerm(c.normal));
    EXPECT_EQ(Shape(t.get()), c.shape) << "text: " << c.normal;
    EXPECT_EQ(k.Error, 0) << "text: " << c.normal;
  }
}

// The shape of a normal-form text of names, brackets and + - * / ^, parsed
// by the plain recursive reading: split at the first operator of the lowest
// class, a "-" staying with its right part, a/b*c read as (a*c) * (b)^(-1).
std::string ReferenceShape(const std::string& s) {
  // Returns the index of the first character from ops at bracket depth zero, at or after from, or
  // npos. Depth is counted from the start of s, so brackets before from still count.
  auto firstAtTop = [&](const char* ops, size_t from) {
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '(') ++depth;
      else if (s[i] == ')') --depth;
      else if (depth == 0 && i >= from && std::string(ops).find(s[i]) != std::string::npos) return i;
    }
    return std::string::npos;
  };
  // A sum is split at the first top-level + or - after index 0, so a leading sign is never a split
  // point. A lone leading "-" gives (-1 * rest) and a leading "+" is dropped. The "-" stays with
  // the right part. For "a-b-c" the split is at 1 and the right part is "-b-c", which splits again
  // into (-1 * b) + (-1 * c).
  if (firstAtTop("+-", 0) != std::string::npos) {
    size_t op = firstAtTop("+-", 1);
    if (op == std::string::npos) return s[0] == '+' ? ReferenceShape(s.substr(1)) : "(-1 * " + ReferenceShape(s.substr(1)) + ")";
    return "(" + ReferenceShape(s.substr(0, op)) + " + " + ReferenceShape(s.substr(s[op] == '-' ? op : op + 1)) + ")";
  }
  // A product is split at the first top-level * or /. For "/" the divisor is only the operand up
  // to the next top-level * or /, and whatever follows joins the dividend. For "a/b*c" that gives
  // left "a*c" and right "b", so ((a * c) * (b ^ (-1 * 1))).
  if (size_t op = firstAtTop("*/", 0); op != std::string::npos) {
    std::string left = s.substr(0, op), right = s.substr(op + 1);
    if (s[op] == '/') {
      std::string rest = right;
      size_t next = std::string::npos;
      int depth = 0;
      for (size_t i = 0; i < rest.size() && next == std::string::npos; ++i) {
        if (rest[i] == '(') ++depth;
        else if (rest[i] == ')') --depth;
        else if (depth == 0 && (rest[i] == '*' || rest[i] == '/')) next = i;
      }
      if (next != std::string::npos) {
        left += rest.substr(next);
        right = rest.substr(0, next);
      }
      return "(" + ReferenceShape(left) + " * (" + ReferenceShape(right) + " ^ (-1 * 1)))";
    }
    return "(" + ReferenceShape(left) + " * " + ReferenceShape(right) + ")";
  }
  // Only reached with no top-level + - * /. Splitting at the first ^ nests powers to the right, so
  // a^b^c gives a ^ (b ^ c).
  if (size_t op = firstAtTop("^", 0); op != std::string::npos)
    return "(" + ReferenceShape(s.substr(0, op)) + " ^ " + ReferenceShape(s.substr(op + 1)) + ")";
  // In the chains this reads, a text still starting with "(" here is one bracket pair around the
  // whole text, so the outer pair is stripped.
  if (s.front() == '(') return ReferenceShape(s.substr(1, s.size() - 2));
  return s;
}

// Builds 1 to 6 operands joined by random + - * / ^, with a leading "-" one time in four. An
// operand is a letter a to d or, one time in three while depth lasts, a bracketed chain one level
// down. Depth 3 therefore gives at most 3 nested bracket levels.
std::string RandomChainText(std::mt19937& rng, int depth) {
  std::string s = rng() % 4 == 0 ? "-" : "";
  const int operands = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < operands; ++i) {
    if (i > 0) s += "+-*/^"[rng() % 5];
    if (depth > 0 && rng() % 3 == 0) s += "(" + RandomChainText(rng, depth - 1) + ")";
    else s += static_cast<char>('a' + rng() % 4);
  }
  return s;
}

TEST(ParseTerm, ChainsHaveTheShapeOfTheRecursiveReading) {
  // The fixed seed makes the 1000 texts the same on every run, so a printed failing text can be
  // replayed.
  std::mt19937 rng(2026);
  for (int i = 0; i < 1000; ++i) {
    const std::string text = RandomChainText(rng, 3);
    tAnalyse k;
    tTermPtr t(k.ParseTerm(text));
    ASSERT_EQ(k.Error, 0) << text;
    ASSERT_EQ(Shape(t.get()), ReferenceShape(text)) << text;
  }
}

// Approx is the double kept beside the exact fraction. With 255 digits it is 1.0 while the
// numerator still keeps every digit. With 254 digits it is still near the true value. "-1" parses
// to a product whose Left is the number -1.
TEST(ParseTerm, NumberApproximations) {
  tAnalyse k;
  tTermPtr t(k.ParseTerm("2,75"));
  EXPECT_EQ(t->Approx, 2.75);
  t.reset(k.ParseTerm(std::string(255, '1')));
  EXPECT_EQ(t->Approx, 1.0);  // too long for the decimal reader
  EXPECT_EQ(k.NatToText(t->Value.Numerator), std::string(255, '1'));
  t.reset(k.ParseTerm(std::string(254, '1')));
  EXPECT_NEAR(t->Approx / 1.111111111111111e253, 1.0, 1e-15);
  t.reset(k.ParseTerm("-1"));
  EXPECT_EQ(t->Left->Approx, -1.0);
  EXPECT_TRUE(t->Left->Value.Negative);
  EXPECT_EQ(k.Error, 0);
}

TEST(ParseTerm, UnreadableNumberGivesConversionError) {
  // Each text has a digit run with more than one comma or with no digit at all, and each sets
  // ecConversion.
  for (const char* text : {"1,2,3", ",", "2*1,,5"}) {
    tAnalyse k;
    tTermPtr t(k.ParseTerm(text));
    EXPECT_EQ(k.Error, ecConversion) << text;
  }
}

TEST(ParseTerm, DeepNestingIsRefused) {
  // MaxTermDepth+1 bracket levels set ecBrackets, and 100000 levels check the same code far past
  // the bound.
  for (int depth : {MaxTermDepth + 1, 100000}) {
    tAnalyse k;
    std::string s = std::string(depth, '(') + "x" + std::string(depth, ')');
    tTermPtr t(k.ParseTerm(s));
    EXPECT_EQ(k.Error, ecBrackets) << depth;
  }
  // a power tower has no brackets but is just as deep: out of range
  for (int levels : {MaxTermDepth + 1, 100000}) {
    tAnalyse k;
    std::string chain = "x";
    for (int i = 0; i < levels; ++i) chain += "^x";
    tTermPtr t(k.ParseTerm(chain));
    EXPECT_EQ(k.Error, ecNumberRange) << levels;
  }
  tAnalyse k;
  std::string tower = "x";
  // A tower of MaxTermDepth-1 "^x" steps is the deepest case here that still parses.
  for (int i = 0; i < MaxTermDepth - 1; ++i) tower += "^x";
  tTermPtr t(k.ParseTerm(tower));
  EXPECT_EQ(k.Error, 0);
}

// The number of operands of a chain in a tree of right-nested nodes of kind.
size_t ChainLength(const TermTyp* t, uint32_t kind) {
  // Counts the kind nodes along Right links, plus the final operand that is not of that kind. For
  // (x + (x + x)) with tkSum the count is 3, and a chain nested to the left counts 2.
  size_t n = 1;
  for (; t->Kind == kind; t = t->Right) ++n;
  return n;
}

TEST(ParseTerm, FlatChainsOfAnyLengthParse) {
  struct Case {
    const char* op;
    int operands;
  } cases[] = {
      {"+", MaxTermDepth + 1}, {"+", MaxTermDepth + 2}, {"+", 10000}, {"+", 400000},
      {"*", MaxTermDepth + 2}, {"*", 400000},           {"-", 10000},
  };
  // Chains far longer than MaxTermDepth must parse without error into right-nested chains of
  // exactly that many operands. A "-" chain is counted as a sum, since a-x is read as a + (-1 *
  // x).
  for (const auto& c : cases) {
    std::string s = "x";
    for (int i = 1; i < c.operands; ++i) s += std::string(c.op) + "x";
    tAnalyse k;
    tTermPtr t(k.ParseTerm(s));
    ASSERT_EQ(k.Error, 0) << c.operands << " operands of " << c.op;
    const uint32_t kind = *c.op == '*' ? tkProduct : tkSum;
    EXPECT_EQ(ChainLength(t.get(), kind), static_cast<size_t>(c.operands)) << c.operands << " operands of " << c.op;
  }
  // quotients nest to the left, one product per "/", and still parse
  std::string s = "x";
  for (int i = 1; i < 5000; ++i) s += "/x";
  tAnalyse k;
  tTermPtr t(k.ParseTerm(s));
  EXPECT_EQ(k.Error, 0);
  // powers inside the factors of a long product cost one level each
  s = "x^2";
  for (int i = 1; i < 3 * MaxTermDepth; ++i) s += "*x^2";
  t.reset(k.ParseTerm(s));
  EXPECT_EQ(k.Error, 0);
}

TEST(ParseTerm, NestingWithinTheBoundParses) {
  // Half the bound in brackets around x parses, and Shape shows that the brackets leave no node
  // behind.
  tAnalyse k;
  int depth = MaxTermDepth / 2;
  std::string s = std::string(depth, '(') + "x" + std::string(depth, ')');
  tTermPtr t(k.ParseTerm(s));
  EXPECT_EQ(k.Error, 0);
  EXPECT_EQ(Shape(t.get()), "x");
}

TEST(CopyTerm, DeepCopyIsIndependentAndIterative) {
  // Editing the copy's name and numerator digits must leave the original's Shape as it was parsed,
  // so no node or digit storage is shared. The million-node right-nested sum is copied and freed.
  // FreeTerm sets the passed pointer to null, as the check on chain shows.
  tAnalyse k;
  tTermPtr t(k.ParseTerm("sin(x)+2,5*y^(-1)"));
  tTermPtr c(tAnalyse::CopyTerm(t.get()));
  EXPECT_EQ(Shape(c.get()), Shape(t.get()));
  c->Left->Left->Name = "z";
  c->Right->Left->Value.Numerator[0] = 7;
  EXPECT_EQ(Shape(t.get()), "(103{x} + (5/2 * (y ^ (-1 * 1))))");
  // a chain far deeper than any recursion could take
  PTermTyp chain = tAnalyse::NewName("x");
  for (int i = 0; i < 1000000; ++i) chain = tAnalyse::NewNode(tkSum, tAnalyse::NewName("x"), chain);
  PTermTyp copy = tAnalyse::CopyTerm(chain);
  tAnalyse::FreeTerm(chain);
  EXPECT_EQ(chain, nullptr);
  tAnalyse::FreeTerm(copy);
}

TEST(ErrorTexts, TableIsComplete) {
  // Codes 1 through ErrorCodeCount must each have a nonempty text; codes 0 and 21 give an empty
  // text.
  EXPECT_STREQ(KernelErrorText(1), "Division durch 0");
  EXPECT_STREQ(KernelErrorText(17), "Zahlumwandlung ist mißglückt.");
  EXPECT_STREQ(KernelErrorText(20), "Bei Binomialkoeffizienten (N über K) muss N>K>=0 sein.");
  EXPECT_STREQ(KernelErrorText(0), "");
  EXPECT_STREQ(KernelErrorText(21), "");
  for (int c = 1; c <= ErrorCodeCount; ++c) EXPECT_STRNE(KernelErrorText(c), "") << c;
}

}  // namespace
