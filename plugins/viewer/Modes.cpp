// Text or hex, and the encoding the text is read in. A switch keeps the
// top of the view on the bytes it showed.
#include "Search.h"
#include "View.h"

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

void Relayout(View& v, uint32_t topOffset) {
  // The line that holds the offset must be among the known ones.
  Document& doc = v.file.doc;
  for (uint32_t piece = 64 * 1024; !v.hex && !IndexComplete(doc) && doc.lines.starts[doc.lines.count] <= topOffset;
       piece = piece < (4u << 20) ? piece * 2 : piece)
    ExtendIndex(doc, piece);
  v.left = 0;
  v.width = v.hex ? kHexRowWidth : KnownLongest(doc);
  for (ResumePoint& r : v.resume) r = ResumePoint{};
  // Wrapped rows were those of the text before; the hex view has none.
  if (v.wrap.on) {
    FreeWrap(v);
    if (!v.hex) Rewrap(v);
  }
  v.top = v.hex ? topOffset / kHexRowBytes : v.wrap.on ? RowOfOffset(v, topOffset) : LineOfOffset(doc, topOffset);
  OnSize(v);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

}  // namespace

bool StartsInHex(const MappedFile& f) { return LooksBinary(f.bytes, f.size) || LoadSettings().hex; }

void SetHex(View& v, bool on) {
  if (v.hex == on) return;
  uint32_t at = TopByte(v);
  v.hex = on;
  Relayout(v, at);
}

void UserSetsHex(View& v, bool on) {
  if (v.hex == on) return;
  SetHex(v, on);
  SaveSetting(kModeSetting, on ? 1 : 0);
}

// A new index replaces the old only once it is built: out of memory, the
// view stays as it was.
bool SetCharset(View& v, Charset c) {
  if (v.charset == c) return true;
  const MappedFile& f = v.file;
  Document doc;
  bool ok = c == Charset::Auto ? OpenDocument(f.bytes, f.size, doc) : OpenDocument(f.bytes, f.size, doc, EncodingOf(c));
  if (!ok) return false;
  uint32_t at = TopByte(v);
  CloseDocument(v.file.doc);
  v.file.doc = doc;
  v.charset = c;
  FollowScript(v);
  Relayout(v, at);
  StartIndexing(v);
  return true;
}

}  // namespace pell::viewer
