// The keeper: starts the program, watches the run, ends it and makes its result.
//
// Every sample walks the process tree under the keeper and reads the CPU
// time and the memory of the live processes; the watch stops the run at a
// limit, at the wall-clock cap, at the output cap and on a stop request from
// vrun. At the program's end, on a limit or a stop, every process of the run
// is killed and reaped before the result is made.
#pragma once

#include <string>
#include <sys/types.h>

#include "accounting.h"
#include "box.h"
#include "isolation.h"
#include "options.h"
#include "program.h"
#include "result.h"
#include "stderr_sink.h"

namespace vrun {

class Memory;   // shmem.h

struct Usage {
    double cpu = 0;
    std::uint64_t peak = 0;   // bytes
};

class Keeper {
public:
    // parent: vrun as this process sees it (0 from inside a namespace).
    Keeper(const Options& o, Isolation isolation, pid_t parent, Cgroups cgroups)
        : o_(o), isolation_(isolation), parent_(parent), cgroups_(std::move(cgroups)) {}

    // Runs the program and returns its result.
    Result run();

private:
    const Options& o_;
    const Isolation isolation_;
    const pid_t parent_;
    Cgroups cgroups_;
    Private own_;                 // the run's own /tmp, /dev/shm, IPC namespace (or the box's store)
    Options boxed_;               // with a box: the options with the program shown in it
    BoxStart box_;                // the box the program enters (store "" for none)
    std::string box_parts_;       // what the box held, as the program's process reported it
    long self_ = 0;               // this process's pid in /proc
    bool children_lists_ = true;
    int signals_ = -1, err_write_ = -1;
    int task_clock_ = -1;
    double before_counted_ = 0;   // CPU time of the program's process before its cgroup or task clock
    ErrorSink err_;
    pid_t program_ = 0;
    double start_ = 0, ended_ = 0;
    Usage usage_;                 // of every process reaped
    double cpu_ = 0;              // the largest CPU total seen while the run went on
    std::uint64_t sum_peak_ = 0;  // the largest memory sum seen
    std::string stopped_;         // the limit that ended the run, "interrupted" or "halted"
    int status_ = 0;
    bool reaped_ = false;

    bool own_namespace() const;
    void number_the_program() const;
    Result error(const char* step) const;
    Result base() const;
    bool open_stderr();
    bool prepare_box();
    void read_box_parts(int fd);
    void count_from_here(int ready_fd, int go_fd);
    bool reap_one(bool block);
    double counted_cpu() const;
    void sample(Memory& memory);
    std::string stop_request();
    void watch(Memory& memory);
    void end_run();
    Result finish(int report_fd, Memory& memory);
};

}  // namespace vrun
