/*
 * Draws the loading bar as overlapping boxes, keeping its position in ProgressPos between calls.
 */
#include "startup/progress_step.h"

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "shared/timing.h"

void ProgressStep() {
    Delay(0.01f);
    FillBox(CheckedInteger(ProgressPos + 20L), 10, CheckedInteger(ProgressPos + 25L), 20, 12);
    ProgressPos = CheckedInteger(ProgressPos + 3L);
}
