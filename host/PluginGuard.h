#pragma once
// Runs a call into foreign code inside an exception guard (on x86 a frame of
// the exception chain, on x86-64 a handler in the unwind data of the calling
// function), so that a fault or exception the callee leaves unhandled comes
// back as a flag instead of ending the process.

namespace guard {

using Body = void (*)(void* context);
// Whether the guard takes an exception raised at this code address; the
// others go on to the handlers above it, as if there were no guard.
using Takes = bool (*)(const void* address);

// False when an exception escaped body; its frames have been unwound.
// Without `takes`, every exception is taken.
bool Run(Body body, void* context, Takes takes = nullptr);

}  // namespace guard
