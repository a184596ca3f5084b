/*
 * Decides whether a command line names a DOS program and runs it on the DOS runner; other command
 * lines go unchanged, with the same watch, to the other runner. The first word is looked up with
 * the launch's drives and PATH. The outcome of a DOS run becomes a CommandRun: an exit status, or
 * a message that ends the shell.
 */
#include "platform/dos_program_routing.h"

#include <cctype>

#include "dos/split_words.h"
#include "host/common/terminal_lines.h"
#include "platform/command_report.h"
#include "platform/command_target.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// Keeps what follows the last backslash, slash or colon: a:chess.exe gives CHESS.EXE. The cast to
// unsigned char is needed because toupper is undefined for other negative values than EOF.
std::string shownName(const std::string& word) {
    const std::size_t cut = word.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? word : word.substr(cut + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string valueOf(const std::map<std::string, std::string>& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

}  // namespace

host::Result<CommandRun> DosProgramRouting::runCommand(const CommandLaunch& launch, CommandWatch& watch) {
    const std::vector<dos::Word> words = dos::splitWords(launch.commandLine);
    // The order matters: words[0] is read only once a word is known to exist, and the drives are
    // dereferenced below only when there are some.
    if (words.empty() || !launch.drives || isBuiltinCommand(words[0].text)) return others_->runCommand(launch, watch);
    const Runtime& r = runtime();
    const CommandTarget target = findCommandTarget(*launch.drives, words[0].text, valueOf(launch.environment, "PATH"),
                                                   r.options.helperFolder, r.options.driveTrust);
    if (target.kind != TargetKind::DosProgram) return others_->runCommand(launch, watch);

    DosProgramLaunch dosLaunch;
    dosLaunch.image = target.file;
    dosLaunch.shownName = shownName(words[0].text);
    for (std::size_t i = 1; i < words.size(); ++i) dosLaunch.arguments.push_back(words[i].text);
    dosLaunch.environment = launch.environment;
    dosLaunch.display = r.host.showsWindow() ? EmulatorDisplay::Window : EmulatorDisplay::Headless;
    watch.started();
    const DosProgramRun ran = dos_->run(dosLaunch, {});
    CommandRun run;
    if (ran.result == DosProgramResult::Unavailable) {
        run.shellEnds = ran.message;
    } else if (ran.result != DosProgramResult::Ran) {
        // Said as the interpreter says a program it cannot start: on the
        // screen, which holds it, and on the terminal.
        watch.output(ran.message + "\n");
        run.exitStatus = kCommandNotExecutable;
    } else {
        // Unlike a failed start's message, this one does not go through the watch, and the
        // program's own exit status stands.
        if (!ran.message.empty()) host::writeTerminalLine(ran.message);
        run.exitStatus = ran.exitStatus;
    }
    return run;
}

}  // namespace platform
