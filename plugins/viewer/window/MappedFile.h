// The file a viewer shows: opened, mapped (or read, when small) and indexed.
#pragma once

#include <windows.h>

#include "Document.h"

namespace pell::viewer {

// Which file a name stands for: another one under the same name (replaced
// by a rename, or deleted and made again) has another identity. The file's
// index in its volume is enough, as a rename never leaves the volume.
struct FileIdentity {
  uint64_t index = 0;
  bool operator==(const FileIdentity& o) const { return index == o.index; }
};

struct MappedFile {
  uint8_t* bytes = nullptr;    // one view of the whole file, or a copy of a small one
  ViewCache* views = nullptr;  // else views of a large file's mapping, made as they are read
  bool copied = false;
  FileOffset size = 0;      // the bytes shown
  FileOffset mapped = 0;    // the bytes the view spans (none for a copy): a file cut under it faults past its new end
  wchar_t* path = nullptr;  // as opened, to follow the file
  FileIdentity id;
  bool gone = false;  // the name no longer finds the file
  Document doc;
};

// What a name finds now.
struct FileState {
  bool exists = false;
  bool missing = false;  // no file by that name (false too when it could not be asked)
  FileIdentity id;
  uint64_t size = 0;
};
FileState StatFile(const wchar_t* path);

// The bytes as the model reads them, up to `size`.
ByteSource FileBytes(const MappedFile& f);
// Whether two files share their bytes (one is the other cut).
inline bool ShareBytes(const MappedFile& a, const MappedFile& b) { return a.bytes == b.bytes && a.views == b.views; }
// The addresses a fault of a cut file can be met at while its bytes are read.
inline const void* GuardFrom(const MappedFile& f) { return f.views ? nullptr : f.bytes; }
inline size_t GuardSize(const MappedFile& f) { return f.views ? ~size_t(0) : size_t(f.mapped); }

// A large index's starts in the system's pages, reserved and committed as
// they grow, for a document not opened yet.
void UsePages(Document& doc);

// The file opened and mapped (or read) as it is now, not indexed yet.
bool MapFile(const wchar_t* path, MappedFile& out);
// `page`: the code page 8-bit text is shown in, for the cells the index counts.
bool LoadFile(const wchar_t* path, MappedFile& out, const CodePage* page);
// The bytes and the name; the document is the caller's.
void FreeMapping(MappedFile& f);
void FreeFile(MappedFile& f);

}  // namespace pell::viewer
