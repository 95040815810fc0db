// The console as a black box: tables of (line, answer), grouped by command.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "console/UKonsole.h"
#include "platform/textfile.h"

namespace {

// The answer of a failing line.
std::string ErrorAnswer(int32_t code) {
  // Builds the exact text a failing line answers with, for example code 7 gives "ERROR: 7 "
  // followed by ErrorText(7), as the test below shows in full.
  return "ERROR: " + std::to_string(code) + " " + tKonsole::ErrorText(code);
}

// One table row; `answer` is only compared when `code` is 0, so rows that expect an error leave it
// empty.
struct tLineCase {
  const char* line;
  const char* answer;  // expected when code is 0
  int32_t code;        // expected error code
};

// A row {"1/0", "", ecDivisionByZero} therefore expects ErrorAnswer(ecDivisionByZero), and a row
// with code 0 expects its literal answer.
std::string Expected(const tLineCase& c) { return c.code ? ErrorAnswer(c.code) : c.answer; }

// Each line on a fresh console.
void RunLines(const std::vector<tLineCase>& cases) {
  // Every row gets its own console, so no decimal mode or error from an earlier row can reach it;
  // both the answer and GetError() are checked.
  for (const tLineCase& c : cases) {
    tKonsole k;
    std::string got = k.Execute(c.line);
    EXPECT_EQ(got, Expected(c)) << "line: " << c.line;
    EXPECT_EQ(k.GetError(), c.code) << "line: " << c.line;
  }
}

// All lines in order on one console, so that the decimal mode carries over.
void RunSession(tKonsole& k, const std::vector<tLineCase>& cases) {
  // Same checks as RunLines but on the caller's console, so the order of the rows is part of each
  // test.
  for (const tLineCase& c : cases) {
    std::string got = k.Execute(c.line);
    EXPECT_EQ(got, Expected(c)) << "line: " << c.line;
    EXPECT_EQ(k.GetError(), c.code) << "line: " << c.line;
  }
}

// ---------------------------------------------------------------------------
// Plain terms and the line itself
// ---------------------------------------------------------------------------

TEST(KonsoleTerm, PlainTermsAreSimplifiedAndWrittenExactly) {
  // Results stay exact fractions; "1,25" and "2.5" are both read as decimals, and the constant e
  // is written back as "_e".
  RunLines({
      {"1/3+1/6", "1/2", 0},
      {"2^10", "1024", 0},
      {"x+x", "2*x", 0},
      {"x*y-x*y", "0", 0},
      {"(2/3)^(-2)", "9/4", 0},
      {"sqrt(8)", "2*sqrt(2)", 0},
      {"1,25", "5/4", 0},
      {"2.5", "5/2", 0},
      {"e", "_e", 0},
      {"_pi", "_pi", 0},
      {"3+x+2", "5+x", 0},
      {"2 x", "2*x", 0},  // spaces go before the term is normalised
      {" 1 + 1 ", "2", 0},
  });
}

// An empty line and a line of only spaces answer with different codes, so both cases are kept
// apart here.
TEST(KonsoleTerm, TermErrorsBecomeErrorAnswers) {
  RunLines({
      {"", "", ecEmptyConsole},
      {"   ", "", ecBadParameter},
      {"1,2,3", "", ecConversion},
      {"f(x)", "", ecUnknownFunction},
      {"2*-3", "", ecOperator},
      {"x+", "", ecOperator},
      {"(x", "", ecBrackets},
      {"()", "", ecBrackets},
      {"2#3", "", ecBadCharacter},
      {"1/0", "", ecDivisionByZero},
      {"0^(-1)", "", ecDivisionByZero},
  });
}

TEST(KonsoleTerm, ErrorAnswerCarriesCodeAndText) {
  tKonsole k;
  EXPECT_EQ(k.Execute("ggt(a;4)"), "ERROR: 7 Das Argument muss eine natürliche Zahl sein");
  EXPECT_EQ(k.GetError(), 7);
  EXPECT_EQ(k.Execute("1+1"), "2");
  EXPECT_EQ(k.GetError(), 0) << "every line starts without an error";
}

// Codes 1 to 20 each have a text; 0, 21 and -1 lie outside the table and give an empty text.
TEST(KonsoleTerm, ErrorTextCoversTheTable) {
  EXPECT_EQ(tKonsole::ErrorText(1), "Division durch 0");
  EXPECT_EQ(tKonsole::ErrorText(14), "Die Eingabe der Konsole ist leer");
  EXPECT_EQ(tKonsole::ErrorText(18),
            "Dezimalbrüche können mit maximal 16 Stellen Genauigkeit ausgegeben werden.");
  EXPECT_EQ(tKonsole::ErrorText(20), "Bei Binomialkoeffizienten (N über K) muss N>K>=0 sein.");
  for (int32_t code = 1; code <= 20; ++code)
    EXPECT_FALSE(tKonsole::ErrorText(code).empty()) << code;
  EXPECT_EQ(tKonsole::ErrorText(0), "");
  EXPECT_EQ(tKonsole::ErrorText(21), "");
  EXPECT_EQ(tKonsole::ErrorText(-1), "");
}

// Only the space character is removed: the tab between ";" and "2" survives, and a line of spaces
// becomes empty.
TEST(KonsoleTerm, RemoveSpacesDeletesEverySpaceOnly) {
  std::string s = " g g t ( 1 ;\t2 ) ";
  tKonsole::RemoveSpaces(s);
  EXPECT_EQ(s, "ggt(1;\t2)");
  std::string blank = "     ";
  tKonsole::RemoveSpaces(blank);
  EXPECT_EQ(blank, "");
}

// ---------------------------------------------------------------------------
// Commands, grouped
// ---------------------------------------------------------------------------

TEST(KonsoleGgtKgv, AnswersAndNesting) {
  // Arguments are split at ";" and may be bracketed or nested commands; "ggt(;4)" fails
  // differently from "ggt(4;)" because a ";" right after "(" starts the first argument.
  RunLines({
      {"ggt(12;18)", "6", 0},
      {"ggt(0;5)", "5", 0},
      {"ggt(12;(3+3))", "6", 0},  // an argument may start with a bracket after ";"
      {"ggt((12);18)", "6", 0},
      {"ggt(ggt(4;6);9)", "1", 0},
      {"ggt(4;6)+ggt(6;9)", "5", 0},
      {"ggt(2*3;ggt(8;12))", "2", 0},
      {"ggt(12;18)+1", "7", 0},
      {"2*ggt(12;18)", "12", 0},
      {"ggt(12;18)*x", "6*x", 0},
      {"mod(ggt(12;18);4)", "2", 0},
      {"ggt(kgv(4;6);kgv(6;9))", "6", 0},
      {"kgv(4;6)", "12", 0},
      {"kgv(0;0)", "", ecDivisionByZero},
      {"ggt(1;2;3)", "", ecArgumentCount},
      {"ggt(4)", "", ecArgumentCount},
      {"ggt()", "", ecBadParameter},  // the one empty argument is evaluated first
      {"ggt(12;18", "", ecBrackets},
      {"ggt(12;(18)", "", ecBrackets},
      {"ggt(a;4)", "", ecNotNatural},
      {"ggt(1/2;4)", "", ecNotNatural},
      {"ggt(-4;6)", "", ecNotNatural},
      {"ggt(4;)", "", ecBadParameter},  // the empty argument is an empty term
      {"ggt(;4)", "", ecBadCharacter},  // ";" right after "(" belongs to the argument
      {"ggt(1,2,3;4)", "", ecConversion},
  });
}

// The numbers are exact beyond 64 bits, as the 21-digit division shows, and "div(7;2)/2" shows the
// result 3 rejoining the term to give 3/2.
TEST(KonsoleDivMod, Answers) {
  RunLines({
      {"div(7;2)", "3", 0},
      {"div(7;0)", "", ecDivisionByZero},
      {"mod(7;3)", "1", 0},
      {"mod(7;0)", "", ecDivisionByZero},
      {"div(100000000000000000000;3)", "33333333333333333333", 0},
      {"div(7;2)/2", "3/2", 0},
  });
}

// potenzmodulo(3;0;0) answers 1 while potenzmodulo(2;3;0) is a division by zero, so the exponent 0
// case is decided before the modulus is used.
TEST(KonsoleFactorialBinomial, Answers) {
  RunLines({
      {"fakultaet(0)", "1", 0},
      {"fakultaet(5)", "120", 0},
      {"fakultaet(20)", "2432902008176640000", 0},
      {"fakultaet(2+3)", "120", 0},
      {"fakultaet(1234567890)", "", ecNumberRange},
      {"fakultaet(-1)", "", ecNotNatural},
      {"fakultaet(5)/fakultaet(3)", "20", 0},
      {"nueberk(5;2)", "10", 0},
      {"nueberk(49;6)", "13983816", 0},
      {"nueberk(5;7)", "", ecBinomial},
      {"potenzmodulo(2;10;1000)", "24", 0},
      {"potenzmodulo(3;0;0)", "1", 0},
      {"potenzmodulo(2;3;0)", "", ecDivisionByZero},
      {"potenzmodulo(2;3)", "", ecArgumentCount},
  });
}

// The answers "wahr" and "falsch" are words inside the term: "istprim(7)+1" becomes "1+wahr" after
// simplification.
TEST(KonsolePrimes, Answers) {
  RunLines({
      {"istprim(0)", "falsch", 0},
      {"istprim(1)", "falsch", 0},
      {"istprim(2)", "wahr", 0},
      {"istprim(7)", "wahr", 0},  // the word is evaluated as a name
      {"istprim(1000000)", "falsch", 0},
      {"istprim(1000003)", "wahr", 0},
      {"istprim(7)+1", "1+wahr", 0},
      {"millerrabinprim(9;2)", "falsch", 0},
      {"millerrabinprim(7;2)", "wahr", 0},
      {"millerrabinitera(9;2)", "falsch", 0},
      {"millerrabinprim(8;3)", "", ecMillerRabin},
      {"millerrabinprim(7;7)", "", ecMillerRabin},
      {"primdanach(2)", "3", 0},
      {"primdanach(0)", "2", 0},
      {"primdavor(3)", "2", 0},
      {"primdavor(100)", "97", 0},
      {"primdavor(2)", "", ecNumberRange},
      {"primzahlliste(2;10)", "[ 2 3 5 7 ]", 0},
      {"primzahlliste(8;10)", "[ ]", 0},
      {"primzahlliste(10;2)", "", ecNumberRange},
      {"primzahlliste(2;2)", "", ecNumberRange},
      {"primfaktorzerlegung(360)", "2^3*3^2*5", 0},
      {"primfaktorzerlegung(97)", "97", 0},
      {"primfaktorzerlegung(1)", "", ecNumberRange},
      {"zufallszahl(1)", "0", 0},
      {"zufallszahl(a)", "", ecNotNatural},
  });
}

// Checks only the range: 200 draws of zufallszahl(10) must each be one digit from 0 to 9.
TEST(KonsolePrimes, RandomNumberStaysBelowItsBound) {
  tKonsole k;
  for (int i = 0; i < 200; ++i) {
    std::string got = k.Execute("zufallszahl(10)");
    ASSERT_EQ(got.size(), 1u) << got;
    EXPECT_TRUE(got[0] >= '0' && got[0] <= '9') << got;
  }
}

// Bases above 10 write each digit as a decimal number between bars: 100 = 5*17+15 gives "|5|15|"
// in base 17, and reading it back gives 100.
TEST(KonsoleChangeBase, Answers) {
  RunLines({
      {"basiswechsel(10;2;10)", "1010", 0},
      {"basiswechsel(16;10;ff)", "255", 0},
      {"basiswechsel(10;16;255)", "ff", 0},
      {"basiswechsel(10;17;100)", "|5|15|", 0},
      {"basiswechsel(17;10;|5|15|)", "100", 0},
      {"basiswechsel(2*5;2;10)", "1010", 0},  // "from" and "to" are evaluated
      {"basiswechsel(2;10;102)", "", ecBadCharacter},
      {"basiswechsel(1;10;5)", "", ecNumberRange},
      {"basiswechsel(17;10;||)", "", ecNotANumber},
      {"basiswechsel(10;2)", "", ecArgumentCount},
      // the number itself is not evaluated
      {"basiswechsel(10;2;ggt(4;6))", "", ecBadCharacter},
  });
}

// numint(term;from;to;steps[;flag]); with "falsch" as fifth argument the reversed limits 1;0
// answer 0,5 instead of -0,5, and the limits must be plain numbers, not "a" or "_pi".
TEST(KonsoleNumInt, Answers) {
  RunLines({
      {"numint(x^2;0;1;100)", "0,333325", 0},
      {"numint(x;0;1;10)", "0,5", 0},
      {"numint(x;1;0;10)", "-0,5", 0},
      {"numint(x;1;0;10;falsch)", "0,5", 0},
      {"numint(x;-1;1;10;falsch)", "1", 0},
      {"numint(x;0;1;0)", "0", 0},
      {"numint(2*x;0;1;5*2)", "1", 0},  // term and step count are evaluated
      {"numint(x;a;1;10)", "", ecEmptyConsole},
      {"numint(x;0;_pi;10)", "", ecEmptyConsole},  // the limits are not evaluated
      {"numint(x;0;1;1,5)", "", ecNotNatural},
      {"numint(x;0;1;10;ja)", "", ecBadCharacter},
      {"numint(y;0;1;10)", "", ecUnknownFunction},
      {"numint(ln(x);-2;-1;1)", "", ecNotDefined},
      {"numint(sqrt(x);-2;-1;1)", "", ecNegativeRoot},
      {"numint(x;0;1)", "", ecArgumentCount},
      {"numint(x;0;1;10;wahr;1)", "", ecArgumentCount},
  });
}

// The error code of a failing numint line must not stay with the console: the last line, equal to
// the first, answers 0,5 again.
TEST(KonsoleNumInt, OldKernelCodeDoesNotLeakIntoALaterLine) {
  tKonsole k;
  RunSession(k, {
                    {"numint(x;0;1;10)", "0,5", 0},
                    {"numint(y;0;1;10)", "", ecUnknownFunction},
                    {"numint(x;a;1;10)", "", ecEmptyConsole},
                    {"numint(x;0;1;10)", "0,5", 0},
                });
}

// An order of 0 returns the term unchanged; an order of 123456 is refused as not natural rather
// than computed.
TEST(KonsoleDiff, Answers) {
  RunLines({
      {"diff(x^2;x)", "2*x", 0},
      {"diff(x^3;x;2)", "6*x", 0},
      {"diff(x^2;x;0)", "x^2", 0},
      {"diff(5;x)", "0", 0},
      {"diff(y;x)", "0", 0},
      {"diff(x*y;x)", "y", 0},
      {"diff(sin(x);x)", "cos(x)", 0},
      {"diff(cos(x);x)", "-sin(x)", 0},
      {"diff(ln(x);x)", "x^(-1)", 0},
      {"diff(exp(x);x)", "_e^x", 0},
      {"diff(x^2;x)+1", "1+2*x", 0},  // a bracketed result joins the term
      {"diff(diff(x^3;x);x)", "6*x", 0},
      {"diff(x^2;x;a)", "", ecNotNatural},
      {"diff(x^2;x;123456)", "", ecNotNatural},
      {"diff(x^2)", "", ecArgumentCount},
      {"diff(x^2;x;1;1)", "", ecArgumentCount},
  });
}

// A negative power is not expanded into a sum: its base is expanded and the power -1 kept.
TEST(KonsoleEntw, Answers) {
  RunLines({
      {"entw((x+1)^2)", "1+2*x+x^2", 0},
      {"entw((x+y)*(x-y))", "x^2-y^2", 0},
      {"entw(x^2)", "x^2", 0},
      {"entw((x+1)^(-2))", "(1+2*x+x^2)^(-1)", 0},
      // a final command's answer stands with the rest of the line
      {"entw((x+1)^2)+1", "1+2*x+x^2+1", 0},
      {"entw(1;2)", "", ecArgumentCount},
      {"entw(x+)", "", ecOperator},
  });
}

// Answers are written as the set "L={...}", with "_alle" for an identity and
// "_weitere_Lösungen_möglich" when x^4=1 is answered without its full list.
TEST(KonsoleLoese, Answers) {
  RunLines({
      {"loese(2*x+4=0;x)", "L={-2}", 0},
      {"loese(x^2=4;x)", "L={2;-2}", 0},
      {"loese(x^2=-1;x)", "L={}", 0},
      {"loese(x^2+2*x+1=0;x)", "L={-1}", 0},
      {"loese(x^3=x;x)", "L={0;1;-1}", 0},
      {"loese(x^4=1;x)", "L={_weitere_Lösungen_möglich}", 0},
      {"loese(x=x;x)", "L={_alle}", 0},
      {"loese(1=2;x)", "L={}", 0},
      {"loese(1/x=2;x)", "L={1/2}", 0},
      {"loese(sqrt(x)=3;x)", "L={9}", 0},
      {"loese(x^2=4;x)+1", "L={2;-2}+1", 0},
      {"loese(x;x)", "", ecNotAnEquation},
      {"loese(=x;x)", "", ecNotAnEquation},
      {"loese(x=;x)", "", ecNotAnEquation},
      {"loese(x=1)", "", ecArgumentCount},
  });
}

// taylor(term;variable;point;order); order 0 at point 3 gives the value 9 of x^2 there.
TEST(KonsoleTaylor, Answers) {
  RunLines({
      {"taylor(exp(x);x;0;2)", "1+x+1/2*x^2", 0},
      {"taylor(sin(x);x;0;3)", "x-1/6*x^3", 0},
      {"taylor(x^2;x;3;0)", "9", 0},
      {"taylor(x;x;0;a)", "", ecNotNatural},
      {"taylor(x;x;0)", "", ecArgumentCount},
  });
}

// The argument is taken as a string of digits and not evaluated: "1+1", "-1" and "a" fail alike,
// and 0 to 16 are the accepted modes.
TEST(KonsoleDezimalbruch, ModeAnswersAndErrors) {
  RunLines({
      {"dezimalbruch(5)", "5", 0},
      {"dezimalbruch(0)", "0", 0},
      {"dezimalbruch(16)", "16", 0},
      {"dezimalbruch(007)", "7", 0},
      {"dezimalbruch(17)", "", ecTooManyDigits},
      {"dezimalbruch(100000000000000000000)", "", ecTooManyDigits},
      {"dezimalbruch(a)", "", ecBadCharacter},
      {"dezimalbruch(-1)", "", ecBadCharacter},
      {"dezimalbruch(1+1)", "", ecBadCharacter},  // its argument is not evaluated
      {"dezimalbruch()", "", ecBadCharacter},
      {"dezimalbruch(1;2)", "", ecArgumentCount},
      {"dezimalbruch(3", "", ecBrackets},
  });
}

// A session on one console: the mode set by dezimalbruch changes later exact answers, while final
// commands and command arguments stay exact; a refused mode 17 keeps mode 3.
TEST(KonsoleDezimalbruch, ModeCarriesFromLineToLine) {
  tKonsole k;
  RunSession(k, {
                    {"1/3", "1/3", 0},
                    {"dezimalbruch(3)", "3", 0},
                    {"1/3", "0,333", 0},
                    {"_pi", "3,14", 0},
                    {"2", "2", 0},
                    {"x/4", "0,25*x", 0},
                    {"ggt(12;18)", "6", 0},
                    {"fakultaet(20)", "2,43*10^18", 0},
                    {"diff(x^3;x)", "3*x^2", 0},
                    {"ln(0)", "", ecNotDefined},
                    {"(-8)^(1/3)", "", ecNegativeRoot},
                    // final commands answer exactly
                    {"entw((x+1/2)^2)", "1/4+x+x^2", 0},
                    {"taylor(sin(x);x;0;3)", "x-1/6*x^3", 0},
                    {"loese(2*x=1;x)", "L={1/2}", 0},
                    {"primfaktorzerlegung(360)", "2^3*3^2*5", 0},
                    {"numint(x^2;0;1;100)", "0,333325", 0},
                    // arguments are evaluated exactly, whatever the mode
                    {"ggt(1000;10)", "10", 0},
                    {"taylor(exp(x);x;0;2)", "1+x+1/2*x^2", 0},
                    {"numint(x/3;0;1;1000)", "0,166666666666667", 0},
                    {"dezimalbruch(17)", "", ecTooManyDigits},
                    {"1/3", "0,333", 0},  // a refused mode leaves the old one
                    {"dezimalbruch(16)", "16", 0},
                    {"1/3", "0,3333333333333333", 0},
                    {"dezimalbruch(0)", "0", 0},
                    {"1/3", "1/3", 0},
                });
  EXPECT_EQ(k.Decimals, 0);
}

// SetDecimals returns the accepted digit string, or "" with an error code while Decimals keeps its
// old value 12.
TEST(KonsoleDezimalbruch, SetDecimalsDirectly) {
  tKonsole k;
  EXPECT_EQ(k.SetDecimals("12"), "12");
  EXPECT_EQ(k.Decimals, 12);
  EXPECT_EQ(k.GetError(), 0);
  EXPECT_EQ(k.SetDecimals("99"), "");
  EXPECT_EQ(k.GetError(), ecTooManyDigits);
  EXPECT_EQ(k.Decimals, 12);
  // Reset by hand so that the next GetError() reports only the error of the following call.
  k.Error = 0;
  EXPECT_EQ(k.SetDecimals("1x"), "");
  EXPECT_EQ(k.GetError(), ecBadCharacter);
  EXPECT_EQ(k.Decimals, 12);
}

// ---------------------------------------------------------------------------
// The passes: order, final flag, first failure
// ---------------------------------------------------------------------------

TEST(KonsolePasses, FinalCommandsKeepTheRestOfTheLine) {
  // A final command answers with the whole line as it stands, so the "+1" or "*2" after it is not
  // evaluated.
  RunLines({
      // ggt( is found before primfaktorzerlegung( in the table, so it is
      // replaced in the first pass; the final answer is the line as it stands
      {"primfaktorzerlegung(12)+ggt(4;6)", "2^2*3+(2)", 0},
      {"primzahlliste(2;5)+1", "[ 2 3 5 ]+1", 0},
      {"1+basiswechsel(10;2;5)", "1+101", 0},
      {"numint(x;0;1;10)*2", "0,5*2", 0},
  });
}

// Among several failing commands the one met first in table order decides the error, whatever its
// place in the line; ggt beats nueberk in both orders.
TEST(KonsolePasses, FirstFailingCommandStopsTheLine) {
  tKonsole k;
  // basiswechsel( comes before dezimalbruch( in the table: its failure stops
  // the line before the mode is changed
  RunSession(k, {
                    {"basiswechsel(2;10;3)+dezimalbruch(5)", "", ecBadCharacter},
                    {"1/3", "1/3", 0},
                    {"ggt(1;1)+div(1;0)", "", ecDivisionByZero},
                    {"kgv(a;1)+ggt(0;5)", "", ecNotNatural},
                    {"ggt(a;1)+nueberk(5;7)", "", ecNotNatural},
                    {"nueberk(5;7)+ggt(a;1)", "", ecNotNatural},
                    {"nueberk(5;7)+primdavor(2)", "", ecBinomial},
                });
}

// Commands are replaced by table order even inside arguments of commands that do not evaluate
// them.
TEST(KonsolePasses, CommandsInsideAnyArgumentAreReplacedByTableOrder) {
  RunLines({
      // ggt( comes before loese( in the table, so it is replaced inside the
      // equation although loese( does not evaluate its arguments
      {"loese(ggt(2;4)*x=1;x)", "L={1/2}", 0},
      // dezimalbruch( comes before ggt(: its argument is taken as it stands
      {"dezimalbruch(ggt(3;6))", "", ecBadCharacter},
  });
}

TEST(KonsolePasses, DeepInputIsRefusedNotOverflowed) {
  std::string nested, closing;
  // Each pass adds one "ggt(" level and one ";1)", so tooDeep nests MaxCommandDepth + 1 calls.
  for (int i = 0; i < MaxCommandDepth + 1; ++i) {
    nested += "ggt(";
    closing += ";1)";
  }
  std::string tooDeep = nested + "1" + closing;
  // Cuts the outer "ggt(" (4 characters) and its ";1)" (3 characters), leaving exactly
  // MaxCommandDepth nested calls, which must still answer 1.
  std::string deepest = tooDeep.substr(4, tooDeep.size() - 7);
  tKonsole k;
  EXPECT_EQ(k.Execute(deepest), "1");
  EXPECT_EQ(k.Execute(tooDeep), ErrorAnswer(ecBrackets));
  // 100000 plain brackets must end in the bracket error and not exhaust the stack.
  EXPECT_EQ(k.Execute(std::string(100000, '(') + "1" + std::string(100000, ')')),
            ErrorAnswer(ecBrackets));
  std::string manyGgt;
  for (int i = 0; i < 100000; ++i) manyGgt += "ggt(";
  EXPECT_EQ(k.Execute(manyGgt + "1;1" + std::string(100000, ')')), ErrorAnswer(ecBrackets));
  // The same 100000 openings without any closing bracket.
  EXPECT_EQ(k.Execute(manyGgt), ErrorAnswer(ecBrackets));
  // Surplus closing brackets after a complete call, and closing brackets before any opening one,
  // both give the bracket error.
  EXPECT_EQ(k.Execute("ggt(1;2" + std::string(1000, ')')), ErrorAnswer(ecBrackets));
  EXPECT_EQ(k.Execute(std::string(1000, ')') + "ggt("), ErrorAnswer(ecBrackets));
}

// Long chains are no nesting: a pasted polynomial, a sum of thousands of
// summands, thousands of commands side by side.
TEST(KonsolePasses, LongChainsAreAnswered) {
  // Joins n copies of `part` with `glue`; for example ("x", "+", 3) gives "x+x+x".
  auto repeated = [](const std::string& part, const std::string& glue, int n) {
    std::string s = part;
    for (int i = 1; i < n; ++i) s += glue + part;
    return s;
  };
  std::string descending, ascending;
  // Builds x^3000+...+x^2+x^1; the expected answer lists the same powers in ascending order.
  for (int i = 3000; i >= 1; --i) descending += "x^" + std::to_string(i) + (i > 1 ? "+" : "");
  for (int i = 1; i <= 3000; ++i) ascending += (i > 1 ? "+x^" : "x^") + std::to_string(i);
  // The ascending text starts "x^1+x^2", and replacing its first three characters makes it
  // "x+x^2", as the console writes x^1.
  ascending.replace(0, 3, "x");
  tKonsole k;
  EXPECT_EQ(k.Execute(repeated("x", "+", 2501)), "2501*x");
  EXPECT_EQ(k.Execute(repeated("x", "+", 10000)), "10000*x");
  // One x minus 2999 x gives 1 - 2999 = -2998 times x.
  EXPECT_EQ(k.Execute(repeated("x", "-", 3000)), "-2998*x");
  EXPECT_EQ(k.Execute(repeated("x", "*", 3000)), "x^3000");
  // Each ggt(4;6) is 2, so 10000 of them sum to 20000.
  EXPECT_EQ(k.Execute(repeated("ggt(4;6)", "+", 10000)), "20000");
  EXPECT_EQ(k.Execute(descending), ascending);
  EXPECT_EQ(k.Execute("entw(" + repeated("x", "+", 3000) + ")"), "3000*x");
  EXPECT_EQ(k.Execute("diff(" + repeated("x^2", "+", 3000) + ";x)"), "6000*x");
  EXPECT_EQ(k.Execute("loese(" + repeated("x", "+", 3000) + "=1;x)"), "L={1/3000}");
  // true nesting stays bounded, with the bracket error where brackets nest
  // and the range error for a power tower
  EXPECT_EQ(k.Execute(std::string(MaxTermDepth + 1, '(') + "x" + std::string(MaxTermDepth + 1, ')')),
            ErrorAnswer(ecBrackets));
  // A power tower of MaxTermDepth + 2 x's is refused with the range error instead.
  EXPECT_EQ(k.Execute(repeated("x", "^", MaxTermDepth + 2)), ErrorAnswer(ecNumberRange));
}

// A computation thread runs the console on a 4 MiB stack: the deepest line
// the console accepts, commands and brackets together, must fit.
void* RunDeepLine(void* arg) {
  // Thread entry: the answer string is passed through the void pointer and written before the
  // thread ends.
  auto* answer = static_cast<std::string*>(arg);
  std::string line;
  // MaxCommandDepth - 1 fakultaet calls wrap MaxTermDepth - MaxCommandDepth plain brackets, so
  // commands and brackets together reach the deepest accepted line.
  for (int i = 0; i < MaxCommandDepth - 1; ++i) line += "fakultaet(";
  line += std::string(MaxTermDepth - MaxCommandDepth, '(') + "1" +
          std::string(MaxTermDepth - MaxCommandDepth, ')');
  for (int i = 0; i < MaxCommandDepth - 1; ++i) line += ")";
  tKonsole k;
  *answer = k.Execute(line);
  return nullptr;
}

TEST(KonsolePasses, DeepestLineFitsAComputationThreadStack) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  // 4194304 bytes is 4 * 1024 * 1024, the 4 MiB stack of a computation thread.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 4194304), 0);
  std::string answer;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, RunDeepLine, &answer), 0);
  // Joined before `answer` is read, so the thread's write is complete.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // innermost first: 1! = 1 all the way out, unless the term is too deep for
  // the kernel, which must then say so
  EXPECT_TRUE(answer == "1" || answer == ErrorAnswer(ecBrackets)) << answer;
}

