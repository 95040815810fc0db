// One computation thread of a curve: samples and rasterizes one slice of the
// curve's x interval on its own thread (4 MiB stack) into its own pixel list.
//
// Life cycle: created (suspended), configured (SetIntegralStart), started,
// waited for, read out (GetPixels, GetStats), destroyed, all by one owner
// thread. While it runs it reads only its own fields and the shared,
// read-only point cloud; the wait is the only synchronisation.
#pragma once

#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "graph/raster.h"

class tGraphCom : public QThread, public tCurveRaster {
 public:
  static constexpr unsigned StackBytes = 4194304;

  /// Term thread: `Term` is the curve's term as the console wrote it (the
  /// caller runs the console once per curve); `consoleMs` is that run's time,
  /// counted in t_parser. An empty term makes the thread inactive.
  tGraphCom(bool CreateSuspended, uint8_t Index, const std::string& Term, double IntervalMin,
            double IntervalMax, const tGlobalSet& Settings, int32_t consoleMs = 0);
  /// Point-cloud thread; an empty or missing cloud makes it inactive.
  tGraphCom(bool CreateSuspended, uint8_t Index, std::shared_ptr<const tPointCloud> Points,
            double IntervalMin, double IntervalMax, const tGlobalSet& Settings);
  /// Asks a running thread to stop and waits for it.
  ~tGraphCom() override;
  tGraphCom(const tGraphCom&) = delete;
  tGraphCom& operator=(const tGraphCom&) = delete;

  /// Value of the antiderivative at SliceStartX; makes this an integral job.
  void SetIntegralStart(double value);

  /// The thread body: prepares the term on a kernel of its own, rasterizes,
  /// colours. Runs on the calling thread when called directly.
  virtual void Execute();

  /// The pixel list (the caller may move it out once the thread has ended).
  tPixArray& GetPixels() { return Pixels; }
  tThreadstats GetStats() const;
  /// True when Execute ended by an exception; the pixel list is then empty.
  bool Failed() const { return ExecuteFailed; }
  /// Makes a running Execute stop soon (its pixels so far are kept).
  void RequestStop() { StopFlag.store(true, std::memory_order_relaxed); }
  /// Waits for the thread to end. Read the results only after this: besides
  /// the wait it pairs with the release at the end of run(), an ordering the
  /// race checker sees (it does not look inside Qt's wait).
  void Join();

 protected:
  void run() override;

 private:
  bool ExecuteFailed = false;
  std::atomic<bool> Done{false};
};
