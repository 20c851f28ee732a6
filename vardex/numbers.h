// Number reading and range checks.
#pragma once

#include "tokens.h"
