// Reads of a file's mapped bytes that survive the file being cut under
// them: a page past the new end faults (an in-page error, or an access
// violation on some systems), and the guard turns that fault into a flag.
#pragma once

#include <cstddef>
#include <type_traits>

namespace pell::viewer {

using ReadBody = void (*)(void* context);

// Runs `body`; false when it faulted reading bytes in [from, from + size),
// its frames then left where they stood (no destructor of theirs runs). A
// fault anywhere else goes on to the handlers above, as if unguarded.
bool GuardedRead(const void* from, size_t size, ReadBody body, void* context);

template <typename F>
bool GuardedRead(const void* from, size_t size, F&& f) {
  using Fn = std::remove_reference_t<F>;
  return GuardedRead(
      from, size, [](void* c) { (*static_cast<Fn*>(c))(); }, &f);
}

}  // namespace pell::viewer
