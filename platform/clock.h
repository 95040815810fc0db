// Wall-clock milliseconds for timing steps.
#pragma once

#include <cstdint>

/// Milliseconds since an arbitrary fixed start, monotonic.
int64_t MilliClock();
