// The file a viewer shows: opened, mapped and indexed, and freed again.
#include "MappedFile.h"

#include "Scoped.h"

namespace pell::viewer {

namespace {

// Files beyond this are not worth a 32-bit address space.
constexpr int64_t kMaxFileSize = 1ll << 30;
// Files up to this are read instead: a mapping costs some systems twice as
// much as the read, a large part of a small file's first screen.
constexpr int64_t kReadUpTo = 64 * 1024;

}  // namespace

void FreeFile(MappedFile& f) {
  CloseDocument(f.doc);
  if (f.bytes && f.copied)
    HeapFree(GetProcessHeap(), 0, f.bytes);
  else if (f.bytes)
    UnmapViewOfFile(f.bytes);
  f = MappedFile{};
}

// A file past a small size is mapped, not copied: the index pass is then
// the only walk over its bytes, and the system keeps others from truncating
// it under the view.
bool LoadFile(const wchar_t* path, MappedFile& out, const CodePage* page) {
  scoped::Handle h(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h) return false;
  MappedFile f;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart <= kMaxFileSize;
  if (ok && size.QuadPart > 0 && size.QuadPart <= kReadUpTo) {
    f.bytes = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, SIZE_T(size.QuadPart)));
    f.copied = true;
    DWORD got = 0;
    ok = f.bytes && ReadFile(h, f.bytes, DWORD(size.QuadPart), &got, nullptr);
    f.size = got;  // what is there now, should the file have shrunk meanwhile
  } else if (ok && size.QuadPart > 0) {
    scoped::Handle m(CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (m) f.bytes = static_cast<uint8_t*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ok = f.bytes != nullptr;
    f.size = uint32_t(size.QuadPart);
  }
  if (ok) ok = OpenDocument(f.bytes, f.size, f.doc, page);
  if (!ok) {
    FreeFile(f);
    return false;
  }
  out = f;
  return true;
}

}  // namespace pell::viewer
