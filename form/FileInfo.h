#pragma once
#include <cstdint>

namespace form {

// True when the path names an existing entry that is not a folder.
bool IsFilePresent(const char* path);

// Size of the first entry that find-first matches for the path; 0 when none.
// A dropped file that cannot be measured is then handed on like an empty
// one; the command-line file is measured with QueryFileSize of the support
// units instead, whose -1 for "no entry" the size check lets pass.
int64_t FileSize(const char* path);

}  // namespace form
