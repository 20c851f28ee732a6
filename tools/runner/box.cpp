#include "box.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <linux/limits.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "seccomp_filter.h"

namespace vrun {

std::vector<std::string> box_environment(const std::string& cwd) {
    return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + cwd, "TMPDIR=/tmp", "LANG=C.UTF-8"};
}

namespace {

// Whether id lies in a range of the map (/proc/self/uid_map, gid_map):
// "inside outside count" lines.
bool mapped(const char* map, unsigned long id) {
    FILE* f = std::fopen(map, "re");
    if (!f) return false;
    unsigned long inside = 0, outside = 0, count = 0;
    bool found = false;
    while (!found && std::fscanf(f, "%lu %lu %lu", &inside, &outside, &count) == 3)
        found = id >= inside && id - inside < count;
    std::fclose(f);
    return found;
}

}  // namespace

BoxUser box_user(long keeper_pid) {
    BoxUser u;
    const uid_t own_uid = BOX_ID_BASE + static_cast<uid_t>(keeper_pid);
    // Root whose user namespace has the ids (the machine's root has all).
    u.own = geteuid() == 0 && mapped("/proc/self/uid_map", own_uid) && mapped("/proc/self/gid_map", own_uid);
    u.uid = u.own ? own_uid : geteuid();
    u.gid = u.own ? static_cast<gid_t>(own_uid) : getegid();
    return u;
}

