#include "PluginGuard.h"

#include <windows.h>

namespace guard {

namespace {

#ifndef _WIN64
// Begins with the system's exception registration record (next, handler), so
// the dispatcher walks it like any other frame on fs:[0].
struct Frame {
  Frame* next;
  void* handler;
  void* resume[5];  // __builtin_setjmp buffer
  DWORD code;       // of the exception that was caught
  Takes takes;
};

Frame* ChainHead() {
  Frame* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void SetChainHead(Frame* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
  // Our own unwind passes here too; only a first-chance search stops here.
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
    return ExceptionContinueSearch;
  }
  Frame* frame = static_cast<Frame*>(establisher);
  if (frame->takes != nullptr && !frame->takes(record->ExceptionAddress)) return ExceptionContinueSearch;
  frame->code = record->ExceptionCode;
  // Let the callee's own frames run their unwind handlers, then drop ours.
  RtlUnwind(frame, nullptr, record, nullptr);
  SetChainHead(frame->next);
  __builtin_longjmp(frame->resume, 1);
}
#endif

// The lowest usable region of the running thread's stack: committed and not
// a no-access page (some systems keep one at the very bottom).
bool LowestCommitted(MEMORY_BASIC_INFORMATION& region) {
  if (VirtualQuery(&region, &region, sizeof region) == 0) return false;
  const uintptr_t here = reinterpret_cast<uintptr_t>(&region);
  uintptr_t p = reinterpret_cast<uintptr_t>(region.AllocationBase);
  while (p < here) {
    if (VirtualQuery(reinterpret_cast<void*>(p), &region, sizeof region) == 0) return false;
    if (region.State == MEM_COMMIT && (region.Protect & 0xFF) != PAGE_NOACCESS) return true;
    p += region.RegionSize;
  }
  return false;
}

bool HasGuardPage() {
  MEMORY_BASIC_INFORMATION region{};
  return LowestCommitted(region) && (region.Protect & PAGE_GUARD) != 0;
}

#ifdef _WIN64
// The stack an overflow leaves for its dispatch, asked of the system before
// the first call, and kept below a guard page of our own where the system
// has its only one at the very bottom (Wine). There the handlers of the
// plug-in's frames (a C++ runtime's among them) run before ours, on what is
// left: more than the system's default of two pages.
constexpr ULONG kOverflowRoom = 64 * 1024;
#else
constexpr uintptr_t kOverflowRoom = 0;  // the system keeps what its dispatch needs
#endif

// Whether the system grows stacks through a guard page (seen before any
// overflow): -1 until the first guarded call. Some do not, and a guard page
// put there would end the process at the next overflow.
int g_stackHasGuard = -1;

// A guard page on the lowest committed page of the stack (above the room
// kept for the dispatch, where there is one), as the C runtime's
// _resetstkoflw puts it, unless the stack left above it is too small to
// spare it.
void PutStackGuard() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const uintptr_t page = system.dwPageSize;
  MEMORY_BASIC_INFORMATION region{};
  if (!LowestCommitted(region)) return;
  const uintptr_t lowest = reinterpret_cast<uintptr_t>(region.BaseAddress) + kOverflowRoom;
  const uintptr_t inUse = reinterpret_cast<uintptr_t>(&region) & ~(page - 1);
  if (lowest + 2 * page > inUse) return;
  DWORD old;
  VirtualProtect(reinterpret_cast<void*>(lowest), page, PAGE_READWRITE | PAGE_GUARD, &old);
}

// An overflow turns the guard page into an ordinary one, and without a
// guard the next overflow ends the process unseen: put one back.
void RestoreStackGuard() {
  if (g_stackHasGuard != 1 || HasGuardPage()) return;
  PutStackGuard();
}

}  // namespace

#ifdef _WIN64
}  // namespace guard

// x86-64 has no chain of frames: a function's handler is named in its unwind
// data. The plug-in is called from a function of our own that names one, and
// the dispatcher asks that handler only once every frame of the plug-in has
// declined, as the chain's order does on x86. The function is written out
// for its exact frame: 32 bytes of argument space, then the address where
// the handler leaves the code.
struct Caught {
  DWORD code;
  guard::Takes takes;
};
extern "C" int PellGuardedCall(guard::Body body, void* context, Caught* caught);
extern "C" char PellGuardResume[];

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION PellGuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT*,
                                                                        DISPATCHER_CONTEXT* dispatch) {
  if ((record->ExceptionFlags & EXCEPTION_UNWIND) != 0) return ExceptionContinueSearch;
  Caught* caught = *reinterpret_cast<Caught**>(static_cast<char*>(frame) + 32);
  if (caught->takes != nullptr && !caught->takes(record->ExceptionAddress)) return ExceptionContinueSearch;
  caught->code = record->ExceptionCode;
  // Runs the unwind handlers of the plug-in's frames, then continues at the
  // resume point with the guarded call's own frame and registers.
  RtlUnwindEx(frame, PellGuardResume, record, nullptr, dispatch->ContextRecord, dispatch->HistoryTable);
  return ExceptionContinueSearch;  // not reached
}

asm(R"(
  .text
  .globl PellGuardedCall
  .def PellGuardedCall; .scl 2; .type 32; .endef
  .seh_proc PellGuardedCall
PellGuardedCall:
  .seh_handler PellGuardHandler, @except
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  movq %r8, 32(%rsp)
  movq %rcx, %rax
  movq %rdx, %rcx
  call *%rax
  movl $1, %eax
  addq $40, %rsp
  ret
  .globl PellGuardResume
PellGuardResume:
  xorl %eax, %eax
  addq $40, %rsp
  ret
  .seh_endproc
)");

namespace guard {

bool Run(Body body, void* context, Takes takes) {
  if (g_stackHasGuard < 0) {
    ULONG room = kOverflowRoom;
    SetThreadStackGuarantee(&room);
    g_stackHasGuard = HasGuardPage() ? 1 : 0;
    if (g_stackHasGuard == 1) PutStackGuard();
  }
  Caught caught{0, takes};
  if (PellGuardedCall(body, context, &caught) != 0) return true;
  if (caught.code == EXCEPTION_STACK_OVERFLOW) RestoreStackGuard();
  return false;
}

#else
__attribute__((noinline)) bool Run(Body body, void* context, Takes takes) {
  Frame frame;
  frame.next = ChainHead();
  frame.handler = reinterpret_cast<void*>(&GuardHandler);
  frame.code = 0;
  frame.takes = takes;
  if (g_stackHasGuard < 0) g_stackHasGuard = HasGuardPage() ? 1 : 0;
  if (__builtin_setjmp(frame.resume) != 0) {
    if (frame.code == EXCEPTION_STACK_OVERFLOW) RestoreStackGuard();
    return false;
  }
  SetChainHead(&frame);
  body(context);
  SetChainHead(frame.next);
  return true;
}
#endif

}  // namespace guard
