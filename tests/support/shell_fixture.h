#pragma once
// The platform fixture for tests of the shell's screens and widgets: the
// shared state starts as at program start, whatever an earlier test left.
#include "shared/shell_state.h"
#include "support/platform_fixture.h"

namespace test {

class ShellTest : public PlatformTest {
protected:
    ShellTest() { ClearShellState(); }
};

}  // namespace test
