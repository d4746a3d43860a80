#pragma once
// The plug-in boundary: finding an entry point, and every call into one,
// inside the exception guard and counted, so that what reaches the main
// window while a call runs can wait for it (HeldBack.h).
#include <windows.h>

#include <type_traits>

#include "Lister.h"
#include "PluginGuard.h"

// The module's export of that name, typed by the interface's declaration.
template <typename Proc>
Proc* FindExport(HMODULE module, const char* name) {
  return reinterpret_cast<Proc*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
#define FIND_EXPORT(module, entry) FindExport<decltype(entry)>(module, #entry)

// True while a call into the plug-in runs: it may run a message loop.
bool InPluginCall();

// Runs body inside the guard as a call into the plug-in; false when an
// exception escaped it. The end of the outermost call posts again the
// messages held back meanwhile; after a fault, the box of a fault in `entry`
// (the entry point's name) follows. A caller that must finish something
// before that box gives a null `entry` and shows the box itself.
bool CallPlugin(const char* entry, guard::Body body, void* context);

// The same for a callable, typically a lambda that makes the call.
template <typename Callable>
bool CallPlugin(const char* entry, Callable&& call) {
  using Target = std::remove_reference_t<Callable>;
  return CallPlugin(
      entry, [](void* context) { (*static_cast<Target*>(context))(); }, &call);
}

// Runs body inside the guard, not counted as a call: the loop's dispatch,
// where plug-in code runs behind the system's back (window procedures,
// timers, subclasses). `asPlugin` gives body the plug-in's floating-point
// state. False after a fault of code other than the host's.
bool RunPluginCode(guard::Body body, void* context, bool asPlugin);
