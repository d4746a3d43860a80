// The main window's message hook: dropped files, the keys the host answers
// (its own and those a plug-in passes up), the focus across activations,
// the plug-in's notifications, and what must wait while a plug-in call runs.
#include "MessageHook.h"

#include "Drops.h"
#include "FindDialog.h"
#include "HeldBack.h"
#include "Hosting.h"
#include "OpenDialog.h"
#include "PellLoader.h"
#include "Placement.h"
#include "PluginCall.h"
#include "Printing.h"

namespace {

// Where the focus was inside the plug-in's window when the main window was
// deactivated; null when it was elsewhere.
HWND g_pluginFocus = nullptr;

bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

void SendCommand(int command) {
  if (g_pluginModule == nullptr || g_pluginWindow == nullptr) return;
  ListSendCommandProc* send = FIND_EXPORT(g_pluginModule, ListSendCommand);
  if (send == nullptr) return;
  CallPlugin("ListSendCommand", [&] { send(g_pluginWindow, command, 0); });
}

struct TakenKey {
  bool valid;
  WPARAM wParam;
  LPARAM lParam;
};
TakenKey g_taken{};

void OnKeyDown(WPARAM wParam, LPARAM lParam) {
  if (g_taken.valid && g_taken.wParam == wParam && g_taken.lParam == lParam) {
    g_taken.valid = false;
    return;
  }
  AnswerKey(wParam);
}

// True when the focus went back into the plug-in.
bool OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    g_pluginFocus = IsInPlugin(focus) ? focus : nullptr;
    return false;
  }
  bool minimized = HIWORD(wParam) != 0;
  if (minimized || !IsInPlugin(g_pluginFocus)) return false;
  SetFocus(g_pluginFocus);
  return true;
}

// A plug-in window that is itself a control reports to its parent.
bool OnNotification(const form::Message& message, LRESULT& result) {
  if (g_pluginModule == nullptr || g_pluginWindow == nullptr) return false;
  ListNotificationReceivedProc* notify = FIND_EXPORT(g_pluginModule, ListNotificationReceived);
  if (notify == nullptr) return false;
  int answer = 0;
  CallPlugin("ListNotificationReceived", [&] {
    answer = notify(g_pluginWindow, static_cast<int>(message.message), message.wParam, message.lParam);
  });
  result = answer;
  return true;
}

bool Consume(LRESULT& result) {
  result = 0;
  return true;
}

}  // namespace

bool FormMessage(form::Message& message, LRESULT& result) {
  switch (message.message) {
    case WM_CLOSE:
      if (!InPluginCall()) break;
      HoldBack(message.message, message.wParam, message.lParam);
      return Consume(result);
    case WM_DROPFILES:
      if (InPluginCall()) {
        HoldBack(message.message, message.wParam, message.lParam);
        return Consume(result);
      }
      OnDropFiles(reinterpret_cast<HDROP>(message.wParam));
      break;
    case WM_ENDSESSION:
      // The process ends after this message: the placement cannot wait for
      // the call, and nothing may be closed under it.
      if (message.wParam == 0 || !InPluginCall()) break;
      SavePlacement();
      return Consume(result);
    case WM_KEYDOWN: OnKeyDown(message.wParam, message.lParam); break;
    case WM_ACTIVATE:
      if (OnActivate(message.wParam)) return Consume(result);
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return OnNotification(message, result);
    default:
      if (OnFindMessage(message.message, message.lParam)) return Consume(result);
      break;
  }
  return false;
}

void AnswerKey(WPARAM key) {
  // The whole value is compared: Escape with any other bits set is not Escape.
  if (key == VK_ESCAPE) {
    form::RequestClose(g_mainForm);
  } else if (key == VK_F7 || (key == 'F' && Ctrl())) {
    OpenFind();
  } else if (key == VK_F3) {
    RepeatFind(GetKeyState(VK_SHIFT) < 0);
  } else if (key == 'A' && Ctrl()) {
    SendCommand(lc_selectall);
  } else if (key == 'C' && Ctrl()) {
    SendCommand(lc_copy);
  } else if (key == 'P' && Ctrl()) {
    Print();
  } else if (key == 'O' && Ctrl()) {
    ChooseFileToOpen();
  }
}

void NoteTakenKey(WPARAM wParam, LPARAM lParam) { g_taken = {true, wParam, lParam}; }

void ForgetTakenKey() { g_taken.valid = false; }
