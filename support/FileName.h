#pragma once
// A file name as the system holds it (UTF-16) and as 8-bit callers take it.
//
// The ANSI code page cannot represent every name. Its lossy conversion
// writes '?' for what it lacks, which file functions read as a wildcard, and
// best-fits letters (an accented letter arrives without its accent), which
// names another file. Such a form never stands for the name here.
#include <windows.h>

#include <string>

struct FileName {
  std::wstring wide;
  // The same name in the code page; meaningful only when `exact`.
  std::string ansi;
  // The code page represents the name exactly: the 8-bit form names the
  // same file, and texts may show it.
  bool exact = true;
};

// The name with its 8-bit form, decided by a conversion without best fit
// that must use no default character (a UTF-8 code page refuses only units
// that are no text).
FileName NameOf(std::wstring wide, UINT codePage = CP_ACP);

// The 8-bit form of the name's short (8.3) path, which opens the same file;
// empty when the file has none, or none that the code page represents.
std::string ShortAnsiForm(const std::wstring& wide);

// What an 8-bit entry point is given for the file: the name itself where
// the code page holds it, else its short form (empty when it has none).
std::string AnsiFormOf(const FileName& name);
