// Record layouts, described once per type from the registration table, and the bit encoding of each field kind.
#include "framework/StructSerializer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/EnumInfo.h"
#include "framework/DebugUtils.h"

namespace Framework {
namespace {

using Engine::FieldAttribute;
using Engine::FieldInfo;
using Engine::TypeInfo;
using Engine::ValueKind;
using Engine::ValueType;

// Packs the public fields of a record into a bit buffer and reads them back in the same order.
// Describe turns a type's registered fields into a plan of encodings and widths, which PlanOf
// caches, so WriteRecord and ReadRecord follow one layout. Apart from text lengths and presence
// bits only values are written, with no names or tags, so both ends need the same fields, order
// and attributes. StructToBytes and BytesToStruct start the walk; nested records and references
// recurse through WriteField and ReadField. A read stops at the first field that fails, leaving
// the earlier ones already stored.
enum class Encoding { Int32, UInt32, Int64, UInt64, RawFloat, FixedFloat, Enum, Text, Record, Vector, Shared, Array };

// How one field travels. The field pointer is not owned and must outlive the plan. The width stays
// 0 for records, vectors, references and arrays, whose encodings do not use it, and the range is
// set for FixedFloat alone.
struct FieldPlan {
    const FieldInfo* field = nullptr;
    Encoding encoding = Encoding::Int32;
    int width = 0;
    double min = 0;  // fixed-point range
    double max = 0;
};

using Plan = std::vector<FieldPlan>;

// Described once per type, so a record's mistakes are reported once and not with every packet. Cleared with each
// engine start, so every test sees the reports of its own types.
std::unordered_map<const TypeInfo*, Plan>& Plans() {
    static std::unordered_map<const TypeInfo*, Plan> plans;
    // A static initialiser runs once, so the reset hook is added once however often Plans is
    // called.
    static const bool resetAdded = [] {
        Engine::EngineLoop::AddReset([] { plans.clear(); });
        return true;
    }();
    DebugUtils::SuppressWarning(resetAdded);
    return plans;
}

// Used for the wording of log lines. An enumeration or reference target may have no registration
// to ask, so those cases fall back to a general text instead of following a null pointer.
std::string TypeName(const ValueType& type) {
    switch (type.kind) {
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Int8:
            return "int8";
        case ValueKind::Int16:
            return "int16";
        case ValueKind::Int32:
            return "int32";
        case ValueKind::Int64:
            return "int64";
        case ValueKind::UInt8:
            return "uint8";
        case ValueKind::UInt16:
            return "uint16";
        case ValueKind::UInt32:
            return "uint32";
        case ValueKind::UInt64:
            return "uint64";
        case ValueKind::Char:
            return "char";
        case ValueKind::Float:
            return "float";
        case ValueKind::Double:
            return "double";
        case ValueKind::String:
            return "string";
        case ValueKind::Vector2:
            return "Vector2";
        case ValueKind::Vector3:
            return "Vector3";
        case ValueKind::Vector4:
            return "Vector4";
        case ValueKind::Quaternion:
            return "Quaternion";
        case ValueKind::Enum: {
            const Engine::EnumInfo* info = type.enumeration ? type.enumeration() : nullptr;
            return info ? info->name() : "an unregistered enumeration";
        }
        case ValueKind::Record:
        case ValueKind::SharedRecord:
            return type.recordType ? type.recordType()->name() : "record";
        case ValueKind::ObjectRef: {
            const TypeInfo* target = type.recordType ? type.recordType() : nullptr;
            return "Ref<" + (target ? target->name() : std::string("Object")) + ">";
        }
        case ValueKind::Array:
            return "array";
        case ValueKind::Other:
            break;
    }
    return "an unregistered type";
}

// The width each kind takes without attributes; 0 for kinds that have none.
int NaturalWidth(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int32:
        case ValueKind::UInt32:
        case ValueKind::Float:
        case ValueKind::Enum:
        case ValueKind::String:
            return 32;
        case ValueKind::Int64:
        case ValueKind::UInt64:
            return 64;
        case ValueKind::Int16:
            return 16;
        default:
            return 0;
    }
}

// Attribute values are held as doubles. The range is tested before the cast, because converting a
// double that does not fit an int is undefined; 8.0 gives 8, while 8.5, infinity and 3000000000
// are refused and leave out unchanged.
bool WholeNumber(double value, int& out) {
    if (!std::isfinite(value) || value != std::trunc(value) || value < -2147483648.0 || value > 2147483647.0)
        return false;
    out = static_cast<int>(value);
    return true;
}

// numBits 1 to 32 over a finite range with min below max.
bool ValidFixed(const FieldAttribute& a, int& bits) {
    return a.values.size() == 3 && WholeNumber(a.values[0], bits) && bits >= 1 && bits <= 32 &&
           std::isfinite(a.values[1]) && std::isfinite(a.values[2]) && a.values[1] < a.values[2];
}

// Takes the first attribute that passes ValidFixed, the same choice GetBitPrecision makes for a
// float, so the range found here belongs to the width found there.
const FieldAttribute* FirstValidFixed(const FieldInfo& info) {
    for (const FieldAttribute& a : info.attributes) {
        int bits = 0;
        if (a.name == SerializeAsFixedName && ValidFixed(a, bits)) return &a;
    }
    return nullptr;
}

// The order of AllFields becomes the order on the wire, so reordering, adding or removing a public
// field changes the format. Fields that are not public or have no described type are left out
// without a message.
Plan Describe(const TypeInfo& type) {
    Plan plan;
    for (const FieldInfo* field : type.AllFields()) {
        if (!field->isPublic || !field->type) continue;
        FieldPlan p;
        p.field = field;
        switch (field->type->kind) {
            case ValueKind::Int32:
                p.encoding = Encoding::Int32;
                break;
            case ValueKind::UInt32:
                p.encoding = Encoding::UInt32;
                break;
            case ValueKind::Int64:
                p.encoding = Encoding::Int64;
                break;
            case ValueKind::UInt64:
                p.encoding = Encoding::UInt64;
                break;
            case ValueKind::Float:
                p.encoding = Encoding::RawFloat;
                break;
            case ValueKind::Enum:
                p.encoding = Encoding::Enum;
                break;
            case ValueKind::String:
                p.encoding = Encoding::Text;
                break;
            case ValueKind::Record:
                p.encoding = Encoding::Record;
                break;
            case ValueKind::Vector2:
            case ValueKind::Vector3:
            case ValueKind::Vector4:
            case ValueKind::Quaternion:
                p.encoding = Encoding::Vector;
                break;
            case ValueKind::SharedRecord:
                p.encoding = Encoding::Shared;
                break;
            case ValueKind::Array:
                p.encoding = Encoding::Array;
                DebugUtils::LogWarning("Array field ", field->name, " of ", type.name(),
                                       " travels as a presence bit, without its elements");
                break;
            default:
                DebugUtils::LogError("Unsupported type: ", TypeName(*field->type));
                // This continues the loop over the fields, not just the switch, so an unsupported
                // field never enters the plan. Writer and reader both pass over it, and the reader
                // leaves its value alone.
                continue;
        }
        // Records, references and arrays have no width of their own.
        if (p.encoding != Encoding::Record && p.encoding != Encoding::Vector && p.encoding != Encoding::Shared &&
            p.encoding != Encoding::Array)
            p.width = StructSerializer::GetBitPrecision(*field);
        // For a float a width other than 32 can only have come from a valid SerializeAsFixed, so
        // FirstValidFixed cannot return null here. A width of 32 keeps the raw float bits.
        if (p.encoding == Encoding::RawFloat && p.width != 32) {
            const FieldAttribute* fixed = FirstValidFixed(*field);
            p.encoding = Encoding::FixedFloat;
            p.min = fixed->values[1];
            p.max = fixed->values[2];
        }
        plan.push_back(p);
    }
    return plan;
}

// Describes the type on first use. The returned reference survives later insertions, since an
// unordered_map does not move its elements when it grows; callers rely on this, as nested types
// may be added while they loop over this plan. Clearing the cache ends it.
const Plan& PlanOf(const TypeInfo& type) {
    auto& plans = Plans();
    auto it = plans.find(&type);
    if (it == plans.end()) it = plans.emplace(&type, Describe(type)).first;
    return it->second;
}

// Copies the bytes rather than casting the pointer, so neither alignment nor aliasing matters. V
// must have the size of the field, which the encoding chosen in Describe settles.
template <class V>
V Load(const void* storage) {
    V value;
    std::memcpy(&value, storage, sizeof value);
    return value;
}

template <class V>
void Store(void* storage, V value) {
    std::memcpy(storage, &value, sizeof value);
}

// Text as one byte per character: a character outside 7-bit ASCII (a whole UTF-8 sequence) becomes '?', as does a
// byte that starts no valid sequence.
std::string ToAscii(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The length comes from the lead byte: 0xC3 announces 2 bytes, 0xE2 announces 3 and 0xF0
        // announces 4. A stray continuation byte, 0x80 to 0xBF, counts as 1.
        std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC0 ? 2 : 1;
        for (std::size_t k = 1; k < length; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                // A broken sequence gives up only its lead byte, so the text after it is kept:
                // 0xC3 followed by 'A' comes out as "?A", while 0xC3 0xA9 comes out as a single
                // '?'.
                length = 1;
                break;
            }
        out += '?';
        i += length;
    }
    return out;
}

