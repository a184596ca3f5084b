#pragma once
// The programs a command may name in the page: the speaker player, the
// openers of web addresses and files, and the power commands. They stand in
// kPageProgramFolder (on PATH there) so that the interpreter finds them as
// on Linux, and run inside the program.
namespace page {

inline constexpr const char* kPageProgramFolder = "/usr/bin";
// Where the drive's helper markers (pc, pc1, pc2) find their helpers.
inline constexpr const char* kPageHelperFolder = "/usr/lib/tessarin";

// Puts the page's programs in their folder, once.
void providePagePrograms();

}  // namespace page
