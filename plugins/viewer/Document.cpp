// A document: its encoding, detected from a byte order mark or a sample,
// and its line index.
#include "TextUnits.h"

namespace pell::viewer {

namespace {
// Counted from the first high byte, so a long ASCII start does not use up the sample.
constexpr uint32_t kUtf8Sample = 64 * 1024;
}  // namespace

Bom SniffBom(const uint8_t* d, uint32_t n) {
  if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return {Encoding::Utf8, 3};
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) return {Encoding::Utf16LE, 2};
  if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF) return {Encoding::Utf16BE, 2};
  return {Encoding::Ansi, 0};
}

bool LooksLikeUtf8(const uint8_t* s, uint32_t n) {
  bool multi = false;
  uint32_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    Utf8Sequence st = Utf8Step(s + i, n - i);
    // A sequence cut off by the sample's end is forgiven only after a complete one: C3 A9 E2
    // passes, a lone C3 does not.
    if (!st.ok) return st.truncated && multi;
    multi = true;
    i += st.len;
  }
  // Pure ASCII gives false and so stays Ansi.
  return multi;
}

bool OpenDocument(const uint8_t* data, uint32_t size, Document& out) {
  Document doc;
  doc.data = data;
  doc.size = size;
  Bom bom = SniffBom(data, size);
  doc.bom = bom.size;
  doc.encoding = bom.encoding;
  if (!BuildLineIndex(data, size, bom.size, bom.encoding, doc.lines)) return false;
  if (bom.size == 0 && doc.lines.firstHigh != kNone) {
    uint32_t from = doc.lines.firstHigh;
    // With size 100000 and the first high byte at 40000, the remaining 60000 bytes are below the
    // cap and all are sampled.
    uint32_t n = size - from < kUtf8Sample ? size - from : kUtf8Sample;
    if (LooksLikeUtf8(data + from, n)) doc.encoding = Encoding::Utf8;
  }
  // Written only on success: a failed open leaves the caller's document as it was.
  out = doc;
  return true;
}

bool OpenDocument(const uint8_t* data, uint32_t size, Document& out, Encoding forced) {
  Document doc;
  doc.data = data;
  doc.size = size;
  doc.encoding = forced;
  Bom bom = SniffBom(data, size);
  // A mark of another encoding counts as text: FF FE under forced Ansi gives bom 0.
  doc.bom = bom.size && bom.encoding == forced ? bom.size : 0;
  if (!BuildLineIndex(data, size, doc.bom, forced, doc.lines)) return false;
  out = doc;
  return true;
}

void CloseDocument(Document& doc) {
  // Must come before the reset, which drops the only reference to the index held here.
  FreeLineIndex(doc.lines);
  doc = Document{};
}

}  // namespace pell::viewer
