#pragma once
// Runs a call into foreign code inside a frame-based exception guard, so
// that a fault or exception the callee leaves unhandled comes back as a
// flag instead of ending the process.

namespace guard {

using Body = void (*)(void* context);

// False when an exception escaped body; its frames have been unwound.
bool Run(Body body, void* context);

}  // namespace guard
