// The few runtime pieces the standard containers reach for, without the
// exception machinery they would otherwise pull in. Running out of memory
// or misusing a container ends the process at once.
#include <windows.h>

#include <bits/functexcept.h>
#include <cstddef>
#include <cstdint>
#include <new>

namespace {
[[noreturn]] void Abort() { ExitProcess(3); }

void* Allocate(std::size_t size) {
  void* p = HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1);
  if (p == nullptr) Abort();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { if (p != nullptr) HeapFree(GetProcessHeap(), 0, p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace std {
void __throw_bad_alloc() { Abort(); }
void __throw_bad_array_new_length() { Abort(); }
void __throw_length_error(const char*) { Abort(); }
void __throw_logic_error(const char*) { Abort(); }
void __throw_out_of_range(const char*) { Abort(); }
void __throw_out_of_range_fmt(const char*, ...) { Abort(); }
void __throw_invalid_argument(const char*) { Abort(); }
}  // namespace std

// The process always ends through ExitProcess, which runs no destructors,
// so there is nothing to register them for.
extern "C" int atexit(void (*)(void)) { return 0; }

// The static constructors, run from the end of the linker's list as the
// runtime's own __main runs them, which would bring its unwind tables. The
// list is a -1 (or a count), the entries, a null. GNU ld puts its head where
// the code ends, which clang's objects leave unaligned: the entries then
// start at the next pointer boundary, after a fill of zeros. lld and GCC's
// objects give an aligned head, where the two readings agree.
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
