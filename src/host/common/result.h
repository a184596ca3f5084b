#pragma once
// Failures below the shell. A function of the host layers that can fail
// returns a Result<T>: its value, or the HostFailure that kept it from one
// (what failed, in words, and the host's error number behind it). Where a
// failure ends the run (a window, a capture or a script that cannot be had),
// the boot throws the HostFailure itself and writes its what() on the
// terminal. The shell's own failures are FatalFailure (platform/failure.h).
//
// This header holds no definition of its own in any library, so every host
// layer (host/system below the others included) may use it.
#include <cassert>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace host {

class HostFailure : public std::runtime_error {
public:
    explicit HostFailure(const std::string& what, int error = 0) : std::runtime_error(what), error_(error) {}
    // The host's error number (an errno value), 0 for a failure without one.
    int error() const noexcept { return error_; }

private:
    int error_ = 0;
};

// The failure of a system call: the host's words for `error`, and the number.
inline HostFailure systemFailure(int error) { return HostFailure(std::strerror(error), error); }

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Result(HostFailure failure) : held_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const noexcept { return held_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(held_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(held_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(held_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }

    const HostFailure& failure() const {
        assert(!ok());
        return std::get<1>(held_);
    }
    // The failure's error number; 0 for a value.
    int error() const noexcept { return ok() ? 0 : std::get<1>(held_).error(); }
    // The value, or the failure thrown (where a failure ends the run).
    T orThrow() && {
        if (!ok()) throw std::get<1>(held_);
        return std::get<0>(std::move(held_));
    }

private:
    std::variant<T, HostFailure> held_;
};

// Done, or the failure that kept it from being done.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(HostFailure failure) : failure_(std::move(failure)) {}

    bool ok() const noexcept { return !failure_; }
    explicit operator bool() const noexcept { return ok(); }
    const HostFailure& failure() const {
        assert(!ok());
        return *failure_;
    }
    int error() const noexcept { return failure_ ? failure_->error() : 0; }
    void orThrow() const {
        if (failure_) throw *failure_;
    }

private:
    std::optional<HostFailure> failure_;
};

}  // namespace host
