// WavFile: reads 16-bit PCM WAV files into mono samples at the mixer's rate, and writes a stereo mix as one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class WavFile {
public:
    // Files bigger than this are refused rather than read (a few minutes of music at most).
    static constexpr std::uintmax_t MaxFileBytes = 16u << 20;

    // The file's samples as mono floats in -1..1 at `rate` frames a second (channels averaged, resampled
    // linearly). False with the reason for anything but a sound, well-formed 16-bit PCM file of 1 or 2 channels;
    // every chunk size is checked against the bytes there are.
    static bool Decode(std::span<const std::uint8_t> bytes, int rate, std::vector<float>& samples, std::string& error);
    static bool Read(const std::filesystem::path& file, int rate, std::vector<float>& samples, std::string& error);

    // Streams interleaved stereo 16-bit frames into a file; the header's sizes are filled in by Close.
    bool Open(const std::filesystem::path& file, int rate, std::string& error);
    void Write(std::span<const std::int16_t> interleavedStereo);
    // Finishes the header; false when a write failed (a full disk). Harmless when not open.
    bool Close();
    bool isOpen() const { return _file != nullptr; }
    std::uint64_t framesWritten() const { return _frames; }

    WavFile() = default;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;
    ~WavFile() { Close(); }

private:
    std::FILE* _file = nullptr;
    std::uint64_t _frames = 0;
    int _rate = 0;
    bool _failed = false;
};

}  // namespace Engine
