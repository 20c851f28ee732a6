// The small platform layer: console attributes, binary mode, and the standard-input probe.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <unistd.h>

// Console text attribute (normal grey is 7; verdict labels use 10, 11, 12 and 14).
typedef unsigned short WORD;

// Verdict labels and the help banner are coloured through console text
// attributes where a console has them. Terminals here have no such attributes
// and the text written must never change, so setting one does nothing.
inline void __vardex_setConsoleAttribute(WORD attribute) { (void)attribute; }

// Files are read untranslated so that CR bytes reach the readers unchanged.
// Streams here never translate line ends, so there is nothing to switch.
inline void __vardex_set_binary(std::FILE* file) { (void)file; }

// The line end strict reading demands: the one the platform stores text with,
// LF alone on every build but Windows, CR LF on Windows. A program forces one
// everywhere by defining VARDEX_STRICT_LF or VARDEX_STRICT_CRLF before
// including vardex.h.
#if defined(VARDEX_STRICT_LF) && defined(VARDEX_STRICT_CRLF)
#error "vardex: define at most one of VARDEX_STRICT_LF and VARDEX_STRICT_CRLF"
#elif defined(VARDEX_STRICT_LF)
#define __VARDEX_STRICT_EOLN_LF 1
#elif defined(VARDEX_STRICT_CRLF)
#define __VARDEX_STRICT_EOLN_LF 0
#elif defined(_WIN32)
#define __VARDEX_STRICT_EOLN_LF 0
#else
#define __VARDEX_STRICT_EOLN_LF 1
#endif

// Whether standard input has an open descriptor. A closed one would be taken
// over by the next file the program opens (an interactor's test input, say),
// which would then be read as standard input. Asking for the position is the
// portable probe: it fails with EBADF exactly when the descriptor is closed
// (with another error on a pipe or a terminal); where the library does not
// tell, standard input counts as open. Nothing is read and errno is kept.
inline bool __vardex_standardInputOpen() {
    const int savedErrno = errno;
    errno = 0;
    const bool closed = std::ftell(stdin) < 0 && errno == EBADF;
    errno = savedErrno;
    return !closed;
}

// Closes a file a character source owns. An in-process run leaves the standard
// streams open: the next run reads them again.
inline void __vardex_closeFile(std::FILE* file) {
#ifdef VARDEX_INPROCESS
    if (file == stdin || file == stdout || file == stderr) return;
#endif
    std::fclose(file);
}

#ifdef VARDEX_INPROCESS
// startTest points standard output at a file for the rest of the run; the
// descriptor it had before, kept for vardexReset (-1 while unchanged).
inline int __vardex_standardOutputBeforeTests = -1;

inline void __vardex_keepStandardOutput() {
    if (__vardex_standardOutputBeforeTests < 0) {
        std::fflush(stdout);
        __vardex_standardOutputBeforeTests = ::dup(1);
    }
}

inline void __vardex_restoreStandardOutput() {
    if (__vardex_standardOutputBeforeTests < 0) return;
    std::fflush(stdout);
    ::dup2(__vardex_standardOutputBeforeTests, 1);
    ::close(__vardex_standardOutputBeforeTests);
    __vardex_standardOutputBeforeTests = -1;
}
#endif

// The descriptor under a standard file stream; -1 when it has none.
inline int __vardex_descriptor(std::FILE* file) { return fileno(file); }

// Reads what the descriptor holds at this moment, up to size bytes, waiting
// only while it holds nothing (a pipe or a terminal whose writer has not
// written yet): the count read, 0 at the end of the input, -1 on an error.
inline long __vardex_readAvailable(int descriptor, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, size);
        if (count >= 0 || errno != EINTR) return static_cast<long>(count);
    }
}

// Hot readers marked with these are kept whole inside their callers' loops
// (VARDEX_HOT), and their rare general paths out of them (VARDEX_COLD).
#if defined(__GNUC__)
#define __VARDEX_HOT __attribute__((always_inline)) inline
#define __VARDEX_COLD __attribute__((noinline)) inline
#define __VARDEX_HOT_LAMBDA __attribute__((always_inline))
#else
#define __VARDEX_HOT_LAMBDA
#define __VARDEX_HOT inline
#define __VARDEX_COLD inline
#endif
