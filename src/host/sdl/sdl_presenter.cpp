/*
 * Draws the emulated frame into an SDL window by one of two paths chosen in the constructor: a
 * streaming texture on a renderer, or the window surface written pixel by pixel. present() works
 * out which rectangles changed, converts them into frame_, copies them with the pointer on top
 * into composed_, and hands them to the path's send method. Keeping frame_ free of the pointer
 * lets a moved pointer be erased without converting the frame again. Both buffers hold pixels in
 * the format last given to setPalette(), so a new palette or surface means drawing the whole
 * picture again.
 */
#include "host/sdl/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/common/frame_pixels.h"
#include "host/common/shown_pointer.h"
#include "host/common/terminal_lines.h"

namespace host {

namespace {

using machine::PixelRect;

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's GL_RENDERER

// SDL keeps only its latest error message, so this has to run before another SDL call can replace
// it.
std::string sdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// A GPU shows up as a DRM device; without one, any OpenGL is drawn by the
// processor.
bool hasGpuDevice() {
    std::error_code error;
    // With the error_code form a missing /dev/dri gives an empty range instead of an exception,
    // and the answer is then false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 is a test of the prefix: renderD128 and card0 count, by-path does
        // not.
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

bool softwareOpenGlAskedFor() {
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Unset, empty, "0" and "false" mean no; any other value means yes, even "no".
    return value && *value && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

// The GL_RENDERER of the current OpenGL context, empty without one.
std::string openGlRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    // Fetched through SDL at run time, so this code needs no OpenGL header or library of its own.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Mesa's and others' rasterisers that run on the processor.
bool isSoftwareRasteriser(const std::string& glRenderer) {
    // Searched for anywhere in the string, as drivers add versions and processor details around
    // the name.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "lavapipe"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace

// Which path: the renderer SDL picks, unless it would draw in software
// (asked for, no GPU device, a renderer without acceleration, or OpenGL on a
// software rasteriser); then the window surface, which costs one copy of
// the changed pixels and no OpenGL at all. A window surface in a format
// other than 32 bits a pixel goes through SDL's software renderer instead.
SdlPresenter::SdlPresenter(SDL_Window* window, PresentationChoice choice) : window_(window) {
    std::string reason;
    const char* driverHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (choice == PresentationChoice::Renderer) {
        // No flags: the choice is SDL's, and a renderer that draws in software is accepted too,
        // since a renderer was asked for by name.
        SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer) throw HostFailure(sdlFailure("cannot draw into the window"));
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        useRenderer(renderer);
        description_ = std::string("renderer ") + (info.name ? info.name : "") + " (asked for)";
        return;
    }
    // The tests that need no renderer come first, so one is created only when none of them has
    // settled the matter. The first that applies gives the reason shown in description_.
    if (choice == PresentationChoice::WindowSurface) {
        reason = "asked for";
    } else if (driverHint && SDL_strcasecmp(driverHint, "software") == 0) {
        reason = "the software renderer was asked for";
    } else if (softwareOpenGlAskedFor()) {
        reason = "software OpenGL was asked for";
    } else if (!hasGpuDevice()) {
        reason = "no GPU";
    } else if (SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED)) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        const std::string name = info.name ? info.name : "";
        // Creating an OpenGL renderer leaves its context current, which the query needs. For other
        // drivers gl stays empty and matches no rasteriser.
        const std::string gl = name.rfind("opengl", 0) == 0 ? openGlRenderer() : "";
        if ((info.flags & SDL_RENDERER_ACCELERATED) == 0 || name == "software") {
            reason = "the renderer " + name + " draws in software";
            // The renderer has to go before the window surface is asked for: SDL does not let a
            // window use both.
            SDL_DestroyRenderer(renderer);
        } else if (isSoftwareRasteriser(gl)) {
            reason = name + " on " + gl + ", a software rasteriser";
            SDL_DestroyRenderer(renderer);
        } else {
            useRenderer(renderer);
            description_ = "renderer " + name + (gl.empty() ? "" : " on " + gl);
            return;
        }
    } else {
        reason = sdlFailure("no accelerated renderer");
    }

    useWindowSurface();
    // sendToSurface() writes each pixel as one 32-bit value, so no other pixel size will do.
    if (surface_ && surface_->format->BytesPerPixel == 4) {
        description_ = "window surface (" + reason + ")";
        return;
    }
    surface_ = nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) throw HostFailure(sdlFailure("cannot draw into the window"));
    useRenderer(renderer);
    description_ = "SDL's software renderer (" + reason + "; the window surface is not 32 bits a pixel)";
}

// The texture belongs to the renderer and goes before it. The window surface is SDL's, freed with
// the window, and so is not freed here.
SdlPresenter::~SdlPresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (textureFormat_) SDL_FreeFormat(textureFormat_);
}

