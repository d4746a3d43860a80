// Times ListLoad plus the first paint of a 20 MiB file against reading the
// same file into memory once. Prints medians in milliseconds and the ratio;
// exits with 2 when a ratio misses its target, 1 when it cannot measure.
// Usage: viewer_bench [repetitions]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Lister.h"
#include "ModulePath.h"

namespace {

constexpr DWORD kSize = 20u << 20;
constexpr double kTarget = 2.0;

template <typename Fn>
Fn Export(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

double Now() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  BOOL ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
  CloseHandle(h);
  return ok && put == bytes.size();
}

// The reference: the whole file into fresh memory, as any program must.
double TimeRead(const std::string& path) {
  double t0 = Now();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  void* p = VirtualAlloc(nullptr, SIZE_T(size.QuadPart), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  DWORD got = 0;
  ReadFile(h, p, DWORD(size.QuadPart), &got, nullptr);
  CloseHandle(h);
  double t = Now() - t0;
  VirtualFree(p, 0, MEM_RELEASE);
  if (got != size.QuadPart) std::fprintf(stderr, "short read\n");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  std::string dir = ExeFolderOf();
  HMODULE m = LoadLibraryA((dir + "Pell2.wlx").c_str());
  auto load = m ? Export<ListLoadProc*>(m, "ListLoad") : nullptr;
  auto close = m ? Export<ListCloseWindowProc*>(m, "ListCloseWindow") : nullptr;
  if (!load || !close) {
    std::fprintf(stderr, "Pell2.wlx with ListLoad and ListCloseWindow not found in %s\n", dir.c_str());
    return 1;
  }
  HWND parent = CreateWindowExA(0, "STATIC", "viewer bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024,
                                768, nullptr, nullptr, nullptr, nullptr);

  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string shortPath = std::string(tmp) + "pell-bench-short.txt";
  std::string onePath = std::string(tmp) + "pell-bench-oneline.txt";
  std::string text;
  text.reserve(kSize + 128);
  for (unsigned i = 0; text.size() < kSize; ++i) {
    text += "line ";
    text += std::to_string(i);
    text.append(i * 2654435761u % 60, 'x');
    text += i % 3 ? "\r\n" : "\n";
  }
  text.resize(kSize);
  std::string one(kSize, 'y');
  if (!WriteAll(shortPath, text) || !WriteAll(onePath, one)) {
    std::fprintf(stderr, "cannot write test files in %s\n", tmp);
    return 1;
  }

  // The process's first load also registers the class and realises the font.
  TimeRead(shortPath);
  double t0 = Now();
  HWND first = load(parent, const_cast<char*>(shortPath.c_str()), 16);
  if (first) UpdateWindow(first);
  double firstLoad = Now() - t0;
  if (first) close(first);
  std::printf("first ListLoad+paint in the process (short lines): %.2f ms\n", firstLoad);

  std::printf("%d repetitions, medians in ms\n", reps);
  std::printf("%-22s %10s %16s %8s %18s\n", "file (20 MiB)", "read", "ListLoad+paint", "ratio", "Ctrl+End+End+paint");
  bool met = true;
  for (const std::string* path : {&shortPath, &onePath}) {
    TimeRead(*path);  // page cache warm for both sides
    std::vector<double> reads, loads, jumps;
    for (int r = 0; r < reps; ++r) {
      reads.push_back(TimeRead(*path));
      double t0 = Now();
      HWND w = load(parent, const_cast<char*>(path->c_str()), 16);
      if (!w) {
        std::fprintf(stderr, "ListLoad failed\n");
        return 1;
      }
      UpdateWindow(w);
      loads.push_back(Now() - t0);
      BYTE keys[256] = {};
      keys[VK_CONTROL] = 0x80;
      SetKeyboardState(keys);
      t0 = Now();
      SendMessageA(w, WM_KEYDOWN, VK_END, 1);
      keys[VK_CONTROL] = 0;
      SetKeyboardState(keys);
      SendMessageA(w, WM_KEYDOWN, VK_END, 1);
      UpdateWindow(w);
      jumps.push_back(Now() - t0);
      close(w);
    }
    double read = Median(reads), loaded = Median(loads);
    std::printf("%-22s %10.2f %16.2f %8.2f %18.2f\n", path == &shortPath ? "short lines" : "one line", read,
                loaded, loaded / read, Median(jumps));
    if (loaded / read > kTarget) met = false;
  }
  DestroyWindow(parent);
  DeleteFileA(shortPath.c_str());
  DeleteFileA(onePath.c_str());
  std::printf("target ratio <= %.0f: %s\n", kTarget, met ? "met" : "missed");
  std::fflush(stdout);
  return met ? 0 : 2;
}
