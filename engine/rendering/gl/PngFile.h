// PngFile: writes 8-bit RGB pictures as PNG files (not interlaced).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

class PngFile {
public:
    // `rgb` holds width * height * 3 bytes, top row first. False with the reason in `error` when it cannot write.
    static bool WriteRgb(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgb,
                         std::string& error);
    // Reads an 8-bit RGB or RGBA PNG back as RGB, top row first; false with the reason when it cannot.
    static bool ReadRgb(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgb,
                        std::string& error);
};

}  // namespace Engine
