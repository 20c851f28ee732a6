// Validator of tests kept with CR LF line ends, whatever the platform:
//   one line "a b" (0 <= a, b <= 1000)
#define VARDEX_STRICT_CRLF
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);
    int a = inf.readInt(0, 1000, "a");
    inf.readSpace();
    int b = inf.readInt(0, 1000, "b");
    inf.readEoln();
    inf.readEof();
    ensure(a + b <= 1000);
}
