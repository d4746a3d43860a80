// Every message the loop retrieves, dispatched inside the guard: a plug-in's
// window procedure, its timers and its subclass of the main window run
// there, behind no entry point. Before that, the keys the host answers are
// taken on their way into the plug-in, where a standard control would keep
// them.
#include "Loop.h"

#include "FindDialog.h"
#include "Hosting.h"
#include "MessageHook.h"
#include "PellLoader.h"
#include "PluginCall.h"
#include "PluginFaults.h"

namespace {

// A plug-in with only the basic entry points is left its keys, as ever.
bool UsesMoreThanTheBasics() {
  static const char* const kEntries[] = {"ListLoadW",        "ListSetDefaultParams", "ListLoadNext",
                                         "ListLoadNextW",    "ListSearchText",       "ListSearchTextW",
                                         "ListSearchDialog", "ListSendCommand",      "ListNotificationReceived",
                                         "ListPrint"};
  for (const char* entry : kEntries)
    if (GetProcAddress(g_pluginModule, entry) != nullptr) return true;
  return false;
}

// A control claims Escape when it asks for that key but not for any other
// (an in-place editor); an edit of many lines asks for every key alike. A
// single-line edit (a list's label editor) cancels with it.
bool ClaimsEscape(const MSG& message) {
  wchar_t name[8];
  if (GetClassNameW(message.hwnd, name, 8) != 0 && lstrcmpiW(name, L"Edit") == 0 &&
      (GetWindowLongW(message.hwnd, GWL_STYLE) & ES_MULTILINE) == 0) {
    return true;
  }
  MSG ordinary = message;
  ordinary.wParam = 'A';
  LRESULT forEscape = SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
  LRESULT forOrdinary = SendMessageW(message.hwnd, WM_GETDLGCODE, ordinary.wParam, reinterpret_cast<LPARAM>(&ordinary));
  return (forEscape & DLGC_WANTMESSAGE) != 0 && (forOrdinary & DLGC_WANTMESSAGE) == 0;
}

bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

// The host's keys, bound for a window inside the plug-in's: answered, and
// then still dispatched, so that a plug-in sees what it saw before.
void TakeHostKey(const MSG& message) {
  if (message.message == WM_KEYUP) ForgetTakenKey();
  if (message.message != WM_KEYDOWN || g_pluginModule == nullptr || !IsInPlugin(message.hwnd)) return;
  WPARAM key = message.wParam;
  bool search = key == VK_F7 || key == VK_F3 || (key == 'F' && Ctrl());
  bool print = key == 'P' && Ctrl();
  bool escape = key == VK_ESCAPE;
  if (!search && !print && !escape) return;
  static int s_moreThanBasics = -1;
  if (s_moreThanBasics < 0) s_moreThanBasics = UsesMoreThanTheBasics() ? 1 : 0;
  if (s_moreThanBasics == 0 || (search && !PluginSearches()) ||
      (print && GetProcAddress(g_pluginModule, "ListPrint") == nullptr) || (escape && ClaimsEscape(message))) {
    return;
  }
  NoteTakenKey(message.wParam, message.lParam);
  AnswerKey(key);
}

void Process(void* message) { form::ProcessMessage(g_mainForm, *static_cast<MSG*>(message)); }

}  // namespace

void OnLoopMessage(MSG& message) {
  TakeHostKey(message);
  if (!RunPluginCode(Process, &message, IsForPlugin(message))) {
    EndAfterPluginFault("the plug-in window");
  }
}
