// The command window of the MEX host, for the camera classes' warnings.
#include "camera/command_window.h"

#include "mex.h"

void command_window_print(const char* text) { mexPrintf("%s", text); }
