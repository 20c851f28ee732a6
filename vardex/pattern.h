// Patterns: a small regular-expression language for matching and generating strings.
#pragma once

#include "random.h"
