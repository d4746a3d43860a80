#pragma once
// The floating-point control state a plug-in may change for itself: some
// runtimes unmask exceptions, and the next operation of the host or the
// system would raise. Each side runs with its own.
#include <cstdint>

struct FpuState {
  uint16_t x87;
  uint32_t mxcsr;
};

inline FpuState SaveFpu() {
  FpuState s;
  asm volatile("fnstcw %0" : "=m"(s.x87));
  asm volatile("stmxcsr %0" : "=m"(s.mxcsr));
  return s;
}

// Pending exceptions are cleared first: under an unmasked control word they
// would be raised by the next operation.
inline void LoadFpu(const FpuState& s) {
  asm volatile("fnclex\n\tfldcw %0" : : "m"(s.x87));
  asm volatile("ldmxcsr %0" : : "m"(s.mxcsr));
}
