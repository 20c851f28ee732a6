// Standard headers used across the framework, and the small platform layer.
#pragma once

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Console text attribute (normal grey is 7; verdict labels use 10, 11, 12 and 14).
typedef unsigned short WORD;

// Verdict labels and the help banner are coloured through console text
// attributes where a console has them. Terminals here have no such attributes
// and the text written must never change, so setting one does nothing.
inline void __vardex_setConsoleAttribute(WORD attribute) { (void)attribute; }

// Files are read untranslated so that CR bytes reach the readers unchanged.
// Streams here never translate line ends, so there is nothing to switch.
inline void __vardex_set_binary(std::FILE* file) { (void)file; }
