// The small platform layer: console attributes, binary mode, and the standard-input probe.
#pragma once

#include <cerrno>
#include <cstdio>

// Console text attribute (normal grey is 7; verdict labels use 10, 11, 12 and 14).
typedef unsigned short WORD;

// Verdict labels and the help banner are coloured through console text
// attributes where a console has them. Terminals here have no such attributes
// and the text written must never change, so setting one does nothing.
inline void __vardex_setConsoleAttribute(WORD attribute) { (void)attribute; }

// Files are read untranslated so that CR bytes reach the readers unchanged.
// Streams here never translate line ends, so there is nothing to switch.
inline void __vardex_set_binary(std::FILE* file) { (void)file; }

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
