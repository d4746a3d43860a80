#include "PluginCall.h"

#include "HeldBack.h"
#include "PellLoader.h"
#include "Report.h"

namespace {

// Calls into the plug-in now running: a plug-in's own message loop lets the
// host's handlers make another inside one.
int g_depth = 0;

}  // namespace

bool InPluginCall() { return g_depth > 0; }

bool CallPlugin(const char* fault, guard::Body body, void* context) {
  ++g_depth;
  bool ok = guard::Run(body, context);
  if (--g_depth == 0) ReleaseHeldBack();
  if (!ok && fault != nullptr) ShowError(g_mainForm.handle, fault);
  return ok;
}
