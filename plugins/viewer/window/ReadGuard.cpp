// The guard of reads from a mapped file: on x86 a frame of the thread's
// exception chain, on x86-64 a handler in the unwind data of a small
// function written out for it. No C++ exception crosses a model call, so
// leaving its frames by a jump loses nothing but their locals.
#include "ReadGuard.h"

#include <windows.h>

namespace pell::viewer {

namespace {

struct Range {
  ULONG_PTR from;
  size_t size;
};

// Only a read of the guarded bytes that found no page there.
bool Takes(const EXCEPTION_RECORD* record, const Range& range) {
  if (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR && record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
    return false;
  if (record->NumberParameters < 2) return false;
  return record->ExceptionInformation[1] - range.from < range.size;
}

}  // namespace

}  // namespace pell::viewer

#ifdef _WIN64

struct PellReadCaught {
  pell::viewer::Range range;
};
extern "C" int PellReadGuardedCall(pell::viewer::ReadBody body, void* context, PellReadCaught* caught);
extern "C" char PellReadGuardResume[];

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION PellReadGuardHandler(EXCEPTION_RECORD* record, void* frame,
                                                                            CONTEXT*, DISPATCHER_CONTEXT* dispatch) {
  if ((record->ExceptionFlags & EXCEPTION_UNWIND) != 0) return ExceptionContinueSearch;
  PellReadCaught* caught = *reinterpret_cast<PellReadCaught**>(static_cast<char*>(frame) + 32);
  if (!pell::viewer::Takes(record, caught->range)) return ExceptionContinueSearch;
  RtlUnwindEx(frame, PellReadGuardResume, record, nullptr, dispatch->ContextRecord, dispatch->HistoryTable);
  return ExceptionContinueSearch;  // not reached
}

// 32 bytes of argument space, then the caught record's address, which the
// handler finds there from the frame it is given.
asm(R"(
  .text
  .globl PellReadGuardedCall
  .def PellReadGuardedCall; .scl 2; .type 32; .endef
  .seh_proc PellReadGuardedCall
PellReadGuardedCall:
  .seh_handler PellReadGuardHandler, @except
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
  .globl PellReadGuardResume
PellReadGuardResume:
  xorl %eax, %eax
  addq $40, %rsp
  ret
  .seh_endproc
)");

namespace pell::viewer {

bool GuardedRead(const void* from, size_t size, ReadBody body, void* context) {
  PellReadCaught caught{{reinterpret_cast<ULONG_PTR>(from), size}};
  return PellReadGuardedCall(body, context, &caught) != 0;
}

}  // namespace pell::viewer

#else

namespace pell::viewer {

namespace {

// Begins with the system's registration record (next, handler), so that
// the dispatcher walks it as any other frame on fs:[0].
struct Frame {
  Frame* next;
  void* handler;
  void* resume[5];  // __builtin_setjmp buffer
  Range range;
};

Frame* ChainHead() {
  Frame* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void SetChainHead(Frame* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

extern "C" EXCEPTION_DISPOSITION __cdecl ReadGuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                                          void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) return ExceptionContinueSearch;
  Frame* frame = static_cast<Frame*>(establisher);
  if (!Takes(record, frame->range)) return ExceptionContinueSearch;
  RtlUnwind(frame, nullptr, record, nullptr);
  SetChainHead(frame->next);
  __builtin_longjmp(frame->resume, 1);
}

}  // namespace

__attribute__((noinline)) bool GuardedRead(const void* from, size_t size, ReadBody body, void* context) {
  Frame frame;
  frame.next = ChainHead();
  frame.handler = reinterpret_cast<void*>(&ReadGuardHandler);
  frame.range = {reinterpret_cast<ULONG_PTR>(from), size};
  if (__builtin_setjmp(frame.resume) != 0) return false;
  SetChainHead(&frame);
  body(context);
  SetChainHead(frame.next);
  return true;
}

}  // namespace pell::viewer

#endif
