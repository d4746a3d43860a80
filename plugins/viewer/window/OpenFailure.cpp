// The notice of a file not opened.
#include "OpenFailure.h"

#include "Notice.h"
#include "StatusText.h"

namespace pell::viewer {

void SayNotOpened(View& v, const wchar_t* path, DWORD error) {
  wchar_t reason[256] = {};
  // Inserts such as %1 stay unexpanded, as no arguments are passed; error 0 leaves the reason
  // empty.
  if (error)
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason, 256, nullptr);
  // Sized as the view's notice, so SetNotice cuts nothing further.
  wchar_t text[sizeof v.notice / sizeof v.notice[0]];
  OpenFailureText(path ? path : L"", reason, text, sizeof text / sizeof text[0]);
  SetNotice(v, text);
}

}  // namespace pell::viewer
