#pragma once
// The program's run, from the command line to the end: --version and --help
// (answered without a display), the application object, one running copy per
// user and settings file (a second start brings the window to the front),
// the installation settings, the window, closing on SIGTERM / Ctrl+C, and the
// removal of this run's temporary photo folder at the end.
#include <functional>

class TForm1;

// started: called once the window is shown (before the event loop runs).
int RunZantiro(int argc, char** argv, const std::function<void(TForm1&)>& started = {});
