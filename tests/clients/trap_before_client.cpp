// The rand/srand traps when the whole standard library is included before
// the framework, and the C headers again after it.
#include <bits/stdc++.h>

#include "vardex.h"

#include <cstdlib>
#include <stdlib.h>

using namespace std;

#include "trap_body.inc"
