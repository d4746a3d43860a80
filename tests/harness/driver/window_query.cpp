/*
 * Finds windows by process and class and reads their text, geometry and state through their
 * handles. The enumerations hand a pointer to a local result to a callback, which is sound because
 * they finish before returning. Message boxes build on this: MessageBoxesOf finds them,
 * ReadMessageBox takes a snapshot and AnswerMessageBox presses a button. Text and liveness are
 * asked with timed messages, so a hung window cannot block the caller for good.
 */
#include "window_query.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "waiting.h"
#include "window_classes.h"

namespace pelltest {
namespace {

struct Search {
  DWORD pid;
  const char* cls;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND w, LPARAM lp) {
  Search* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // The class name is compared exactly, case included.
  if (pid == s->pid && ClassName(w) == s->cls && (!s->visibleOnly || IsWindowVisible(w))) s->found.push_back(w);
  return TRUE;
}

BOOL CALLBACK CollectChildren(HWND w, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

}  // namespace

// Sends the messages itself because GetWindowText does not fetch the text of a control in another
// process.
std::string WindowText(HWND w) {
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutA(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &len)) return {};
  std::string text(len + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, kTimeoutMs,
                      &got);
  // The reported length may exceed the real one, and the second message may fail. The buffer
  // starts zeroed, so cutting at the first null covers both.
  text.resize(strlen(text.c_str()));
  return text;
}

std::string ClassName(HWND w) {
  char name[256] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

RECT ClientRect(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

RECT RectInParent(HWND child) {
  RECT r = WindowRect(child);
  // Maps both corners from the screen: with the parent's client origin at (100,50), a corner at
  // (110,60) becomes (10,10).
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool FillsClientArea(HWND child) {
  RECT c = ClientRect(GetParent(child)), r = RectInParent(child);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  return c.right > 0 && r.left == 0 && r.top == 0 && r.right == c.right && r.bottom == c.bottom;
}

MONITORINFO MonitorOf(const RECT& r) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info);
  return info;
}

std::string Describe(const RECT& r) {
  char buf[96];
  snprintf(buf, sizeof buf, "(%ld,%ld)-(%ld,%ld) %ldx%ld", r.left, r.top, r.right, r.bottom, r.right - r.left,
           r.bottom - r.top);
  return buf;
}

std::vector<HWND> TopLevelWindows(DWORD pid, const char* cls, bool visibleOnly) {
  Search s{pid, cls, visibleOnly, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> out;
  EnumChildWindows(parent, CollectChildren, reinterpret_cast<LPARAM>(&out));
  return out;
}

bool WaitAcceptsFiles(HWND w) {
  // A destroyed window ends the wait early; the second IsWindow then turns that into false.
  return WaitUntil([&] { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0 || !IsWindow(w); }) &&
         IsWindow(w);
}

bool Responds(HWND w, DWORD ms) {
  DWORD_PTR result;
  return SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &result) != 0;
}

bool PaintNow(HWND w, DWORD ms) {
  // The paint is sent without a time limit: ask first whether it would be
  // answered at all.
  if (!Responds(w, ms)) return false;
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return Responds(w, ms);
}

std::vector<HWND> MessageBoxesOf(DWORD pid) { return TopLevelWindows(pid, kDialogClass, true); }

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.hwnd = box;
  info.caption = WindowText(box);
  info.owner = GetWindow(box, GW_OWNER);
  // Takes in all descendants, not just direct children. The text stays empty when no control
  // matches.
  for (HWND c : ChildWindows(box)) {
    std::string cls = ClassName(c);
    if (cls == "Button" && IsWindowVisible(c)) {
      info.buttons.push_back({GetDlgCtrlID(c), WindowText(c)});
    } else if (cls == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
               GetDlgCtrlID(c) == 0xFFFF) {
      info.text = WindowText(c);  // the text control of a standard message box
    }
  }
  return info;
}

std::vector<int> ButtonIds(const MessageBoxInfo& box) {
  std::vector<int> ids;
  for (const Button& b : box.buttons) ids.push_back(b.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void AnswerMessageBox(HWND box, int id) {
  // Posted, so this returns before the box has handled it; a caller that needs the box gone must
  // wait. The message has the form of the button's own click notification.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

std::string Utf8(const std::wstring& text) {
  // With the length given, no terminator is counted and embedded nulls survive. Empty text gives 0
  // and so an empty string.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace pelltest
