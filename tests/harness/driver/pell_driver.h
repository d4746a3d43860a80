// Everything an end-to-end test of the real exe needs, in one include.
#pragma once
#include "case_name.h"
#include "host_agent.h"
#include "host_fixture.h"
#include "probe_log.h"
#include "probe_protocol.h"
#include "screen_pixels.h"
#include "settings_text.h"
#include "test_files.h"
#include "unix_run.h"
#include "waiting.h"
#include "window_classes.h"
#include "window_query.h"
