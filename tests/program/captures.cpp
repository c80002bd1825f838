/*
 * Takes screenshots as raw RGB bytes through shell pipelines ending in convert, and searches or
 * compares their pixels. Capture fills an Image, and Image::At is the one place where a coordinate
 * becomes a byte offset; CountLit, Mismatches and LitBox all read through it. StillArea polls a
 * function of the caller's through WaitFor until its answer stops changing.
 */
#include "captures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "process.h"

namespace harness {

bool Rgb::operator==(const Rgb& other) const
{
    return r == other.r && g == other.g && b == other.b;
}

Image::Image(int w, int h, std::vector<std::uint8_t> pixels)
    : width(w), height(h), rgb(std::move(pixels))
{
}

Rgb Image::At(int x, int y) const
{
    // Rows follow each other without padding, three bytes a pixel: at width 1024, (2, 1) starts at
    // byte (1024 + 2) * 3 = 3078. Nothing is checked here, so the point must lie inside the image.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

int Image::CountLit(int x, int y, int w, int h, int threshold) const
{
    int lit = 0;
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
        for (int column = std::max(0, x); column < std::min(width, x + w); ++column) {
            const Rgb p = At(column, row);
            if (p.r > threshold || p.g > threshold || p.b > threshold) ++lit;
        }
    return lit;
}

void Image::SavePng(const std::string& path) const
{
    const std::string command = "convert -size " + std::to_string(width) + "x" +
                                std::to_string(height) + " -depth 8 rgb:- '" + path + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) throw std::runtime_error("cannot run convert");
    fwrite(rgb.data(), 1, rgb.size(), pipe);
    if (pclose(pipe) != 0) throw std::runtime_error("convert failed for " + path);
}

std::optional<Image> Capture(const std::string& command, const std::string& source, int width,
                             int height)
{
    FILE* pipe = popen((command + " | convert " + source + " -depth 8 rgb:-").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    const std::size_t got = fread(pixels.data(), 1, pixels.size(), pipe);
    pclose(pipe);
    // The byte count alone decides whether the capture worked; the pipeline's exit status is not
    // looked at.
    if (got != pixels.size()) return std::nullopt;
    return Image(width, height, std::move(pixels));
}

int Mismatches(const Image& a, const Image& b, const Area& area, int tolerance)
{
    int count = 0;
    // The area is not clipped as in CountLit, so it must lie inside both images.
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const Rgb p = a.At(x, y);
            const Rgb q = b.At(x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance)
                ++count;
        }
    return count;
}

Area LitBox(const Image& image, const Area& area, int threshold)
{
    // The sides start out crossed, so that the first lit pixel sets all four. Columns count from
    // 0, so a right of -1 afterwards means that none was lit.
    int left = area.x + area.w, top = area.y + area.h, right = -1, bottom = -1;
    for (int y = std::max(0, area.y); y < std::min(image.Height(), area.y + area.h); ++y)
        for (int x = std::max(0, area.x); x < std::min(image.Width(), area.x + area.w); ++x) {
            const Rgb p = image.At(x, y);
            if (p.r <= threshold && p.g <= threshold && p.b <= threshold) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return {0, 0, 0, 0};
    // Both edges are lit pixels themselves, hence the 1: columns 10 to 14 are 5 wide.
    return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

bool Same(const Area& a, const Area& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

Area StillArea(const std::function<Area()>& look, std::chrono::milliseconds limit)
{
    // On this machine's own processor two screenshots in a row span a frame; under an emulator
    // the program's frames come a few times a second.
    const auto rest = std::chrono::milliseconds(Emulated ? 1500 : 0);
    Area seen{0, 0, 0, 0};
    auto since = std::chrono::steady_clock::now();
    const bool still = WaitFor(
        [&] {
            const Area now = look();
            const auto at = std::chrono::steady_clock::now();
            // An empty area or any change starts the rest anew. The first look never succeeds, as
            // it is either empty or unlike the empty start value.
            if (now.w == 0 || !Same(now, seen)) {
                seen = now;
                since = at;
                return false;
            }
            // With a rest of 0 the second equal look in a row is enough.
            return at - since >= rest;
        },
        limit);
    return still ? seen : Area{0, 0, 0, 0};
}

}  // namespace harness
