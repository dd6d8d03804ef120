#pragma once

#include <functional>

class CZorvaneApp;

// The program from start to end: the Qt application, the application object, start-up, the event
// loop and the exit. prepare runs once both exist, before start-up; the program passes nothing, the
// scripted build the tests start as a child process installs its answers there.
int RunZorvane(int& argc, char** argv, const std::function<void(CZorvaneApp&)>& prepare = {});
