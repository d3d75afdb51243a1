// The host's command window (MATLAB's or Octave's), as seen by the camera
// classes.  A module defines this function on top of the MEX interface; the
// class library's tests give it a definition of their own that records the
// text.
#ifndef CAMERA_COMMAND_WINDOW_H
#define CAMERA_COMMAND_WINDOW_H

// Writes text as it is, with no formatting; the text carries its own newlines.
void command_window_print(const char* text);

#endif  // CAMERA_COMMAND_WINDOW_H