void SdlPresenter::useRenderer(SDL_Renderer* renderer) {
    path_ = PresentationPath::Renderer;
    renderer_ = renderer;
    // The same format as the texture made in sendToRenderer(), so that composed_ can be uploaded
    // without conversion.
    textureFormat_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
    if (!textureFormat_) throw HostFailure(sdlFailure("cannot draw into the window"));
    setPalette(textureFormat_);
}

void SdlPresenter::useWindowSurface() {
    path_ = PresentationPath::WindowSurface;
    // Otherwise SDL backs the window surface with an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_) setPalette(surface_->format);
}

// Maps the palette and the pointer's two colours to pixel values once, so that drawing a pixel is
// only a lookup. The format is kept by pointer, not copied, so that present() can map again when
// the palette changes; it must stay alive until another is set. Pixels already in frame_ and
// composed_ keep the old values, so the caller has to redraw the whole picture.
void SdlPresenter::setPalette(const SDL_PixelFormat* format) {
    paletteFormat_ = format;
    for (std::size_t i = 0; i < shownPalette_.size(); ++i) {
        const machine::Rgb c = shownPalette_[i];
        palette_[i] = SDL_MapRGB(format, c.r, c.g, c.b);
    }
    pointerEdge_ = SDL_MapRGB(format, kPointerEdge.r, kPointerEdge.g, kPointerEdge.b);
    pointerBody_ = SDL_MapRGB(format, kPointerBody.r, kPointerBody.g, kPointerBody.b);
}

// The picture is laid out in the window's pixels; on a high-density display
// the window's coordinates (the mouse's) count larger units.
PictureArea SdlPresenter::windowArea() const {
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GetWindowSizeInPixels(window_, &pixelWidth, &pixelHeight);
    if (width <= 0 || pixelWidth <= width) return pictureAreaFor(width, height);
    // With a window 800 units wide over 1600 pixels the ratio is 0.5, so a picture starting at
    // pixel 100 starts at unit 50 for the mouse.
    const double ratio = static_cast<double>(width) / pixelWidth;
    PictureArea area = pictureAreaFor(pixelWidth, pixelHeight);
    area.left = static_cast<int>(area.left * ratio);
    area.top = static_cast<int>(area.top * ratio);
    area.width = static_cast<int>(area.width * ratio);
    area.height = static_cast<int>(area.height * ratio);
    area.scale *= ratio;
    return area;
}

// Tells whether present() has work to do, without drawing. A frame with no record of its changes
// counts as changed, since present() then draws it whole.
bool SdlPresenter::pending(const machine::Frame& frame, const DrawnPointer& pointer) const {
    return stale_ || frame.mode != shownMode_ || !frame.changes || !frame.changes->empty() || pointer != shownPointer_;
}

// Target pixel t shows the source pixel under its centre, as a texture
// drawn with nearest sampling does: whole scales repeat each pixel exactly.
void SdlPresenter::buildMap(SizedMap& map, int sourceSize, int targetSize) {
    // The map depends on the two sizes alone, so it is built again only when one of them changes.
    if (map.sourceSize == sourceSize && map.targetSize == targetSize) return;
    map.sourceSize = sourceSize;
    map.targetSize = targetSize;
    map.sourceOf.resize(static_cast<std::size_t>(std::max(targetSize, 0)));
    // One entry more than there are source pixels, so that a rectangle's exclusive end can be
    // looked up too. Entries the loop below does not reach keep targetSize, the end of the
    // picture.
    map.firstTarget.assign(static_cast<std::size_t>(sourceSize) + 1, targetSize);
    for (int t = targetSize - 1; t >= 0; --t) {
        // The centre t + 1/2 is doubled to stay in whole numbers, and 2LL keeps the product from
        // overflowing an int. For 2 source and 5 target pixels, t = 0 to 4 give 1/5, 3/5, 5/5, 7/5
        // and 9/5, rounded down to 0, 0, 1, 1, 1.
        const auto source = static_cast<int>((2LL * t + 1) * sourceSize / (2LL * targetSize));
        map.sourceOf[static_cast<std::size_t>(t)] = std::min(source, sourceSize - 1);
    }
    // firstTarget[s]: the first target pixel whose source is s or later.
    int s = 0;
    // Shrinking 4 pixels to 2 gives sourceOf 1, 3 and firstTarget 0, 0, 1, 1, 2. Source 0 then
    // runs from 0 to 0, an empty span, as no target pixel shows it.
    for (int t = 0; t < targetSize; ++t)
        while (s <= map.sourceOf[static_cast<std::size_t>(t)]) map.firstTarget[static_cast<std::size_t>(s++)] = t;
}