TEST(KonsolePasses, RandomBytesGetOneAnswerEach) {
  // The fixed seed 7 gives the same 3000 lines on every run; even lines draw from the alphabet of
  // command pieces, odd lines take any byte.
  std::mt19937 rng(7);
  tKonsole k;
  const std::string alphabet = "ggt(kgv;)1234567890+-*/^x,.diffentwloese=numint_pi ";
  for (int i = 0; i < 3000; ++i) {
    // Each line is 0 to 59 characters long.
    std::string line(rng() % 60, ' ');
    for (char& c : line)
      c = i % 2 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    std::string got = k.Execute(line);
    // Successful lines may answer anything; a failing one must answer exactly its ErrorAnswer.
    if (k.GetError() != 0) {
      EXPECT_EQ(got, ErrorAnswer(k.GetError())) << line;
    }
    // Random lines can switch the decimal mode, but it must never go above 16.
    EXPECT_LE(k.Decimals, 16);
  }
}

// ---------------------------------------------------------------------------
// Properties against std:: arithmetic
// ---------------------------------------------------------------------------

TEST(KonsoleProperty, NumberCommandsAgreeWithMachineArithmetic) {
  // a and b lie in 1..1000000 and c in 1..1000, so a*b is at most 10^12 and fits a uint64_t.
  std::mt19937_64 rng(11);
  tKonsole k;
  auto str = [](uint64_t v) { return std::to_string(v); };
  for (int i = 0; i < 300; ++i) {
    uint64_t a = rng() % 1000000 + 1, b = rng() % 1000000 + 1, c = rng() % 1000 + 1;
    std::string A = str(a), B = str(b), C = str(c);
    EXPECT_EQ(k.Execute("ggt(" + A + ";" + B + ")"), str(std::gcd(a, b)));
    EXPECT_EQ(k.Execute("ggt(ggt(" + A + ";" + B + ");" + C + ")"),
              str(std::gcd(std::gcd(a, b), c)));
    // gcd(a,b) * lcm(a,b) = a*b gives a check independent of either result alone.
    EXPECT_EQ(k.Execute("ggt(" + A + ";" + B + ")*kgv(" + A + ";" + B + ")"), str(a * b));
    // div and mod must rebuild a: (a div c) * c + (a mod c) = a.
    EXPECT_EQ(k.Execute("div(" + A + ";" + C + ")*" + C + "+mod(" + A + ";" + C + ")"), A);
    EXPECT_EQ(k.Execute("ggt(" + A + ";" + B + ")+kgv(" + A + ";" + C + ")"),
              str(std::gcd(a, b) + std::lcm(a, c)));
  }
}

