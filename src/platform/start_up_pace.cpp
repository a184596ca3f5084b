// How fast the start-up sequence runs: as its waits say, or with a quick
// start as fast as its work allows.
#include "platform/runtime.h"

void StartUpBegins() {
    platform::Runtime& r = platform::runtime();
    r.startUpQuickly = r.options.quickStart;
}

void StartUpEnds() {
    platform::Runtime& r = platform::runtime();
    r.startUpQuickly = false;
    r.clockSkew = 0;
}
