// Files of a test's own folder, read and written whole.
#pragma once
#include <cstdint>
#include <string>

namespace pelltest {

bool WriteBytes(const std::string& path, const std::string& bytes);
// Empty when the file cannot be read; shared, so a file still open works.
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
// -1 when missing.
int64_t SizeOf(const std::string& path);
// A file of this size, sparse where the volume can, so that 4 GiB cost nothing.
bool MakeSizedFile(const std::string& path, int64_t size);
// Removes a folder (ending with a backslash) and all it holds.
bool RemoveTree(const std::string& dir);

}  // namespace pelltest
