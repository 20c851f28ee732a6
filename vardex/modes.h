// Checker and interactor modes: registration from the command line, the help
// text, the interactor's test output and the per-test output files.
#pragma once

#include "guard.h"

// The interactor's test output; constructed after the exit-time guard, so it is
// already closed and gone when the guard runs.
inline std::fstream tout;
