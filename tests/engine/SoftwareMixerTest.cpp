// The mix's arithmetic: the pan law, the roll-off, pitch by interpolation, gain ramps, the clip to 16 bits, and the
// WAV reader against well-formed and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/SoftwareMixer.h"
#include "engine/audio/WavFile.h"

namespace {

using Engine::SoftwareMixer;
using Engine::WavFile;

// Checks the mixer's static functions on small hand-computed blocks, with no audio device. The
// path is that of a real mix: Pan and Rolloff give gains, Render adds voices into an interleaved
// stereo float buffer, and Clip turns that buffer into 16-bit samples. WavFile stands at both
// ends, decoding sound files to mono floats at the mixer's rate and writing a finished mix to
// disk. The Wav helper builds files in memory so that one header field at a time can be made
// wrong.
TEST(SoftwareMixerTest, PanAndRolloffFollowTheirLaws) {
    struct PanCase {
        float pan, left, right;
    };
    // In the centre each side gets the root of one half, about 0.7071, because the squares must
    // add up to 1. At volume 0.5 each side is then about 0.3536.
    const float half = std::sqrt(0.5f);
    // Pans beyond -1 and 1 are held at the ends, as the two rows with 3 show.
    const PanCase pans[] = {{-1, 1, 0}, {0, half, half}, {1, 0, 1}, {-3, 1, 0}, {3, 0, 1}};
    for (const PanCase& c : pans) {
        SCOPED_TRACE(c.pan);
        const SoftwareMixer::Gains g = SoftwareMixer::Pan(c.pan, 0.5f);
        EXPECT_NEAR(g.left, c.left * 0.5f, 1e-5f);
        EXPECT_NEAR(g.right, c.right * 0.5f, 1e-5f);
        // Constant power: the two sides together always carry the volume's power.
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 0.25f, 1e-5f);
    }
    struct RolloffCase {
        Engine::AudioRolloffMode mode;
        float distance, gain;
    };
    using Engine::AudioRolloffMode;
    // The range is 1 to 20. Logarithmic is the near distance over the distance: 1/4 = 0.25, and
    // 1/20 = 0.05 from 20 on. Linear falls from 1 to 0 across the range: (20 - 10.5) / 19 = 0.5.
    // Inside the near distance the gain stays 1.
    const RolloffCase rolloffs[] = {
        {AudioRolloffMode::Logarithmic, 0.5f, 1},    {AudioRolloffMode::Logarithmic, 4, 0.25f},
        {AudioRolloffMode::Logarithmic, 50, 0.05f},  // held at the range's value beyond it
        {AudioRolloffMode::Linear, 1, 1},            {AudioRolloffMode::Linear, 10.5f, 0.5f},
        {AudioRolloffMode::Linear, 25, 0},           {AudioRolloffMode::Custom, 10.5f, 0.5f},
    };
    for (const RolloffCase& c : rolloffs) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(SoftwareMixer::Rolloff(c.mode, c.distance, 1, 20), c.gain, 1e-5f);
    }
}

