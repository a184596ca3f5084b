#pragma once
// Shows the machine's display in the window. Two paths: an SDL renderer
// where a GPU draws it, and the window's own surface (pixels handed to the
// window system, no OpenGL) where the renderer SDL would pick draws in
// software anyway. Either way only what changed since the last frame is
// converted and sent, and a frame with no change is not sent at all.
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/frame_pixels.h"
#include "host/sdl/picture_area.h"
#include "machine/frame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_PixelFormat;

namespace host {

enum class PresentationPath { WindowSurface, Renderer };
// Automatic chooses as described at SdlPresenter's constructor.
enum class PresentationChoice { Automatic, WindowSurface, Renderer };

// The arrow as the host draws it over the picture, in screen pixels, when
// the window system does not draw it.
struct DrawnPointer {
    bool shown = false;
    int x = 0;
    int y = 0;
    bool operator==(const DrawnPointer&) const = default;
};

class SdlPresenter {
public:
    // Chooses the path for the window; throws HostFailure when the
    // window can be drawn into in no way.
    explicit SdlPresenter(SDL_Window* window, PresentationChoice choice = PresentationChoice::Automatic);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // One line for --verbose: the path and why it was chosen.
    const std::string& description() const { return description_; }

    // Where the screen lies in the window, in the window's coordinates.
    PictureArea windowArea() const;
    // The window changed size or lost its picture: the next frame is whole.
    void windowChanged() { stale_ = true; }

    // The window does not show `frame` (and the pointer) as it is now.
    bool pending(const machine::Frame& frame, const DrawnPointer& pointer) const;
    // Converts and sends what changed. False when there was nothing to draw
    // into: the changes are then still to be shown.
    bool present(const machine::Frame& frame, const DrawnPointer& pointer);

private:
    struct SizedMap {
        int sourceSize = 0;
        int targetSize = 0;
        std::vector<int> sourceOf;     // target pixel -> source pixel
        std::vector<int> firstTarget;  // source pixel -> first target pixel showing it; one more entry at the end
    };
    static void buildMap(SizedMap& map, int sourceSize, int targetSize);

    void useRenderer(SDL_Renderer* renderer);
    void useWindowSurface();
    void setPalette(const SDL_PixelFormat* format);

    void convert(const machine::Frame& frame, const machine::PixelRect& rect);
    void compose(const machine::PixelRect& rect, const DrawnPointer& pointer);
    void sendToSurface(const std::vector<machine::PixelRect>& rects, bool whole);
    void sendToRenderer(const std::vector<machine::PixelRect>& rects, bool whole);

    SDL_Window* window_;
    PresentationPath path_ = PresentationPath::WindowSurface;
    std::string description_;

    // Renderer path.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    SDL_PixelFormat* textureFormat_ = nullptr;

    // Window surface path: the surface last drawn into and its scaling.
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    PictureArea surfaceArea_;
    SizedMap columns_;
    SizedMap rows_;

    // The colours of the frame's palette and of the pointer, in the
    // drawable's pixel format.
    std::vector<machine::Rgb> shownPalette_{machine::kDefaultPalette.begin(), machine::kDefaultPalette.end()};
    const SDL_PixelFormat* paletteFormat_ = nullptr;
    PaletteWords palette_{};
    std::uint32_t pointerEdge_ = 0;
    std::uint32_t pointerBody_ = 0;

    // The picture in the drawable's pixel format, without and with the
    // pointer the host draws.
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::vector<std::uint32_t> frame_;
    std::vector<std::uint32_t> composed_;

    bool stale_ = true;
    machine::VideoMode shownMode_ = machine::VideoMode::Text80x25;
    DrawnPointer shownPointer_{};
};

}  // namespace host
