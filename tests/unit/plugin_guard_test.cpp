#include "PluginGuard.h"

#include <windows.h>

#include <gtest/gtest.h>

// What a guarded call must leave as it found it: the head of the exception
// chain on x86; on x86-64, which has none, the stack pointer of the test's
// body, which stays put there after its prologue.
#ifdef _WIN64
#define ChainHead() StackPointer()
__attribute__((always_inline)) inline void* StackPointer() {
  void* sp;
  asm volatile("movq %%rsp, %0" : "=r"(sp));
  return sp;
}
#else
namespace {
void* ChainHead() {
  void* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}
}  // namespace
#endif

// A handler of the callee's own: it must see the search, then the unwind.
int g_unwindCalls = 0;
int g_searchCalls = 0;

extern "C" EXCEPTION_DISPOSITION __cdecl CountingHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
    ++g_unwindCalls;
  } else {
    ++g_searchCalls;
  }
  return ExceptionContinueSearch;
}

#ifdef _WIN64
// x86-64 frames name their handlers in their unwind data: these are written
// out for theirs. ClobberAndFault saves every register a callee must keep,
// wrecks them all and faults; RunKeepingRegisters calls the guard with known
// values in those registers and stores what they hold after it returns.
extern "C" void FaultUnderOwnFrame(void*);
extern "C" void ClobberAndFault(void*);
extern "C" void RunKeepingRegisters(guard::Body body, unsigned long long after[8]);
asm(R"(
  .text
  .globl FaultUnderOwnFrame
  .def FaultUnderOwnFrame; .scl 2; .type 32; .endef
  .seh_proc FaultUnderOwnFrame
FaultUnderOwnFrame:
  .seh_handler CountingHandler, @except, @unwind
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  xorl %eax, %eax
  movl $1, (%rax)
  nop
  addq $40, %rsp
  ret
  .seh_endproc

  .globl ClobberAndFault
  .def ClobberAndFault; .scl 2; .type 32; .endef
  .seh_proc ClobberAndFault
ClobberAndFault:
  pushq %rbx
  .seh_pushreg %rbx
  pushq %rbp
  .seh_pushreg %rbp
  pushq %rsi
  .seh_pushreg %rsi
  pushq %rdi
  .seh_pushreg %rdi
  pushq %r12
  .seh_pushreg %r12
  pushq %r13
  .seh_pushreg %r13
  pushq %r14
  .seh_pushreg %r14
  pushq %r15
  .seh_pushreg %r15
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  xorl %eax, %eax
  xorl %ebx, %ebx
  xorl %ebp, %ebp
  xorl %esi, %esi
  xorl %edi, %edi
  xorl %r12d, %r12d
  xorl %r13d, %r13d
  xorl %r14d, %r14d
  xorl %r15d, %r15d
  movl $1, (%rax)
  nop
  addq $40, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rdi
  popq %rsi
  popq %rbp
  popq %rbx
  ret
  .seh_endproc

  .globl RunKeepingRegisters
  .def RunKeepingRegisters; .scl 2; .type 32; .endef
  .seh_proc RunKeepingRegisters
RunKeepingRegisters:
  pushq %rbx
  .seh_pushreg %rbx
  pushq %rbp
  .seh_pushreg %rbp
  pushq %rsi
  .seh_pushreg %rsi
  pushq %rdi
  .seh_pushreg %rdi
  pushq %r12
  .seh_pushreg %r12
  pushq %r13
  .seh_pushreg %r13
  pushq %r14
  .seh_pushreg %r14
  pushq %r15
  .seh_pushreg %r15
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  movq %rdx, 32(%rsp)
  movabsq $0x1111111111111111, %rbx
  movabsq $0x2222222222222222, %rbp
  movabsq $0x3333333333333333, %rsi
  movabsq $0x4444444444444444, %rdi
  movabsq $0x5555555555555555, %r12
  movabsq $0x6666666666666666, %r13
  movabsq $0x7777777777777777, %r14
  movabsq $0x8888888888888888, %r15
  xorl %edx, %edx
  xorl %r8d, %r8d
  call _ZN5guard3RunEPFvPvES0_PFbPKvE
  movq 32(%rsp), %rax
  movq %rbx, 0(%rax)
  movq %rbp, 8(%rax)
  movq %rsi, 16(%rax)
  movq %rdi, 24(%rax)
  movq %r12, 32(%rax)
  movq %r13, 40(%rax)
  movq %r14, 48(%rax)
  movq %r15, 56(%rax)
  addq $40, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rdi
  popq %rsi
  popq %rbp
  popq %rbx
  ret
  .seh_endproc
)");
#else
extern "C" __attribute__((noinline)) void FaultUnderOwnFrame(void*) {
  struct {
    void* next;
    void* handler;
  } frame{ChainHead(), reinterpret_cast<void*>(&CountingHandler)};
  asm volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
  *static_cast<volatile int*>(nullptr) = 1;
  asm volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
}
#endif

