// Console lines of any bytes: Execute answers every one without crashing, a
// failing line answers exactly "ERROR: <code> <text>", and an exact answer
// is a fixed point: Execute(answer) == answer.
//
// The number commands compute exactly with no limit but memory (a factorial
// of 10^8, the primes up to 10^12, a Taylor polynomial of order 10^9 are all
// valid lines). Such lines are not what this target looks for, so inputs
// that hand a costly command anything but small plain numbers are skipped.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/UKonsole.h"
#include "platform/random.h"

namespace {

// The costly commands, which of their arguments must be small numbers
// (bit i: argument i) and how large those may be. A derivative's size can
// grow by a factor with every order (diff(x^x*a*b*c*d*e*f;x;9) is valid and
// takes seconds), so orders stay at 4.
struct tCostly {
  const char* Name;
  uint32_t SmallArguments;
  unsigned Max;
};
const tCostly Costly[] = {
    {"fakultaet(", ~0u, 99},     {"nueberk(", ~0u, 99},       {"istprim(", ~0u, 99},
    {"millerrabin", ~0u, 99},    {"primdanach(", ~0u, 99},    {"primdavor(", ~0u, 99},
    {"primzahlliste(", ~0u, 99}, {"primfaktorzerlegung(", ~0u, 99},
    {"potenzmodulo(", ~0u, 99},  {"zufallszahl(", ~0u, 99},   {"numint(", 0b01000, 99},
    {"taylor(", 0b1000, 4},      {"diff(", 0b100, 4},
};

bool SmallNumber(const std::string& a, unsigned max) {
  if (a.empty() || a.size() > 2) return false;
  unsigned value = 0;
  for (char c : a) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= max;
}

// The symbolic commands multiply out and then sort by a quadratic bubble
// sort: (x+y)^4096 is valid and takes seconds. Lines with them keep few
// summands and small exponents: a letter, a digit up to 5, or (-digit).
bool SmallExpansion(const std::string& s) {
  bool symbolic = false;
  for (const char* name : {"entw(", "loese(", "taylor(", "diff("})
    symbolic = symbolic || s.find(name) != std::string::npos;
  if (!symbolic) return true;
  size_t signs = 0, powers = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '+' || c == '-') ++signs;
    if (c != '^') continue;
    ++powers;
    const std::string next = s.substr(i + 1, 4);
    const bool letter = !next.empty() && next[0] >= 'a' && next[0] <= 'z';
    const bool digit = !next.empty() && next[0] >= '0' && next[0] <= '5' &&
                       (next.size() < 2 || next[1] < '0' || next[1] > '9');
    const bool negative = next.size() == 4 && next[0] == '(' && next[1] == '-' &&
                          next[2] >= '0' && next[2] <= '9' && next[3] == ')';
    if (!letter && !digit && !negative) return false;
  }
  return signs <= 6 && powers <= 2;
}

bool Affordable(const std::string& line) {
  std::string s = line;
  tKonsole::RemoveSpaces(s);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Long digit runs make huge numbers even in plain terms fed to commands.
  size_t run = 0;
  for (char c : s) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > 3) return false;
  }
  for (const tCostly& c : Costly) {
    for (size_t pos = s.find(c.Name); pos != std::string::npos; pos = s.find(c.Name, pos + 1)) {
      const size_t open = s.find('(', pos);
      if (open == std::string::npos) break;
      tKonsole splitter;
      size_t length = 0;
      std::vector<std::string> args = splitter.SplitArguments(s.substr(open), length);
      if (splitter.GetError() != 0) continue;  // the line fails on its brackets
      for (size_t i = 0; i < args.size() && i < 32; ++i)
        if ((c.SmallArguments >> i & 1u) && !SmallNumber(args[i], c.Max)) return false;
    }
  }
  return SmallExpansion(s);
}

// True when the answer is an exact term the console wrote: not the text of
// a line that a final command ends (its answer is the line as it stands,
// entw(x)y answers xy), nor a truth value, a decimal or a mode.
bool IsExactTermAnswer(const std::string& line, const std::string& answer, uint16_t decimals) {
  if (answer.empty() || decimals != 0) return false;
  std::string s = line;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  tKonsole::RemoveSpaces(s);  // as Execute does: "selbstte st(" is a command
  for (const char* name : {"selbsttest(", "basiswechsel(", "entw(", "loese(", "numint(", "primfaktorzerlegung(",
                           "primzahlliste(", "taylor(", "istprim(", "millerrabin", "dezimalbruch("})
    if (s.find(name) != std::string::npos) return false;
  // Only lines of the term alphabet: letters, digits, operators, brackets,
  // ";" and "_". The rules read other characters as typed, so their normal
  // forms are no fixed points by design: "[" and "]" close no typed bracket,
  // "," and "." make number texts and names such as ",,fw", NUL is let into
  // names. A closing bracket right before a digit, (1)3 or ggt(4;6)3, is read
  // as an empty node, which is written as nothing.
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("+-*/^();_", c)) || c == '\0')
      return false;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == ')' && s[i + 1] >= '0' && s[i + 1] <= '9') return false;
  return true;
}

char ScratchDir[] = "/tmp/vtr_console_fuzz_XXXXXX";

void RemoveScratch() {
  std::remove((std::string(ScratchDir) + "/Vergleichsdaten.vdd").c_str());
  ::rmdir(ScratchDir);
}

std::string ScratchReferenceFile() {
  static const std::string path = [] {
    if (!::mkdtemp(ScratchDir)) std::abort();
    std::atexit(RemoveScratch);
    return std::string(ScratchDir) + "/Vergleichsdaten.vdd";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  if (!Affordable(line)) return 0;
  tKonsole k;
  // Exact powers up to the kernel's bound take seconds to write out
  // (9^99999999); like the costly commands, they are not what this target
  // looks for.
  k.Kernel.MaxResultBits = 1 << 20;
  // A fixed seed keeps a run repeatable ("zufallszahl(", the random
  // witnesses); nothing else seeds the shared generator.
  RandomSeed(1);
  // Never the reference data of the working directory.
  k.ReferenceFile = ScratchReferenceFile();
  if (line.find("selbsttest(") != std::string::npos) {
    FILE* f = std::fopen(k.ReferenceFile.c_str(), "wb");
    if (!f) std::abort();
    std::fputs("ggt(4;6)#2\n1/3#1/3\ndiff(x^2;x)#2*x\n", f);
    std::fclose(f);
  }
  const std::string answer = k.Execute(line);
  const int32_t code = k.GetError();
  if (code < 0 || code > ErrorCodeCount || k.Decimals > 16) std::abort();
  if (code != 0 && answer != "ERROR: " + std::to_string(code) + " " + tKonsole::ErrorText(code)) {
    std::fprintf(stderr, "console_fuzz: code %d with the answer %s\n", code, answer.c_str());
    std::abort();
  }
  if (code == 0 && IsExactTermAnswer(line, answer, k.Decimals)) {
    // An exact answer is a term in normal form: the console gives it back.
    tKonsole again;
    const std::string same = again.Execute(answer);
    if (same != answer) {
      std::fprintf(stderr, "console_fuzz: %s answers %s, which answers %s\n", line.c_str(), answer.c_str(),
                   same.c_str());
      std::abort();
    }
  }
  return 0;
}
