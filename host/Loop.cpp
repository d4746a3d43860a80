// Every message the loop retrieves, dispatched inside the guard: a plug-in's
// window procedure, its timers and its subclass of the main window run
// there, behind no entry point.
#include "Loop.h"

#include "Hosting.h"
#include "PellLoader.h"
#include "PluginCall.h"
#include "PluginFaults.h"

namespace {

void Process(void* message) { form::ProcessMessage(g_mainForm, *static_cast<MSG*>(message)); }

}  // namespace

void OnLoopMessage(MSG& message) {
  if (!RunPluginCode(Process, &message, IsForPlugin(message))) {
    EndAfterPluginFault("Exception in the plug-in window");
  }
}
