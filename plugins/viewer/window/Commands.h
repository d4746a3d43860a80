// The viewer's commands, as its context menu sends them in WM_COMMAND.
// Plain constants, so that tests name them too.
#pragma once

namespace pell::viewer {

enum Command : unsigned {
  kCmdText = 0x100,
  kCmdHex,
  kCmdAuto,
  kCmdAnsi,
  kCmdOem,
  kCmdUtf8,
  kCmdUtf16LE,
  kCmdUtf16BE,
  kCmdCopy,
  kCmdSelectAll,
  kCmdWrap,
  kCmdZoomIn,
  kCmdZoomOut,
  kCmdZoomReset,
  // Around the rows, and moving through them.
  kCmdStatusLine = 0x180,
  kCmdGutter,
  kCmdGoTo,
  // Reading in a named code page (CodePages): this plus its number, which
  // stays below 0x8000.
  kCmdCodePage = 0x8000,
};

}  // namespace pell::viewer