namespace {

void Fault(void*) { *static_cast<volatile int*>(nullptr) = 1; }

__attribute__((noinline)) int Recurse(int depth) {
  volatile int local = depth;
  if (depth == 0) {
    *static_cast<volatile int*>(nullptr) = local;
    return 0;
  }
  return Recurse(depth - 1) + local;
}

TEST(PluginGuard, ANormalReturnIsSuccess) {
  int calls = 0;
  EXPECT_TRUE(guard::Run([](void* p) { ++*static_cast<int*>(p); }, &calls));
  EXPECT_EQ(calls, 1);
}

TEST(PluginGuard, CatchesFaultsAndRaisedExceptionsAndRestoresTheChain) {
  void* before = ChainHead();
  EXPECT_FALSE(guard::Run(Fault, nullptr));
  EXPECT_EQ(ChainHead(), before);

  for (DWORD code : {0xE06D7363u, 0x0EEDFADEu, 0xC0000094u, 0x20000001u, 0xC00000FDu}) {
    EXPECT_FALSE(guard::Run([](void* p) { RaiseException(*static_cast<DWORD*>(p), 0, 0, nullptr); }, &code))
        << std::hex << code;
    EXPECT_EQ(ChainHead(), before);
  }

  EXPECT_FALSE(guard::Run([](void*) { Recurse(200); }, nullptr));
  EXPECT_EQ(ChainHead(), before);
}

volatile int g_stopAt = -1;  // never reached: the stack runs out first

__attribute__((noinline)) int Overflow(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (depth == g_stopAt) return 0;
  return Overflow(depth + 1) + page[0];
}

// Frames with something to destroy name the C++ runtime's handler, which the
// dispatch of an overflow runs, frame by frame, on what is left of the stack
// before the guard's handler is reached.
struct Cleanup {
  ~Cleanup() { g_stopAt = g_stopAt; }
};

// Small frames: the stack runs out right at the guard page, leaving the
// dispatch no more than what the system keeps for it.
__attribute__((noinline)) int OverflowUnderCleanups(int depth) {
  Cleanup cleanup;
  volatile char bytes[64];
  bytes[0] = static_cast<char>(depth);
  if (depth == g_stopAt) return 0;
  return OverflowUnderCleanups(depth + 1) + bytes[0];
}

// A caught overflow uses up the stack's guard page; without a new one the
// next overflow ends the process unseen.
TEST(PluginGuard, CatchesAnyNumberOfStackOverflowsAmongOtherFaults) {
  void* before = ChainHead();
  // The first overflow of the process under cleanups: the room for its
  // dispatch must be there before any overflow.
  for (int round = 0; round < 4; ++round) {
    EXPECT_FALSE(guard::Run([](void*) { OverflowUnderCleanups(0); }, nullptr)) << "round " << round;
    EXPECT_EQ(ChainHead(), before) << "round " << round;
    EXPECT_FALSE(guard::Run([](void*) { Overflow(0); }, nullptr)) << "round " << round;
    EXPECT_EQ(ChainHead(), before) << "round " << round;
    EXPECT_FALSE(guard::Run(Fault, nullptr)) << "round " << round;
  }
}

TEST(PluginGuard, AnExceptionTheCalleeHandlesNeverReachesTheGuard) {
  bool innerCaught = false;
  EXPECT_TRUE(guard::Run([](void* p) { *static_cast<bool*>(p) = !guard::Run(Fault, nullptr); }, &innerCaught));
  EXPECT_TRUE(innerCaught);
}

TEST(PluginGuard, UnwindsTheCalleesFrames) {
  g_unwindCalls = g_searchCalls = 0;
  void* before = ChainHead();
  EXPECT_FALSE(guard::Run(FaultUnderOwnFrame, nullptr));
  EXPECT_EQ(g_searchCalls, 1);
  EXPECT_EQ(g_unwindCalls, 1);
  EXPECT_EQ(ChainHead(), before);
}

// The dispatch guard leaves the host's own faults to the system: what it
// does not take must reach the handlers above it untouched.
const void* g_faultAddress = nullptr;

TEST(PluginGuard, AnExceptionTheGuardDoesNotTakeGoesOnToTheHandlersAbove) {
  g_faultAddress = nullptr;
  bool innerReturned = false;
  void* before = ChainHead();
  EXPECT_FALSE(guard::Run(
      [](void* p) {
        guard::Run(Fault, nullptr, [](const void* address) {
          g_faultAddress = address;
          return false;
        });
        *static_cast<bool*>(p) = true;
      },
      &innerReturned));
  EXPECT_FALSE(innerReturned) << "the inner guard caught what it did not take";
  EXPECT_EQ(ChainHead(), before);
  // The address is the faulting instruction's, in this module.
  HMODULE module = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 static_cast<const char*>(g_faultAddress), &module));
  EXPECT_EQ(module, GetModuleHandleA(nullptr));

  EXPECT_FALSE(guard::Run(Fault, nullptr, [](const void*) { return true; }));
  EXPECT_EQ(ChainHead(), before);
}
// Real faults, not raised ones: each comes from the processor (under Wine,
// from a signal), not from RaiseException.
volatile int g_zero = 0;
volatile int g_one = 1;  // a constant 1 / x compiles to no division at all

