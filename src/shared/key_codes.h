#pragma once
// The keys the shell's screens act on, as ReadKey gives them.

constexpr const char* kEscKey = "\x1B";
