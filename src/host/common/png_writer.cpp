/*
 * Encodes an RGB image as a PNG in memory and writes it to disk. encodePng builds the header, puts
 * a filter byte before each row, compresses all rows as one zlib stream and wraps the parts in
 * chunks. writePng hands the finished bytes to replaceFile in one call, so nothing reaches the
 * disk before the encoding is done.
 */
#include "host/common/png_writer.h"

#include <zlib.h>

#include <array>
#include <cassert>
#include <string_view>

#include "host/system/replaced_file.h"

namespace host {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kCompressionLevel = 6;
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kFilterNone = 0;

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Length, type, data, and a CRC over type and data.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the CRC also covers the type: IEND has length 0 and
    // a CRC over its four letters.
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    // An index rather than a pointer, since the inserts below may move the vector's memory.
    std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    putBigEndian32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbImage& image) {
    assert(image.width > 0 && image.height > 0 && "an empty image has no PNG form");
    // The row copies below rely on this size and do not check it again.
    assert(image.rgb.size() == static_cast<std::size_t>(image.width) * image.height * 3 &&
           "the pixels must match the size");

    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(image.width));
    putBigEndian32(header, static_cast<std::uint32_t>(image.height));
    header.push_back(8);  // bits per channel
    header.push_back(kColourTypeRgb);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering, each row says which
    header.push_back(0);  // no interlace

    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<std::uint8_t> raw;
    // The extra byte is the row's filter type: 320 x 200 pixels make 200 rows of 961 bytes, 192200
    // in all.
    raw.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(kFilterNone);
        auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * y);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    // Goes into compress2 as the room in packed and comes back as the bytes used, hence the resize
    // after it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    int result = compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                           kCompressionLevel);
    assert(result == Z_OK && "compressBound leaves room for any input");
    (void)result;
    packed.resize(packedSize);

    std::vector<std::uint8_t> png(kSignature.begin(), kSignature.end());
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

Result<void> writePng(const RgbImage& image, const std::filesystem::path& path) {
    const std::vector<std::uint8_t> png = encodePng(image);
    return replaceFile(path, {reinterpret_cast<const char*>(png.data()), png.size()}, kDevicesInPlace);
}

}  // namespace host
