#pragma once
#include "FileName.h"

// Offers to create a missing command-line file and refuses one that is too
// big; a missing "/?", "-h" or "--help" shows the usage. Returns, or ends
// the process.
void CheckCommandLineFile(const FileName& file);

// Creates the file empty unless the path is empty or names an existing file.
// Never truncates: a file that appeared meanwhile is kept as it is.
void CreateEmptyFile(const FileName& path);