// Made anew for each StructToBytes call and passed by reference through the recursion, so the
// depth error is logged once per call and not once per reference cut off.
struct Writer {
    BitBuffer& buffer;
    bool depthReported = false;
};

// Sends the exact bit pattern, so negative zero, infinities and NaN payloads are not altered by a
// conversion.
void WriteFloat(BitBuffer& buffer, float value) {
    buffer.WriteBits(std::bit_cast<std::uint32_t>(value), 32);
}

// The components go out as raw 32-bit floats in x, y, z, w order, which ReadVector depends on; a
// Vector3 takes 96 bits. The kind must match what storage really holds, as the casts check
// nothing.
void WriteVector(BitBuffer& buffer, const void* storage, ValueKind kind) {
    switch (kind) {
        case ValueKind::Vector2: {
            const auto& v = *static_cast<const Engine::Vector2*>(storage);
            WriteFloat(buffer, v.x);
            WriteFloat(buffer, v.y);
            break;
        }
        case ValueKind::Vector3: {
            const auto& v = *static_cast<const Engine::Vector3*>(storage);
            WriteFloat(buffer, v.x);
            WriteFloat(buffer, v.y);
            WriteFloat(buffer, v.z);
            break;
        }
        case ValueKind::Vector4: {
            const auto& v = *static_cast<const Engine::Vector4*>(storage);
            WriteFloat(buffer, v.x);
            WriteFloat(buffer, v.y);
            WriteFloat(buffer, v.z);
            WriteFloat(buffer, v.w);
            break;
        }
        case ValueKind::Quaternion: {
            const auto& q = *static_cast<const Engine::Quaternion*>(storage);
            WriteFloat(buffer, q.x);
            WriteFloat(buffer, q.y);
            WriteFloat(buffer, q.z);
            WriteFloat(buffer, q.w);
            break;
        }
        default:
            break;
    }
}