bool SdlPresenter::present(const machine::Frame& frame, const DrawnPointer& pointer) {
    const int width = frame.width, height = frame.height;
    // Without a record of changes, or with another mode or size, the pixels kept in frame_ cannot
    // be built on.
    bool whole = stale_ || !frame.changes || frame.mode != shownMode_ || width != frameWidth_ || height != frameHeight_;
    // The kept pixels are colours, not palette indexes, so a new palette makes them all out of
    // date even where the display's memory did not change.
    if (!std::equal(frame.palette.begin(), frame.palette.end(), shownPalette_.begin(), shownPalette_.end())) {
        shownPalette_.assign(frame.palette.begin(), frame.palette.end());
        if (paletteFormat_) setPalette(paletteFormat_);
        whole = true;
    }

    if (path_ == PresentationPath::WindowSurface) {
        // Asked for on each call, because SDL replaces the surface when the window is resized. The
        // size is compared as well as the pointer, since a new surface can lie at the old one's
        // address.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return false;  // nothing to draw into now; the changes stay recorded
        if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_ ||
            surface->format->BytesPerPixel != 4) {
            if (surface->format->BytesPerPixel != 4) return false;
            surface_ = surface;
            surfaceWidth_ = surface->w;
            surfaceHeight_ = surface->h;
            setPalette(surface->format);
            whole = true;
        }
        // Worked out on each call, but buildMap() returns at once while the sizes stay the same.
        surfaceArea_ = pictureAreaFor(surfaceWidth_, surfaceHeight_);
        buildMap(columns_, width, surfaceArea_.width);
        buildMap(rows_, height, surfaceArea_.height);
    }

    std::vector<PixelRect> rects;
    if (whole) {
        frameWidth_ = width;
        frameHeight_ = height;
        const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        frame_.assign(size, 0);
        composed_.assign(size, 0);
        rects.push_back({0, 0, width, height});
        convert(frame, rects.front());
    } else {
        // changes is not null here, as a null one has set whole.
        rects = frame.changes->rectangles();
        for (const PixelRect& rect : rects) convert(frame, rect);
        if (pointer != shownPointer_) {
            // Both places are sent: the old one to bring back what the arrow covered, the new one
            // to show it. If only its visibility changed, the hidden one of the two is skipped.
            for (const DrawnPointer& p : {shownPointer_, pointer}) {
                if (!p.shown) continue;
                // The arrow is cut at the right and bottom edges: at x 319 in a frame 320 wide its
                // rectangle is 1 wide.
                const int right = std::min(p.x + kPointerWidth, width), bottom = std::min(p.y + kPointerHeight, height);
                if (p.x < right && p.y < bottom) rects.push_back({p.x, p.y, right - p.x, bottom - p.y});
            }
        }
    }
    // Composing starts only when every rectangle is converted, since the pointer's rectangles can
    // overlap changed ones and read frame_ there.
    for (const PixelRect& rect : rects) compose(rect, pointer);
    if (!rects.empty()) {
        if (path_ == PresentationPath::WindowSurface) sendToSurface(rects, whole);
        else sendToRenderer(rects, whole);
    }

    // What is now shown, for the next call and pending() to compare with.
    stale_ = false;
    shownMode_ = frame.mode;
    shownPointer_ = pointer;
    return true;
}

// The display's memory into frame_, in the drawable's pixel format.
void SdlPresenter::convert(const machine::Frame& frame, const PixelRect& rect) {
    const auto width = static_cast<std::size_t>(frameWidth_);
    // The target is the rectangle's first pixel, with the whole frame's width as the step from row
    // to row.
    writeFramePixels(frame, rect, palette_,
                     &frame_[static_cast<std::size_t>(rect.top) * width + static_cast<std::size_t>(rect.left)], width);
}

