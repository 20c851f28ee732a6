#include "isolation.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <linux/limits.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vrun {

const char* isolation_name(Isolation i) {
    return i == Isolation::pid_namespace ? "pid-namespace" : i == Isolation::user_namespace ? "user-namespace" : "none";
}

namespace {

bool write_text(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string current_folder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The program's path as execvp finds it: as given with a '/', else the first
// executable file of that name in PATH.
std::string program_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/bin:/usr/bin";
    for (std::size_t at = 0;;) {
        const std::size_t end = path.find(':', at);
        std::string folder = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return "";
        at = end + 1;
    }
}

}  // namespace

Isolation enter_pid_namespace(std::string& error) {
    if (unshare(CLONE_NEWPID) == 0) return Isolation::pid_namespace;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return Isolation::none;
    // A user namespace without maps could create no file: its ids must map.
    if (!write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        error = std::string("cannot map the ids of a user namespace: ") + std::strerror(errno);
    return Isolation::user_namespace;
}

DirNeeds needs_of(const std::string& dir, const std::vector<std::string>& real_paths) {
    DirNeeds needs;
    for (const std::string& p : real_paths) {
        if (p == dir) {
            needs.whole = true;
            continue;
        }
        if (p.size() <= dir.size() + 1 || p.compare(0, dir.size() + 1, dir + "/") != 0) continue;
        const std::string rest = p.substr(dir.size() + 1);
        const std::string entry = rest.substr(0, rest.find('/'));
        bool seen = false;
        for (const std::string& e : needs.entries) seen = seen || e == entry;
        if (!seen) needs.entries.push_back(entry);
    }
    return needs;
}

std::vector<std::string> paths_in(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    for (const std::string& a : args) {
        if (!a.empty() && a[0] == '/') paths.push_back(a);
        const std::size_t eq = a.find('=');
        if (eq != std::string::npos && eq + 1 < a.size() && a[eq + 1] == '/') paths.push_back(a.substr(eq + 1));
    }
    return paths;
}

std::string existing_real_path(const std::string& path, const std::string& cwd) {
    std::string p = !path.empty() && path[0] == '/' ? path : cwd + "/" + path;
    for (;;) {
        const std::string real = real_path(p);
        if (!real.empty()) return real;
        const std::size_t slash = p.find_last_of('/');
        if (slash == std::string::npos || p == "/") return "";
        p = slash == 0 ? "/" : p.substr(0, slash);
    }
}

std::vector<std::string> run_paths(const Options& o) {
    const std::string cwd = current_folder();
    std::vector<std::string> given = {cwd, o.in, o.out, o.err};
    if (!o.argv.empty()) {
        const std::string program = program_path(o.argv[0]);
        if (!program.empty()) given.push_back(program);
        for (const std::string& p : paths_in(std::vector<std::string>(o.argv.begin() + 1, o.argv.end())))
            given.push_back(p);
    }
    std::vector<std::string> real;
    for (const std::string& p : given)
        if (!p.empty())
            if (std::string r = existing_real_path(p, cwd); !r.empty()) real.push_back(r);
    // A temporary folder inside /tmp or /dev/shm is kept; one that is the
    // folder itself (TMPDIR=/tmp) is served as well by the run's own.
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        if (const char* value = std::getenv(name); value && *value)
            if (std::string r = existing_real_path(value, cwd); !r.empty() && r != "/tmp" && r != "/dev/shm")
                real.push_back(r);
    return real;
}

std::string Private::names() const {
    if (!store.empty()) return ipc ? "/tmp,/dev/shm,work,ipc" : "/tmp,/dev/shm,work";
    std::string list;
    for (const PrivateDir& d : dirs) list += (list.empty() ? "" : ",") + d.path;
    if (ipc) list += list.empty() ? "ipc" : ",ipc";
    return list;
}

namespace {

// Mounts a fresh tmpfs on `dir` with the entries `needs` names bound from
// the machine's folder; false (and nothing mounted) when it cannot.
bool make_private_dir(const std::string& dir, const DirNeeds& needs, std::uint64_t size, PrivateDir& made) {
    // The machine's entries, reached by descriptor once the tmpfs hides them.
    std::vector<std::pair<std::string, int>> entries;
    auto close_entries = [&] {
        for (auto& e : entries) close(e.second);
    };
    for (const std::string& name : needs.entries) {
        const int fd = open((dir + "/" + name).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) entries.emplace_back(name, fd);
    }
    std::string data = "mode=1777";
    if (size) data += ",size=" + std::to_string(size);
    if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, data.c_str()) != 0) {
        close_entries();
        return false;
    }
    bool ok = true;
    for (const auto& [name, fd] : entries) {
        struct stat st {};
        const std::string point = dir + "/" + name;
        if (fstat(fd, &st) != 0) {
            ok = false;
            break;
        }
        const int made_point = S_ISDIR(st.st_mode) ? mkdir(point.c_str(), 0755)
                                                   : [&] {
                                                         const int f = open(point.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                                                         return f < 0 ? -1 : close(f);
                                                     }();
        const std::string source = "/proc/self/fd/" + std::to_string(fd);
        if (made_point != 0 || mount(source.c_str(), point.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            ok = false;
            break;
        }
        made.kept.push_back(name);
    }
    close_entries();
    struct stat st {};
    made.fd = ok ? open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    if (!ok || made.fd < 0 || fstat(made.fd, &st) != 0) {
        if (made.fd >= 0) close(made.fd);
        made = PrivateDir{};
        umount2(dir.c_str(), MNT_DETACH);
        return false;
    }
    made.path = dir;
    made.major = major(st.st_dev);
    made.minor = minor(st.st_dev);
    return true;
}

// The box's store: a tmpfs on the keeper's /dev/shm (the machine's entries
// the run is given bound into it, as for a run's own /dev/shm), the store
// a folder in it. Nothing made when it cannot be.
Private make_store(const Options& o, const std::vector<std::string>& paths) {
    Private p;
    const std::string cwd = current_folder();
    if (unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0) return p;
    p.ipc = true;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return p;
    const char* dir = "/dev/shm";
    const DirNeeds needs = needs_of(dir, paths);
    if (real_path(dir) != dir || needs.whole) return p;
    PrivateDir made;
    if (!make_private_dir(dir, needs, o.memory ? o.memory + (1ull << 20) : 0, made)) return p;
    for (const std::string& e : needs.entries) p.given.push_back(std::string(dir) + "/" + e);
    const std::string store = std::string(dir) + "/.vrun-box";
    if (mkdir(store.c_str(), 0755) != 0) {
        close(made.fd);
        umount2(dir, MNT_DETACH);
        return p;
    }
    p.dirs.push_back(made);
    p.store = store;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
        // As in make_private.
    }
    return p;
}

}  // namespace

Private make_private(const Options& o) {
    Private p;
    if (!o.namespaces) return p;
    std::vector<std::string> paths = run_paths(o);
    if (o.box) {
        for (const Shown& s : o.shown)
            if (std::string r = existing_real_path(s.source, "/"); !r.empty()) paths.push_back(r);
        return make_store(o, paths);
    }
    const std::string cwd = current_folder();
    if (unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0) return p;
    p.ipc = true;
    // Mounts made here must never reach the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return p;
    for (const char* dir : {"/tmp", "/dev/shm"}) {
        if (real_path(dir) != dir) continue;   // missing, or a link elsewhere: left as it is
        const DirNeeds needs = needs_of(dir, paths);
        for (const std::string& e : needs.entries) p.given.push_back(std::string(dir) + "/" + e);
        if (needs.whole) {
            p.given.push_back(dir);
            continue;
        }
        PrivateDir made;
        // A little over the memory limit: a run that fills one is over the limit.
        if (make_private_dir(dir, needs, o.memory ? o.memory + (1ull << 20) : 0, made)) p.dirs.push_back(made);
    }
    // The working folder as the run's paths now resolve.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
        // The old folder stays the working folder: its paths resolve as before.
    }
    return p;
}

}  // namespace vrun
