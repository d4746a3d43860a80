#pragma once
// The full path of a loaded module, never cut.
#include <string>

// Asks `query` (GetModuleFileNameA's contract: fill the buffer, answer the
// length, or the buffer size when the path was cut) with ever larger
// buffers until the whole path fits. Empty when the query fails.
using ModulePathQuery = unsigned long (*)(char* buffer, unsigned long size);
std::string WholeModulePath(ModulePathQuery query);

// The running exe's folder, ending with its separator; empty when the
// path has none.
std::string ExeFolderOf();
