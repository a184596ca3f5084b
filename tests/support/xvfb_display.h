#pragma once
// A virtual X display of the test's own: starts Xvfb, points DISPLAY and
// SDL's video at it, and stops it again. Without Xvfb the display is not
// available and the test skips.
#include <string>
#include <sys/types.h>

namespace test {

class XvfbDisplay {
public:
    explicit XvfbDisplay(const std::string& screen = "1920x1080x24");
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool available() const { return !name_.empty(); }
    // ":N"
    const std::string& name() const { return name_; }

private:
    pid_t server_ = -1;
    std::string name_;
};

}  // namespace test
