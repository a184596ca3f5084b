#pragma once
// The last word on a failure that nothing below the program's entry caught
// (the shell's own failures end through the dispatcher): one line on
// standard error, "tessarin: " and what went wrong.
//
// Called only inside a catch block; returns the exit status, 1.
int ReportEscapedFailure() noexcept;