// The number of steps between the lowest and highest code, so that code 0 stands for min and the
// highest code for max. With 8 bits there are 256 codes and 255 steps.
double Steps(const FieldPlan& p) {
    return std::ldexp(1.0, p.width) - 1.0;
}

// The value a reader stores for a code.
float Decode(const FieldPlan& p, std::uint64_t code) {
    // With 8 bits over 0 to 10, code 51 gives 51 / 255 * 10, which is 2. The sum is done in double
    // and rounded to float once, at the end.
    return static_cast<float>(p.min + static_cast<double>(code) / Steps(p) * (p.max - p.min));
}

void WriteFixed(BitBuffer& buffer, const FieldPlan& p, float value) {
    double v = value;
    // Written as a negated test so that NaN, which fails every comparison, also lands here. It is
    // sent as min, because std::clamp would not replace it and converting NaN to an integer is
    // undefined.
    if (!(v >= p.min && v <= p.max)) {
        DebugUtils::LogWarning("Truncation on floating point field ", p.field->name,
                               " when serialized as fixed point value!  Value was: ", value,
                               " min: ", static_cast<float>(p.min), " max: ", static_cast<float>(p.max));
        v = std::isnan(v) ? p.min : std::clamp(v, p.min, p.max);
    }
    const double steps = Steps(p);
    // With 8 bits over 0 to 10, the value 2.05 gives 52.275 and so code 52. Code 53 would be read
    // back as about 2.078, above the value, so 52 stays. The clamp keeps rounding in the division
    // from leaving the range of codes.
    auto code = static_cast<std::uint64_t>(std::clamp((v - p.min) / (p.max - p.min) * steps, 0.0, steps));
    // Truncation, made exact against the reader's rounding: the largest code whose stored value does not exceed the
    // value. Without this a value read from the stream and written again could come out a step lower each time.
    const auto stored = static_cast<float>(v);
    if (code < static_cast<std::uint64_t>(steps) && Decode(p, code + 1) <= stored)
        ++code;
    else if (code > 0 && Decode(p, code) > stored)
        --code;
    buffer.WriteBits(code, p.width);
}

