/* The files of one width of the program: the 64-bit ones carry the width in
   their names, as file managers name 64-bit plug-ins. C and C++. */
#pragma once

#ifdef _WIN64
#define PELL_WIDTH_TEXT "64"
#else
#define PELL_WIDTH_TEXT ""
#endif

#define PELL_HOST_FILE "PellLoader" PELL_WIDTH_TEXT ".exe"
#define PELL_PLUGIN_SUFFIX ".wlx" PELL_WIDTH_TEXT
#define PELL_PLUGIN_FILE "Pell2" PELL_PLUGIN_SUFFIX
