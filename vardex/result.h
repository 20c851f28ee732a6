// Where the verdict goes: the result file settings chosen at registration, and
// the checker's name shown by the help text.
#pragma once

#include <string>

// Defined in globals.h, right after the streams.
extern std::string resultName;          // empty: report on the console only
extern bool appesMode;                  // result file in XML form
extern std::string checkerName;
