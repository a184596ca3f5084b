#pragma once
// Where the machine's 640 x 480 screen lies in a window: scaled by whole
// numbers while at least one fits (centred, black bars around it), else
// shrunk to fit with its 4:3 shape kept. Every mode fills the same area, as
// a monitor stretches it.
namespace host {

struct PictureArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Window pixels per screen pixel.
    double scale = 1;

    bool operator==(const PictureArea&) const = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// The area for a drawable of `width` x `height` pixels.
PictureArea pictureAreaFor(int width, int height);

// The screen pixel under a point of the drawable, not clamped: points in the
// bars lie outside 0-639 x 0-479.
ScreenPoint screenPointAt(const PictureArea& area, int x, int y);

}  // namespace host
