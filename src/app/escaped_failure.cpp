#include "app/escaped_failure.h"

#include <cstdio>
#include <exception>
#include <new>

int ReportEscapedFailure() noexcept {
    // stdio rather than iostreams: nothing here may need memory.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::fputs("tessarin: Out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tessarin: %s\n", failure.what());
    } catch (...) {
        std::fputs("tessarin: an unknown failure ended the program\n", stderr);
    }
    std::fflush(stderr);
    return 1;
}
