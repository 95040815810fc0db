// Kernel object lifecycle, the error table and the tree primitives that every
// other topic builds on.
#include "kernel/u_vtr_kernel.h"

#include "platform/random.h"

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

tAnalyse::tAnalyse() { RandomReseed(); }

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

PTermTyp tAnalyse::NewNumber(const GRaZTyp& value) {
  auto* t = new TermTyp;
  t->Kind = tkNumber;
  t->Value = value;
  return t;
}

PTermTyp tAnalyse::NewName(const std::string& name) {
  auto* t = new TermTyp;
  t->Kind = tkName;
  t->Name = name;
  t->IsConstant = name == "_pi" || name == "_e";
  return t;
}

// Both walks keep their own stack, so a degenerate tree (a chain of a
// million sums) cannot overflow the machine stack.
void tAnalyse::FreeTerm(PTermTyp& T) {
  std::vector<PTermTyp> pending;
  if (T) pending.push_back(T);
  T = nullptr;
  while (!pending.empty()) {
    PTermTyp t = pending.back();
    pending.pop_back();
    if (HasChildren(t->Kind) || IsFunctionKind(t->Kind)) {
      if (t->Left) pending.push_back(t->Left);
      if (t->Right) pending.push_back(t->Right);
    }
    delete t;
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
