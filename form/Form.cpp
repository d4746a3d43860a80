#include "Form.h"

#include "ThisImage.h"

namespace form {

namespace {

const char kClassName[] = "PellForm";
const DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
static_assert(kStyle == 0x16CF0000);

// Messages arrive before CreateWindowEx returns (WM_GETMINMAXINFO even before
// WM_NCCREATE), so the form being created is found here until it is bound.
Form* g_creating = nullptr;

// Runs the close event once; false when the handler refused the close.
bool RunCloseEvent(Form* form) {
  if (form->onClose == nullptr) return true;
  bool accept = true;
  form->closing = true;
  form->onClose(form, accept);
  form->closing = false;
  if (accept) form->onClose = nullptr;  // a close runs once
  return accept;
}

LRESULT OnClose(Form* form, HWND hwnd) {
  // A second WM_CLOSE dispatched by a box inside the close handler must not
  // start another close or destroy the window under it.
  if (form->closing) return 0;
  if (!RunCloseEvent(form)) return 0;
  PostQuitMessage(0);
  return DefWindowProcA(hwnd, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Form* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (form == nullptr && g_creating != nullptr) {
    form = g_creating;
    form->handle = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  if (form == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);

  if (form->onMessage != nullptr) {
    Message message{hwnd, msg, wParam, lParam};
    LRESULT result = 0;
    if (form->onMessage(message, result)) return result;
  }

  switch (msg) {
    case WM_CREATE:
      if (form->bigIcon != nullptr) {
        SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(form->bigIcon));
      }
      break;
    case WM_SHOWWINDOW:
      // Fires once, on the way from hidden to shown: maximizing from inside
      // the handler sends another WM_SHOWWINDOW that must not re-enter it.
      if (wParam != 0 && !form->showFired && !IsWindowVisible(hwnd)) {
        form->showFired = true;
        if (form->onShow != nullptr) form->onShow(form);
      }
      break;
    case WM_SIZE:
      if (form->onResize != nullptr) form->onResize(form);
      break;
    case WM_CLOSE: return OnClose(form, hwnd);
    case WM_DPICHANGED:
      // The system's rectangle keeps the window as large to the eye on the
      // new display. While hidden, the window is being placed where the user
      // left it, in that display's own pixels: that placement stands.
      if (IsWindowVisible(hwnd)) {
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      // No WM_CLOSE comes at the end of a session: the process is ended
      // after this message, so what a close does must happen now.
      if (wParam != 0 && !form->closing) RunCloseEvent(form);
      return 0;
    case WM_NCDESTROY:
      form->handle = nullptr;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterFormClass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, kClassName, &existing)) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExA(&wc);
}

}  // namespace

void InitForm(Form& form, const char* caption) {
  form = Form{};
  form.caption = caption;
}

void RunMessageLoop(Form& mainForm) {
  HINSTANCE instance = ThisImage();
  RegisterFormClass(instance);

  // The placement is applied by the show handler, inside the creation.
  g_creating = &mainForm;
  CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, mainForm.caption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  g_creating = nullptr;

  // Drain before waiting: messages queued during creation (a quit posted from
  // the show handler, say) would not wake WaitMessage.
  // The loop also ends when the window is gone without a close (destroyed
  // by foreign code): nothing would be left to end it.
  MSG msg;
  for (;;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      if (mainForm.onLoopMessage != nullptr) {
        mainForm.onLoopMessage(msg);
      } else {
        ProcessMessage(mainForm, msg);
      }
    }
    if (mainForm.handle == nullptr) return;
    WaitMessage();
  }
}

void ProcessMessage(Form& form, MSG& message) {
  if (form.dialog != nullptr && IsDialogMessageW(form.dialog, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void ReleaseForm(Form& form) {
  if (form.handle != nullptr && IsWindow(form.handle)) {
    ShowWindow(form.handle, SW_HIDE);
    DestroyWindow(form.handle);
  }
  form.handle = nullptr;
}

Box OuterBox(const Form& form) {
  RECT r{};
  GetWindowRect(form.handle, &r);
  return {r.left, r.top, r.right, r.bottom};
}

void SetOuterBox(Form& form, const Box& box) {
  if (OuterBox(form) == box) return;
  SetWindowPos(form.handle, nullptr, box.left, box.top, WidthOf(box), HeightOf(box), SWP_NOZORDER | SWP_NOACTIVATE);
}

int32_t Left(const Form& form) { return OuterBox(form).left; }
int32_t Top(const Form& form) { return OuterBox(form).top; }
int32_t Width(const Form& form) { return WidthOf(OuterBox(form)); }
int32_t Height(const Form& form) { return HeightOf(OuterBox(form)); }
void SetLeft(Form& form, int32_t left) { SetOuterBox(form, WithLeft(OuterBox(form), left)); }
void SetTop(Form& form, int32_t top) { SetOuterBox(form, WithTop(OuterBox(form), top)); }
void SetWidth(Form& form, int32_t width) { SetOuterBox(form, WithWidth(OuterBox(form), width)); }
void SetHeight(Form& form, int32_t height) { SetOuterBox(form, WithHeight(OuterBox(form), height)); }

ShowState GetShowState(const Form& form) {
  if (IsZoomed(form.handle)) return kMaximized;
  if (IsIconic(form.handle)) return kMinimized;
  return kNormal;
}

void ShowMaximized(Form& form) { ShowWindow(form.handle, SW_SHOWMAXIMIZED); }

int ClientWidth(const Form& form) {
  RECT r{};
  GetClientRect(form.handle, &r);
  return r.right - r.left;
}

int ClientHeight(const Form& form) {
  RECT r{};
  GetClientRect(form.handle, &r);
  return r.bottom - r.top;
}

void RequestClose(Form& form) { PostMessageA(form.handle, WM_CLOSE, 0, 0); }

}  // namespace form
