#pragma once
// Runs a call into foreign code inside a frame-based exception guard, so
// that a fault or exception the callee leaves unhandled comes back as a
// flag instead of ending the process.
#include <type_traits>

namespace guard {

using Body = void (*)(void* context);

// False when an exception escaped body; its frames have been unwound.
bool Run(Body body, void* context);

// Run for a callable, typically a lambda that captures the call's arguments.
template <typename Callable>
bool Call(Callable&& callable) {
  using Target = std::remove_reference_t<Callable>;
  return Run([](void* context) { (*static_cast<Target*>(context))(); }, &callable);
}

}  // namespace guard
