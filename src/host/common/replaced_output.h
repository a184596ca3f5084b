#pragma once
// An output file (a screenshot, the audio capture, the text output, the
// port log, a recording) that takes its name only when complete: it is
// written to a temporary beside its name and renamed over it at commit, so
// a full disk or an end at any moment leaves the earlier file of that name
// or the whole new one. A name that is a device or a FIFO (/dev/stdout, a
// pipe) is written in place.
#include <filesystem>

namespace host {

class ReplacedOutput {
public:
    explicit ReplacedOutput(const std::filesystem::path& target);
    // What was not committed is discarded.
    ~ReplacedOutput();
    ReplacedOutput(const ReplacedOutput&) = delete;
    ReplacedOutput& operator=(const ReplacedOutput&) = delete;

    // False when no temporary could be made (errno tells why).
    bool ready() const { return !writePath_.empty(); }
    // Where the writer writes: the temporary, or the device itself.
    const std::filesystem::path& writePath() const { return writePath_; }
    // Once the writer has closed the file: puts it on the disk and renames
    // it over the target. False (with errno set) when that failed; the
    // target is then as it was.
    bool commit();
    // The temporary goes; the target is as it was.
    void discard();

private:
    std::filesystem::path target_;
    std::filesystem::path writePath_;
    bool inPlace_ = false;
    bool finished_ = false;
};

}  // namespace host
