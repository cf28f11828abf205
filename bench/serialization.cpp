// Serialization costs: the CRC-32 beside zlib's on the same megabyte, bit buffer writes and reads of mixed widths,
// and a vector through the struct serializer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/math/Math.h"
#include "framework/BitBuffer.h"
#include "framework/Crc32.h"
#include "framework/StructSerializer.h"

namespace {

// The inputs are made before the timed loops from fixed seeds or constants, so runs can be
// compared. The bit buffer benchmarks share one table of field widths and values, built on first
// use. Those that write clear their buffer each round, while those that read first pack the table
// with plain writes and then time only the unpacking. Results go to DoNotOptimize so that the
// compiler can't drop the work, and the rates count the payload's bytes, the fields or the round
// trips.
constexpr std::size_t OneMiB = 1 << 20;
constexpr int Fields = 1'000'000;

// The seed is fixed and the generator's sequence is set by the C++ standard, so both checksum
// benchmarks get the same bytes. The cast keeps the low 8 bits of each 32-bit draw.
std::vector<std::uint8_t> RandomBytes(std::size_t size) {
    std::mt19937 random(1);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Two parallel lists with `Fields` entries each: values[i] always fits in widths[i] bits, so what
// is written can be read back with the same widths.
struct MixedFields {
    std::vector<int> widths;
    std::vector<std::uint32_t> values;
    std::int64_t bytes = 0;  // the stream's length, for the figure in bytes per second
    MixedFields() {
        // Flags, small counts, bytes, ids and whole floats, as a state packet mixes them.
        const int pattern[] = {1, 3, 8, 1, 12, 32, 5, 16, 1, 7, 32, 20};
        std::mt19937 random(2);
        for (int i = 0; i < Fields; ++i) {
            const int w = pattern[i % 12];
            widths.push_back(w);
            // A full-width field is taken unmasked, because shifting a 32-bit one by 32 is
            // undefined. A 5-bit field is masked with (1 << 5) - 1 = 31.
            values.push_back(w == 32 ? random() : random() & ((1u << w) - 1));
            bytes += w;
        }
        // Until here `bytes` counts bits. One turn of the pattern is 138 bits, and a million
        // fields come to 11,499,967 bits, or 1,437,495 bytes with the odd bits dropped.
        bytes /= 8;
    }
};

// The table is built at the first call and kept for the whole run. Callers take the reference
// before their timed loop, so the building is never measured.
const MixedFields& Mixed() {
    static const MixedFields fields;
    return fields;
}

void BM_Crc32(benchmark::State& state) {
    const auto data = RandomBytes(OneMiB);
    const Framework::Crc32 crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.ComputeChecksum(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(OneMiB));
}
BENCHMARK(BM_Crc32);

void BM_ZlibCrc32(benchmark::State& state) {
    const auto data = RandomBytes(OneMiB);
    const Framework::Crc32 crc;
    // The two times are only worth comparing if both compute the same checksum. On a mismatch the
    // error is set and the timed loop below runs no rounds.
    if (crc32(0, data.data(), static_cast<uInt>(data.size())) != crc.ComputeChecksum(data))
        state.SkipWithError("the two checksums differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(OneMiB));
}
BENCHMARK(BM_ZlibCrc32);

void BM_BitBufferWriteMixed(benchmark::State& state) {
    const MixedFields& f = Mixed();
    Framework::BitBuffer buffer;
    for (auto _ : state) {
        // Without this each round would add another million fields behind the last round's.
        buffer.Clear();
        for (int i = 0; i < Fields; ++i)
            buffer.Write(f.values[static_cast<std::size_t>(i)], f.widths[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(buffer.bitCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Fields);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.bytes);
}
BENCHMARK(BM_BitBufferWriteMixed)->Unit(benchmark::kMillisecond);

void BM_BitBufferReadMixed(benchmark::State& state) {
    const MixedFields& f = Mixed();
    Framework::BitBuffer writer;
    for (int i = 0; i < Fields; ++i)
        writer.Write(f.values[static_cast<std::size_t>(i)], f.widths[static_cast<std::size_t>(i)]);
    // The packed bytes go into a buffer of their own, which stays const, so no round can move its
    // read position.
    const Framework::BitBuffer source(writer.ToArray());
    for (auto _ : state) {
        // Reading advances the position, so each round starts from a fresh copy. The copy's cost
        // is part of the figure.
        Framework::BitBuffer reader = source;
        // A million values below 2^32 add up to less than 2^52, so the sum can't overflow.
        std::uint64_t sum = 0;
        for (int i = 0; i < Fields; ++i)
            sum += reader.ReadBits(f.widths[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Fields);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.bytes);
}
BENCHMARK(BM_BitBufferReadMixed)->Unit(benchmark::kMillisecond);

// The same fields through one batch writer per stream, which keeps the position and the word being filled in locals.
void BM_BitBufferWriteMixedBatch(benchmark::State& state) {
    const MixedFields& f = Mixed();
    Framework::BitBuffer buffer;
    for (auto _ : state) {
        buffer.Clear();
        {
            // The inner block ends the batch writer's life before bitCount() is read from the
            // buffer it writes to.
            Framework::BitBuffer::Writer writer(buffer);
            const std::uint32_t* values = f.values.data();
            const int* widths = f.widths.data();
            for (int i = 0; i < Fields; ++i)
                writer.WriteBits(values[i], widths[i]);
        }
        benchmark::DoNotOptimize(buffer.bitCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Fields);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.bytes);
}
BENCHMARK(BM_BitBufferWriteMixedBatch)->Unit(benchmark::kMillisecond);

void BM_BitBufferReadMixedBatch(benchmark::State& state) {
    const MixedFields& f = Mixed();
    Framework::BitBuffer writer;
    for (int i = 0; i < Fields; ++i)
        writer.Write(f.values[static_cast<std::size_t>(i)], f.widths[static_cast<std::size_t>(i)]);
    Framework::BitBuffer source(writer.ToArray());
    for (auto _ : state) {
        // One buffer is rewound each round instead of copied, so this figure holds no copy, unlike
        // the plain read's. The rewind must come before the batch reader is made on the buffer.
        source.Seek(0);
        Framework::BitBuffer::Reader reader(source);
        const int* widths = f.widths.data();
        std::uint64_t sum = 0;
        for (int i = 0; i < Fields; ++i)
            sum += reader.ReadBits(widths[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Fields);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.bytes);
}
BENCHMARK(BM_BitBufferReadMixedBatch)->Unit(benchmark::kMillisecond);

// The same reads through the byte-array form the payload layer uses (Read(numBits, 4)), one array per field.
void BM_BitBufferReadMixedAsArrays(benchmark::State& state) {
    const MixedFields& f = Mixed();
    Framework::BitBuffer writer;
    for (int i = 0; i < Fields; ++i)
        writer.Write(f.values[static_cast<std::size_t>(i)], f.widths[static_cast<std::size_t>(i)]);
    const Framework::BitBuffer source(writer.ToArray());
    for (auto _ : state) {
        Framework::BitBuffer reader = source;
        std::uint64_t sum = 0;
        // Only the first element of each array is summed, which is enough to make the result used.
        // The total therefore need not match the other read benchmarks'.
        for (int i = 0; i < Fields; ++i)
            sum += reader.Read(f.widths[static_cast<std::size_t>(i)], 4)[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Fields);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.bytes);
}
BENCHMARK(BM_BitBufferReadMixedAsArrays)->Unit(benchmark::kMillisecond);

// A synchronised object's position after its flag bit, out and back.
void BM_StructSerializerVector3(benchmark::State& state) {
    const Engine::Vector3 position(12.5f, -3.25f, 100.0f);
    Framework::BitBuffer writer;
    for (auto _ : state) {
        // The whole round trip is timed, including the array taken from the writer and the reader
        // built on it.
        writer.Clear();
        writer.Write(true);
        Framework::StructSerializer::ToBuffer(position, writer);
        Framework::BitBuffer reader(writer.ToArray());
        // Takes the flag bit written ahead of the vector. Without it the vector would be read one
        // bit out of step.
        reader.Read();
        Engine::Vector3 back;
        Framework::StructSerializer::ToStruct(reader, back);
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_StructSerializerVector3);

}  // namespace

BENCHMARK_MAIN();