// ---------------------------------------------------------------------------
// The argument splitter
// ---------------------------------------------------------------------------

struct tSplitCase {
  // Text starting with the "(" of a command's argument list.
  const char* text;
  // Expected arguments, compared only when code is 0.
  std::vector<std::string> args;
  // Characters consumed up to and including the matching ")".
  size_t length;  // when code is 0
  int32_t code;
};

// The split stops at the bracket that closes the first "(": "(4;6)+ggt(1;2)" consumes 5 characters
// and "(x))" consumes 3.
TEST(KonsoleSplitArguments, Table) {
  const std::vector<tSplitCase> cases = {
      {"(4;6)", {"4", "6"}, 5, 0},
      {"(4;6)+ggt(1;2)", {"4", "6"}, 5, 0},
      {"(12;(3+3))", {"12", "(3+3)"}, 10, 0},
      {"((12);18)", {"(12)", "18"}, 9, 0},
      {"(a;b(c;d);e)x", {"a", "b(c;d)", "e"}, 12, 0},
      {"(a;(b;c))", {"a", "(b;c)"}, 9, 0},
      {"(x))", {"x"}, 3, 0},
      {"((1))", {"(1)"}, 5, 0},
      {"()", {""}, 2, 0},
      {"()x", {""}, 2, 0},
      {"(4;)", {"4", ""}, 4, 0},
      {"(4;())", {"4", "()"}, 6, 0},
      // the first character of an argument is never a separator
      {"(;5)", {";5"}, 4, 0},
      {"(4;;5)", {"4", ";5"}, 6, 0},
      {"(1;2", {}, 0, ecBrackets},
      {"(", {}, 0, ecBrackets},
      {"((", {}, 0, ecBrackets},
      {"(()", {}, 0, ecBrackets},
      {"(4;", {}, 0, ecBrackets},
      {"(4;(", {}, 0, ecBrackets},
  };
  for (const tSplitCase& c : cases) {
    tKonsole k;
    size_t length = 0;
    // Splits the text and reports its consumed length through `length`.
    std::vector<std::string> args = k.SplitArguments(c.text, length);
    EXPECT_EQ(k.GetError(), c.code) << c.text;
    // Arguments and length are only checked for rows without an error.
    if (c.code == 0) {
      EXPECT_EQ(args, c.args) << c.text;
      EXPECT_EQ(length, c.length) << c.text;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The self test on temporary reference files
// ---------------------------------------------------------------------------

class KonsoleSelfTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary directory named by process id and test name, so runs side by
  // side cannot share a reference file.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = std::filesystem::temp_directory_path() /
          ("vtr_selftest_" + std::to_string(::getpid()) + "_" + info->name());
    // Removed first in case an earlier run left the directory behind.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    // Only the name is set here; the reference file exists only once a test writes it.
    K.ReferenceFile = (Dir / "Vergleichsdaten.vdd").string();
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  void WriteFile(const std::string& content) {
    // Binary mode keeps the line feeds exactly as written.
    std::ofstream(K.ReferenceFile, std::ios::binary) << content;
  }
  std::string ReadFile() {
    std::ifstream in(K.ReferenceFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool FileThere() { return std::filesystem::exists(K.ReferenceFile); }

  // The report without its timing tail, which must be there.
  static std::string Report(const std::string& answer) {
    // A report ends with this marker, digits and " ms"; "X   ::   Bearbeitungszeit: 12 ms" gives
    // "X".
    const std::string marker = "   ::   Bearbeitungszeit: ";
    const size_t at = answer.rfind(marker);
    // The length check needs at least one digit between the marker and " ms".
    bool ok = at != std::string::npos && answer.size() > at + marker.size() + 3 &&
              answer.compare(answer.size() - 3, 3, " ms") == 0;
    for (size_t i = at + marker.size(); ok && i < answer.size() - 3; ++i)
      ok = answer[i] >= '0' && answer[i] <= '9';
    // A missing or malformed tail returns a text quoting the answer, so the comparison fails and
    // shows what came back.
    return ok ? answer.substr(0, at) : "<no timing in: " + answer + ">";
  }

  std::filesystem::path Dir;
  tKonsole K;
};

// The report of a mode 1 run in which every entry agrees.
const char* const AllAgree = "Konsolenausgabe stimmt mit allen Vergleichsdaten überein.";

TEST_F(KonsoleSelfTest, Mode1AgreementAndTheLineAnswer) {
  // Reference entries are "input#expected answer", one per line.
  WriteFile("ggt(4;6)#2\nkgv(4;6)#12\nistprim(7)#wahr\n");
  EXPECT_EQ(Report(K.SelfTest("", "1")), AllAgree);
  EXPECT_EQ(K.GetError(), 0);
  EXPECT_EQ(Report(K.Execute("selbsttest(x;1)")), AllAgree);
  std::string withRest = K.Execute("selbsttest(egal;1)+1");
  EXPECT_EQ(withRest.rfind(AllAgree, 0), 0u) << withRest;
  // The self-test is a final command, so "+1" stays after the timing tail.
  EXPECT_EQ(withRest.substr(withRest.size() - 5), " ms+1") << "final: the rest of the line stays";
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\nkgv(4;6)#12\nistprim(7)#wahr\n") << "modes 1 and 2 only read";
}

TEST_F(KonsoleSelfTest, Mode1ReportsTheFirstDifferenceFromTheEnd) {
  // Entries run from the last to the first: 1+1 agrees, then mod(7;3) differs and is reported, so
  // the wrong ggt entry above it is never reached.
  WriteFile("ggt(4;6)#3\nkgv(4;6)#12\nmod(7;3)#2\n1+1#2\n");
  EXPECT_EQ(Report(K.SelfTest("x", "1")),
            "Eingabe: mod(7;3); Erwartete Ausgabe: 2; Ausgabe: 1");
  EXPECT_EQ(Report(K.Execute("selbsttest(x;1)")),
            "Eingabe: mod(7;3); Erwartete Ausgabe: 2; Ausgabe: 1");
}

TEST_F(KonsoleSelfTest, Mode1RunsFromTheLastEntryToTheFirst) {
  // The mode switch below acts on the entries above it.
  WriteFile("dezimalbruch(0)#0\n1/3#0,333\n_pi#3,14\ndezimalbruch(3)#3\n1/3#1/3\ndezimalbruch(0)#0\n");
  EXPECT_EQ(Report(K.Execute("selbsttest(x;1)")), AllAgree);
  EXPECT_EQ(K.Decimals, 0);
}

TEST_F(KonsoleSelfTest, Mode2OnlyTheEntriesWithTheFilter) {
  // Mode 2 runs only entries containing the filter text; "nichts" matches none and still reports
  // agreement.
  WriteFile("ggt(4;6)#2\nkgv(4;6)#99\nggt(6;9)#3\n");
  EXPECT_EQ(Report(K.Execute("selbsttest(ggt;2)")),
            "Konsolenausgabe stimmt mit allen Vergleichsdaten, die den Text \"ggt\" enthalten überein.");
  EXPECT_EQ(Report(K.Execute("selbsttest(kgv;2)")),
            "Eingabe: kgv(4;6); Erwartete Ausgabe: 99; Ausgabe: 12");
  EXPECT_EQ(Report(K.Execute("selbsttest(nichts;2)")),
            "Konsolenausgabe stimmt mit allen Vergleichsdaten, die den Text \"nichts\" enthalten überein.");
}

TEST_F(KonsoleSelfTest, AnErrorOfTheLastRunLineBecomesTheAnswer) {
  // The first entry runs last; its error answer agrees, but it is the error
  // that answers the self-test line.
  WriteFile("ggt(a;1)#" + ErrorAnswer(ecNotNatural) + "\nggt(4;6)#2\n");
  EXPECT_EQ(K.Execute("selbsttest(x;1)"), ErrorAnswer(ecNotNatural));
  EXPECT_EQ(Report(K.SelfTest("x", "1")), AllAgree);
  EXPECT_EQ(K.GetError(), ecNotNatural);
  // A difference is executed once more; its error answers the line.
  WriteFile("ggt(4;6)#2\ndiv(1;0)#5\n");
  EXPECT_EQ(K.Execute("selbsttest(x;1)"), ErrorAnswer(ecDivisionByZero));
  EXPECT_EQ(Report(K.SelfTest("x", "1")),
            "Eingabe: div(1;0); Erwartete Ausgabe: 5; Ausgabe: " + ErrorAnswer(ecDivisionByZero));
}

TEST_F(KonsoleSelfTest, Mode3RewritesEveryExpectedAnswer) {
  // The line "ohne Raute" has no "#", and the test expects it rewritten as an empty input with the
  // empty-console error.
  WriteFile("ggt(4;6)#3\nkgv(4;6)#0\nohne Raute\n");
  EXPECT_EQ(Report(K.Execute("selbsttest(x;3)")), "Die Vergleichsdaten wurden überschrieben");
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\nkgv(4;6)#12\n#" + ErrorAnswer(ecEmptyConsole) + "\n");
  EXPECT_EQ(Report(K.Execute("selbsttest(x;1)")), AllAgree);
}

TEST_F(KonsoleSelfTest, Mode4RewritesTheEntriesWithTheFilter) {
  // Only the two ggt entries are recomputed; kgv(4;6)#0 keeps its wrong answer.
  WriteFile("ggt(4;6)#3\nkgv(4;6)#0\nggt(6;9)#0\n");
  EXPECT_EQ(Report(K.Execute("selbsttest(ggt;4)")),
            "Die ausgewählten Vergleichsdaten wurden überschrieben");
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\nkgv(4;6)#0\nggt(6;9)#3\n");
  // No entry contains "mod", so the report says nothing was overwritten and the file stays the
  // same.
  EXPECT_EQ(Report(K.Execute("selbsttest(mod;4)")), "Keine Vergleichsdaten wurden überschrieben.");
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\nkgv(4;6)#0\nggt(6;9)#3\n");
}

TEST_F(KonsoleSelfTest, Mode5AppendsAnEntryEvenWithoutAFile) {
  // Mode 5 runs its first argument, answers with the result and appends "input#answer", creating
  // the file when it is missing.
  ASSERT_FALSE(FileThere());
  EXPECT_EQ(Report(K.Execute("selbsttest(ggt(4;6);5)")), "2");
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\n");
  EXPECT_EQ(Report(K.Execute("selbsttest(kgv(4;6)+1;5)")), "13");
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\nkgv(4;6)+1#13\n");
  // An error answer is recorded, and it answers the line.
  EXPECT_EQ(K.Execute("selbsttest(ggt(a;1);5)"), ErrorAnswer(ecNotNatural));
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\nkgv(4;6)+1#13\nggt(a;1)#" + ErrorAnswer(ecNotNatural) + "\n");
  EXPECT_EQ(Report(K.Execute("selbsttest(x;1)")), AllAgree) << "the first entry runs last";
  EXPECT_EQ(K.Execute("selbsttest(a;2)"), ErrorAnswer(ecNotNatural));
  EXPECT_EQ(Report(K.Execute("selbsttest(kgv;2)")),
            "Konsolenausgabe stimmt mit allen Vergleichsdaten, die den Text \"kgv\" enthalten überein.");
}

TEST_F(KonsoleSelfTest, WithoutAFileModes1To4DoNothing) {
  // Without a reference file, modes 1 and 2 report "" and create nothing.
  for (const char* mode : {"1", "2"}) {
    EXPECT_EQ(Report(K.SelfTest("x", mode)), "") << mode;
    EXPECT_FALSE(FileThere()) << mode;
  }
  for (const char* mode : {"3", "4"}) {
    // Removed before each of modes 3 and 4, so each one is seen to create an empty file by itself.
    std::filesystem::remove(K.ReferenceFile);
    EXPECT_EQ(Report(K.SelfTest("x", mode)), "") << mode;
    EXPECT_EQ(ReadFile(), "") << "mode " << mode << " leaves an empty file";
  }
}

TEST_F(KonsoleSelfTest, AnEmptyFileIsOneEmptyEntry) {
  // An empty file counts as one entry with empty input and empty expected answer.
  WriteFile("");
  EXPECT_EQ(Report(K.SelfTest("x", "1")),
            "Eingabe: ; Erwartete Ausgabe: ; Ausgabe: " + ErrorAnswer(ecEmptyConsole));
  EXPECT_EQ(K.Execute("selbsttest(x;1)"), ErrorAnswer(ecEmptyConsole));
  EXPECT_EQ(Report(K.Execute("selbsttest(1+1;5)")), "2");
  // The empty entry is kept as the "#" line in front of the appended one.
  EXPECT_EQ(ReadFile(), "#\n1+1#2\n");
}

TEST_F(KonsoleSelfTest, OtherModesAndArgumentCounts) {
  WriteFile("ggt(4;6)#2\n");
  // Modes other than 1 to 5, including an empty one, leave the line unchanged as its own answer.
  EXPECT_EQ(K.Execute("selbsttest(x;9)"), "selbsttest(x;9)");
  EXPECT_EQ(K.Execute("selbsttest(x;0)"), "selbsttest(x;0)");
  EXPECT_EQ(K.Execute("selbsttest(x;11)"), "selbsttest(x;11)");
  EXPECT_EQ(K.Execute("selbsttest(x;)"), "selbsttest(x;)");
  EXPECT_EQ(K.Execute("selbsttest(x)"), ErrorAnswer(ecArgumentCount));
  EXPECT_EQ(K.Execute("selbsttest(x;1;2)"), ErrorAnswer(ecArgumentCount));
  EXPECT_EQ(K.Execute("selbsttest(x;1"), ErrorAnswer(ecBrackets));
  // arguments are not evaluated, and commands elsewhere in the line stay
  EXPECT_EQ(K.Execute("ggt(4;6)+selbsttest(x;9)"), "ggt(4;6)+selbsttest(x;9)");
  EXPECT_EQ(ReadFile(), "ggt(4;6)#2\n");
}

TEST_F(KonsoleSelfTest, ASelfTestInsideASelfTestIsRefused) {
  // The nested self-test line is refused with ecBadParameter, which its entry expects, so all
  // entries agree.
  WriteFile("selbsttest(x;1)#" + ErrorAnswer(ecBadParameter) + "\nggt(4;6)#2\n");
  EXPECT_EQ(Report(K.SelfTest("x", "1")), AllAgree);
  EXPECT_EQ(K.Execute("selbsttest(x;1)"), ErrorAnswer(ecBadParameter))
      << "the refused nested line is the last one run";
}

// ---------------------------------------------------------------------------
// The shipped reference data
// ---------------------------------------------------------------------------

TEST(KonsoleReferenceData, EveryShippedEntryAgrees) {
  // VTR_SOURCE_DIR gives the source tree, where the reference data is kept.
  const std::string path = std::string(VTR_SOURCE_DIR) + "/Vergleichsdaten.vdd";
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(path, lines)) << path;
  // More than 50 lines guards against an empty or cut file passing without checks.
  ASSERT_GT(lines.size(), 50u);
  // Entry by entry first, from the last to the first as the self test runs
  // them, so that a failure names its entry.
  tKonsole k;
  // Counts down with "i-- > 0", so the unsigned index never wraps below 0.
  for (size_t i = lines.size(); i-- > 0;) {
    const size_t hash = lines[i].find('#');
    ASSERT_NE(hash, std::string::npos) << "line " << i + 1;
    // Split at the first "#": everything after it, further "#" included, is the expected answer.
    const std::string input = lines[i].substr(0, hash), expected = lines[i].substr(hash + 1);
    EXPECT_EQ(k.Execute(input), expected) << "line " << i + 1 << ": " << input;
  }
  // A second, fresh console runs the whole file, so it does not start in the mode left by `k`.
  tKonsole run;
  run.ReferenceFile = path;
  std::string answer = run.Execute("selbsttest(x;1)");
  EXPECT_EQ(answer.rfind(AllAgree, 0), 0u) << answer;
  EXPECT_EQ(run.Decimals, 0) << "the data leaves the console in exact mode";
}

TEST(KonsoleReferenceData, CoversEveryCommand) {
  const std::string path = std::string(VTR_SOURCE_DIR) + "/Vergleichsdaten.vdd";
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(path, lines));
  // Each command name must appear in the input part of some entry.
  for (const char* name :
       {"selbsttest(", "basiswechsel(", "dezimalbruch(", "diff(", "div(", "entw(", "fakultaet(",
        "ggt(", "istprim(", "kgv(", "loese(", "millerrabinitera(", "millerrabinprim(", "mod(",
        "nueberk(", "numint(", "primdanach(", "primdavor(", "primfaktorzerlegung(",
        "primzahlliste(", "potenzmodulo(", "taylor(", "zufallszahl("}) {
    bool found = false;
    // With no "#" in a line, find gives npos and substr keeps the whole line.
    for (const std::string& l : lines) found = found || l.substr(0, l.find('#')).find(name) != std::string::npos;
    EXPECT_TRUE(found) << name;
  }
  // Each code listed here must occur as an expected error answer after a "#".
  for (int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
    bool found = false;
    for (const std::string& l : lines) found = found || l.find(std::string("#").append(ErrorAnswer(code))) != std::string::npos;
    EXPECT_TRUE(found) << "error " << code;
  }
}
