/* The block that startup_bench creates and the probe plug-in writes. */
#ifndef PELL_BENCH_STAMP_H
#define PELL_BENCH_STAMP_H

#define PELL_STAMP_NAME "Local\\PellBenchStamp"

struct PellStamp {
  volatile LONGLONG listLoad; /* QueryPerformanceCounter at ListLoad entry */
  volatile LONG calls;
};

#endif
