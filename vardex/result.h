// Where the verdict goes: the result file settings chosen at registration, and
// the checker's name shown by the help text. Constructed right after the streams.
#pragma once

#include "instream.h"

inline std::string resultName;          // empty: report on the console only
inline bool appesMode = false;          // result file in XML form
inline std::string checkerName = "untitled checker";
