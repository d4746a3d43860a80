// The Go to box, built in memory: a label, a field, OK and Cancel.
#include "GoTo.h"

#include "Caret.h"
#include "GoToText.h"
#include "Rows.h"
#include "Selection.h"
#include "StatusText.h"
#include "Sync.h"

namespace pell::viewer {

namespace {

// Asks for a line number, or in hex a byte offset, in a modal dialog whose template is assembled
// in memory, then shows that place in the view. OpenGoTo has the file indexed to learn the largest
// answer, fills an Asked on its stack and passes its address to BoxProc, which stores the parsed
// target there before closing. GoTo brings the target into range, scrolls to it, and selects the
// byte or places the caret.
constexpr uint32_t kContextAbove = 3;  // rows
constexpr WORD kFieldId = 100;

// What the box asks and what it answers.
struct Asked {
  bool hex;
  FileOffset last;  // the last line, or byte
  wchar_t prompt[80];
  GoToTarget target;
};

// A dialog template in words: the header, then each item on a DWORD.
struct alignas(4) Template {
  WORD words[512];
  int n = 0;
  void Word(WORD w) { words[n++] = w; }
  void Long(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const wchar_t* s) {
    do Word(*s);
    while (*s++);
  }
  // Words are 16 bits, so an odd count is one short of a DWORD: after 27 words a zero makes it 28.
  // This works because the struct itself starts on a DWORD.
  void Align() {
    if (n & 1) Word(0);
  }
  // 0xFFFF says that `kind` is the number of a predefined window class, not the start of a class
  // name; the closing zero says that no creation data follows.
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD kind, const wchar_t* text) {
    Align();
    Long(style | WS_CHILD | WS_VISIBLE);
    Long(0);
    Word(WORD(x));
    Word(WORD(y));
    Word(WORD(cx));
    Word(WORD(cy));
    Word(id);
    Word(0xFFFF);
    Word(kind);
    Text(text);
    Word(0);
  }
};

INT_PTR CALLBACK BoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored it, which is why that case takes the address from lp.
  Asked* a = reinterpret_cast<Asked*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(box, DWLP_USER, lp);
      SetDlgItemTextW(box, 1000, reinterpret_cast<Asked*>(lp)->prompt);
      // TRUE lets the dialog manager set the focus itself; it goes to the field, as the label is
      // no tab stop.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        wchar_t text[32];
        GetDlgItemTextW(box, kFieldId, text, 32);
        a->target = ParseGoTo(text, a->hex);
        if (!a->target.ok) {
          // Left open on what cannot be read, its text selected to retype.
          MessageBeep(MB_OK);
          SendDlgItemMessageW(box, kFieldId, EM_SETSEL, 0, -1);
          SetFocus(GetDlgItem(box, kFieldId));
          return TRUE;
        }
        EndDialog(box, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(box, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void GoTo(View& v, FileOffset target) {
  Layout& l = v.layout;
  IndexWholeFile(v);
  const Document& doc = v.file.doc;
  FileOffset offset;
  if (l.hex) {
    offset = target < v.file.size ? target : v.file.size ? v.file.size - 1 : 0;
  } else {
    if (!doc.lines.count) return;
    // Lines are asked for from 1 and held from 0: of 10 lines, targets 0 and 1 both give 0, and 10
    // and 50 both give 9.
    uint32_t line = target < 1 ? 0 : target > doc.lines.count ? doc.lines.count - 1 : uint32_t(target - 1);
    offset = LineStart(doc, line);
  }
  uint32_t row = RowOfOffset(l, offset);
  // Signed, so that row 1 asks for -2 and does not wrap to a huge row.
  ScrollView(v, int64_t(row) - kContextAbove, l.hex ? l.left : 0);
  if (l.hex)
    Select(v, offset, offset < v.file.size ? offset + 1 : offset);
  else
    PlaceCaret(v, offset);
}

void OpenGoTo(View& v) {
  IndexWholeFile(v);
  Asked a{};
  a.hex = v.layout.hex;
  a.last = a.hex ? (v.file.size ? v.file.size - 1 : 0) : v.file.doc.lines.count;
  // Without lines there is nothing to ask for, but an empty file in hex still opens the box, with
  // 0 as its last offset.
  if (!a.hex && !a.last) return;
  wchar_t last[kGroupedRoom];
  GroupedNumber(a.last, last);
  if (a.hex)
    wsprintfW(a.prompt, L"&Offset (0 to %s; hex after 0x):", last);
  else
    wsprintfW(a.prompt, L"&Line (1 to %s):", last);
  Template t;
  t.Long(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
  t.Long(0);
  // Must equal the number of Item calls below.
  t.Word(4);  // items
  t.Word(0);
  t.Word(0);
  t.Word(180);
  t.Word(62);
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(L"Go to");
  // DS_SETFONT makes the dialog manager expect a point size and a face name right after the title.
  t.Word(8);
  t.Text(L"MS Shell Dlg");
  t.Item(SS_LEFT, 7, 7, 166, 10, 1000, 0x0082, L"");
  t.Item(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 19, 166, 13, kFieldId, 0x0081, L"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 69, 41, 50, 14, IDOK, 0x0080, L"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 123, 41, 50, 14, IDCANCEL, 0x0080, L"Cancel");
  HWND wnd = v.wnd;
  INT_PTR answer = DialogBoxIndirectParamW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(wnd, GWLP_HINSTANCE)),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(t.words), GetAncestor(wnd, GA_ROOT),
                                           BoxProc, reinterpret_cast<LPARAM>(&a));
  // The box's own loop may have seen the window closed.
  if (!IsWindow(wnd) || GetWindowLongPtrW(wnd, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(&v)) return;
  SetFocus(wnd);
  if (answer == IDOK) GoTo(v, a.target.value);
}

}  // namespace pell::viewer