namespace {

// What the system of the box holds of the machine's /etc, read-only: the
// dynamic loader's cache, the alternatives links (java, ...) and the JVMs'
// configuration. passwd, group and hosts are the box's own.
const char* const ETC_KEPT[] = {"ld.so.cache", "ld.so.conf", "ld.so.conf.d", "alternatives", "localtime"};
const char* const ETC_KEPT_PREFIXES[] = {"java-"};
// The merged-/usr links (or folders, on a machine without merged /usr).
const char* const SYSTEM_LINKS[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};
const char* const DEVICES[] = {"null", "zero", "full", "random", "urandom"};

bool write_new(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

bool make_folder(const std::string& path, mode_t mode) {
    return (mkdir(path.c_str(), mode) == 0 || errno == EEXIST) && chmod(path.c_str(), mode) == 0;
}

// Every folder of `path` below `root` (which exists), made as needed;
// `top` gets the first one made ("" when none was).
bool make_parents(const std::string& root, const std::string& path, std::string& top) {
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string folder = root + path.substr(0, at);
        if (mkdir(folder.c_str(), 0755) == 0) {
            if (top.empty()) top = folder;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// A folder made to hold what the box shows, with all it holds, read-only:
// where it lies in the box's own /tmp, the box may write nothing beside
// what it is shown (the shown files keep their own mounts).
bool freeze(const std::string& folder) {
    return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

// A file or folder at `point` to mount `like` on.
bool make_point(const std::string& point, bool folder) {
    if (folder) return mkdir(point.c_str(), 0755) == 0 || errno == EEXIST;
    const int fd = open(point.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0 && close(fd) == 0;
}

// The mount flags a bind remount must keep (a user namespace may not drop them).
unsigned long kept_flags(const std::string& path) {
    // statfs, not statvfs: the C library's statvfs may read the whole mount table.
    struct statfs s {};
    if (statfs(path.c_str(), &s) != 0) return 0;
    unsigned long flags = 0;
    if (s.f_flags & ST_NOSUID) flags |= MS_NOSUID;
    if (s.f_flags & ST_NODEV) flags |= MS_NODEV;
    if (s.f_flags & ST_NOEXEC) flags |= MS_NOEXEC;
    if (s.f_flags & ST_NOATIME) flags |= MS_NOATIME;
    if (s.f_flags & ST_NODIRATIME) flags |= MS_NODIRATIME;
    if (s.f_flags & ST_RELATIME) flags |= MS_RELATIME;
    return flags;
}

// Shows `source` at `point` (made to match), read-only unless `writable`.
bool show(const std::string& source, const std::string& point, bool writable, bool recursive = true) {
    struct stat st {};
    if (stat(source.c_str(), &st) != 0) return false;
    if (!make_point(point, S_ISDIR(st.st_mode))) return false;
    if (mount(source.c_str(), point.c_str(), nullptr, MS_BIND | (recursive ? MS_REC : 0), nullptr) != 0) return false;
    const unsigned long flags = MS_REMOUNT | MS_BIND | MS_NOSUID | kept_flags(point) | (writable ? 0 : MS_RDONLY);
    return mount(nullptr, point.c_str(), nullptr, flags, nullptr) == 0;
}

// The machine's entry `name` of folder `from` in `to`: a symbolic link as
// a link, a file or folder shown read-only; nothing when missing.
bool keep_entry(const std::string& from, const std::string& to, const std::string& name) {
    const std::string source = from + "/" + name;
    struct stat st {};
    if (lstat(source.c_str(), &st) != 0) return true;
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = readlink(source.c_str(), target, sizeof target - 1);
        if (n < 0) return false;
        target[n] = 0;
        return symlink(target, (to + "/" + name).c_str()) == 0;
    }
    return show(source, to + "/" + name, false);
}

bool make_etc(const std::string& root) {
    const std::string etc = root + "/etc";
    for (const char* name : ETC_KEPT)
        if (!keep_entry("/etc", etc, name)) return false;
    DIR* folder = opendir("/etc");
    if (!folder) return false;
    bool ok = true;
    while (dirent* e = readdir(folder))
        for (const char* prefix : ETC_KEPT_PREFIXES)
            if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0) ok = ok && keep_entry("/etc", etc, e->d_name);
    closedir(folder);
    return ok;
}

bool make_dev(const std::string& root, const std::string& store) {
    const std::string dev = root + "/dev";
    for (const char* name : DEVICES) {
        const std::string point = dev + "/" + name;
        if (!make_point(point, false) || mount(("/dev/" + std::string(name)).c_str(), point.c_str(), nullptr, MS_BIND,
                                               nullptr) != 0)
            return false;
    }
    const char* const links[][2] = {{"fd", "/proc/self/fd"}, {"stdin", "/proc/self/fd/0"},
                                    {"stdout", "/proc/self/fd/1"}, {"stderr", "/proc/self/fd/2"}};
    for (const auto& link : links)
        if (symlink(link[1], (dev + "/" + link[0]).c_str()) != 0) return false;
    return show(store + "/shm", dev + "/shm", true, false);
}

// Loopback up: a program may talk to itself, never to the machine.
bool loopback_up() {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    close(s);
    return ok;
}

// The folders vrun was told to show, at their paths in the box.
std::string show_given(const Options& o, const std::string& root, const std::string& store, bool in_user_namespace) {
    int overlays = 0;
    std::vector<std::string> made;
    for (const Shown& s : o.shown) {
        const std::string point = root + s.target;
        std::string top;
        if (!make_parents(root, s.target, top)) return "make the folders of " + s.target;
        if (!top.empty()) made.push_back(top);
        if (s.kind != Shown::overlay) {
            if (!show(s.source, point, s.kind == Shown::writable)) return "show " + s.source;
            continue;
        }
        // Writes go to the store: the folder itself never changes.
        const std::string n = std::to_string(overlays++);
        const std::string data = "lowerdir=" + s.source + ",upperdir=" + store + "/upper/" + n + ",workdir=" + store +
                                 "/overlay/" + n + (in_user_namespace ? ",userxattr" : "");
        if (!make_point(point, true) || mount("overlay", point.c_str(), "overlay", MS_NOSUID | MS_NODEV, data.c_str()) != 0)
            if (!show(s.source, point, false)) return "show " + s.source;
    }
    for (const std::string& folder : made)
        if (!freeze(folder)) return "make the folders of " + folder.substr(root.size()) + " read-only";
    return "";
}

bool drop_capabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    return syscall(SYS_capset, &header, none) == 0;
}

bool become(const BoxUser& user) {
    // The bounding set first: dropping it needs a capability the ids below take away.
    for (int cap = 0; cap <= 63; ++cap)
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno == EINVAL) break;
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    if (user.own) {
        if (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
            setresuid(user.uid, user.uid, user.uid) != 0)
            return false;
    }
    return drop_capabilities();
}

// Closes every descriptor above 2 but those marked close-on-exec (the
// keeper's report pipes, which close at exec themselves) and `kept`.
void close_others(int kept) {
    DIR* fds = opendir("/proc/self/fd");
    std::vector<int> open_ones;
    if (fds) {
        while (dirent* e = readdir(fds)) {
            const int fd = std::atoi(e->d_name);
            if (fd > 2 && fd != dirfd(fds) && fd != kept) open_ones.push_back(fd);
        }
        closedir(fds);
    } else {
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != kept) open_ones.push_back(fd);
    }
    for (int fd : open_ones) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) close(fd);
    }
}