TEST(SoftwareMixerTest, VoicesResampleRampLoopAndWaitForTheirStart) {
    // Each sample is a tenth of its index, so an expected value also tells which position was
    // read: 0.15 means position 1.5.
    const std::vector<float> ramp{0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    struct Case {
        const char* what;
        // Both are counted in source samples. A negative position is a delay: from -2 at step 1,
        // frames 0 and 1 are silent, frame 2 plays sample 0 and frame 3 plays sample 1.
        double position, step;
        bool loop;
        float startGain, endGain;
        std::vector<float> left;  // the expected left side; the right carries half of it
    };
    // The ramp reaches its end gain on the block's last frame, not one frame after it. Over four
    // frames from 0 to 1 the gains are 0, 1/3, 2/3 and 1, applied to samples 1 to 4.
    const Case cases[] = {
        {"pitch 1 plays the samples", 0, 1, false, 1, 1, {0, 0.1f, 0.2f, 0.3f}},
        {"pitch 2 skips every other one", 0, 2, false, 1, 1, {0, 0.2f, 0.4f, 0.6f}},
        {"pitch 0.5 interpolates between them", 0, 0.5, false, 1, 1, {0, 0.05f, 0.1f, 0.15f}},
        {"a start within the block is silent before it", -2, 1, false, 1, 1, {0, 0, 0, 0.1f}},
        {"past the end it falls silent", 6, 1, false, 1, 1, {0.6f, 0.7f, 0, 0}},
        {"a loop wraps to its start", 6, 1, true, 1, 1, {0.6f, 0.7f, 0, 0.1f}},
        {"a still pitch plays nothing", 4, 0, false, 1, 1, {}},
        {"the gain ramps from start to end", 1, 1, false, 0, 1, {0, 0.2f * 1 / 3, 0.3f * 2 / 3, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftwareMixer::Voice voice;
        voice.samples = &ramp;
        voice.position = c.position;
        voice.step = c.step;
        voice.loop = c.loop;
        voice.startLeft = c.startGain;
        voice.endLeft = c.endGain;
        // The right side gets half the left's gain, so swapped or merged channels would show up.
        voice.startRight = c.startGain / 2;
        voice.endRight = c.endGain / 2;
        // Four stereo frames, left and right interleaved. Render adds to what the buffer holds, so
        // it must start at zero.
        std::vector<float> mix(8, 0.0f);
        SoftwareMixer::Render(std::span(&voice, 1), mix);
        if (c.left.empty()) {  // a still pitch plays nothing rather than hold one sample as a click
            for (float v : mix) EXPECT_EQ(v, 0.0f);
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(mix[2 * i], c.left[i], 1e-5f) << "frame " << i;
            EXPECT_NEAR(mix[2 * i + 1], c.left[i] / 2, 1e-5f) << "frame " << i;
        }
    }
}

TEST(SoftwareMixerTest, VoicesAddAndTheSumIsHeldAtSixteenBits) {
    const std::vector<float> loud(4, 0.7f);
    SoftwareMixer::Voice a;
    a.samples = &loud;
    a.startLeft = a.endLeft = a.startRight = a.endRight = 1;
    SoftwareMixer::Voice b = a;
    // The second voice is inverted on the right only: the left adds up to 0.7 + 0.7 = 1.4 and the
    // right cancels to 0. Render leaves the sum above 1, and only Clip limits it.
    b.startRight = b.endRight = -1;
    const SoftwareMixer::Voice voices[] = {a, b};
    std::vector<float> mix(8, 0.0f);
    SoftwareMixer::Render(voices, mix);
    EXPECT_NEAR(mix[0], 1.4f, 1e-5f);
    EXPECT_NEAR(mix[1], 0.0f, 1e-5f);
    const std::vector<float> levels{1.4f, -1.4f, 0.5f, -0.5f, 0, 1, -1};
    std::vector<std::int16_t> out(levels.size());
    SoftwareMixer::Clip(levels, out);
    // The scale is 32767 on both sides of zero, so -1 gives -32767 and not -32768. A half is
    // 16383.5 and rounds away from zero to 16384.
    EXPECT_EQ(out, (std::vector<std::int16_t>{32767, -32767, 16384, -16384, 0, 32767, -32767}));
}

// A WAV file of 16-bit samples, with its format chunk's fields given.
std::vector<std::uint8_t> Wav(const std::vector<std::int16_t>& samples, int channels, int rate, int format = 1,
                              int bits = 16) {
    std::vector<std::uint8_t> b;
    // WAV numbers are little-endian, so the low byte goes first whatever the host's byte order.
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&b](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&b](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(static_cast<std::uint32_t>(format));
    u16(static_cast<std::uint32_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // The byte rate and the frame size count two bytes a sample even when another bit depth is
    // passed, so that case changes the depth field alone.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint32_t>(channels * 2));
    u16(static_cast<std::uint32_t>(bits));
    tag("data");
    u32(data);
    // The cast keeps the bit pattern of negative samples: -16384 becomes 0xC000 and is stored as
    // 00 C0.
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return b;
}

TEST(SoftwareMixerTest, TheWavReaderTakesSoundFilesAndRefusesBrokenOnes) {
    std::vector<float> samples;
    std::string error;
    // Stereo is averaged to mono; a lower rate is brought up to the mixer's by interpolation.
    ASSERT_TRUE(WavFile::Decode(Wav({16384, 0, -16384, -16384}, 2, 48000), 48000, samples, error)) << error;
    // The first frame is (16384 + 0) / 2 / 32768 = 0.25. These values are exact in binary, so
    // plain equality works.
    EXPECT_EQ(samples, (std::vector<float>{0.25f, -0.5f}));
    ASSERT_TRUE(WavFile::Decode(Wav({0, 16384, 0}, 1, 24000), 48000, samples, error)) << error;
    // Doubling the rate puts a midpoint between neighbours and nothing after the last sample:
    // three samples become 2 * 3 - 1 = 5.
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_NEAR(samples[1], 0.25f, 1e-6f);
    EXPECT_NEAR(samples[2], 0.5f, 1e-6f);

    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> overlong = Wav({1, 2, 3}, 1, 22050);
    // Byte 40 is the low byte of the data size: 12 bytes of RIFF header, 24 of format chunk and 4
    // of tag come before it. The size goes from 6 to 255.
    overlong[40] = 0xff;  // the data chunk claims more than the file holds
    std::vector<std::uint8_t> truncated = Wav({1, 2, 3}, 1, 22050);
    // The format chunk's 16 bytes run from offset 20 to 35, so a cut at 30 falls inside them.
    truncated.resize(30);
    const Bad bad[] = {
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"float samples", Wav({1, 2}, 1, 22050, 3)},
        {"8-bit samples", Wav({1, 2}, 1, 22050, 1, 8)},
        {"six channels", Wav({1, 2, 3, 4, 5, 6}, 6, 22050)},
        {"a rate of 0", Wav({1, 2}, 1, 0)},
        {"a chunk past the end", overlong},
        {"cut short in its format", truncated},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(WavFile::Decode(c.bytes, 48000, samples, error));
        EXPECT_FALSE(error.empty());
        // The vector still held five samples from the last good decode when this loop began, so a
        // refusal must clear it.
        EXPECT_TRUE(samples.empty());
    }
}

TEST(SoftwareMixerTest, TheWrittenMixReadsBackWithItsLength) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("mix-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".wav");
    WavFile out;
    std::string error;
    ASSERT_TRUE(out.Open(file, 48000, error)) << error;
    const std::vector<std::int16_t> first{16384, 16384, -16384, -16384};
    const std::vector<std::int16_t> second{0, 0};
    out.Write(first);
    out.Write(second);
    // Frames are counted, not values: six values in stereo pairs are three frames, summed over
    // both writes.
    EXPECT_EQ(out.framesWritten(), 3u);
    // The total length is known only after the last Write, so the file is closed before it is read
    // back.
    ASSERT_TRUE(out.Close());
    std::vector<float> samples;
    ASSERT_TRUE(WavFile::Read(file, 48000, samples, error)) << error;
    EXPECT_EQ(samples, (std::vector<float>{0.5f, -0.5f, 0}));
    std::filesystem::remove(file);
}

}  // namespace
