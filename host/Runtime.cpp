// The few runtime pieces the standard containers reach for, without the
// exception machinery they would otherwise pull in. Running out of memory
// or misusing a container ends the process at once.
#include <windows.h>

#include <bits/functexcept.h>
#include <cstddef>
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
void operator delete(void* p) noexcept {
  if (p != nullptr) HeapFree(GetProcessHeap(), 0, p);
}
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

// The string lengths the containers ask for, here rather than imported from
// the C runtime's library for these two alone. Kept from being turned back
// into calls of themselves.
#ifdef __clang__
#define PELL_NO_IDIOMS __attribute__((no_builtin))
#else
#define PELL_NO_IDIOMS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
extern "C" PELL_NO_IDIOMS size_t strlen(const char* s) {
  const char* p = s;
  while (*p != 0) ++p;
  return size_t(p - s);
}
extern "C" PELL_NO_IDIOMS size_t wcslen(const wchar_t* s) {
  const wchar_t* p = s;
  while (*p != 0) ++p;
  return size_t(p - s);
}

// The process always ends through ExitProcess, which runs no destructors,
// so there is nothing to register them for.
extern "C" int atexit(void (*)(void)) { return 0; }
