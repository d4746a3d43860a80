// The file a viewer shows: opened, mapped and indexed, and freed again.
#include "MappedFile.h"

#include "Scoped.h"

namespace pell::viewer {

namespace {

// Files past this are mapped in views, a few at a time, so that a 32-bit
// host without much free address space in one piece opens them as well:
// the bytes never take more than this much of the address space. A view
// holds lines of up to a view's size whole.
constexpr int64_t kWholeUpTo = 128ll << 20;
constexpr uint32_t kViewSize = 32u << 20;
// Files up to this are read instead: a mapping costs some systems twice as
// much as the read, a large part of a small file's first screen.
constexpr int64_t kReadUpTo = 64 * 1024;

HANDLE OpenShared(const wchar_t* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// The file's index alone: the system's whole record of a handle also asks
// the volume for its serial number, which costs some systems half a
// millisecond, a fair part of a small file's first screen.
FileIdentity IdentityOf(HANDLE h) {
  using Query = LONG(WINAPI*)(HANDLE, void* status, void* info, ULONG size, int kind);
  Query query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  const int kInternalInformation = 6;
  ULONG_PTR status[2];
  uint64_t index = 0;
  if (query && query(h, status, &index, sizeof index, kInternalInformation) >= 0) return {index};
  BY_HANDLE_FILE_INFORMATION info;
  return {GetFileInformationByHandle(h, &info) ? uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow : 0};
}

wchar_t* CopyOf(const wchar_t* s) {
  size_t n = size_t(lstrlenW(s)) + 1;
  wchar_t* p = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, n * sizeof(wchar_t)));
  if (p) CopyMemory(p, s, n * sizeof(wchar_t));
  return p;
}

}  // namespace

FileState StatFile(const wchar_t* path) {
  FileState s;
  scoped::Handle h(OpenShared(path));
  if (!h) {
    DWORD e = GetLastError();
    s.missing = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
    return s;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) return s;
  s.exists = true;
  s.id = IdentityOf(h);
  s.size = uint64_t(size.QuadPart);
  return s;
}

namespace {

// The views of a large file, made from its mapping.
struct FileViews {
  ViewCache cache;
  HANDLE mapping = nullptr;
};

const uint8_t* MakeView(void* context, FileOffset base, uint32_t size) {
  auto* v = static_cast<FileViews*>(context);
  return static_cast<const uint8_t*>(
      MapViewOfFile(v->mapping, FILE_MAP_READ, DWORD(base >> 32), DWORD(base & 0xFFFFFFFFu), size));
}

void DropView(void*, const uint8_t* bytes, uint32_t) { UnmapViewOfFile(bytes); }

ViewCache* MapViews(HANDLE mapping, FileOffset size) {
  auto* v = static_cast<FileViews*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(FileViews)));
  if (!v) return nullptr;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  v->mapping = mapping;
  v->cache.size = size;
  v->cache.grain = system.dwAllocationGranularity;
  v->cache.viewSize = kViewSize;
  v->cache.make = MakeView;
  v->cache.drop = DropView;
  v->cache.context = v;
  return &v->cache;
}

}  // namespace

ByteSource FileBytes(const MappedFile& f) {
  if (!f.views) return WholeBytes(f.bytes, uint32_t(f.size));  // mapped whole: 128 MiB at most
  ByteSource s = ViewedBytes(*f.views);
  s.size = f.size;
  return s;
}

namespace {

void FreeViews(ViewCache* cache) {
  auto* v = reinterpret_cast<FileViews*>(cache);
  DropViews(v->cache);
  CloseHandle(v->mapping);
  HeapFree(GetProcessHeap(), 0, v);
}

}  // namespace

void FreeMapping(MappedFile& f) {
  if (f.views) FreeViews(f.views);
  if (f.bytes && f.copied)
    HeapFree(GetProcessHeap(), 0, f.bytes);
  else if (f.bytes)
    UnmapViewOfFile(f.bytes);
  if (f.path) HeapFree(GetProcessHeap(), 0, f.path);
  f.bytes = nullptr;
  f.views = nullptr;
  f.path = nullptr;
}

void FreeFile(MappedFile& f) {
  CloseDocument(f.doc);
  FreeMapping(f);
  f = MappedFile{};
}

// A file past a small size is mapped, not copied: the index pass is then
// the only walk over its bytes, and the system keeps others from truncating
// it under the view.
bool MapFile(const wchar_t* path, MappedFile& out) {
  scoped::Handle h(OpenShared(path));
  if (!h) return false;
  MappedFile f;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0;
  if (ok) f.id = IdentityOf(h);
  if (ok && size.QuadPart > 0 && size.QuadPart <= kReadUpTo) {
    f.bytes = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, SIZE_T(size.QuadPart)));
    f.copied = true;
    DWORD got = 0;
    ok = f.bytes && ReadFile(h, f.bytes, DWORD(size.QuadPart), &got, nullptr);
    f.size = got;  // what is there now, should the file have shrunk meanwhile
  } else if (ok && size.QuadPart > kWholeUpTo) {
    HANDLE m = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m && !(f.views = MapViews(m, FileOffset(size.QuadPart)))) CloseHandle(m);
    ok = f.views != nullptr;
    f.size = FileOffset(size.QuadPart);
  } else if (ok && size.QuadPart > 0) {
    scoped::Handle m(CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (m) f.bytes = static_cast<uint8_t*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ok = f.bytes != nullptr;
    f.size = uint32_t(size.QuadPart);
  }
  f.mapped = f.copied ? 0 : f.size;  // a copy is never cut under the view
  if (ok) ok = (f.path = CopyOf(path)) != nullptr;
  if (!ok) {
    FreeFile(f);
    return false;
  }
  out = f;
  return true;
}

namespace {

// Pages of x86 and x64 systems.
constexpr uintptr_t kPage = 4096;

void* ReserveStarts(void*, size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_READWRITE); }

bool CommitStarts(void*, void* at, size_t bytes) {
  return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

// A size of 0 would decommit the whole region.
void DecommitStarts(void*, void* at, size_t bytes) {
  uintptr_t from = (uintptr_t(at) + kPage - 1) & ~(kPage - 1), to = (uintptr_t(at) + bytes + kPage - 1) & ~(kPage - 1);
  if (to > from) VirtualFree(reinterpret_cast<void*>(from), to - from, MEM_DECOMMIT);
}

void ReleaseStarts(void*, void* base) { VirtualFree(base, 0, MEM_RELEASE); }

const StartsMemory kPages{ReserveStarts, CommitStarts, DecommitStarts, ReleaseStarts, nullptr};

}  // namespace

void UsePages(Document& doc) { doc.lines.memory = &kPages; }

bool LoadFile(const wchar_t* path, MappedFile& out, const CodePage* page) {
  MappedFile f;
  if (!MapFile(path, f)) return false;
  UsePages(f.doc);
  if (!OpenDocument(FileBytes(f), f.doc, page)) {
    FreeFile(f);
    return false;
  }
  out = f;
  return true;
}

}  // namespace pell::viewer
