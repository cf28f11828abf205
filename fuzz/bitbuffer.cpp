// Fuzzes the bit stream against a plain bit-at-a-time model: writes of every form (the batch writer's too), seeks
// over earlier content, and reads of any length over any bytes (plain and batched), including lengths far beyond
// the data.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "framework/BitBuffer.h"
#include "framework/Crc32.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Aborts rather than asserts, so the test still stops the run in a build with NDEBUG.
void Check(bool condition) {
    if (!condition) std::abort();
}

// The stream as one bit at a time: writes OR in, the count is the highest position written, reads stop at the bytes.
struct Model {
    // Starts with one zero byte, so a fresh buffer must also give one byte from ToArray before any
    // bit is written.
    Bytes bytes{0};
    std::int64_t position = 0;
    std::int64_t count = 0;

    // Adding one byte is enough because position never passes count. After a seek back the bits
    // are ORed, so writing 0 over a 1 leaves the 1, and count grows only once position passes it.
    void WriteBit(bool bit) {
        const auto index = static_cast<std::size_t>(position / 8);
        if (index >= bytes.size()) bytes.push_back(0);
        if (bit) bytes[index] |= static_cast<std::uint8_t>(1u << (position % 8));
        ++position;
        if (position > count) count = position;
    }
    // Lowest bit first. Narrower arguments are widened to 64 bits, so a width beyond their type
    // pads with zeros: 0xFF at width 12 gives eight ones, then four zeros. The i < 64 test keeps
    // the shift defined.
    void WriteValue(std::uint64_t value, int numBits) {
        for (int i = 0; i < numBits; ++i)
            WriteBit(i < 64 && ((value >> i) & 1));
    }
    bool BitAt(std::int64_t n) const { return (bytes[static_cast<std::size_t>(n / 8)] >> (n % 8)) & 1; }
    // Measured to the end of the last byte, not to count: after 3 bits are written, 5 remain.
    std::int64_t remaining() const { return static_cast<std::int64_t>(bytes.size()) * 8 - position; }
};

// The position has no check of its own; with equal bytes, an equal bitsRemaining implies it.
void Same(const Framework::BitBuffer& buffer, const Model& model) {
    Check(buffer.ToArray() == model.bytes);
    Check(buffer.bitCount() == model.count);
    Check(buffer.bitsRemaining() == model.remaining());
}

// Buffer and model must start in the same state. Each step is applied to both and compared at
// once, so a mismatch shows at the step that caused it.
void FuzzWrites(FuzzedDataProvider& in, Framework::BitBuffer& buffer, Model& model) {
    const int steps = in.ConsumeIntegralInRange(0, 48);
    for (int s = 0; s < steps && in.remaining_bytes() > 0; ++s) {
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0: {
                const bool bit = in.ConsumeBool();
                buffer.Write(bit);
                model.WriteBit(bit);
                break;
            }
            // The braces end the batch's life before Same looks at the buffer.
            case 7: {
                // A run through the batch writer, bad widths included (logged, nothing written).
                Framework::BitBuffer::Writer batch(buffer);
                const int fields = in.ConsumeIntegralInRange(0, 24);
                for (int i = 0; i < fields; ++i) {
                    const auto value = in.ConsumeIntegral<std::uint64_t>();
                    const int bits = in.ConsumeIntegralInRange(-2, 70);
                    batch.WriteBits(value, bits);
                    // Widths -2, -1 and 65 to 70 must leave the stream unchanged. Width 64 skips
                    // the mask because shifting a 64-bit one by 64 is undefined; width 3 masks
                    // with 7.
                    if (bits >= 0 && bits <= 64)
                        model.WriteValue(bits == 64 ? value : value & ((std::uint64_t{1} << bits) - 1), bits);
                }
                break;
            }
            case 1: {
                const auto value = in.ConsumeIntegral<std::uint8_t>();
                const int bits = in.ConsumeIntegralInRange(0, 16);
                buffer.Write(value, bits);
                model.WriteValue(value, bits);
                break;
            }
            case 2: {
                const auto value = in.ConsumeIntegral<std::uint32_t>();
                // Goes past the value's 32 bits on purpose: the bits above them must arrive as
                // zeros.
                const int bits = in.ConsumeIntegralInRange(0, 40);
                buffer.Write(value, bits);
                model.WriteValue(value, bits);
                break;
            }
            case 3: {
                const auto value = in.ConsumeIntegral<std::uint64_t>();
                const int bits = in.ConsumeIntegralInRange(0, 64);
                buffer.WriteBits(value, bits);
                model.WriteValue(bits == 64 ? value : value & ((std::uint64_t{1} << bits) - 1), bits);
                break;
            }
            case 4: {
                const Bytes data = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 6));
                const int bits = in.ConsumeIntegralInRange(0, 56);
                buffer.Write(data, bits);
                // The write ends with the data when more is asked for: 56 bits from 6 bytes writes
                // 48.
                for (int i = 0; i < bits && i < static_cast<int>(data.size()) * 8; ++i)
                    model.WriteBit((data[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1);
                break;
            }
            case 5: {
                // Reaches two past either end, so refused seeks are tried too; they must leave the
                // position alone. Seeking to count itself is allowed.
                const auto to = in.ConsumeIntegralInRange<std::int64_t>(-2, model.count + 2);
                buffer.Seek(to);
                if (to >= 0 && to <= model.count) model.position = to;
                break;
            }
            default: {
                // The buffer's own content, as a relay copies a payload; doubling is kept small.
                if (model.count > 512) break;
                // The copy fixes the source bits and their count, since WriteBit changes the model
                // while the loop runs. Copying starts at bit 0 wherever the position is: 20 bits
                // appended to themselves make 40.
                const Model before = model;
                buffer.Write(buffer);
                for (std::int64_t i = 0; i < before.count; ++i)
                    model.WriteBit(before.BitAt(i));
                break;
            }
        }
        Same(buffer, model);
    }
}

