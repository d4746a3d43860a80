#pragma once
// Zero-ended strings appended and compared in place: each of the system's
// calls for these would cost the exe an import for one or two uses.

// Copies `from` to `to`, its zero too; the end of the copy.
template <typename Char>
Char* AppendString(Char* to, const Char* from) {
  while ((*to = *from++) != 0) ++to;
  return to;
}

template <typename Char>
bool SameString(const Char* a, const Char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}
