#pragma once

// True when the path names an existing entry that is not a folder.
bool IsFilePresent(const wchar_t* path);
