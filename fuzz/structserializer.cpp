// Fuzzes record reads from hostile streams: whatever the bytes, a read either fails cleanly with the default value or
// gives a value that writes and reads back the same.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "framework/BitBuffer.h"
#include "framework/StructSerializer.h"

namespace {

using Engine::TypeInfo;
using Framework::BitBuffer;
using Framework::BitPrecision;
using Framework::CompressedEnum;
using Framework::SerializeAsFixed;
using Framework::StructSerializer;

void Check(bool condition) {
    if (!condition) std::abort();
}

// The values are sparse and one is negative, so a stream can carry numbers in between, such as 1
// or 50, that name no member.
enum class Kind : std::int32_t { Back = -2, None = 0, Some = 3, Many = 100 };

struct Inner {
    std::int32_t small = 0;
    std::uint32_t medium = 0;
    Engine::Vector3 position;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Inner>("FuzzInner")
                                     .Field("small", &Inner::small, BitPrecision(7))
                                     .Field("medium", &Inner::medium, BitPrecision(20))
                                     .Field("position", &Inner::position);
        return info;
    }
};

// A chain that owns its next link, so the stream decides how deep the reader has to nest. ReadBack
// checks that depth through Length.
struct Link {
    std::int32_t value = 0;
    std::string label;
    std::shared_ptr<Link> next;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Link>("FuzzLink")
                                     .Field("value", &Link::value, BitPrecision(4))
                                     .Field("label", &Link::label)
                                     .Field("next", &Link::next);
        return info;
    }
};

// Puts many field forms in one record: integers with and without a bit precision, an enum coded in
// two ways, text, a nested struct, a pointer, a list, and floats both fixed and raw. A field added
// here also needs a line in Type to be read, and one in Same to be compared.
struct Packet {
    std::uint64_t id = 0;
    std::int64_t big = 0;
    Kind kind = Kind::None;
    Kind wide = Kind::None;
    std::string name;
    Inner inner;
    Engine::Quaternion rotation;
    std::shared_ptr<Link> link;
    std::vector<std::int32_t> list;
    float fixed = 0;
    float raw = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Packet>("FuzzPacket")
                                     .Field("id", &Packet::id, BitPrecision(40))
                                     .Field("big", &Packet::big)
                                     .Field("kind", &Packet::kind, CompressedEnum())
                                     .Field("wide", &Packet::wide, BitPrecision(9))
                                     .Field("name", &Packet::name)
                                     .Field("inner", &Packet::inner)
                                     .Field("rotation", &Packet::rotation)
                                     .Field("link", &Packet::link)
                                     .Field("list", &Packet::list)
                                     .Field("fixed", &Packet::fixed, SerializeAsFixed(12, -10, 10))
                                     .Field("raw", &Packet::raw);
        return info;
    }
};

bool SameFloat(float a, float b) {
    // Comparing bits instead of values lets a NaN match itself, which == would deny, and tells 0.0
    // from -0.0, which == would call equal.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool Ascii(const std::string& text) {
    // The cast matters where char is signed: byte 0xC3 would be -61 there and slip under 0x80.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool Same(const Inner& a, const Inner& b) {
    return a.small == b.small && a.medium == b.medium && SameFloat(a.position.x, b.position.x) &&
           SameFloat(a.position.y, b.position.y) && SameFloat(a.position.z, b.position.z);
}

bool Same(const Link* a, const Link* b) {
    // Both chains advance in step. Checking only a's label for ASCII is enough, because b's label
    // has just been found equal.
    for (; a && b; a = a->next.get(), b = b->next.get())
        if (a->value != b->value || a->label != b->label || !Ascii(a->label)) return false;
    // The loop stops when either chain ends, so both must have ended here: three links against two
    // leave one pointer set and give false.
    return !a && !b;
}

// Counts the link it is given too, so a link without a next has length 1.
int Length(const Link* link) {
    int n = 0;
    for (; link; link = link->next.get())
        ++n;
    return n;
}

// Floats go through SameFloat and the link through its whole chain. The list is not compared but
// must be empty on both sides, so a reading that fills it fails the check.
bool Same(const Packet& a, const Packet& b) {
    return a.id == b.id && a.big == b.big && a.kind == b.kind && a.wide == b.wide && a.name == b.name &&
           Ascii(a.name) && Same(a.inner, b.inner) && SameFloat(a.rotation.x, b.rotation.x) &&
           SameFloat(a.rotation.y, b.rotation.y) && SameFloat(a.rotation.z, b.rotation.z) &&
           SameFloat(a.rotation.w, b.rotation.w) && Same(a.link.get(), b.link.get()) && a.list.empty() &&
           b.list.empty() && SameFloat(a.fixed, b.fixed) && SameFloat(a.raw, b.raw);
}

// Looks at fields from the start of the record onwards, because a read that fails late could leave
// the early ones filled: an id read before the stream ran out must be back to 0.
bool IsDefault(const Packet& p) {
    return p.id == 0 && p.big == 0 && p.kind == Kind::None && p.name.empty() && !p.link && p.inner.small == 0;
}

// Reads a T, and when that works writes it and reads it again: the second reading must match the first.
template <class T>
void ReadBack(const std::uint8_t* data, std::size_t size) {
    BitBuffer reader(std::vector<std::uint8_t>(data, data + size));
    T first;
    if (!StructSerializer::ToStruct(reader, first)) {
        // The test has to be constexpr: IsDefault takes a Packet, so this call would not compile
        // when T is Link.
        if constexpr (std::is_same_v<T, Packet>) Check(IsDefault(first));
        return;
    }
    BitBuffer writer;
    StructSerializer::ToBuffer(first, writer);
    // The echo is a fresh buffer over the written bytes, so the second read starts at their first
    // bit, wherever the first reader stopped.
    BitBuffer echo(writer.ToArray());
    T second;
    Check(StructSerializer::ToStruct(echo, second));
    // A stream fills whole bytes, so up to 7 padding bits may remain: 13 bits take two bytes and
    // leave 3. Eight or more would mean that the writer put down something the reader did not
    // take.
    Check(echo.bitsRemaining() < 8);
    if constexpr (std::is_same_v<T, Link>) {
        Check(Same(&first, &second));
        // The extra one is for the first link, which Length counts as well: were MaxDepth 4, a
        // chain of five links would still pass.
        Check(Length(&first) <= StructSerializer::MaxDepth + 1);
    } else {
        Check(Same(first, second));
        // These are the bounds given to SerializeAsFixed in Packet's Type. A NaN fails both
        // comparisons and so is caught too.
        Check(first.fixed >= -10 && first.fixed <= 10);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A local static is initialized on the first call only, so the sink and the enum are set up
    // once, and before any Packet with its Kind fields is read.
    static const bool ready = [] {
        Engine::Debug::SetSink([](const Engine::LogEntry&) {});
        TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Kind>("FuzzKind")
                                   .Value("Back", Kind::Back)
                                   .Value("None", Kind::None)
                                   .Value("Some", Kind::Some)
                                   .Value("Many", Kind::Many));
        return true;
    }();
    (void)ready;
    // Without a first byte there is no record to pick, and size - 1 below would wrap round.
    if (size == 0) return 0;
    // The first byte picks the record, the rest is the stream.
    if (data[0] % 2 == 0)
        ReadBack<Packet>(data + 1, size - 1);
    else
        ReadBack<Link>(data + 1, size - 1);
    return 0;
}
