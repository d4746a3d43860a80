// The program's own __main, in the exe and in the viewer: the static
// constructors, run from the end of the linker's list as the runtime's own
// __main runs them, which would bring the exe its unwind tables, and which
// reads the list wrongly where clang's objects meet GNU ld.
//
// The list is a -1 (or a count), the entries, a null. GNU ld puts its head
// where the code ends, which clang's objects leave unaligned: the entries
// then start at the next pointer boundary, after a fill of zeros. lld and
// GCC's objects give an aligned head, where the two readings agree.
#include <cstddef>
#include <cstdint>

using Constructor = void (*)();
extern "C" char __CTOR_LIST__[];

extern "C" void __main() {
  const uintptr_t align = alignof(Constructor);
  uintptr_t first = (reinterpret_cast<uintptr_t>(__CTOR_LIST__) + sizeof(Constructor) + align - 1) & ~(align - 1);
  Constructor* entries = reinterpret_cast<Constructor*>(first);
  size_t count = 0;
  while (entries[count] != nullptr) ++count;
  while (count > 0) entries[--count]();
}
