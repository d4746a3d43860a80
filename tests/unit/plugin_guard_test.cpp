#include "PluginGuard.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

void* ChainHead() {
  void* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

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
    EXPECT_FALSE(guard::Run([](void* p) { RaiseException(*static_cast<DWORD*>(p), 0, 0, nullptr); },
                            &code))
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

// A caught overflow uses up the stack's guard page; without a new one the
// next overflow ends the process unseen.
TEST(PluginGuard, CatchesAnyNumberOfStackOverflowsAmongOtherFaults) {
  void* before = ChainHead();
  for (int round = 0; round < 4; ++round) {
    EXPECT_FALSE(guard::Run([](void*) { Overflow(0); }, nullptr)) << "round " << round;
    EXPECT_EQ(ChainHead(), before) << "round " << round;
    EXPECT_FALSE(guard::Run(Fault, nullptr)) << "round " << round;
  }
}

TEST(PluginGuard, AnExceptionTheCalleeHandlesNeverReachesTheGuard) {
  bool innerCaught = false;
  EXPECT_TRUE(guard::Run(
      [](void* p) { *static_cast<bool*>(p) = !guard::Run(Fault, nullptr); }, &innerCaught));
  EXPECT_TRUE(innerCaught);
}

// A frame of the callee's own: its handler must see the unwind.
int g_unwindCalls = 0;
int g_searchCalls = 0;

extern "C" EXCEPTION_DISPOSITION __cdecl CountingHandler(EXCEPTION_RECORD* record, void*, CONTEXT*,
                                                         void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
    ++g_unwindCalls;
  } else {
    ++g_searchCalls;
  }
  return ExceptionContinueSearch;
}

__attribute__((noinline)) void FaultUnderOwnFrame(void*) {
  struct {
    void* next;
    void* handler;
  } frame{ChainHead(), reinterpret_cast<void*>(&CountingHandler)};
  asm volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
  *static_cast<volatile int*>(nullptr) = 1;
  asm volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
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
}  // namespace
