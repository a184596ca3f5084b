/*
 * Programs are started and waited for by a helper process, forked on first use, which the test
 * program talks to over a socket pair. Each call sends one list of texts and blocks until one list
 * comes back, so requests and answers stay in step. Since the programs are the helper's children,
 * only the helper can wait for them. Closing the test program's end of the socket ends the helper.
 */
#include "support/shell_starter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace test {

namespace {

using Strings = std::vector<std::string>;

// The pointers go into the strings' own buffers, so `texts` must stay alive and unchanged while
// they are used. The null at the end is what execve stops at.
std::vector<char*> pointersTo(Strings& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Messages between the test program and the helper: a count of texts,
// then each text's length and bytes.
bool writeAll(int socket, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL a helper that
        // is gone would kill the test program with SIGPIPE instead of giving an error.
        const ssize_t written = send(socket, bytes, size, MSG_NOSIGNAL);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool readAll(int socket, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(socket, bytes, size, 0);
        // Zero means that the other side has closed its end.
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool sendTexts(int socket, const Strings& texts) {
    const auto count = static_cast<std::uint32_t>(texts.size());
    if (!writeAll(socket, &count, sizeof count)) return false;
    for (const std::string& text : texts) {
        const auto length = static_cast<std::uint32_t>(text.size());
        if (!writeAll(socket, &length, sizeof length) || !writeAll(socket, text.data(), text.size())) return false;
    }
    return true;
}

std::optional<Strings> receiveTexts(int socket) {
    std::uint32_t count = 0;
    if (!readAll(socket, &count, sizeof count)) return std::nullopt;
    Strings texts(count);
    for (std::string& text : texts) {
        std::uint32_t length = 0;
        if (!readAll(socket, &length, sizeof length)) return std::nullopt;
        text.resize(length);
        if (!readAll(socket, text.data(), length)) return std::nullopt;
    }
    return texts;
}

// In the helper: {"start", folder, stderr file, argument count, arguments...,
// environment...} starts the program and answers with its process id;
// {"finish", id} waits for it and answers with its exit status and peak
// resident set in kB.
Strings serveRequest(const Strings& request) {
    // The count separates arguments from environment: after "start", folder and error file, "2"
    // followed by three texts means two arguments and one variable.
    if (request.size() >= 4 && request[0] == "start" && std::stoul(request[3]) <= request.size() - 4) {
        const std::size_t argumentCount = std::stoul(request[3]);
        Strings arguments(request.begin() + 4, request.begin() + 4 + static_cast<std::ptrdiff_t>(argumentCount));
        Strings variables(request.begin() + 4 + static_cast<std::ptrdiff_t>(argumentCount), request.end());
        std::vector<char*> argv = pointersTo(arguments);
        std::vector<char*> envp = pointersTo(variables);
        const pid_t process = fork();
        if (process == 0) {
            // A failure before the program runs shows as exit status 127. _exit skips the exit
            // handlers and buffered output copied from the parent.
            if (chdir(request[1].c_str()) != 0) _exit(127);
            const int err = open(request[2].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // The copy at descriptor 2 does not inherit O_CLOEXEC and stays open in the program,
            // while `err` itself closes at execve.
            if (err >= 0) dup2(err, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return {std::to_string(process)};
    }
    if (request.size() == 2 && request[0] == "finish") {
        int status = 0;
        struct rusage usage {};
        const pid_t process = static_cast<pid_t>(std::stol(request[1]));
        // wait4 would take zero or a negative id as a whole group of children, or any child; a
        // failed fork's -1 ends here too.
        if (process <= 0 || wait4(process, &status, 0, &usage) != process) return {"-1", "0"};
        // A program killed by signal 11 gives 139.
        const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {std::to_string(exitStatus), std::to_string(usage.ru_maxrss)};
    }
    return {"-1", "0"};
}

// The helper process and the test program's end of the socket to it.
class ShellStarter {
public:
    static ShellStarter& instance() {
        // Made at the first request, which is when the helper is forked, and destroyed at normal
        // exit.
        static ShellStarter starter;
        return starter;
    }

    Strings ask(const Strings& request) {
        std::optional<Strings> answer;
        if (sendTexts(socket_, request)) answer = receiveTexts(socket_);
        if (!answer || answer->empty()) throw std::runtime_error("the helper that starts programs does not answer");
        return *answer;
    }

private:
    ShellStarter() {
        int sockets[2];
        // Close-on-exec keeps both ends out of the programs started later.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            throw std::runtime_error("socketpair failed");
        starter_ = fork();
        if (starter_ < 0) throw std::runtime_error("fork failed");
        if (starter_ == 0) {
            // If the helper kept a copy of the test program's end, it would never see that end
            // close and would wait forever.
            close(sockets[0]);
            // Until the test program closes its end (it has ended).
            while (std::optional<Strings> request = receiveTexts(sockets[1]))
                if (!sendTexts(sockets[1], serveRequest(*request))) break;
            _exit(0);
        }
        // Likewise, the end of the helper is noticed only if no copy of its socket stays open
        // here.
        close(sockets[1]);
        socket_ = sockets[0];
    }
    ~ShellStarter() {
        // Closed first, as that is what makes the helper leave its loop; waiting before it would
        // never return.
        close(socket_);
        waitpid(starter_, nullptr, 0);
    }

    int socket_ = -1;
    pid_t starter_ = -1;
};

}  // namespace

pid_t startProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::filesystem::path& folder, const std::filesystem::path& errorFile) {
    Strings request = {"start", folder.string(), errorFile.string(), std::to_string(arguments.size())};
    request.insert(request.end(), arguments.begin(), arguments.end());
    request.insert(request.end(), environment.begin(), environment.end());
    return static_cast<pid_t>(std::stol(ShellStarter::instance().ask(request)[0]));
}

// Each process can be waited for once; a second call finds no such child and gives status -1.
ProgramExit waitForProgram(pid_t process) {
    const Strings answer = ShellStarter::instance().ask({"finish", std::to_string(process)});
    return {std::stoi(answer.at(0)), std::stol(answer.at(1))};
}

}  // namespace test
