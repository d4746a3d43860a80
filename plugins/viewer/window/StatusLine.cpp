// The status line: its words from the view's state, drawn in the window's
// face colours.
#include "StatusLine.h"

#include "Caret.h"
#include "Margins.h"
#include "Rows.h"
#include "Settings.h"
#include "StatusText.h"
#include "Sync.h"

namespace pell::viewer {

namespace {

const wchar_t* EncodingName(const View& v, wchar_t (&buffer)[24]) {
  switch (v.file.doc.encoding) {
    case Encoding::Utf8: return L"UTF-8";
    case Encoding::Utf16LE: return L"UTF-16 LE";
    case Encoding::Utf16BE: return L"UTF-16 BE";
    default: break;
  }
  UINT id = v.layout.page ? v.layout.page->id : CP_ACP;
  if (id == CP_ACP || id == CP_OEMCP) id = id == CP_OEMCP ? GetOEMCP() : GetACP();
  const wchar_t* kind = v.charset == Charset::Oem    ? L"OEM %u"
                        : v.charset == Charset::Page ? L"Code page %u"
                                                     : L"ANSI %u";
  wsprintfW(buffer, kind, id);
  return buffer;
}

}  // namespace

void SetFileName(View& v, const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; p && *p; ++p)
    if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
  lstrcpynW(v.name, name ? name : L"", MAX_PATH);
}

void PaintStatusLine(View& v, HDC dc, const RECT& area) {
  wchar_t encoding[24];
  StatusFacts f;
  f.notice = v.notice;
  f.name = v.name;
  f.encoding = EncodingName(v, encoding);
  f.hex = v.layout.hex;
  f.wrap = v.layout.wrap.on;
  f.size = v.file.size;
  f.lines = v.file.doc.lines.count;
  f.complete = IndexComplete(v.file.doc);
  CaretPoint at = StatusPoint(v);
  f.line = at.line + 1;
  f.column = at.column + 1;
  f.offset = at.offset;
  // At the last page of a text the reader has seen all of it.
  f.position = !v.caretPlaced && !v.layout.hex && f.complete && v.layout.top >= MaxTop(v.layout) ? f.size : at.offset;
  wchar_t text[320];
  uint32_t n = StatusText(f, text, 320);
  // One call for the whole band: it is drawn at every paint that scrolls.
  COLORREF fg = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  COLORREF bg = SetBkColor(dc, GetSysColor(COLOR_3DFACE));
  ExtTextOutW(dc, v.cellWidth / 2, area.top + 2, ETO_OPAQUE | ETO_CLIPPED, &area, text, n, nullptr);
  SetTextColor(dc, fg);
  SetBkColor(dc, bg);
}

void UserTogglesStatusLine(View& v) {
  v.statusLine = !v.statusLine;
  SaveSetting(kStatusSetting, v.statusLine ? 1 : 0);
  Resize(v, true);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

}  // namespace pell::viewer
