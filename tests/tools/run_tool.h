/*
 * Starts a program directly, without a shell, and returns its exit status with standard output and
 * standard error kept apart. runTool builds the child's environment and arguments, connects two
 * pipes, drains both until the child has closed them and then collects the status. The small file
 * helpers beside it prepare inputs and read results for such runs.
 */
#pragma once
// Runs one of the tools as a process and collects what it wrote. The
// environment is this process's, without the shell's own TESSARIN_ variables
// and the `removed` ones, plus `extraEnvironment`.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace test {

struct ToolRun {
    // Stays -1 when the program could not be started.
    int exitStatus = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// The first argument is the program's path, so the list must not be empty. Variables are applied
// in order: inherited, then removed, then extra, so an extra entry wins and may bring back a
// TESSARIN_ name.
inline ToolRun runTool(const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& extraEnvironment = {},
                       const std::filesystem::path& directory = {},
                       const std::vector<std::string>& removed = {}) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::size_t equals = text.find('=');
        if (equals == std::string::npos || text.starts_with("TESSARIN_")) continue;
        environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& name : removed) environment.erase(name);
    for (const auto& [name, value] : extraEnvironment) environment[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv;
    // argv and envp point into these strings, so neither vector may change from here until the
    // spawn.
    for (std::string& a : argumentCopies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    // Close-on-exec keeps the original pipe ends out of the child. The copies that dup2 makes at 1
    // and 2 do not carry the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tool that reads its input finds the end at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::string folder = directory.string();
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    // No PATH search takes place. The error number is the return value, not errno.
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the write ends still open here, the loop below would never see either stream end.
    close(out[1]);
    close(err[1]);

    ToolRun run;
    if (error == 0) {
        // Both pipes are watched together: reading one to its end first could hang when the child
        // blocks on the other, full one.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* sinks[2] = {&run.output, &run.errors};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[4096];
                ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    // poll skips negative descriptors, so -1 marks a finished stream. The
                    // descriptor itself is closed after the loop through out and err.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by a signal is reported as shells do it: signal 9 gives 137.
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    close(err[0]);
    return run;
}

// A file that cannot be opened reads as an empty string.
inline std::string fileContent(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileContent(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so a process started next reads
    // the full content.
    std::ofstream(file, std::ios::binary) << content;
}

// A host script that prints each of its arguments in brackets, one a line.
inline void writeArgumentPrinter(const std::filesystem::path& file) {
    // The quoted "$@" keeps an argument with blanks in one piece: a b prints as [a b].
    writeFileContent(file, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

}  // namespace test
