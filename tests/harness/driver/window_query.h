// What another process's windows and message boxes show, asked from outside.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace pelltest {

std::string WindowText(HWND w);
std::string ClassName(HWND w);
RECT ClientRect(HWND w);
RECT WindowRect(HWND w);
// Outer rectangle of child in its parent's client coordinates.
RECT RectInParent(HWND child);
// Whether the child covers exactly its parent's client area, and that area
// is not empty.
bool FillsClientArea(HWND child);
// Work area and bounds of the monitor nearest to the rectangle.
MONITORINFO MonitorOf(const RECT& r);
std::string Describe(const RECT& r);
// UTF-16 text as UTF-8, for messages.
std::string Utf8(const std::wstring& text);

// Top-level windows of a process with this class, in z-order.
std::vector<HWND> TopLevelWindows(DWORD pid, const char* cls, bool visibleOnly);
std::vector<HWND> ChildWindows(HWND parent);

// Whether the window's thread answers a sent message within ms: its
// procedure is not stuck. Sent messages go before posted ones, so this says
// nothing about messages posted earlier.
bool Responds(HWND w, DWORD ms = 5000);
// Has the window and its children paint all of themselves now and waits
// until its thread is back in its loop, so that what is read from the
// screen afterwards comes from a finished paint; false when it did not
// answer.
bool PaintNow(HWND w, DWORD ms = 5000);
// Waits until the window takes dropped files: the host allows drops only
// once its file is shown, a moment after the plug-in's window appears.
bool WaitAcceptsFiles(HWND w);

struct Button {
  int id;
  std::string text;
};

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;  // bytes of the box's text control, CRs kept
  HWND owner = nullptr;
  std::vector<Button> buttons;  // visible buttons, in z-order
};

// Visible top-level dialog boxes of a process, and what a box shows.
std::vector<HWND> MessageBoxesOf(DWORD pid);
MessageBoxInfo ReadMessageBox(HWND box);
// The box's button ids, in ascending order.
std::vector<int> ButtonIds(const MessageBoxInfo& box);
void AnswerMessageBox(HWND box, int id);

}  // namespace pelltest