// frame_ into composed_, with the pointer the host draws over it.
void SdlPresenter::compose(const PixelRect& rect, const DrawnPointer& pointer) {
    const auto width = static_cast<std::size_t>(frameWidth_);
    for (int y = rect.top; y < rect.bottom(); ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(rect.left);
        std::memcpy(&composed_[start], &frame_[start], static_cast<std::size_t>(rect.width) * sizeof(std::uint32_t));
    }
    if (!pointer.shown) return;
    // Only where the arrow and the rectangle overlap. A change under a resting pointer thus gets
    // its part of the arrow back: for rows 10 to 19 and a pointer at y 15, rows 15 to 19 are
    // drawn, from the arrow's row 0 on.
    const int top = std::max(rect.top, pointer.y), bottom = std::min(rect.bottom(), pointer.y + kPointerHeight);
    const int left = std::max(rect.left, pointer.x), right = std::min(rect.right(), pointer.x + kPointerWidth);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const PointerDot dot = pointerDot(x - pointer.x, y - pointer.y);
            if (dot == PointerDot::Clear) continue;
            composed_[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] =
                dot == PointerDot::Edge ? pointerEdge_ : pointerBody_;
        }
    }
}

void SdlPresenter::sendToSurface(const std::vector<PixelRect>& rects, bool whole) {
    SDL_Surface* surface = surface_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // Blackens the margins around the picture as well; partial updates leave them alone.
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    std::vector<SDL_Rect> sent;
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    const auto pitch = static_cast<std::size_t>(surface->pitch);
    const auto frameWidth = static_cast<std::size_t>(frameWidth_);
    for (const PixelRect& rect : rects) {
        // The rectangle in target pixels, its end exclusive. Neighbouring rectangles share the
        // same border value, so at uneven scales they leave no gap and do not overlap.
        const int left = columns_.firstTarget[static_cast<std::size_t>(rect.left)];
        const int right = columns_.firstTarget[static_cast<std::size_t>(rect.right())];
        const int top = rows_.firstTarget[static_cast<std::size_t>(rect.top)];
        const int bottom = rows_.firstTarget[static_cast<std::size_t>(rect.bottom())];
        if (left >= right || top >= bottom) continue;  // too small to show in a shrunk window
        const auto span = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
        const std::uint32_t* previous = nullptr;
        for (int y = top; y < bottom; ++y) {
            // The row is found in bytes by the pitch, then the picture's left edge is added in
            // pixels.
            auto* out = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(surfaceArea_.top + y) * pitch) +
                        surfaceArea_.left;
            const int sourceRow = rows_.sourceOf[static_cast<std::size_t>(y)];
            // A target row with the same source row as the one above is copied from it. At scale 3
            // each source row goes through the column map once and is then copied twice.
            if (previous && rows_.sourceOf[static_cast<std::size_t>(y - 1)] == sourceRow) {
                std::memcpy(out + left, previous + left, span);
            } else {
                const std::uint32_t* in = &composed_[static_cast<std::size_t>(sourceRow) * frameWidth];
                for (int x = left; x < right; ++x) out[x] = in[columns_.sourceOf[static_cast<std::size_t>(x)]];
            }
            previous = out;
        }
        // The maps count from the picture's corner, SDL from the window's, so the picture's offset
        // is added.
        sent.push_back({surfaceArea_.left + left, surfaceArea_.top + top, right - left, bottom - top});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // The whole window goes out here and not just the rectangles, as the margins were cleared too.
    if (whole) SDL_UpdateWindowSurface(window_);
    else if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
}

void SdlPresenter::sendToRenderer(const std::vector<PixelRect>& rects, bool whole) {
    // The texture has the frame's size, and the renderer scales it. A new one has no defined
    // contents, so everything is uploaded, whatever the rectangles say.
    if (!texture_ || textureWidth_ != frameWidth_ || textureHeight_ != frameHeight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frameWidth_,
                                     frameHeight_);
        textureWidth_ = frameWidth_;
        textureHeight_ = frameHeight_;
        whole = true;
    }
    if (!texture_) return;
    const int pitch = frameWidth_ * static_cast<int>(sizeof(std::uint32_t));
    if (whole) {
        SDL_UpdateTexture(texture_, nullptr, composed_.data(), pitch);
    } else {
        for (const PixelRect& rect : rects) {
            const SDL_Rect area{rect.left, rect.top, rect.width, rect.height};
            // The pitch is that of a full row of composed_, not of the rectangle, as the rows are
            // read in place.
            SDL_UpdateTexture(texture_, &area,
                              &composed_[static_cast<std::size_t>(rect.top) * static_cast<std::size_t>(frameWidth_) +
                                         static_cast<std::size_t>(rect.left)],
                              pitch);
        }
    }
    // Only the upload is limited to the rectangles. The window is cleared and drawn whole each
    // time, because the back buffer's contents are not to be relied on after SDL_RenderPresent;
    // the texture holds the unchanged parts.
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PictureArea area = pictureAreaFor(width, height);
    const SDL_Rect target{area.left, area.top, area.width, area.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

}  // namespace host
