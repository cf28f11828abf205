// PNG files through libpng's simplified interface.
#include "engine/rendering/gl/PngFile.h"

#include <png.h>

#include <cstring>

namespace Engine {

// Both directions go through libpng's png_image, zeroed and given its version before the first
// call, and report failure through the return value and error. Writing insists on exactly three
// bytes per pixel, while reading takes the header first, checks the size, and only then allocates
// and decodes.
bool PngFile::WriteRgb(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgb,
                       std::string& error) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The stride is in bytes, and a positive one means the top row comes first.
    if (!png_image_write_to_file(&image, file.string().c_str(), 0, rgb.data(), width * 3, nullptr)) {
        error = image.message[0] ? image.message : "cannot write the file";
        png_image_free(&image);
        return false;
    }
    return true;
}

bool PngFile::ReadRgb(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgb,
                      std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.string().c_str())) {
        error = image.message[0] ? image.message : "cannot read the file";
        return false;
    }
    // Set after the header is read, which fills in the file's own format; PNG_IMAGE_SIZE below
    // depends on it.
    image.format = PNG_FORMAT_RGB;
    // A picture larger than any screen the game runs on is refused rather than allocated.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        error = "the picture's size is out of range";
        png_image_free(&image);
        return false;
    }
    // With no background given, libpng blends transparent pixels onto the buffer's contents, so
    // the zeros make them fall on black.
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        error = image.message[0] ? image.message : "cannot read the pixels";
        png_image_free(&image);
        return false;
    }
    // Set only on success; a failed decode leaves the caller's width and height alone, though rgb
    // has been resized.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace Engine
