// The box's system call filter: a boxed program cannot trace or read other
// processes (ptrace, process_vm_readv/writev), change what it sees of the
// machine (mount and the new mount calls, umount2, pivot_root, chroot,
// setns, unshare, clone or clone3 into new namespaces), load programs into
// the kernel (bpf), measure the machine (perf_event_open), reach the
// kernel's key stores (keyctl, add_key, request_key), open files by handle,
// or fault pages in through userfaultfd. Each such call fails with EPERM
// (clone3, whose flags a filter cannot read, with ENOSYS: the C library
// then falls back to clone, whose flags it can). System calls of another
// architecture (32-bit calls from a 64-bit program) end the process.
#pragma once

namespace vrun {

// Whether vrun was built with the filter (libseccomp).
bool have_seccomp();

// Writes the filter, compiled, to fd: the keeper does it once the program's
// process is forked, so that libseccomp's memory is never in the program's
// figures. False without libseccomp.
bool export_seccomp(int fd);

// Reads a compiled filter from fd (until its writer closes it) and loads it
// into the calling process (kept across exec, inherited by every process it
// starts). False when none came or it cannot be loaded (errno says why).
// Needs no_new_privs set or CAP_SYS_ADMIN.
bool load_seccomp(int fd);

}  // namespace vrun