// The length is counted after the conversion to ASCII, so it equals the number of 8-bit characters
// that follow. A two-byte UTF-8 character therefore counts as one.
void WriteText(BitBuffer& buffer, const std::string& text) {
    const std::string ascii = ToAscii(text);
    buffer.WriteBits(static_cast<std::uint32_t>(ascii.size()), 32);
    for (char c : ascii)
        buffer.WriteBits(static_cast<unsigned char>(c), 8);
}

void WriteRecord(Writer& w, const void* record, const TypeInfo& type, int depth);

// Each case must take up exactly the bits that the same case of ReadField consumes. There is no
// marker between fields, so one bit of difference would shift everything after it.
void WriteField(Writer& w, const FieldPlan& p, const void* storage, int depth) {
    const ValueType& type = *p.field->type;
    BitBuffer& buffer = w.buffer;
    switch (p.encoding) {
        case Encoding::Int32:
            buffer.WriteBits(static_cast<std::uint32_t>(Load<std::int32_t>(storage)), p.width);
            break;
        case Encoding::UInt32:
            buffer.WriteBits(Load<std::uint32_t>(storage), p.width);
            break;
        case Encoding::Int64:
            buffer.WriteBits(static_cast<std::uint64_t>(Load<std::int64_t>(storage)), p.width);
            break;
        case Encoding::UInt64:
            buffer.WriteBits(Load<std::uint64_t>(storage), p.width);
            break;
        case Encoding::RawFloat:
            WriteFloat(buffer, Load<float>(storage));
            break;
        case Encoding::FixedFloat:
            WriteFixed(buffer, p, Load<float>(storage));
            break;
        case Encoding::Enum: {
            // As a signed 32-bit integer, whatever the enumeration's own width.
            const auto value = static_cast<std::int32_t>(type.getInteger(storage));
            buffer.WriteBits(static_cast<std::uint32_t>(value), p.width);
            break;
        }
        case Encoding::Text:
            WriteText(buffer, *static_cast<const std::string*>(storage));
            break;
        case Encoding::Record:
            WriteRecord(w, storage, *type.recordType(), depth);
            break;
        case Encoding::Vector:
            WriteVector(buffer, storage, type.kind);
            break;
        case Encoding::Shared: {
            // The limit is tested before the presence bit is written, so a reference that is cut
            // off looks like an ordinary null to the reader. Only references raise the depth; a
            // record held by value cannot contain itself, so its nesting is bounded by its type.
            const void* pointee = type.deref(const_cast<void*>(storage));
            if (pointee && depth >= StructSerializer::MaxDepth) {
                // Also what ends a chain of records that refers back to itself.
                if (!w.depthReported)
                    DebugUtils::LogError("References in ", type.recordType()->name(), " nest deeper than ",
                                         StructSerializer::MaxDepth, " records; the rest is written as null");
                w.depthReported = true;
                pointee = nullptr;
            }
            buffer.Write(pointee != nullptr);
            if (pointee) WriteRecord(w, pointee, *type.recordType(), depth + 1);
            break;
        }
        case Encoding::Array:
            buffer.Write(true);
            break;
    }
}

void WriteRecord(Writer& w, const void* record, const TypeInfo& type, int depth) {
    // The cast is needed because addressInRecord takes a writable record, as the reader passes it;
    // WriteField receives the address as const again.
    for (const FieldPlan& p : PlanOf(type))
        WriteField(w, p, p.field->addressInRecord(const_cast<void*>(record)), depth);
}

// Reads numBits when they are there; otherwise the buffer logs the failure once and flags it.
bool Take(BitBuffer& buffer, int numBits, std::uint64_t& out) {
    const bool fits = numBits <= buffer.bitsRemaining();
    // The read is made even when too few bits are left, since that is what makes the buffer record
    // the failure. The fit has to be worked out first, before the read changes what remains.
    out = buffer.ReadBits(numBits);
    return fits;
}

