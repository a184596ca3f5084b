#include "platform/command_report.h"


#include "platform/runtime.h"
#include "host/common/terminal_lines.h"

namespace platform {

namespace {

// A line is remembered for as many texts as a drive's start-up reads, and
// some more; past that the oldest are forgotten all at once.
constexpr std::size_t kMostOrigins = 4096;
// RunCommand takes no longer line, so no longer text needs its origin.
constexpr std::size_t kLongestCommandLine = 124;
constexpr std::size_t kLongestTail = 1024;
constexpr machine::Nanoseconds kFailedStartHold = 5 * machine::kNanosecondsPerSecond;

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

void OutputTail::take(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\n') {
            if (!blank(current_)) last_ = current_;
            current_.clear();
        } else if (c != '\r' && current_.size() < kLongestTail) {
            current_ += c;
        }
    }
}

std::string OutputTail::lastLine() const { return blank(current_) ? last_ : current_; }

void noteLineOrigin(Runtime& r, const std::string& line, const std::string& dosPath, const std::string& hostPath,
                    int number) {
    if (line.empty() || line.size() > kLongestCommandLine) return;
    if (r.lineOrigins.size() >= kMostOrigins) r.lineOrigins.clear();
    r.lineOrigins[line] = {dosPath, hostPath, number};
}

void reportCommandEnd(Runtime& r, const std::string& commandLine, int exitStatus, const std::string& lastLine) {
    if (exitStatus == 0) return;
    const bool notStarted = exitStatus == kCommandNotFound || exitStatus == kCommandNotExecutable;
    std::string reason;
    if (notStarted) {
        reason = !lastLine.empty() ? lastLine
                 : exitStatus == kCommandNotFound ? "Bad command or file name"
                                                  : "the program cannot be started";
    } else {
        // The program's own last word says most; the status follows it.
        reason = lastLine.empty() ? "ended with exit status " + std::to_string(exitStatus)
                                  : lastLine + " (exit status " + std::to_string(exitStatus) + ")";
    }
    std::string text;
    auto origin = r.lineOrigins.find(commandLine);
    if (origin != r.lineOrigins.end()) {
        const Runtime::LineOrigin& from = origin->second;
        text = from.dosPath + " (" + (from.hostPath.empty() ? "on no drive of this PC" : from.hostPath) + ") line " +
               std::to_string(from.line) + ": ";
    }
    text += commandLine + ": " + reason;
    host::writeTerminalLine(text);
    r.host.setTitleNotice(text);
    r.commandNotice = text;
    r.noticeKeys = r.machine.changes.count(machine::Change::Key);
    r.noticePresses = r.machine.mouse.pressCount();
    // A link's: the interpreter's message would be gone with the desktop's
    // return. The shell's own command lines (the speaker player) are not held.
    if (notStarted && origin != r.lineOrigins.end()) holdMessage(kFailedStartHold, HoldIn::Everywhere);
}

void expireCommandNotice(Runtime& r) {
    if (r.commandNotice.empty()) return;
    if (r.machine.changes.count(machine::Change::Key) == r.noticeKeys && r.machine.mouse.pressCount() == r.noticePresses) return;
    r.commandNotice.clear();
    r.host.setTitleNotice({});
}

void holdCommandNotice(Runtime& r) {
    expireCommandNotice(r);
    if (!r.commandNotice.empty()) holdLastMessage();
}

}  // namespace platform
