// Reading operations with strict line ends CR LF, forced by VARDEX_STRICT_CRLF
// (see reading_script.h).
#define VARDEX_STRICT_CRLF
#include "reading_script.h"