void add(std::string& parts, const char* part) { parts += (parts.empty() ? "" : ",") + std::string(part); }

}  // namespace

bool prepare_store(const std::string& store, const Options& o, const BoxUser& user) {
    const std::string root = store + "/root";
    if (!make_folder(root, 0755) || !make_folder(root + "/etc", 0755) || !make_folder(root + "/dev", 0755) ||
        !make_folder(store + "/tmp", 01777) || !make_folder(store + "/shm", 01777) ||
        !make_folder(store + "/work", 0755) || !make_folder(store + "/upper", 0755) ||
        !make_folder(store + "/overlay", 0700))
        return false;
    const std::string id = std::to_string(user.uid), gid = std::to_string(user.gid);
    const std::string home = o.cwd.empty() ? BOX_HOME : o.cwd;
    if (!write_new(root + "/etc/passwd", "box:x:" + id + ":" + gid + ":box:" + home + ":/bin/sh\n", 0644) ||
        !write_new(root + "/etc/group", "box:x:" + gid + ":\n", 0644) ||
        !write_new(root + "/etc/hosts", "127.0.0.1 localhost\n::1 localhost\n", 0644))
        return false;
    int overlays = 0;
    for (const Shown& s : o.shown)
        if (s.kind == Shown::overlay) {
            const std::string n = std::to_string(overlays++);
            if (!make_folder(store + "/upper/" + n, 0755) || !make_folder(store + "/overlay/" + n, 0700)) return false;
            if (user.own && chown((store + "/upper/" + n).c_str(), user.uid, user.gid) != 0) return false;
        }
    if (user.own) {
        if (chown((store + "/work").c_str(), user.uid, user.gid) != 0) return false;
        // A folder or file it may write: the box's for the run (give_back returns it).
        for (const Shown& s : o.shown)
            if (s.kind == Shown::writable && lchown(s.source.c_str(), user.uid, user.gid) != 0) return false;
    }
    return true;
}

bool overlay_written(const std::string& store) {
    DIR* uppers = opendir((store + "/upper").c_str());
    if (!uppers) return false;
    bool written = false;
    while (dirent* e = readdir(uppers)) {
        if (e->d_name[0] == '.') continue;
        DIR* upper = opendir((store + "/upper/" + e->d_name).c_str());
        if (!upper) continue;
        while (dirent* f = readdir(upper)) written = written || (std::strcmp(f->d_name, ".") != 0 && std::strcmp(f->d_name, "..") != 0);
        closedir(upper);
    }
    closedir(uppers);
    return written;
}