bool ReadFloat(BitBuffer& buffer, float& out) {
    std::uint64_t bits = 0;
    if (!Take(buffer, 32, bits)) return false;
    out = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    return true;
}

// All components are read before any is stored, so a buffer that ends midway leaves the old vector
// whole.
bool ReadVector(BitBuffer& buffer, void* storage, ValueKind kind) {
    const int count = kind == ValueKind::Vector2 ? 2 : kind == ValueKind::Vector3 ? 3 : 4;
    std::array<float, 4> c{};
    for (int i = 0; i < count; ++i)
        if (!ReadFloat(buffer, c[static_cast<std::size_t>(i)])) return false;
    switch (kind) {
        case ValueKind::Vector2:
            *static_cast<Engine::Vector2*>(storage) = Engine::Vector2(c[0], c[1]);
            break;
        case ValueKind::Vector3:
            *static_cast<Engine::Vector3*>(storage) = Engine::Vector3(c[0], c[1], c[2]);
            break;
        case ValueKind::Vector4:
            *static_cast<Engine::Vector4*>(storage) = Engine::Vector4(c[0], c[1], c[2], c[3]);
            break;
        case ValueKind::Quaternion: {
            auto& q = *static_cast<Engine::Quaternion*>(storage);
            q.x = c[0];
            q.y = c[1];
            q.z = c[2];
            q.w = c[3];
            break;
        }
        default:
            return false;
    }
    return true;
}

bool ReadText(BitBuffer& buffer, std::string& out) {
    std::uint64_t bits = 0;
    if (!Take(buffer, 32, bits)) return false;
    // Taken as a signed count: zero, or a value with the top bit set, gives an empty text and the
    // read succeeds.
    const auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    out.clear();
    if (count <= 0) return true;
    // The count comes from the sender: check it before making room for it.
    if (count > buffer.bitsRemaining() / 8) {
        DebugUtils::LogError("Text of ", count, " bytes is longer than the ", buffer.bitsRemaining(),
                             " bits left in the buffer");
        return false;
    }
    // The check above guarantees 8 bits for each character, so the loop need not test its reads.
    // With 100 bits left, for example, at most 12 characters are accepted.
    out.resize(static_cast<std::size_t>(count));
    for (char& c : out) {
        const auto byte = static_cast<std::uint8_t>(buffer.ReadBits(8));
        c = byte < 0x80 ? static_cast<char>(byte) : '?';
    }
    return true;
}

bool ReadRecord(BitBuffer& buffer, void* record, const TypeInfo& type, int depth);

// Mirrors WriteField case by case. False means the buffer ran out or held a value that is refused,
// and the caller must stop, because the position of the next field is then no longer known.
bool ReadField(BitBuffer& buffer, const FieldPlan& p, void* storage, int depth) {
    const ValueType& type = *p.field->type;
    std::uint64_t bits = 0;
    switch (p.encoding) {
        case Encoding::Int32:
            if (!Take(buffer, p.width, bits)) return false;
            // The field may have travelled in fewer bits than it has, so its sign bit is spread
            // upwards: a 3-bit 101 becomes -3. Unsigned fields are stored as read.
            Store(storage,
                  static_cast<std::int32_t>(StructSerializer::SignExtend(static_cast<std::uint32_t>(bits), p.width)));
            return true;
        case Encoding::UInt32:
            if (!Take(buffer, p.width, bits)) return false;
            Store(storage, static_cast<std::uint32_t>(bits));
            return true;
        case Encoding::Int64:
            if (!Take(buffer, p.width, bits)) return false;
            Store(storage, static_cast<std::int64_t>(StructSerializer::SignExtend(bits, p.width)));
            return true;
        case Encoding::UInt64:
            if (!Take(buffer, p.width, bits)) return false;
            Store(storage, bits);
            return true;
        case Encoding::RawFloat: {
            float value = 0;
            if (!ReadFloat(buffer, value)) return false;
            Store(storage, value);
            return true;
        }
        case Encoding::FixedFloat: {
            if (!Take(buffer, p.width, bits)) return false;
            Store(storage, Decode(p, bits));
            return true;
        }
        case Encoding::Enum: {
            if (!Take(buffer, p.width, bits)) return false;
            const auto value =
                static_cast<std::int32_t>(StructSerializer::SignExtend(static_cast<std::uint32_t>(bits), p.width));
            // A registered enumeration takes only its declared values from the stream.
            const Engine::EnumInfo* info = type.enumeration ? type.enumeration() : nullptr;
            if (info && !info->NameOf(value)) {
                DebugUtils::LogError("Value ", value, " is not a declared value of ", info->name());
                return false;
            }
            // Stored through the type's own setter, because the enumeration may be narrower or
            // wider than the 32-bit value.
            type.setInteger(storage, value);
            return true;
        }
        case Encoding::Text:
            return ReadText(buffer, *static_cast<std::string*>(storage));
        case Encoding::Record:
            return ReadRecord(buffer, storage, *type.recordType(), depth);
        case Encoding::Vector:
            return ReadVector(buffer, storage, type.kind);
        case Encoding::Shared: {
            if (!Take(buffer, 1, bits)) return false;
            // A null reference is accepted before the depth is tested. The writer sends null at
            // the same limit, so what it cuts off can still be read.
            if (bits == 0) {
                type.reset(storage);
                return true;
            }
            if (depth >= StructSerializer::MaxDepth) {
                DebugUtils::LogError("References in ", type.recordType()->name(), " nest deeper than ",
                                     StructSerializer::MaxDepth, " records");
                return false;
            }
            // The new record is attached to the field before it is filled, so a failure further
            // down leaves it in place, partly read.
            return ReadRecord(buffer, type.make(storage), *type.recordType(), depth + 1);
        }
        case Encoding::Array:
            if (!Take(buffer, 1, bits)) return false;
            // The elements never travel, so the array is emptied whatever the bit says and any
            // earlier contents are lost.
            type.resize(storage, 0);
            return true;
    }
    return false;
}

