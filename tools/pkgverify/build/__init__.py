"""Building the programs: CMake for the project's own, languages and compilers for an imported problem's."""
