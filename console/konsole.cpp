// The console interpreter: the line, the command-replacement passes, the
// argument splitter and the decimal mode. The self test is in selftest.cpp.
#include <algorithm>
#include <cstring>
#include <exception>

#include "console/UKonsole.h"

namespace {

enum tCommandId {
  cmSelfTest,
  cmChangeBase,
  cmDecimals,
  cmDiff,
  cmDiv,
  cmExpand,
  cmFactorial,
  cmGcd,
  cmIsPrime,
  cmLcm,
  cmSolve,
  cmMillerRabinIterate,
  cmMillerRabinPrime,
  cmMod,
  cmBinomial,
  cmNumInt,
  cmNextPrime,
  cmPrevPrime,
  cmPrimeFactors,
  cmPrimeList,
  cmPowerMod,
  cmTaylor,
  cmRandom,
};

constexpr uint32_t AllArguments = 0xFFFFFFFFu;

struct tCommandRow {
  const char* Name;       // with its opening bracket
  tCommandId Id;
  int MinArgs, MaxArgs;
  uint32_t Dispatched;    // bit i: argument i goes through Dispatch first
  bool Bracketed;         // result inserted as "(" + result + ")"
  bool Final;             // the line's answer is the text as it stands
};

// The search order of the passes. "selbsttest(" is handled before the
// passes and only stands here to complete the table.
const tCommandRow Commands[] = {
    {"selbsttest(", cmSelfTest, 2, 2, 0, false, true},
    {"basiswechsel(", cmChangeBase, 3, 3, 0b011, false, true},
    {"dezimalbruch(", cmDecimals, 1, 1, 0, true, false},
    {"diff(", cmDiff, 2, 3, AllArguments, true, false},
    {"div(", cmDiv, 2, 2, AllArguments, true, false},
    {"entw(", cmExpand, 1, 1, AllArguments, false, true},
    {"fakultaet(", cmFactorial, 1, 1, AllArguments, true, false},
    {"ggt(", cmGcd, 2, 2, AllArguments, true, false},
    {"istprim(", cmIsPrime, 1, 1, AllArguments, true, false},
    {"kgv(", cmLcm, 2, 2, AllArguments, true, false},
    {"loese(", cmSolve, 2, 2, 0, false, true},
    {"millerrabinitera(", cmMillerRabinIterate, 2, 2, AllArguments, true, false},
    {"millerrabinprim(", cmMillerRabinPrime, 2, 2, AllArguments, true, false},
    {"mod(", cmMod, 2, 2, AllArguments, true, false},
    {"nueberk(", cmBinomial, 2, 2, AllArguments, true, false},
    {"numint(", cmNumInt, 4, 5, 0b11001, false, true},
    {"primdanach(", cmNextPrime, 1, 1, AllArguments, true, false},
    {"primdavor(", cmPrevPrime, 1, 1, AllArguments, true, false},
    {"primfaktorzerlegung(", cmPrimeFactors, 1, 1, AllArguments, false, true},
    {"primzahlliste(", cmPrimeList, 2, 2, AllArguments, false, true},
    {"potenzmodulo(", cmPowerMod, 3, 3, AllArguments, true, false},
    {"taylor(", cmTaylor, 4, 4, AllArguments, false, true},
    {"zufallszahl(", cmRandom, 1, 1, AllArguments, true, false},
};
constexpr size_t CommandCount = sizeof(Commands) / sizeof(Commands[0]);

const char SelfTestName[] = "selbsttest(";

// Depth of the character that follows "(" or ";" in an argument text: the
// first character of an argument may itself open or close a bracket.
int DepthAfterSeparator(char c) { return c == '(' ? 2 : c == ')' ? 0 : 1; }

// Counts one level of command nesting for as long as it lives.
class tDepthGuard {
 public:
  explicit tDepthGuard(int& depth) : Depth(depth) { ++Depth; }
  ~tDepthGuard() { --Depth; }
  tDepthGuard(const tDepthGuard&) = delete;
  tDepthGuard& operator=(const tDepthGuard&) = delete;

 private:
  int& Depth;
};

// Frees a tree that the kernel may replace in place, on every way out.
class tTreeGuard {
 public:
  explicit tTreeGuard(PTermTyp& tree) : Tree(tree) {}
  ~tTreeGuard() {
    if (Tree) tAnalyse::FreeTerm(Tree);
  }
  tTreeGuard(const tTreeGuard&) = delete;
  tTreeGuard& operator=(const tTreeGuard&) = delete;