// Fields are stored as they are read and nothing is rolled back. If the third field fails, the
// first two already hold new values.
bool ReadRecord(BitBuffer& buffer, void* record, const TypeInfo& type, int depth) {
    for (const FieldPlan& p : PlanOf(type))
        if (!ReadField(buffer, p, p.field->addressInRecord(record), depth)) return false;
    return true;
}

bool IsVectorKind(ValueKind kind) {
    return kind == ValueKind::Vector2 || kind == ValueKind::Vector3 || kind == ValueKind::Vector4 ||
           kind == ValueKind::Quaternion;
}

}  // namespace

// Accepts a record or one of the vector kinds at the top level. Other kinds log an error and write
// nothing, and the caller gets no result to tell it so. References are counted from depth 0.
void StructSerializer::StructToBytes(const void* obj, const ValueType& type, BitBuffer& buffer) {
    if (IsVectorKind(type.kind)) {
        WriteVector(buffer, obj, type.kind);
        return;
    }
    if (type.kind != ValueKind::Record || !type.recordType) {
        DebugUtils::LogError("Cannot serialize a value of type ", TypeName(type));
        return;
    }
    Writer w{buffer};
    WriteRecord(w, obj, *type.recordType(), 0);
}

// On false, obj may be partly overwritten, so a caller that needs the old value on failure should
// read into a copy.
bool StructSerializer::BytesToStruct(void* obj, const ValueType& type, BitBuffer& buffer) {
    if (IsVectorKind(type.kind)) return ReadVector(buffer, obj, type.kind);
    if (type.kind != ValueKind::Record || !type.recordType) {
        DebugUtils::LogError("Cannot deserialize a value of type ", TypeName(type));
        return false;
    }
    return ReadRecord(buffer, obj, *type.recordType(), 0);
}

