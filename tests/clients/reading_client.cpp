// Reading operations with the platform's strict line end, LF alone here (see reading_script.h).
#include "reading_script.h"
