// Linked into every program of a sanitizer build. LeakSanitizer stops the
// process's threads with ptrace before it looks for leaks, and the judge's
// box refuses ptrace to what it runs (its system call filter): a program
// that finds itself under a seccomp filter leaves leak checks off, and every
// other run keeps them.
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" const char* __asan_default_options() {
    // A system call of its own: the sanitizer asks before its wrapper of prctl is ready.
    return syscall(SYS_prctl, PR_GET_SECCOMP, 0, 0, 0, 0) == 2 ? "detect_leaks=0" : "";
}