// A number read of the width: the model's next bits when they fit (and the position moves past them), else 0.
void CheckNumber(Model& model, int bits, std::uint64_t value) {
    // A refused read gives 0 and leaves the position where it was. Width 0 counts as a read that
    // fits, and must also give 0.
    if (bits >= 0 && bits <= 64 && bits <= model.remaining()) {
        for (int i = 0; i < bits; ++i)
            Check(((value >> i) & 1) == model.BitAt(model.position + i));
        // Bits above the width must be clear; the test avoids an undefined shift by 64.
        if (bits < 64) Check((value >> bits) == 0);
        model.position += bits;
    } else {
        Check(value == 0);
    }
}

void FuzzReads(FuzzedDataProvider& in, Framework::BitBuffer& buffer, Model& model) {
    const int steps = in.ConsumeIntegralInRange(0, 48);
    for (int s = 0; s < steps && in.remaining_bytes() > 0; ++s) {
        // Taken before the read, because moving the model's position changes what remains.
        const std::int64_t before = model.remaining();
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 4: {
                // A run through the batch reader: each read checks as the buffer's own.
                Framework::BitBuffer::Reader batch(buffer);
                const int reads = in.ConsumeIntegralInRange(0, 24);
                for (int i = 0; i < reads; ++i) {
                    const int bits = in.ConsumeIntegralInRange(-2, 70);
                    CheckNumber(model, bits, batch.ReadBits(bits));
                    // The batch has to report its progress after each read, while it is still
                    // open.
                    Check(batch.bitsRemaining() == model.remaining());
                }
                break;
            }
            case 0: {
                const bool bit = buffer.Read();
                if (before >= 1) {
                    Check(bit == model.BitAt(model.position));
                    ++model.position;
                } else {
                    // A false bit alone could be data, so the past-end flag must be set as well.
                    Check(!bit && buffer.readPastEnd());
                }
                break;
            }
            case 1: {
                // Any length, as a peer's count would give; the minimum stays a caller's small constant.
                const int bits = in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-2, 80);
                const int minBytes = in.ConsumeIntegralInRange(-1, 12);
                const Bytes result = buffer.Read(bits, minBytes);
                // Size of a full result: the bits rounded up to bytes, or minBytes if larger. 10
                // bits with minimum 1 gives 2; 3 bits with minimum 4 gives 4. The 7LL makes the
                // sum 64-bit, so a length near the int maximum cannot overflow.
                const std::int64_t full = std::max<std::int64_t>((std::max(bits, 0) + 7LL) / 8, std::max(minBytes, 0));
                if (bits >= 0 && minBytes >= 0 && bits <= before) {
                    Check(static_cast<std::int64_t>(result.size()) == full);
                    for (int i = 0; i < bits; ++i)
                        Check(((result[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1) ==
                              model.BitAt(model.position + i));
                    // Padding after the requested bits must be zero: for 10 bits in 2 bytes, bits
                    // 10 to 15.
                    for (std::int64_t i = bits; i < full * 8; ++i)
                        Check(((result[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1) == 0);
                    model.position += bits;
                } else {
                    // A refused read still gives zeros of the full size up to 8 bytes, and nothing
                    // beyond that. With 8 bits left, asking for 20 gives three zero bytes, while
                    // asking for 100 would need 13 and gives an empty result.
                    Check(result.size() == (full <= 8 ? static_cast<std::size_t>(full) : 0u));
                    for (std::uint8_t b : result)
                        Check(b == 0);
                }
                break;
            }
            case 2: {
                const int bits = in.ConsumeIntegralInRange(-2, 70);
                CheckNumber(model, bits, buffer.ReadBits(bits));
                break;
            }
            default: {
                const auto to = in.ConsumeIntegralInRange<std::int64_t>(-2, model.count + 2);
                buffer.Seek(to);
                if (to >= 0 && to <= model.count) model.position = to;
                break;
            }
        }
        Check(buffer.bitsRemaining() == model.remaining());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initializer runs on the first input only, and silences the log before any buffer
    // is used, since refused operations can log.
    static const bool quiet = [] {
        Engine::Debug::SetSink([](const Engine::LogEntry&) {});
        return true;
    }();
    (void)quiet;
    FuzzedDataProvider in(data, size);

    // A reader over received bytes.
    Model received;
    // Replaces the model's initial zero byte, so a reader over no bytes at all is covered too.
    received.bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 40));
    received.count = static_cast<std::int64_t>(received.bytes.size()) * 8;
    Framework::BitBuffer reader(received.bytes);
    Same(reader, received);
    static const Framework::Crc32 crc;
    // Recomputes the checksum a byte at a time from the table, starting from all ones and
    // inverting at the end. With no bytes the two cancel, so the hash must be 0.
    std::uint32_t expected = 0xFFFFFFFFu;
    for (std::uint8_t b : received.bytes)
        expected = crc.table()[(expected ^ b) & 0xFF] ^ (expected >> 8);
    Check(reader.hash() == (expected ^ 0xFFFFFFFFu));
    FuzzReads(in, reader, received);

    // A writer, then a reader over what it wrote.
    Framework::BitBuffer writer;
    Model written;
    FuzzWrites(in, writer, written);
    Framework::BitBuffer echo(writer.ToArray());
    Model echoed;
    echoed.bytes = written.bytes;
    // ToArray gives whole bytes, so the last byte's padding becomes readable: 11 bits written come
    // back as 16.
    echoed.count = static_cast<std::int64_t>(written.bytes.size()) * 8;
    FuzzReads(in, echo, echoed);
    return 0;
}