 private:
  PTermTyp& Tree;
};

}  // namespace

std::string tKonsole::ErrorText(int32_t code) { return KernelErrorText(code); }

void tKonsole::RemoveSpaces(std::string& s) { std::erase(s, ' '); }

std::string tKonsole::Execute(std::string line) {
  Kernel.ClearError();
  Numerics.ClearError();
  Error = 0;
  std::string result;
  if (line.empty()) {
    Error = ecEmptyConsole;
  } else {
    RemoveSpaces(line);
    if (tAnalyse::MaxBracketDepth(line) > MaxTermDepth) {
      Error = ecBrackets;
    } else {
      // Nothing may escape a console line; a computation that runs out of
      // memory counts as a number out of range.
      try {
        result = Dispatch(line);
      } catch (const std::exception&) {
        Error = ecNumberRange;
      }
    }
  }
  if (Error == 0) Error = static_cast<uint16_t>(Kernel.GetError());
  if (Error != 0) result = "ERROR: " + std::to_string(Error) + " " + ErrorText(Error);
  return result;
}

std::vector<std::string> tKonsole::SplitArguments(const std::string& t, size_t& length) {
  return SplitArgumentsAt(t, 0, length);
}

std::vector<std::string> tKonsole::SplitArgumentsAt(const std::string& s, size_t open,
                                                    size_t& length) {
  // p walks the text after the "(" at `open`; the walk stops at the bracket
  // that brings the depth to 0 or at the last character of the text.
  const size_t n = s.size();
  auto at = [&](size_t i) { return i < n ? s[i] : '\0'; };
  std::vector<std::string> args(1);
  size_t p = open + 1;
  int depth = DepthAfterSeparator(at(p));
  size_t argStart = p;
  while (depth != 0 && p + 1 < n) {
    ++p;
    const char c = s[p];
    if (c == ';' && depth == 1) {
      args.back().assign(s, argStart, p - argStart);
      args.emplace_back();
      ++p;
      argStart = p;
      depth = DepthAfterSeparator(at(p));
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
  // The current argument runs up to, not including, the character at p.
  if (argStart < n && p > argStart) args.back().assign(s, argStart, p - argStart);
  if (depth != 0) Error = ecBrackets;
  length = p - open + 1;
  return args;
}

std::string tKonsole::SetDecimals(const std::string& d) {
  if (d.empty()) {
    Error = ecBadCharacter;
    return "";
  }
  for (char c : d)
    if (c < '0' || c > '9') {
      Error = ecBadCharacter;
      return "";
    }
  size_t first = d.find_first_not_of('0');
  std::string digits = first == std::string::npos ? "0" : d.substr(first);
  if (digits.size() > 2 || std::stoi(digits) > 16) {
    Error = ecTooManyDigits;
    return "";
  }
  Decimals = static_cast<uint16_t>(std::stoi(digits));
  return std::to_string(Decimals);
}

std::string tKonsole::Dispatch(std::string& s) { return DispatchPart(s, Decimals); }

std::string tKonsole::DispatchPart(std::string& s, uint16_t digits) {
  tDepthGuard guard(DispatchDepth);
  // The line itself is the first level; each command argument one more.
  if (DispatchDepth > MaxCommandDepth + 1) {
    Error = ecBrackets;
    return "";
  }
  bool final = false;
  const size_t selfTest = s.find(SelfTestName);
  if (selfTest != std::string::npos) {
    DispatchSelfTest(s, selfTest);
    final = true;
  } else {
    final = ReplaceCommands(s);
  }
  if (Error != 0) return "";
  if (final) return s;
  return EvaluateTerm(s, digits);
}

void tKonsole::DispatchSelfTest(std::string& s, size_t pos) {
  const size_t open = pos + std::strlen(SelfTestName) - 1;
  size_t length = 0;
  std::vector<std::string> args = SplitArgumentsAt(s, open, length);
  if (Error != 0) return;
  if (args.size() != 2) {
    Error = ecArgumentCount;
    return;
  }
  // Any other mode leaves the line as it is.
  if (args[1].size() != 1 || args[1][0] < '1' || args[1][0] > '5') return;
  s.erase(pos, open - pos + length);
  std::string report = SelfTest(args[0], args[1]);
  s.insert(pos, report);
}

bool tKonsole::ReplaceCommands(std::string& s) {
  bool final = false;
  for (bool replaced = true; replaced;) {
    replaced = false;
    for (size_t row = 1; row < CommandCount; ++row) {
      const tCommandRow& cmd = Commands[row];
      const size_t pos = s.find(cmd.Name);
      if (pos == std::string::npos) continue;
      const size_t open = pos + std::strlen(cmd.Name) - 1;
      size_t length = 0;
      std::vector<std::string> args = SplitArgumentsAt(s, open, length);
      // Arguments are evaluated exactly whatever the decimal mode: the
      // commands need exact numbers and terms, not their decimal text.
      for (size_t i = 0; i < args.size() && Error == 0; ++i)
        if (i < 32 && (cmd.Dispatched >> i & 1u)) args[i] = DispatchPart(args[i], 0);
      if (Error == 0 && Kernel.GetError() != 0) Error = static_cast<uint16_t>(Kernel.GetError());
      if (Error != 0) return final;
      const int count = static_cast<int>(args.size());
      if (count < cmd.MinArgs || count > cmd.MaxArgs) {
        Error = ecArgumentCount;
        return final;
      }
      s.erase(pos, open - pos + length);
      std::string result = RunCommand(row, args);
      // The first failing command ends the line.
      if (Error != 0) return final;
      s.insert(pos, cmd.Bracketed ? "(" + result + ")" : result);
      if (cmd.Final) final = true;
      replaced = true;
    }
  }
  return final;
}

std::string tKonsole::RunCommand(size_t row, const std::vector<std::string>& a) {
  tAnalyse& k = Kernel;
  std::string r;
  switch (Commands[row].Id) {
    case cmSelfTest: break;  // handled by DispatchSelfTest
    case cmChangeBase: r = k.ChangeBaseCommand(a[0], a[1], a[2]); break;
    case cmDecimals: return SetDecimals(a[0]);
    case cmDiff: r = a.size() == 2 ? k.DiffCommand(a[0], a[1]) : k.DiffCommand(a[0], a[1], a[2]); break;
    case cmDiv: r = k.DivCommand(a[0], a[1]); break;
    case cmExpand: r = k.ExpandCommand(a[0]); break;
    case cmFactorial: r = k.FactorialCommand(a[0]); break;
    case cmGcd: r = k.GcdCommand(a[0], a[1]); break;
    case cmIsPrime: r = k.IsPrimeCommand(a[0]); break;
    case cmLcm: r = k.LcmCommand(a[0], a[1]); break;
    case cmSolve: r = k.SolveCommand(a[0], a[1]); break;
    case cmMillerRabinIterate:
    case cmMillerRabinPrime: r = k.MillerRabinCommand(a[0], a[1]); break;
    case cmMod: r = k.ModCommand(a[0], a[1]); break;
    case cmBinomial: r = k.BinomialCommand(a[0], a[1]); break;
    case cmNumInt:
      r = Numerics.NumInt(a[0], a[1], a[2], a[3], a.size() == 5 ? a[4] : "wahr");
      if (Numerics.GetError() != 0) Error = static_cast<uint16_t>(Numerics.GetError());
      return r;
    case cmNextPrime: r = k.NextPrimeCommand(a[0]); break;
    case cmPrevPrime: r = k.PrevPrimeCommand(a[0]); break;
    case cmPrimeFactors: r = k.PrimeFactorsCommand(a[0]); break;
    case cmPrimeList: r = k.PrimeListCommand(a[0], a[1]); break;
    case cmPowerMod: r = k.PowerModCommand(a[0], a[1], a[2]); break;
    case cmTaylor: r = k.TaylorCommand(a[0], a[1], a[2], a[3]); break;
    case cmRandom: r = k.RandomCommand(a[0]); break;
  }
  if (k.GetError() != 0) Error = static_cast<uint16_t>(k.GetError());
  return r;
}

std::string tKonsole::EvaluateTerm(const std::string& s, uint16_t digits) {
  std::string normal = Kernel.Normalize(s);
  std::string text;
  if (Kernel.GetError() == 0) {
    PTermTyp tree = Kernel.ParseTerm(normal);
    tTreeGuard guard(tree);
    if (Kernel.GetError() == 0) Kernel.Simplify(tree);
    if (Kernel.GetError() == 0) text = Kernel.FormatTerm(tree, digits);
  }
  Error = static_cast<uint16_t>(Kernel.GetError());
  return Error == 0 ? text : "";
}
