#include "support/hang_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

// Longer than any step of a window test takes on a loaded machine, far
// shorter than ctest's limit.
constexpr std::chrono::seconds kLongestStep{30};

class HangWatch : public ::testing::EmptyTestEventListener {
public:
    HangWatch() : thread_([this] { watch(); }) {}
    ~HangWatch() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void step(const std::string& what) {
        std::lock_guard lock(mutex_);
        restart(what);
    }

private:
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard lock(mutex_);
        test_ = std::string(info.test_suite_name()) + "." + info.name();
        running_ = true;
        restart("the test's start");
    }
    // With the mutex held: the watch never sees a running test without its deadline.
    void restart(const std::string& what) {
        step_ = what;
        deadline_ = Clock::now() + kLongestStep;
        changed_.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        running_ = false;
        changed_.notify_all();
    }

    void watch() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (!running_) {
                changed_.wait(lock);
                continue;
            }
            if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && running_ &&
                Clock::now() >= deadline_) {
                std::fprintf(stderr, "HANG: %s stood still for %lld s at: %s\n", test_.c_str(),
                             static_cast<long long>(kLongestStep.count()), step_.c_str());
                std::fflush(stderr);
                _exit(1);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string test_;
    std::string step_;
    Clock::time_point deadline_{};
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// gtest owns the listener once appended and deletes it at its end.
HangWatch* const watch = [] {
    auto* listener = new HangWatch;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
}();

}  // namespace

void hangStep(const std::string& step) { watch->step(step); }

}  // namespace test
