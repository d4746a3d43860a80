#include "PluginCall.h"

#include "FpuState.h"
#include "HeldBack.h"
#include "PellLoader.h"
#include "PluginFaults.h"
#include "Report.h"

namespace {

// Calls into the plug-in now running: a plug-in's own message loop lets the
// host's handlers make another inside one.
int g_depth = 0;

// The state the plug-in last left, given back to it at each call.
FpuState g_pluginFpu;
bool g_pluginFpuKnown = false;

bool TakesPluginFault(const void* address) { return !IsHostCode(address); }

// The host's own state comes back after plug-in code whatever it did.
bool RunWithFpu(guard::Body body, void* context, guard::Takes takes, bool asPlugin) {
  FpuState host = SaveFpu();
  if (asPlugin) {
    if (!g_pluginFpuKnown) {
      g_pluginFpu = host;
      g_pluginFpuKnown = true;
    }
    LoadFpu(g_pluginFpu);
  }
  bool ok = guard::Run(body, context, takes);
  if (asPlugin) g_pluginFpu = SaveFpu();
  LoadFpu(host);
  KeepFaultFilter();
  return ok;
}

}  // namespace

bool InPluginCall() { return g_depth > 0; }

bool CallPlugin(const char* entry, guard::Body body, void* context) {
  ++g_depth;
  bool ok = RunWithFpu(body, context, nullptr, true);
  if (--g_depth == 0) ReleaseHeldBack();
  if (!ok && entry != nullptr) ShowFault(entry);
  return ok;
}

bool RunPluginCode(guard::Body body, void* context, bool asPlugin) {
  return RunWithFpu(body, context, TakesPluginFault, asPlugin);
}
