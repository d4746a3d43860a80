// The main window's message hook: dropped files and Escape. It never
// consumes a message.
#include "PellLoader.h"

bool FormMessage(form::Message&, LRESULT&) { return false; }
