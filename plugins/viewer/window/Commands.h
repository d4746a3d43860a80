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
  // Around the rows, and moving through them.
  kCmdStatusLine = 0x180,
  kCmdGutter,
  kCmdGoTo,
};

}  // namespace pell::viewer