// Joins the network namespace a holder keeps (--net): one that is not
// vrun's own and holds loopback alone. False where it cannot (not root, not
// a network namespace): the box then makes one of its own.
bool join_network(const std::string& path, std::string& refused) {
    if (path.empty()) return false;
    struct stat own {}, given {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool other = stat("/proc/self/ns/net", &own) == 0 && fstat(fd, &given) == 0 &&
                       (own.st_ino != given.st_ino || own.st_dev != given.st_dev);
    const bool joined = other && setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    if (!joined) return false;
    // Never a namespace with a way out: loopback alone.
    struct if_nameindex* names = if_nameindex();
    bool only_loopback = names != nullptr;
    for (struct if_nameindex* n = names; n && n->if_index != 0; ++n)
        only_loopback = only_loopback && std::strcmp(n->if_name, "lo") == 0;
    if (names) if_freenameindex(names);
    if (!only_loopback) refused = "the network namespace " + path + " has more than loopback";
    return true;
}

std::string enter_box(const Options& o, const std::string& store, const BoxUser& user, int filter, std::string& parts) {
    const bool in_user_namespace = !user.own;
    std::string refused;
    const bool joined = join_network(o.net, refused);
    if (!refused.empty()) return refused;
    if (unshare(CLONE_NEWNS | CLONE_NEWUTS | (joined ? 0 : CLONE_NEWNET)) != 0) return "unshare";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "make the mounts private";
    const std::string root = store + "/root";
    // pivot_root needs the new root to be a mount.
    if (mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0) return "mount the root";
    add(parts, "mount");
    if (!show("/usr", root + "/usr", false)) return "show /usr";
    for (const char* name : SYSTEM_LINKS)
        if (!keep_entry("", root, name)) return std::string("show /") + name;
    if (!make_etc(root)) return "show /etc";
    if (!make_dev(root, store)) return "make /dev";
    if (!show(store + "/tmp", root + "/tmp", true, false)) return "make /tmp";
    const std::string cwd = o.cwd.empty() ? BOX_HOME : o.cwd;
    if (o.cwd.empty() && !show(store + "/work", root + BOX_HOME, true, false)) return "make the working folder";
    if (const std::string failed = show_given(o, root, store, in_user_namespace); !failed.empty()) return failed;
    // A /proc of the run's PID namespace (without it, none: never the machine's).
    // Processes of other users (the keeper, as root) hidden where the kernel can.
    const std::string proc = root + "/proc";
    if (make_point(proc, true) &&
        (mount("proc", proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=invisible") == 0 ||
         mount("proc", proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0))
        add(parts, "proc");
    if (chdir(root.c_str()) != 0 || syscall(SYS_pivot_root, ".", ".") != 0) return "pivot_root";
    if (umount2(".", MNT_DETACH) != 0 || chdir("/") != 0) return "leave the machine's root";
    if (mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID, nullptr) != 0)
        return "make the root read-only";
    if (!loopback_up()) return "bring loopback up";
    add(parts, "net");
    if (sethostname("box", 3) != 0) return "sethostname";
    add(parts, "uts,ipc,pid");
    if (chdir(cwd.c_str()) != 0) return "enter " + cwd;
    close_others(filter);
    if (!become(user)) return "drop the privileges";
    add(parts, user.own ? "own-user" : "same-user");
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return "set no_new_privs";
    if (have_seccomp()) {
        if (!load_seccomp(filter)) return "load the seccomp filter";
        add(parts, "seccomp");
    }
    return "";
}

int hold_network() {
    if (unshare(CLONE_NEWNET) != 0 || !loopback_up()) {
        std::fprintf(stderr, "vrun: no network namespace can be made here: %s\n", std::strerror(errno));
        return 1;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::puts("ready");
    std::fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0 || errno == EINTR) {
    }
    return 0;
}

namespace {
uid_t back_uid = 0;
gid_t back_gid = 0;
int give_back_one(const char* path, const struct stat*, int, FTW*) {
    lchown(path, back_uid, back_gid);
    return 0;
}
}  // namespace

void give_back(const Options& o, const BoxUser& user) {
    if (!user.own) return;
    back_uid = geteuid();
    back_gid = getegid();
    for (const Shown& s : o.shown)
        if (s.kind == Shown::writable) nftw(s.source.c_str(), give_back_one, 16, FTW_PHYS | FTW_MOUNT);
}

}  // namespace vrun
