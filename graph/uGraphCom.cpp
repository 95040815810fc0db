/*
 * Runs one slice of a curve on its own thread, for a term, an integral or a point cloud. Each
 * constructor sets the slice up, marks an empty term or cloud inactive, and starts the thread
 * unless suspended. Execute prepares the term on a kernel of its own, then rasterizes. run turns
 * an exception into an empty result and flags completion; Join waits for that flag.
 */
#include "graph/uGraphCom.h"

#include "graph/raster_walk.h"

tGraphCom::tGraphCom(bool CreateSuspended, uint8_t Index, const std::string& Term, double IntervalMin,
                     double IntervalMax, const tGlobalSet& Settings, int32_t consoleMs) {
  // The stack size must be set before start(), which may run at the end of this constructor.
  setStackSize(StackBytes);
  SetupSlice(Index, IntervalMin, IntervalMax, Settings);
  this->Term = Term;
  JobKind = jkTerm;
  if (this->Term.empty()) Active = false;
  t_parser = consoleMs;
  if (!CreateSuspended) start();
}

tGraphCom::tGraphCom(bool CreateSuspended, uint8_t Index, std::shared_ptr<const tPointCloud> Points,
                     double IntervalMin, double IntervalMax, const tGlobalSet& Settings) {
  setStackSize(StackBytes);
  SetupSlice(Index, IntervalMin, IntervalMax, Settings);
  this->Points = std::move(Points);
  if (!this->Points || this->Points->empty()) Active = false;
  JobKind = jkPoints;
  if (!CreateSuspended) start();
}

tGraphCom::~tGraphCom() {
  RequestStop();
  Join();
}

void tGraphCom::Join() {
  wait();
  (void)Done.load(std::memory_order_acquire);
}

void tGraphCom::SetIntegralStart(double value) {
  IntegralStart = value;
  // This must come before the thread starts, since it switches the term job to integral sampling.
  JobKind = jkIntegral;
}

void tGraphCom::Execute() {
  if (!Active) return;
  std::unique_ptr<tAnalyse> kernel;
  // Declared after `kernel`, so it is destroyed first: Kernel is nulled before its tAnalyse is
  // freed.
  struct tKernelRelease {  // Kernel never outlives this call, also on an exception
    tAnalyse*& k;
    ~tKernelRelease() { k = nullptr; }
  } release{Kernel};
  if (JobKind != jkPoints) {
    const int64_t t0 = MicroClock();
    kernel = std::make_unique<tAnalyse>();
    kernel->PrepareTerm(Term);
    Kernel = kernel.get();
    // This adds the preparation time to the console time the constructor stored.
    t_parser += MillisSince(t0);
  }
  Rasterize();
}

void tGraphCom::run() {
  try {
    Execute();
  } catch (...) {
    // An exception must not leave the thread (it would end the program):
    // this slice hands back no pixels.
    ExecuteFailed = true;
    Pixels.clear();
    Coverage.clear();
    Masks32.clear();
    Masks64.clear();
  }
  // This release store pairs with the acquire load in Join, so the results are visible to the
  // owner afterwards.
  Done.store(true, std::memory_order_release);
}

tThreadstats tGraphCom::GetStats() const {
  tThreadstats s;
  s.t_postfx = t_postfx;
  s.t_init = t_init;
  s.t_render = t_render;
  s.t_parser = t_parser;
  s.values = values;
  return s;
}
