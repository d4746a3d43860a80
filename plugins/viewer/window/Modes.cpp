// Text or hex, wrapped or not, and the encoding the text is read in.
#include "Modes.h"

#include "Font.h"
#include "Hex.h"
#include "Relayout.h"
#include "Rows.h"
#include "Selection.h"
#include "Sync.h"
#include "SystemText.h"

namespace pell::viewer {

namespace {

Encoding EncodingOf(Charset c) {
  switch (c) {
    case Charset::Utf8: return Encoding::Utf8;
    case Charset::Utf16LE: return Encoding::Utf16LE;
    case Charset::Utf16BE: return Encoding::Utf16BE;
    default: return Encoding::Ansi;
  }
}

void Redraw(View& v) {
  TakeDamage(v, true);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

}  // namespace

bool StartsInHex(const MappedFile& f, const ViewerSettings& saved) { return LooksBinary(FileBytes(f)) || saved.hex; }

void ShowFile(View& v, MappedFile& f, bool hex) {
  FreeFile(v.file);
  v.file = f;
  f = MappedFile{};
  v.noFile = false;
  v.layout.page = CodePageOf(v.PageId());
  ResetLayout(v.layout, hex);
  ClearSelection(v);
  TakeDamage(v);
  FollowScript(v);
  StartIndexing(v);
}

void SetHex(View& v, bool on) {
  if (v.layout.hex == on) return;
  pell::viewer::SetHex(v.layout, on);
  Redraw(v);
}

// Only the choice for text files is kept: a file that is no text opens in
// hex whatever was chosen, so a choice made on one says nothing of the next.
void UserSetsHex(View& v, bool on) {
  if (v.layout.hex == on) return;
  SetHex(v, on);
  if (!LooksBinary(FileBytes(v.file))) SaveSetting(kModeSetting, on ? 1 : 0);
}

void SetWrap(View& v, bool on) {
  if (on == v.layout.wrap.on) return;
  // Wrapped rows are counted over every line.
  if (on && !v.layout.hex) IndexWholeFile(v);
  WithWrapProgress(v, [&] { pell::viewer::SetWrap(v.layout, on); });
  Redraw(v);
}

// Rows of bytes do not wrap: in the hex view the user sees no change to keep.
void UserTogglesWrap(View& v) {
  SetWrap(v, !v.layout.wrap.on);
  if (!v.layout.hex) SaveSetting(kWrapSetting, v.layout.wrap.on ? 1 : 0);
}

// A new index replaces the old only once it is built: out of memory, the
// view stays as it was.
bool SetCharset(View& v, Charset c, uint32_t chosen) {
  if (v.charset == c && (c != Charset::Page || v.pageId == chosen)) return true;
  const MappedFile& f = v.file;
  Document doc;
  UsePages(doc);
  const CodePage* page = CodePageOf(PageIdOf(c, chosen));
  bool ok =
      c == Charset::Auto ? OpenDocument(FileBytes(f), doc, page) : OpenDocument(FileBytes(f), doc, EncodingOf(c), page);
  if (!ok) return false;
  FileOffset at = TopByte(v.layout);
  CloseDocument(v.file.doc);
  v.file.doc = doc;
  v.charset = c;
  v.pageId = chosen;
  v.layout.page = CodePageOf(v.PageId());
  FollowScript(v);
  Relayout(v.layout, at);
  Redraw(v);
  StartIndexing(v);
  return true;
}

bool ShowAgain(View& v, MappedFile& f, FileOffset topOffset) {
  Document doc;
  UsePages(doc);
  const CodePage* page = CodePageOf(v.PageId());
  bool ok = v.charset == Charset::Auto ? OpenDocument(FileBytes(f), doc, page)
                                       : OpenDocument(FileBytes(f), doc, EncodingOf(v.charset), page);
  if (!ok) return false;
  CloseDocument(v.file.doc);
  if (!ShareBytes(f, v.file)) FreeMapping(v.file);
  v.file = f;
  v.file.doc = doc;
  f = MappedFile{};
  // What was selected past the new end ends there.
  FileOffset end = v.file.size;
  if (v.sel.To() > end) Select(v, v.sel.anchor < end ? v.sel.anchor : end, v.sel.caret < end ? v.sel.caret : end);
  v.layout.page = page;
  FollowScript(v);
  Relayout(v.layout, topOffset < v.file.size ? topOffset : v.file.size);
  Redraw(v);
  StartIndexing(v);
  return true;
}

}  // namespace pell::viewer
