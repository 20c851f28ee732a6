// The result of a run and its one writer: every run vrun makes ends in one
// write_result(), whether it ran, hit a limit, was interrupted or could not
// be started or watched.
#pragma once

#include <cstdint>
#include <string>

namespace vrun {

struct Result {
    std::string status = "error";   // ok exit signal cpu wall memory output interrupted error
    int exit_code = 127;            // exit status, or minus the signal number
    double cpu = 0, wall = 0;       // seconds
    bool has_ended = false;         // the program was started and reaped: `ended` holds
    double ended = 0;               // when, on the monotonic clock
    std::uint64_t memory_bytes = 0;
    std::uint64_t output_bytes = 0, stderr_bytes = 0;
    bool stderr_truncated = false;
    std::string isolation = "none";
    std::string accounting = "none";   // what counted the CPU time
    std::string shmem = "none";        // what counted the shared memory outside the processes
    std::string private_parts;         // comma-separated, empty for none
    std::string box;                   // what the box held, comma-separated, empty for none
    bool written = false;              // files were written into an overlaid folder
    std::string message;               // why, for status=error
};

// The key=value lines of a result.
std::string format_result(const Result& r);

// Writes the result on standard output, once per run.
void write_result(const Result& r);

}  // namespace vrun
