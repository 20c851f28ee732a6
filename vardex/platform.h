// The small platform layer: binary mode, the standard-input probe, the strict
// line end, and reading what a descriptor holds.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <unistd.h>

#if defined(VARDEX_STRICT_LF) && defined(VARDEX_STRICT_CRLF)
#error "vardex: define at most one of VARDEX_STRICT_LF and VARDEX_STRICT_CRLF"
#endif

namespace vardex::detail {

// Files are read untranslated so that CR bytes reach the readers unchanged.
// Streams here never translate line ends, so there is nothing to switch.
inline void setBinary(std::FILE* file) { (void)file; }

// The line end strict reading demands: the one the platform stores text with,
// LF alone on every build but Windows, CR LF on Windows. A program forces one
// everywhere by defining VARDEX_STRICT_LF or VARDEX_STRICT_CRLF before
// including vardex.h.
#if defined(VARDEX_STRICT_LF)
inline constexpr bool strictLineEndIsLf = true;
#elif defined(VARDEX_STRICT_CRLF)
inline constexpr bool strictLineEndIsLf = false;
#elif defined(_WIN32)
inline constexpr bool strictLineEndIsLf = false;
#else
inline constexpr bool strictLineEndIsLf = true;
#endif

// Whether standard input has an open descriptor. A closed one would be taken
// over by the next file the program opens (an interactor's test input, say),
// which would then be read as standard input. Asking for the position is the
// portable probe: it fails with EBADF exactly when the descriptor is closed
// (with another error on a pipe or a terminal); where the library does not
// tell, standard input counts as open. Nothing is read and errno is kept.
inline bool standardInputOpen() {
    const int savedErrno = errno;
    errno = 0;
    const bool closed = std::ftell(stdin) < 0 && errno == EBADF;
    errno = savedErrno;
    return !closed;
}

// The descriptor under a standard file stream; -1 when it has none.
inline int descriptorOf(std::FILE* file) { return fileno(file); }

// Reads what the descriptor holds at this moment, up to size bytes, waiting
// only while it holds nothing (a pipe or a terminal whose writer has not
// written yet): the count read, 0 at the end of the input, -1 on an error.
inline long readAvailable(int descriptor, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, size);
        if (count >= 0 || errno != EINTR) return static_cast<long>(count);
    }
}

}  // namespace vardex::detail
