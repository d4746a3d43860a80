/* The lister plug-in interface as this program speaks it: the entry points,
   the show flags, and what the optional entry points take. Plain C, so that
   the C baseline and C plug-ins share it.

   Each entry point is declared here through its function type, so a plug-in
   whose definition drifts from the type fails to compile, and a host that
   looks an export up gets the type from the name. */
#ifndef PELL_LISTER_H
#define PELL_LISTER_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Show flags: ListLoad's and ListLoadNext's last argument. */
enum {
  lcp_wraptext = 1,
  lcp_fittowindow = 2,
  lcp_ansi = 4,
  lcp_ascii = 8,
  lcp_variable = 12,
  lcp_forceshow = 16,
  lcp_fitlargeronly = 32,
  lcp_center = 64
};

/* ListSearchText's flags. */
enum { lcs_findfirst = 1, lcs_matchcase = 2, lcs_wholewords = 4, lcs_backwards = 8 };

/* ListSendCommand's commands. */
enum { lc_copy = 1, lc_newparams = 2, lc_selectall = 3, lc_setpercent = 4 };

/* What the entry points that report an outcome return. */
enum { LISTPLUGIN_OK = 0, LISTPLUGIN_ERROR = 1 };

/* The interface version this host speaks, as ListSetDefaultParams reports
   it: the part after the point times 100 in the low value. */
enum { kInterfaceVersionHi = 2, kInterfaceVersionLow = 0 };

/* Handed to ListSetDefaultParams; the layout is the interface's. */
typedef struct {
  int size;
  DWORD PluginInterfaceVersionLow;
  DWORD PluginInterfaceVersionHi;
  char DefaultIniName[MAX_PATH];
} ListDefaultParamStruct;

typedef HWND WINAPI ListLoadProc(HWND parentWin, char* fileToLoad, int showFlags);
typedef HWND WINAPI ListLoadWProc(HWND parentWin, WCHAR* fileToLoad, int showFlags);
typedef int WINAPI ListLoadNextProc(HWND parentWin, HWND listWin, char* fileToLoad, int showFlags);
typedef int WINAPI ListLoadNextWProc(HWND parentWin, HWND listWin, WCHAR* fileToLoad, int showFlags);
typedef void WINAPI ListCloseWindowProc(HWND listWin);
/* This host's own addition: show another file in the same window. */
typedef int WINAPI ListOpnFileProc(HWND listWin, char* fileToLoad);
typedef void WINAPI ListSetDefaultParamsProc(ListDefaultParamStruct* params);
typedef int WINAPI ListSearchTextProc(HWND listWin, char* searchString, int searchParameter);
typedef int WINAPI ListSearchTextWProc(HWND listWin, WCHAR* searchString, int searchParameter);
typedef int WINAPI ListSearchDialogProc(HWND listWin, int findNext);
typedef int WINAPI ListSendCommandProc(HWND listWin, int command, int parameter);
typedef int WINAPI ListNotificationReceivedProc(HWND listWin, int message, WPARAM wParam, LPARAM lParam);
typedef int WINAPI ListPrintProc(HWND listWin, char* fileToPrint, char* defPrinter, int printFlags, RECT* margins);

ListLoadProc ListLoad;
ListLoadWProc ListLoadW;
ListLoadNextProc ListLoadNext;
ListLoadNextWProc ListLoadNextW;
ListCloseWindowProc ListCloseWindow;
ListOpnFileProc ListOpnFile;
ListSetDefaultParamsProc ListSetDefaultParams;
ListSearchTextProc ListSearchText;
ListSearchTextWProc ListSearchTextW;
ListSearchDialogProc ListSearchDialog;
ListSendCommandProc ListSendCommand;
ListNotificationReceivedProc ListNotificationReceived;
ListPrintProc ListPrint;

#ifdef __cplusplus
}
#endif

#endif /* PELL_LISTER_H */
