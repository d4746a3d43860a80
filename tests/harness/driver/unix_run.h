// Linux commands run from inside Wine: the X drop client and xdotool.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "waiting.h"

namespace pelltest {

// The Unix path Wine maps a Windows path to; empty when there is none.
std::string UnixPath(const std::string& windowsPath);

// What a Linux command run through Wine printed and returned.
struct UnixRun {
  int code = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell script on the Linux side, its files kept in `folder` (a
// Windows path ending with a backslash). Wine starts Unix binaries but gives
// no handle for them, so completion is seen through a file there. Nothing
// when it did not finish within ms; code -1 and the reason when it could not
// start.
std::optional<UnixRun> RunUnix(const std::string& folder, const std::string& script, DWORD ms = kTimeoutMs);

}  // namespace pelltest
