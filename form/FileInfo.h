#pragma once
#include <cstdint>

namespace form {

// True when the path names an existing entry that is not a folder.
bool IsFilePresent(const char* path);

// Size of the first entry that find-first matches for the path; 0 when none.
int64_t FileSize(const char* path);

}  // namespace form
