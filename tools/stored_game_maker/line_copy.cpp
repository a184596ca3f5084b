/*
 * Models the line copy that a stored game goes through and finds the first byte of an image that
 * this copy would change.
 */
#include "line_copy.h"

namespace stored_game {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
}  // namespace

std::string unpackedBytes(std::string_view stored) {
    std::string out;
    std::size_t at = 0;
    bool header = true;
    while (at < stored.size()) {
        std::size_t end = stored.find(kCarriageReturn, at);
        if (end == std::string_view::npos) end = stored.size();
        // The first line is dropped, so "H", CR LF, "AB" comes out as "AB", CR LF.
        if (!header) {
            out.append(stored.substr(at, end - at));
            out += "\r\n";
        }
        header = false;
        at = end + 1;
        // Only a line feed right after the carriage return is consumed; one elsewhere stays part
        // of its line.
        if (end < stored.size() && at < stored.size() && stored[at] == kLineFeed) ++at;
    }
    return out;
}

std::optional<LayoutFault> firstLayoutFault(std::string_view image) {
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (image[i] == kCarriageReturn && (i + 1 == image.size() || image[i + 1] != kLineFeed))
            return LayoutFault{i, "a carriage return (0Dh) without a line feed after it"};
        if (image[i] == kLineFeed && (i == 0 || image[i - 1] != kCarriageReturn))
            return LayoutFault{i, "a line feed (0Ah) without a carriage return before it"};
    }
    // The copy ends its last line with CR LF in any case, so an image without it would grow.
    if (!image.empty() && !image.ends_with("\r\n"))
        return LayoutFault{image.size(), "the end: the last two bytes must be 0Dh 0Ah"};
    return std::nullopt;
}

}  // namespace stored_game
