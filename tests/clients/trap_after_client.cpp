// The rand/srand traps when the whole standard library is included after the
// framework.
#include "vardex.h"

#include <bits/stdc++.h>
#include <stdlib.h>

using namespace std;

#include "trap_body.inc"
