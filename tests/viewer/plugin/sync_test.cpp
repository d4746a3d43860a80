// The window following its layout: the index grown in the background, and
// a long forced one that says how far it is.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "window_query.h"

namespace pelltest::plugin {

namespace {

double Ms() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

// Appends `blocks` times `text`; false when the file cannot be written.
bool Append(const std::string& path, const std::string& text, int blocks) {
  FILE* f = fopen(path.c_str(), "ab");
  bool ok = f != nullptr;
  for (int i = 0; ok && i < blocks; ++i) ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return f && fclose(f) == 0 && ok;
}

// The status line's pixels at the end of every paint of one window.
HWND g_painted = nullptr;
std::vector<std::vector<DWORD>> g_strips;
LRESULT CALLBACK AfterPaint(int code, WPARAM wp, LPARAM lp) {
  const CWPRETSTRUCT& m = *reinterpret_cast<CWPRETSTRUCT*>(lp);
  if (code == HC_ACTION && m.message == WM_PAINT && m.hwnd == g_painted) g_strips.push_back(StatusPixels(m.hwnd));
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

// The commands that need every line (select all, wrap; the far ends, a
// search) hold the window while the index completes, and wrapping holds it
// while every line's rows are counted, at each new width too: a long one
// says how far it is ("Indexing… N %", "Wrapping… N %"), and the status
// line reads as before once done.
TEST_F(ViewerPluginLazy, WorkOverEveryLineShowsItsProgress) {
  const int block = 100000, n = 120 * block;  // about 150 MB
  const std::string path = Write("huge.txt", "");
  ASSERT_TRUE(Append(path, Lines(block), n / block));
  const struct {
    const char* name;
    bool wrapped;  // before the command
    void (*run)(HWND);
  } commands[] = {{"select all", false, [](HWND w) { ThePlugin().command(w, lc_selectall, 0); }},
                  {"wrap", false, [](HWND w) { Key(w, 'W'); }},
                  {"narrower, wrapped", true, [](HWND w) {
                     RECT rc = pelltest::ClientRect(w);
                     SetWindowPos(w, nullptr, 0, 0, rc.right / 2, rc.bottom,
                                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                   }}};
  int slow = 0;
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    HWND w = Load(path);
    ASSERT_NE(w, nullptr);
    if (c.wrapped) Key(w, 'W');
    UpdateWindow(w);
    g_painted = w;
    g_strips.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterPaint, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    double t = Ms();
    c.run(w);
    double took = Ms() - t;
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(Bar(w, SB_VERT).nMax + 1, n) << "the index is whole";
    // The word comes after 100 ms, at the first step past them.
    if (took < 200) {
      ThePlugin().close(w);
      continue;
    }
    ++slow;
    // The word leads the status line: its cells are compared, with the
    // half cell before them.
    const int width = pelltest::ClientRect(w).right, cell = CellOf(w).cx;
    auto lead = [&](const std::vector<DWORD>& strip, size_t chars) {
      const size_t columns = cell / 2 + chars * cell;
      std::vector<DWORD> out;
      for (size_t row = 0; width && row < strip.size() / width; ++row)
        out.insert(out.end(), strip.begin() + row * width, strip.begin() + row * width + columns);
      return out;
    };
    std::vector<std::pair<size_t, std::vector<DWORD>>> words;
    for (const wchar_t* task : {L"Indexing", L"Wrapping"})
      for (int percent = 0; percent < 100; ++percent) {
        std::wstring word = task + (L"\x2026 " + std::to_wstring(percent)) + L" %";
        words.emplace_back(word.size(), lead(StatusPixelsOf(w, word), word.size()));
      }
    auto isWord = [&](const std::vector<DWORD>& strip) {
      return std::any_of(words.begin(), words.end(),
                         [&](const auto& word) { return lead(strip, word.first) == word.second; });
    };
    EXPECT_TRUE(std::any_of(g_strips.begin(), g_strips.end(), isWord))
        << took << " ms without a word, " << g_strips.size() << " paints";
    UpdateWindow(w);
    EXPECT_FALSE(isWord(StatusPixels(w))) << "the word is gone once done";
    ThePlugin().close(w);
  }
  if (!slow) GTEST_SKIP() << "each index was done too soon for a word";
}

// Idle, the index grows about as fast as when a key asks for all of it:
// the gaps between its slices must not dominate. Both clocks start once the
// window has painted, as a host's loop paints before the index's first
// timer: the first paint (the frame and its bars, up to 100 ms on a loaded
// machine) is no part of either side. The best of five runs each, so that
// a busy machine (eight tests at a time, one of them built with undefined
// behaviour trapped) does not decide; the bound leaves room for a loaded
// one. The benchmark holds the tight target.
TEST_F(ViewerPluginLazy, TheBackgroundIndexKeepsPaceWithTheForcedOne) {
  const int n = 4000000;  // about 46 MB of short lines
  const std::string path = Write("many.txt", Lines(n));
  double forced = 1e9, background = 1e9;
  for (int run = 0; run < 5; ++run) {
    HWND w = Load(path);
    ASSERT_NE(w, nullptr);
    UpdateWindow(w);
    double t = Ms();
    Key(w, VK_END, true);
    forced = std::min(forced, Ms() - t);
    EXPECT_EQ(Bar(w, SB_VERT).nMax, n - 1);
    ThePlugin().close(w);
    w = Load(path);
    ASSERT_NE(w, nullptr);
    UpdateWindow(w);
    t = Ms();
    ASSERT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nMax == n - 1; }));
    background = std::min(background, Ms() - t);
    ThePlugin().close(w);
  }
  EXPECT_LT(background, 2.2 * forced + 15) << "forced " << forced << " ms, background " << background << " ms";
}

}  // namespace pelltest::plugin
