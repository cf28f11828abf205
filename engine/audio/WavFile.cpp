// WAV reading and writing: a small RIFF walker that trusts no size it reads, and a streaming writer.
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace Engine {
namespace {

// Turns RIFF WAVE bytes into mono floats and streams 16-bit stereo out to a file. For reading,
// Read loads a file whole and hands it to Decode, which walks the chunks, notes the format and
// where the samples lie, and only then averages the channels and resamples. For writing, Open puts
// down a header for zero frames, Write appends samples and counts frames, and Close goes back to
// the start to write the header again with the final count. A failed write is remembered in
// _failed and comes out as Close's result.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr std::size_t HeaderBytes = 44;

void Header(std::uint8_t* h, int rate, std::uint64_t frames) {
    // A frame is 4 bytes, two channels of 2. The cap leaves room for the 36 added to the RIFF size
    // below, so neither 32-bit field can wrap: 1000 frames give 4000 here and 4036 there.
    const std::uint64_t data = std::min<std::uint64_t>(frames * 4, std::numeric_limits<std::uint32_t>::max() - 36);
    std::copy_n("RIFF", 4, h);
    PutU32(h + 4, static_cast<std::uint32_t>(36 + data));
    std::copy_n("WAVEfmt ", 8, h + 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);  // PCM
    PutU16(h + 22, 2);  // stereo
    PutU32(h + 24, static_cast<std::uint32_t>(rate));
    // Bytes a second: at 48000 frames this is 192000.
    PutU32(h + 28, static_cast<std::uint32_t>(rate) * 4);
    PutU16(h + 32, 4);
    PutU16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    PutU32(h + 40, static_cast<std::uint32_t>(data));
}

}  // namespace

bool WavFile::Decode(std::span<const std::uint8_t> bytes, int rate, std::vector<float>& samples, std::string& error) {
    samples.clear();
    if (rate <= 0) {
        error = "no output rate";
        return false;
    }
    if (bytes.size() < 12 || !std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") ||
        !std::equal(bytes.begin() + 8, bytes.begin() + 12, "WAVE")) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int channels = 0;
    std::uint32_t fileRate = 0;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    // Fewer than 8 bytes at the end cannot hold a chunk header and are ignored.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint64_t size = U32(chunk + 4);
        // The loop condition keeps this subtraction from going below zero. Comparing with what is
        // left, rather than adding the size to the position, also leaves no sum that could wrap.
        if (size > bytes.size() - at - 8) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        const std::uint8_t* body = chunk + 8;
        if (std::equal(chunk, chunk + 4, "fmt ")) {
            // The fields read below reach up to byte 15 of the body.
            if (size < 16) {
                error = "the format chunk is too short";
                return false;
            }
            const std::uint16_t format = U16(body);
            channels = U16(body + 2);
            fileRate = U32(body + 4);
            const std::uint16_t bits = U16(body + 14);
            if (format != 1 || bits != 16) {
                error = "not 16-bit PCM";
                return false;
            }
            if (channels < 1 || channels > 2) {
                error = "not mono or stereo";
                return false;
            }
            if (fileRate < 1000 || fileRate > 192000) {
                error = "a sample rate out of range";
                return false;
            }
            haveFormat = true;
        } else if (std::equal(chunk, chunk + 4, "data")) {
            // Only a view into the caller's bytes. Conversion waits until the walk is over, so the
            // data chunk may come before the format chunk; if there are several, the last one
            // counts.
            data = std::span<const std::uint8_t>(body, static_cast<std::size_t>(size));
            haveData = true;
        }
        // A chunk of 5 bytes advances 8 + 5 + 1 = 14. If the pad byte of the last chunk is absent,
        // the position lands one past the end and the loop stops.
        at += 8 + static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFormat || !haveData) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return false;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * 2;
    // The division drops an incomplete last frame: 10 bytes of stereo make 2 frames.
    const std::size_t frames = data.size() / frameBytes;
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += static_cast<float>(static_cast<std::int16_t>(U16(data.data() + i * frameBytes + c * 2)));
        // Dividing by the channel count as well gives the average: a stereo frame of 16384 and 0
        // becomes 16384 / 65536 = 0.25. The lowest sample, -32768, maps to exactly -1.
        mono[i] = sum / (32768.0f * static_cast<float>(channels));
    }
    // With no frames, the frames - 1 below would wrap, and a single frame has no neighbour to
    // blend with. An empty data chunk therefore succeeds with no samples.
    if (static_cast<int>(fileRate) == rate || frames < 2) {
        samples = std::move(mono);
        return true;
    }
    // Linear resampling: good enough for short placeholder sounds, and exact at equal rates.
    const double step = static_cast<double>(fileRate) / rate;
    // Counts the output positions that do not pass the last input frame. From 22050 to 44100 the
    // step is 0.5, so 100 frames give 99 / 0.5 + 1 = 199, the last at position 99.
    const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
    samples.resize(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * step;
        // Both indices are held at the last frame, where the sample blends with itself instead of
        // reading past the end.
        const auto index = std::min(static_cast<std::size_t>(position), frames - 1);
        const auto next = std::min(index + 1, frames - 1);
        const auto fraction = static_cast<float>(position - static_cast<double>(index));
        samples[i] = mono[index] + (mono[next] - mono[index]) * fraction;
    }
    return true;
}

bool WavFile::Read(const std::filesystem::path& file, int rate, std::vector<float>& samples, std::string& error) {
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed) {
        error = "cannot be read";
        return false;
    }
    // Checked before the buffer is allocated, so the size on disk cannot ask for more memory than
    // the limit.
    if (size > MaxFileBytes) {
        error = "too big";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot be read";
        return false;
    }
    return Decode(bytes, rate, samples, error);
}

bool WavFile::Open(const std::filesystem::path& file, int rate, std::string& error) {
    // A file still open is finished first, while _frames and _rate still describe it.
    Close();
    _file = std::fopen(file.c_str(), "wb");
    if (!_file) {
        error = "cannot be written";
        return false;
    }
    _frames = 0;
    _failed = false;
    _rate = rate;
    std::uint8_t header[HeaderBytes];
    Header(header, rate, 0);
    // Reserves the 44 bytes that Close overwrites. A short write here does not make Open fail; it
    // shows in Close's result.
    _failed = std::fwrite(header, 1, HeaderBytes, _file) != HeaderBytes;
    return true;
}

void WavFile::Write(std::span<const std::int16_t> interleavedStereo) {
    if (!_file || interleavedStereo.empty()) return;
    std::vector<std::uint8_t> bytes(interleavedStereo.size() * 2);
    // Samples are stored byte by byte, low byte first, whatever the byte order of the machine.
    for (std::size_t i = 0; i < interleavedStereo.size(); ++i)
        PutU16(bytes.data() + i * 2, static_cast<std::uint16_t>(interleavedStereo[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size()) _failed = true;
    _frames += interleavedStereo.size() / 2;
}

bool WavFile::Close() {
    if (!_file) return true;
    std::uint8_t header[HeaderBytes];
    Header(header, _rate, _frames);
    if (std::fseek(_file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, HeaderBytes, _file) != HeaderBytes) _failed = true;
    // fclose flushes what is still buffered, so a full disk may show only here.
    if (std::fclose(_file) != 0) _failed = true;
    // Makes a second Close, such as the destructor's, do nothing; _frames stays readable until the
    // next Open.
    _file = nullptr;
    return !_failed;
}

}  // namespace Engine
