#pragma once
// The thin form layer: one top-level window with show, close and resize
// events, a message hook that sees every message first, placement
// properties (their rectangle arithmetic is text/Box.h), and the message
// loop.
#include <windows.h>

#include "Box.h"

namespace form {

struct Form;

struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using NotifyEvent = void (*)(Form* sender);
using CloseEvent = void (*)(Form* sender, bool& accept);
// Returning true ends the message's processing with `result` as its answer.
using MessageHook = bool (*)(Message& message, LRESULT& result);
// Takes each message the loop retrieves in place of ProcessMessage, which it
// calls for what it does not take itself.
using LoopHook = void (*)(MSG& message);

enum ShowState { kNormal = 0, kMinimized = 1, kMaximized = 2 };

struct Form {
  const char* caption = "";
  HICON bigIcon = nullptr;
  NotifyEvent onShow = nullptr;
  CloseEvent onClose = nullptr;
  NotifyEvent onResize = nullptr;
  MessageHook onMessage = nullptr;
  LoopHook onLoopMessage = nullptr;

  HWND handle = nullptr;  // exists from creation to destruction
  HWND dialog = nullptr;  // a modeless dialog of the form's, given its keys by the loop
  bool showFired = false;
  bool closing = false;
};

void InitForm(Form& form, const char* caption);

// Creates the native window (visible, so the show event fires inside the
// creation), then dispatches messages until WM_QUIT is retrieved.
void RunMessageLoop(Form& mainForm);

// What the loop does with a message: the modeless dialog's keys, then
// translation and dispatch, in UTF-16 so that typed text reaches Unicode
// windows whole (ANSI windows get it converted by the system, as ever).
void ProcessMessage(Form& form, MSG& message);

// Hides and destroys a native window that still exists.
void ReleaseForm(Form& form);

// The placement properties work on the native window: they are used from
// the show event on, when it exists.
Box OuterBox(const Form& form);
void SetOuterBox(Form& form, const Box& box);
int32_t Left(const Form& form);
int32_t Top(const Form& form);
int32_t Width(const Form& form);
int32_t Height(const Form& form);
void SetLeft(Form& form, int32_t left);
void SetTop(Form& form, int32_t top);
void SetWidth(Form& form, int32_t width);
void SetHeight(Form& form, int32_t height);

ShowState GetShowState(const Form& form);
void ShowMaximized(Form& form);

int ClientWidth(const Form& form);
int ClientHeight(const Form& form);

// Posts WM_CLOSE; the close happens when the loop delivers it.
void RequestClose(Form& form);

}  // namespace form
