// The console interpreter: one line of text in, one line of answer out.
// Commands written like functions (ggt(12;18), diff(x^3;x)) are replaced by
// their results, innermost arguments first; what is left is evaluated as a
// term and written exactly or with a chosen number of decimals.
// Plain C++, no Qt.
//
// One tKonsole object belongs to one thread. Failures end as a code in Error
// (the kernel's table) and the answer "ERROR: <code> <text>"; no exception
// leaves a public method.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "console/u_vtr_numerik.h"
#include "kernel/u_vtr_kernel.h"

/// The self test's reference data in the working directory: one entry per
/// line, input + "#" + expected answer.
inline constexpr const char* ReferenceDataFileName = "Vergleichsdaten.vdd";

/// Deepest nesting of commands inside command arguments; deeper lines are
/// refused with code 5. Every level holds a copy of its arguments, so the
/// bound also keeps the memory of a long line in check.
inline constexpr int MaxCommandDepth = 256;

class tKonsole {
 public:
  uint16_t Error = 0;
  /// 0: exact answers; 1..16: decimals with that many significant digits.
  /// Kept from line to line.
  uint16_t Decimals = 0;
  tAnalyse Kernel;
  tNumerik Numerics;
  /// Where SelfTest reads and writes its reference data.
  std::string ReferenceFile = ReferenceDataFileName;

  /// Creates the kernel and numerics objects; Error and Decimals 0.
  tKonsole() = default;
  tKonsole(const tKonsole&) = delete;
  tKonsole& operator=(const tKonsole&) = delete;

  int32_t GetError() const { return Error; }

  /// German text of the codes 1..20, "" for any other code.
  static std::string ErrorText(int32_t code);

  /// Answers one line. Resets every error code first; on failure the answer
  /// is "ERROR: " + code + " " + ErrorText(code) and GetError tells the code.
  /// Sets 14 for an empty line, 5 for brackets nested deeper than
  /// MaxTermDepth (no term that deep can be evaluated), 5, 8, 9, 18 in
  /// Dispatch, 12 when a computation runs out of memory, and passes the codes
  /// of the commands and of the term evaluation through.
  std::string Execute(std::string line);

  /// A flag another thread may set to abandon the running line (Esc in the
  /// main window): long number computations then stop and the line answers
  /// code 12. Null for none; the caller owns the flag.
  void SetCancelFlag(const std::atomic<bool>* flag) { Kernel.Cancel = flag; }

  /// Replaces the commands of `s` (changed in place) by their results, then
  /// evaluates what is left as a term, with Decimals digits, unless a final
  /// command was met. Command arguments are evaluated exactly. ""
  /// when Error is set: 5 unbalanced command brackets or commands nested
  /// deeper than MaxCommandDepth, 8 a wrong argument count, the codes of
  /// SetDecimals and those of the commands and the kernel.
  std::string Dispatch(std::string& s);

  /// Splits the argument text of a command; `t` starts with the command's
  /// "(". `length` receives the number of characters up to and including
  /// the closing bracket. Arguments are separated by ";" at the top level
  /// only. Unbalanced brackets: code 5.
  std::vector<std::string> SplitArguments(const std::string& t, size_t& length);

  /// "dezimalbruch(": sets Decimals from a digit text and answers the mode in
  /// decimal. Code 9 for an empty text or a non-digit, 18 above 16; the mode
  /// stays unchanged then.
  std::string SetDecimals(const std::string& d);

  /// "selbsttest(": runs, checks or rewrites the reference data (modes "1" to
  /// "5") through Execute on this object, and reports with the time taken.
  /// A self test started from inside a running one sets code 6 and does
  /// nothing. Error ends as the last nested Execute left it.
  std::string SelfTest(const std::string& filter, const std::string& mode);

  /// Deletes every space.
  static void RemoveSpaces(std::string& s);

 private:
  int DispatchDepth = 0;
  bool SelfTestRunning = false;

  /// Dispatch writing the plain term with `digits` digits (0: exactly).
  std::string DispatchPart(std::string& s, uint16_t digits);
  /// SplitArguments on the text of `s` from position `open` (a "(") on,
  /// without copying it.
  std::vector<std::string> SplitArgumentsAt(const std::string& s, size_t open, size_t& length);
  /// The self-test step of Dispatch, before any other command: the
  /// "selbsttest(" at `pos`.
  void DispatchSelfTest(std::string& s, size_t pos);
  /// The passes of Dispatch over the command table; true when a final
  /// command was met.
  bool ReplaceCommands(std::string& s);
  /// Runs the command of table row `row` on its arguments; "" and the code in
  /// Error on failure.
  std::string RunCommand(size_t row, const std::vector<std::string>& args);
  /// Normalize, ParseTerm, Simplify, FormatTerm with `digits` digits.
  std::string EvaluateTerm(const std::string& s, uint16_t digits);
};
