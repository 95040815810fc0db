// Term language: character classes, normalisation, operator classes, parsing.
#include "kernel/u_vtr_kernel.h"

std::string tAnalyse::Normalize(std::string s) { return s; }