struct FaultCase {
  const char* name;
  guard::Body body;
};

class PluginGuardFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PluginGuardFault, IsCaughtAndTheNextCallRuns) {
  void* before = ChainHead();
  EXPECT_FALSE(guard::Run(GetParam().body, nullptr));
  EXPECT_EQ(ChainHead(), before);
  int calls = 0;
  EXPECT_TRUE(guard::Run([](void* p) { ++*static_cast<int*>(p); }, &calls));
  EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PluginGuardFault,
                         ::testing::Values(FaultCase{"AccessViolation", Fault},
                                           FaultCase{"ReadOfAFreedPage",
                                                     [](void*) {
                                                       void* page =
                                                           VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
                                                       VirtualFree(page, 0, MEM_RELEASE);
                                                       g_zero = *static_cast<volatile int*>(page);
                                                     }},
                                           FaultCase{"IntegerDivideByZero", [](void*) { g_zero = g_one / g_zero; }},
                                           FaultCase{"IllegalInstruction", [](void*) { asm volatile("ud2"); }},
                                           FaultCase{"Breakpoint", [](void*) { asm volatile("int3"); }}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

#ifdef _WIN64
// The unwind restores the registers a callee must keep from the callee's
// frames; a guard that only reset the stack would hand back its wreckage.
TEST(PluginGuard, TheCallerKeepsItsRegistersAfterACaughtFault) {
  unsigned long long after[8] = {};
  RunKeepingRegisters(ClobberAndFault, after);
  const unsigned long long expected[8] = {0x1111111111111111, 0x2222222222222222, 0x3333333333333333,
                                          0x4444444444444444, 0x5555555555555555, 0x6666666666666666,
                                          0x7777777777777777, 0x8888888888888888};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(after[i], expected[i]) << "register " << i;
}
#endif

}  // namespace