// The first attribute that is usable for the field's kind decides the width. One that does not fit
// is logged and passed over, so a later one may still apply, and without a usable one the natural
// width stands. Describe calls this once per field for each plan, which keeps the log lines from
// repeating with every record.
int StructSerializer::GetBitPrecision(const FieldInfo& info) {
    if (!info.type) return 0;
    const ValueType& type = *info.type;
    const ValueKind kind = type.kind;
    const int natural = NaturalWidth(kind);
    // Text always counts its bytes in 32 bits; a 16-bit integer is not written at all.
    if (kind == ValueKind::String || kind == ValueKind::Int16) return natural;
    // Kinds such as Bool, Double or Record have no entry in NaturalWidth and end here.
    if (natural == 0) {
        DebugUtils::LogError("Don't know size of ", info.name);
        return 0;
    }
    for (const FieldAttribute& a : info.attributes) {
        if (a.name == BitPrecisionName) {
            if (kind == ValueKind::Float) {
                DebugUtils::LogError("Cannot use attribute BitPrecision on float, consider using SerializeAsFixed");
                continue;
            }
            int bits = 0;
            // Wider than the field would make the reader take bits the writer never wrote.
            if (a.values.size() != 1 || !WholeNumber(a.values[0], bits) || bits < 0 || bits > natural) {
                DebugUtils::LogError("BitPrecision(", a.values.empty() ? 0.0 : a.values[0], ") on field ", info.name,
                                     " does not fit its ", natural, "-bit ", TypeName(type));
                continue;
            }
            return bits;
        }
        if (a.name == SerializeAsFixedName) {
            if (kind != ValueKind::Float) {
                DebugUtils::LogError("Cannot use SerializeAsFixed attribute on type ", TypeName(type));
                continue;
            }
            int bits = 0;
            if (!ValidFixed(a, bits)) {
                DebugUtils::LogError("SerializeAsFixed on field ", info.name,
                                     " needs 1 to 32 bits over a finite range with min below max");
                continue;
            }
            return bits;
        }
        if (a.name == CompressedEnumName) {
            if (kind != ValueKind::Enum) {
                DebugUtils::LogError("Cannot use CompressedEnum attribute on type ", TypeName(type));
                continue;
            }
            const Engine::EnumInfo* enumeration = type.enumeration ? type.enumeration() : nullptr;
            if (!enumeration) {
                DebugUtils::LogError("CompressedEnum on field ", info.name,
                                     " needs its enumeration's values registered");
                continue;
            }
            // Starting both at 0 does no harm, because the width depends only on the largest
            // magnitude. Members from 0 to 5 give lo 0 and hi 5, which take 4 bits.
            std::int64_t lo = 0;
            std::int64_t hi = 0;
            for (const auto& member : enumeration->members()) {
                lo = std::min(lo, member.value);
                hi = std::max(hi, member.value);
            }
            // A value outside int cannot be passed to GetBitsRequiredForSignedInt, so 64 stands in
            // as a width that the next test is sure to refuse.
            const int bits = std::in_range<int>(lo) && std::in_range<int>(hi)
                                 ? GetBitsRequiredForSignedInt(static_cast<int>(lo), static_cast<int>(hi))
                                 : 64;
            if (bits > natural) {
                DebugUtils::LogError("CompressedEnum on field ", info.name, ": the values of ", enumeration->name(),
                                     " need more than ", natural, " bits");
                continue;
            }
            DebugUtils::LogDebug("Bits required for ", enumeration->name(), " is ", bits);
            return bits;
        }
    }
    return natural;
}

// One sign bit plus the bits of the largest magnitude. For -3 to 5 the magnitude is 5, which takes
// 3 bits, so the result is 4. A range holding only 0 still gets 1 bit.
int StructSerializer::GetBitsRequiredForSignedInt(int min, int max) {
    // Widened before std::abs, because the magnitude of the lowest int does not fit an int. That
    // value gives 33, which GetBitPrecision refuses for a 32-bit enumeration.
    const std::int64_t m = std::max(std::abs(static_cast<std::int64_t>(min)), std::abs(static_cast<std::int64_t>(max)));
    if (m <= 0) return 1;
    return 1 + static_cast<int>(std::bit_width(static_cast<std::uint64_t>(m)));
}

// Flipping the sign bit and then subtracting it copies it into all higher bits: for 3 bits m is 4,
// so 5 becomes 1 and then -3, while 3 becomes 7 and then 3 again. The bits above numBits must be
// zero on entry. The mask keeps the shift defined for a width of 0, where data 0 comes back as 0.
std::uint32_t StructSerializer::SignExtend(std::uint32_t data, int numBits) {
    const std::uint32_t m = std::uint32_t{1} << ((numBits - 1) & 31);
    return (data ^ m) - m;
}

// The same for 64-bit fields. The type of the first argument picks the overload, which is why
// ReadField casts to 32 bits for the narrower kinds.
std::uint64_t StructSerializer::SignExtend(std::uint64_t data, int numBits) {
    const std::uint64_t m = std::uint64_t{1} << ((numBits - 1) & 63);
    return (data ^ m) - m;
}

}  // namespace Framework
