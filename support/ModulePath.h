#pragma once
// The full path of a loaded module, never cut.
#include <string>

// Asks `query` (GetModuleFileName's contract: fill the buffer, answer the
// length, or the buffer size when the path was cut) with ever larger
// buffers until the whole path fits. Empty when the query fails.
using ModulePathQuery = unsigned long (*)(char* buffer, unsigned long size);
using WideModulePathQuery = unsigned long (*)(wchar_t* buffer, unsigned long size);
std::string WholeModulePath(ModulePathQuery query);
std::wstring WholeModulePath(WideModulePathQuery query);

// The running exe's folder, ending with its separator; empty when the
// path has none. The 8-bit form is cut between the code page's characters.
std::string ExeFolderOf();
std::wstring WideExeFolderOf();
