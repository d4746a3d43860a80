// Another file, wrapping, the hex view or another encoding.
#include "Relayout.h"

#include "Hex.h"
#include "Rows.h"
#include "Screen.h"
#include "Scrolling.h"
#include "WrapRows.h"

namespace pell::viewer {

namespace {

void ForgetWalks(Layout& l) {
  l.width = l.hex ? HexRowWidth(l.hexPerRow) : KnownWidth(*l.doc);
  for (ResumePoint& r : l.resume) r = ResumePoint{};
  l.partMarks.line = kNone;
}

void Redraw(Layout& l) {
  SetGeometry(l, l.rows, l.cols);
  l.damage.fromRow = 0;
}

}  // namespace

void StartLayout(Layout& l, Document* doc, const CodePage* page, bool hex) {
  l.doc = doc;
  l.page = page;
  l.hex = hex;
  ForgetWalks(l);
}

void ResetLayout(Layout& l, bool hex) {
  l.hex = hex;
  l.hexPerRow = HexBytesPerRow(l.cols);
  l.top = l.left = 0;
  ForgetWalks(l);
  FreeWrapRows(l.wrap);
  Rewrap(l);
  l.damage.bars |= kBoth;
  l.damage.fromRow = 0;
}

void FreeLayout(Layout& l) {
  FreeWrapRows(l.wrap);
  FreePartMarks(l.partMarks);
  FreeShownRows(l);
}

void SetWrap(Layout& l, bool on) {
  Wrapping& w = l.wrap;
  if (on == w.on) return;
  if (l.hex) {
    // The rows are counted when the text shows again.
    FreeWrapRows(w);
    w.on = on;
    return;
  }
  FileOffset byte = TopByte(l);
  if (on) {
    CompleteIndex(l);
    if (!BuildWrapRows(w, *l.doc, l.page, l.cols, l.progress)) return;
    w.on = true;
    l.left = 0;
  } else {
    FreeWrapRows(w);
    w.on = false;
  }
  l.top = RowOfOffset(l, byte);
  Redraw(l);
}

void SetHex(Layout& l, bool on) {
  if (l.hex == on) return;
  FileOffset at = TopByte(l);
  l.hex = on;
  Relayout(l, at);
}

void Relayout(Layout& l, FileOffset topOffset) {
  // The line that holds the offset must be among the known ones.
  Document& doc = *l.doc;
  if (l.hex) l.hexPerRow = HexBytesPerRow(l.cols);
  if (!l.hex) ExtendIndexWhile(doc, [&] { return LineStart(doc, doc.lines.count) <= topOffset; });
  l.left = 0;
  ForgetWalks(l);
  // Wrapped rows were those of the text before; the hex view has none.
  if (l.wrap.on) {
    FreeWrapRows(l.wrap);
    if (!l.hex) Rewrap(l);
  }
  l.top = l.hex ? RowOfOffset(l, topOffset) : l.wrap.on ? RowOfOffset(l, topOffset) : LineOfOffset(doc, topOffset);
  Redraw(l);
}

}  // namespace pell::viewer
