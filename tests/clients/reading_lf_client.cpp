// Reading operations with strict line ends LF alone (see reading_script.h).
#define VARDEX_STRICT_LF
#include "reading_script.h"
