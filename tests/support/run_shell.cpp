#include "support/run_shell.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace test {

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ShellRun runShell(const std::filesystem::path& drive, const std::string& script,
                  const std::vector<std::string>& extraArgs) {
    ShellRun run;
    run.folder = makeTempFolder("run");
    std::ofstream(run.folder / "script.txt", std::ios::binary) << script;
    std::vector<std::string> args = {TESSARIN_BUILD_DIR "/tessarin",
                                     "--headless",
                                     "--drive",
                                     "C=" + drive.string(),
                                     "--script",
                                     (run.folder / "script.txt").string(),
                                     "--text-out",
                                     (run.folder / "text.txt").string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    pid_t child = fork();
    if (child == 0) {
        if (chdir(run.folder.c_str()) != 0) _exit(127);
        FILE* err = std::fopen((run.folder / "stderr.txt").c_str(), "wb");
        if (err) dup2(fileno(err), 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    run.peakMemoryKb = usage.ru_maxrss;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.standardError = readWholeFile(run.folder / "stderr.txt");
    run.textOut = readWholeFile(run.folder / "text.txt");
    return run;
}

}  // namespace test
