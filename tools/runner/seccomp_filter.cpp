/*
 * Builds the box's system call filter and loads it, as two steps that can run in different
 * processes joined by a descriptor. The export compiles the rules with libseccomp and writes them
 * out; the load reads the instructions to the end of the stream and passes them to the kernel with
 * prctl, without libseccomp. Both return false on failure, with errno set.
 */
#include "seccomp_filter.h"

#include <cerrno>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#ifdef VRUN_HAVE_SECCOMP
#include <sched.h>
#include <seccomp.h>
#endif

namespace vrun {

#ifdef VRUN_HAVE_SECCOMP

bool have_seccomp() { return true; }

bool export_seccomp(int fd) {
    // What no rule below names is allowed.
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) {
        errno = ENOMEM;
        return false;
    }
    // Once a step fails, ok stays false and skips every later rule and the export, so a partial
    // filter is never written.
    bool ok = seccomp_attr_set(ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
    const int refused[] = {
        SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(mount),
        SCMP_SYS(umount2), SCMP_SYS(pivot_root), SCMP_SYS(chroot), SCMP_SYS(setns), SCMP_SYS(unshare),
        SCMP_SYS(bpf), SCMP_SYS(perf_event_open), SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key),
        SCMP_SYS(open_by_handle_at), SCMP_SYS(name_to_handle_at), SCMP_SYS(userfaultfd), SCMP_SYS(fsopen),
        SCMP_SYS(fsconfig), SCMP_SYS(fsmount), SCMP_SYS(fspick), SCMP_SYS(move_mount), SCMP_SYS(open_tree),
        SCMP_SYS(mount_setattr), SCMP_SYS(kcmp), SCMP_SYS(pidfd_getfd),
    };
    for (int call : refused) ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), call, 0) == 0;
    ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    const unsigned long namespaces[] = {CLONE_NEWNS, CLONE_NEWUSER, CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWIPC,
                                        CLONE_NEWUTS, CLONE_NEWCGROUP, 0x00000080 /* CLONE_NEWTIME */};
    // One rule per flag, each looking at its own bit: 0x10000011 (CLONE_NEWUSER with SIGCHLD)
    // masked with 0x10000000 matches, while a plain 0x11 does not.
    for (unsigned long flag : namespaces)
        ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                    SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag)) == 0;
    // libseccomp returns negated error numbers. The code is kept until after the release, so that
    // the cleanup cannot change the errno the caller sees.
    const int code = ok ? seccomp_export_bpf(ctx, fd) : -EINVAL;
    seccomp_release(ctx);
    if (code != 0) errno = -code;
    return code == 0;
}

#else

bool have_seccomp() { return false; }

bool export_seccomp(int) {
    errno = ENOSYS;
    return false;
}

#endif

bool load_seccomp(int fd) {
    // A filter of a few hundred instructions at most (the kernel takes 4096).
    static sock_filter code[1024];
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = read(fd, reinterpret_cast<char*>(code) + got, sizeof code - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (got == sizeof code) break;
    }
    // Nothing read means no filter came, and a remainder means one was cut short: with
    // instructions of 8 bytes, 20 bytes are refused.
    if (got == 0 || got % sizeof(sock_filter) != 0) {
        errno = ENOSYS;
        return false;
    }
    sock_fprog program{static_cast<unsigned short>(got / sizeof(sock_filter)), code};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace vrun
