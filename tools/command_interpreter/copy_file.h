#pragma once
// The copy built-in: a binary copy of one file. The destination is replaced
// atomically (a temporary file in its folder, flushed to disk, renamed over
// it), so a reader sees the old file or the new one, never half of it.
#include <string>

#include "platform/dos_paths.h"

namespace command {

enum class CopyResult {
    Copied,
    SourceNotFound,
    DestinationNotFound,  // a folder on the way to the destination is missing
    OntoItself,
    WriteFailed,
};

struct CopyOutcome {
    CopyResult result = CopyResult::Copied;
    std::string detail;  // the host error for WriteFailed
};

// `destination` may name a file or a folder; empty means the current
// directory. Both are DOS paths, found case-insensitively.
CopyOutcome copyFile(const platform::DosDrives& drives, const std::string& source, const std::string& destination);

}  // namespace command
