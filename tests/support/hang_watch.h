#pragma once
// A test binary that links this file ends any test that stands still for
// longer than a limit with one line naming the test and its last step,
// instead of waiting for ctest's timeout in silence. Tests that wait on
// another process (an X server, a window manager) name their steps.
#include <string>

namespace test {

// Says what the running test does now, and gives it the limit afresh.
void hangStep(const std::string& step);

}  // namespace test
