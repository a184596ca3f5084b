/*
 * Rethrows the exception being handled to learn its type, prints one line for it and returns a
 * failing status.
 */
#include "app/escaped_failure.h"
#include "host/common/terminal_lines.h"

#include <cstdio>
#include <exception>
#include <new>

int ReportEscapedFailure() noexcept {
    // Nothing here may need memory.
    try {
        // With no exception being handled, this bare throw would call std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        host::writeTerminalLine("Out of memory");
    } catch (const std::exception& failure) {
        host::writeTerminalLine(failure.what());
    } catch (...) {
        host::writeTerminalLine("an unknown failure ended the program");
    }
    return 1;
}
