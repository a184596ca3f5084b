#pragma once
// The game runner's copy of a stored game, and what an image needs to come
// through it unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stored_game {

// The bytes the runner writes for a stored file: each line after the first,
// read up to a carriage return (the line feed after it is consumed) or the
// end of the file, and written with CR LF.
std::string unpackedBytes(std::string_view stored);

struct LayoutFault {
    std::size_t offset;  // of the offending byte; the size for a missing final line end
    std::string what;
};

// Where an image breaks the layout of CR LF lines: a carriage return that is
// not followed by a line feed, a line feed without its carriage return, or
// an end that is not CR LF. Nothing for an image that is sound (the empty
// image is).
std::optional<LayoutFault> firstLayoutFault(std::string_view image);

}  // namespace stored_game
