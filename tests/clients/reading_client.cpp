// Reading operations with strict line ends CR LF (see reading_script.h).
#include "reading_script.h"
