#pragma once
// Questions about the directory entry a path names, answered by the first
// match of a find-first search. Every failure counts as no entry.
#include <cstdint>
#include <string>

// True when an entry matches; isFolder tells whether that entry is a folder.
bool FindFileEntry(const std::wstring& path, bool& isFolder);
// An entry matches and it is not a folder.
bool IsExistingFile(const std::wstring& path);
// Size of the first matching entry; -1 when none matches.
int64_t QueryFileSize(const std::wstring& path);
