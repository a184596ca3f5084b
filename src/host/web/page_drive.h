#pragma once
// Drive C: in the page: a folder the page keeps in IndexedDB (page.js
// mounts it and reads it back before the program starts, and writes it back
// as the shell runs and when the page is hidden). The first start, or one
// after "Reset drive", finds it empty and gets the demo drive packed into
// the build.
namespace host::web {

inline constexpr const char* kPageDrive = "/drive";
inline constexpr const char* kPackedDrive = "/packed-drive";

// Copies the packed drive into the kept one when that is empty.
void fillEmptyDrive();

}  // namespace host::web
