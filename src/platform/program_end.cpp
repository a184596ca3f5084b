#include "platform/runtime.h"

void EndProgram(Where where) {
    (void)where;
    // Files are closed by the dispatcher on its way out, as for every end.
    throw ProgramEnd{};
}
