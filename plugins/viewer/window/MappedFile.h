// The file a viewer shows: opened, mapped (or read, when small) and indexed.
#pragma once

#include <windows.h>

#include "Document.h"

namespace pell::viewer {

struct MappedFile {
  uint8_t* bytes = nullptr;  // a view of the file, or a copy of a small one
  bool copied = false;
  uint32_t size = 0;
  Document doc;
};

// `page`: the code page 8-bit text is shown in, for the cells the index counts.
bool LoadFile(const wchar_t* path, MappedFile& out, const CodePage* page);
void FreeFile(MappedFile& f);

}  // namespace pell::viewer
