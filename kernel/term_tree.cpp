// Kernel object lifecycle, the error table and the tree primitives that every
// other topic builds on.
#include <utility>
#include <vector>

#include "kernel/u_vtr_kernel.h"

namespace {

const char* const ErrorTexts[ErrorCodeCount + 1] = {
    "",
    "Division durch 0",
    "Die Funktion für die übergebenen Parameter nicht definiert",
    "Unbekannte Funktion",
    "Fehler mit der Verknüpfung (+,-,*,/,^)",
    "Eingabefehler bzgl. der Klammersetzung",
    "Übergabeparameter zum Berechnen des Funktionswertes nicht geeignet.",
    "Das Argument muss eine natürliche Zahl sein",
    "Unpassende Anzahl an übergebenen Parametern",
    "Eines der Zeichen ist nicht erlaubt",
    "Bei der numerischen Integration darf die Funktion nur von einer Variablen abhängen.",
    "Numerische Integration: Unbekannte Option.",
    "Ungültiger Zahlenbereich",
    "Wurzel aus einer negativen Zahl",
    "Die Eingabe der Konsole ist leer",
    "Argument muss eine Zahl sein",
    "Eigabefehler MillerRabinPrim. Es muss gelten: Zahl>0; Zahl mod 2 = 1; Zahl>Zeuge>1",
    "Zahlumwandlung ist mißglückt.",
    "Dezimalbrüche können mit maximal 16 Stellen Genauigkeit ausgegeben werden.",
    "Argument muss eine Gleichung sein",
    "Bei Binomialkoeffizienten (N über K) muss N>K>=0 sein.",
};

bool HasChildren(uint32_t kind) { return kind == tkSum || kind == tkProduct || kind == tkPower; }

}  // namespace

const char* KernelErrorText(int32_t code) {
  if (code < 1 || code > ErrorCodeCount) return "";
  return ErrorTexts[code];
}

const char* const FunctionNames[29] = {
    "ln",     "exp",    "sin",    "cos",    "tan",    "cot",    "sec",    "csc",
    "abs",    "sign",   "sinh",   "cosh",   "tanh",   "coth",   "sech",   "csch",
    "sqrt",   "arcsin", "arccos", "arctan", "arccot", "arcsec", "arccsc", "arsinh",
    "arcosh", "artanh", "arcoth", "arsech", "arcsch",
};

void tTermDeleter::operator()(TermTyp* t) const {
  if (t) tAnalyse::FreeTerm(t);
}

// The process-wide random generator is seeded once, at program start, not
// here: a kernel made after a test's RandomSeed must not undo it.
tAnalyse::tAnalyse() = default;

tAnalyse::~tAnalyse() {
  if (PlotTerm) FreeTerm(PlotTerm);
}

PTermTyp tAnalyse::NewNode(uint32_t kind, PTermTyp left, PTermTyp right) {
  auto* t = new TermTyp;
  t->Kind = kind;
  t->Left = left;
  t->Right = right;
  return t;
}

// The fields are filled while a holder owns the node: copying a value or a
// name may run out of memory, and the node must not leak then.
PTermTyp tAnalyse::NewNumber(const GRaZTyp& value) {
  tTermPtr t(new TermTyp);
  t->Kind = tkNumber;
  t->Value = value;
  return t.release();
}

PTermTyp tAnalyse::NewName(const std::string& name) {
  tTermPtr t(new TermTyp);
  t->Kind = tkName;
  t->Name = name;
  t->IsConstant = name == "_pi" || name == "_e";
  return t.release();
}

// Both walks keep their own stack, so a degenerate tree (a chain of a
// million sums) cannot overflow the machine stack.
namespace {

// Makes a node about to be freed a plain binary node: the links its kind
// does not use are cleared, and the kind says "both links are children"
// from now on, so a second call changes nothing.
void MakeBinary(PTermTyp n) {
  if (!HasChildren(n->Kind)) {
    if (!IsFunctionKind(n->Kind)) n->Left = nullptr;
    n->Right = nullptr;
  }
  n->Kind = tkSum;
}

}  // namespace

// Frees without any allocation, so it is safe in destructors and while an
// exception (out of memory) unwinds: right rotations turn the tree into a
// list along Right links, which is freed node by node.
void tAnalyse::FreeTerm(PTermTyp& T) {
  PTermTyp t = std::exchange(T, nullptr);
  if (t) MakeBinary(t);
  while (t) {
    if (PTermTyp l = t->Left) {
      MakeBinary(l);
      t->Left = l->Right;
      l->Right = t;
      t = l;
    } else {
      PTermTyp next = t->Right;
      delete t;
      t = next;
      if (t) MakeBinary(t);
    }
  }
}

PTermTyp tAnalyse::CopyTerm(const TermTyp* t) {
  if (!t) return nullptr;
  auto cloneNode = [](const TermTyp* src) {
    auto* n = new TermTyp(*src);
    n->Left = nullptr;
    n->Right = nullptr;
    return n;
  };
  PTermTyp root = cloneNode(t);
  // (source, copy) pairs whose children still need copying
  std::vector<std::pair<const TermTyp*, PTermTyp>> pending{{t, root}};
  while (!pending.empty()) {
    auto [src, dst] = pending.back();
    pending.pop_back();
    if (!HasChildren(src->Kind) && !IsFunctionKind(src->Kind)) continue;
    if (src->Left) {
      dst->Left = cloneNode(src->Left);
      pending.push_back({src->Left, dst->Left});
    }
    if (src->Right && HasChildren(src->Kind)) {
      dst->Right = cloneNode(src->Right);
      pending.push_back({src->Right, dst->Right});
    }
  }
  return root;
}
