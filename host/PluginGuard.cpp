#include "PluginGuard.h"

#include <windows.h>

namespace guard {

namespace {

// Begins with the system's exception registration record (next, handler), so
// the dispatcher walks it like any other frame on fs:[0].
struct Frame {
  Frame* next;
  void* handler;
  void* resume[5];  // __builtin_setjmp buffer
};

Frame* ChainHead() {
  Frame* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void SetChainHead(Frame* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                      CONTEXT*, void*) {
  // Our own unwind passes here too; only a first-chance search stops here.
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
    return ExceptionContinueSearch;
  }
  Frame* frame = static_cast<Frame*>(establisher);
  // Let the callee's own frames run their unwind handlers, then drop ours.
  RtlUnwind(frame, nullptr, record, nullptr);
  SetChainHead(frame->next);
  __builtin_longjmp(frame->resume, 1);
}

}  // namespace

__attribute__((noinline)) bool Run(Body body, void* context) {
  Frame frame;
  frame.next = ChainHead();
  frame.handler = reinterpret_cast<void*>(&GuardHandler);
  if (__builtin_setjmp(frame.resume) != 0) return false;
  SetChainHead(&frame);
  body(context);
  SetChainHead(frame.next);
  return true;
}

}  // namespace guard
