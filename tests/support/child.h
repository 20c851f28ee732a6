// Runs a program as a child process the way a judging system does: given
// arguments, standard input and files in a fresh working folder; captures the
// exit code, standard output, standard error and the files left behind.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ChildRun {
    std::vector<std::string> args;               // argv[1..]
    std::string input;                           // standard input
    bool closedStdin = false;                    // run with file descriptor 0 closed
    std::map<std::string, std::string> files;    // created in the working folder first
    std::map<std::string, std::string> env;      // added to the environment
    int timeoutSeconds = 120;
};

struct ChildResult {
    int exitCode = -1;        // exit status, or -signal when killed
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string dir;          // the working folder, removed with this object

    ChildResult() = default;
    ChildResult(const ChildResult&) = delete;
    ChildResult& operator=(const ChildResult&) = delete;
    ChildResult(ChildResult&& other) noexcept;
    ChildResult& operator=(ChildResult&& other) noexcept;
    ~ChildResult();

    bool hasFile(const std::string& name) const;
    std::string file(const std::string& name) const;   // content, "" when absent
    std::string path(const std::string& name) const;   // absolute path in the folder
};

ChildResult runChild(const std::string& program, const ChildRun& spec);

// Paths of the programs under test.
std::string clientPath(const std::string& name);   // build/tests/clients/<name>
std::string binPath(const std::string& name);      // build/bin/<name>
std::string sourcePath(const std::string& relative);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
