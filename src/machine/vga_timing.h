#pragma once
// The picture's timing as a program sees it at input status 3DAh: 70 frames
// a second of 525 lines, 480 of them shown. Bit 3 is set through the
// vertical retrace, bit 0 whenever the beam is not drawing (between lines
// and through the vertical blank). Both follow from the machine clock alone.
#include <cstdint>

#include "machine/machine_time.h"

namespace machine::vga_timing {

inline constexpr Nanoseconds kFrame = kNanosecondsPerSecond / 70;
inline constexpr Nanoseconds kLines = 525;
inline constexpr Nanoseconds kShownLines = 480;
inline constexpr Nanoseconds kRetraceFirst = 490;
inline constexpr Nanoseconds kRetraceEnd = 492;
// The part of each line drawn, in eighths.
inline constexpr Nanoseconds kDrawnEighths = 6;

inline std::uint8_t inputStatus(Nanoseconds now) {
    const Nanoseconds inFrame = now % kFrame;
    const Nanoseconds line = inFrame * kLines / kFrame;
    const Nanoseconds inLine = inFrame * kLines % kFrame;
    std::uint8_t status = 0;
    if (line >= kRetraceFirst && line < kRetraceEnd) status |= 0x08;
    if (line >= kShownLines || inLine * 8 >= kFrame * kDrawnEighths) status |= 0x01;
    return status;
}

// When bit 3 next changes after `now`.
inline Nanoseconds nextRetraceChange(Nanoseconds now) {
    const Nanoseconds frameStart = now - now % kFrame;
    const auto lineStart = [frameStart](Nanoseconds line) {
        return frameStart + (line * kFrame + kLines - 1) / kLines;
    };
    if (now < lineStart(kRetraceFirst)) return lineStart(kRetraceFirst);
    if (now < lineStart(kRetraceEnd)) return lineStart(kRetraceEnd);
    return frameStart + kFrame + (kRetraceFirst * kFrame + kLines - 1) / kLines;
}

}  // namespace machine::vga_timing
