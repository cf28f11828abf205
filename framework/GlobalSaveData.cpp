// The settings record's registration and its field-by-field reading of a record that does not read whole.
#include "framework/GlobalSaveData.h"

#include <cstddef>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/XmlRecordSerializer.h"
#include "framework/DebugUtils.h"
#include "framework/SaveSystem.h"

namespace {

// Stands for an element the document does not hold: XML text can never contain it.
constexpr std::string_view Absent = "\x01";

// Loads a settings record and rescues what it can when the whole record does not read. Load first
// tries the typed read; failing that, it reads the same document into SettingsText, where every
// value is plain text. ReadFieldByField then rebuilds a small document for each field, reads it
// through the typed description and copies the value into a fresh record. Slot i of SettingsText
// belongs to entry i of GlobalSaveData's AllFields, and the steps rely on that shared order.
bool IsText(Engine::ValueKind kind) {
    using Engine::ValueKind;
    // The kinds that are not a single text are listed, so a kind added to the engine later counts
    // as text until it is named here.
    switch (kind) {
        case ValueKind::Record:
        case ValueKind::SharedRecord:
        case ValueKind::ObjectRef:
        case ValueKind::Array:
        case ValueKind::Other:
        case ValueKind::Vector2:
        case ValueKind::Vector3:
        case ValueKind::Vector4:
        case ValueKind::Quaternion:
            return false;
        default:
            return true;
    }
}

// Quaternions fail both this test and IsText, so a quaternion field would be left out of the
// field-by-field reading.
bool IsVector(Engine::ValueKind kind) {
    using Engine::ValueKind;
    return kind == ValueKind::Vector2 || kind == ValueKind::Vector3 || kind == ValueKind::Vector4;
}

// The texts of a vector's components.
struct VectorText {
    // Each component starts as Absent, so one the document leaves out can be told from one held as
    // empty text.
    std::string x{Absent}, y{Absent}, z{Absent}, w{Absent};

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<VectorText>("VectorText")
                                     .Field("x", &VectorText::x)
                                     .Field("y", &VectorText::y)
                                     .Field("z", &VectorText::z)
                                     .Field("w", &VectorText::w);
        return info;
    }
};

// The settings record read as texts: one text field for each number, flag, name or enumeration of GlobalSaveData
// and one VectorText for each vector, under the same names, so a document reads whatever its values hold.
struct SettingsText {
    // Both forms are kept for every field, and the field's kind decides which one is used; the
    // other stays Absent.
    struct Slot {
        std::string text{Absent};
        VectorText vector;
    };
    // Sized once for all fields, skipped ones included. The accessors in SettingsTextType index it
    // without a bounds check, so it must not shrink.
    std::vector<Slot> slots = std::vector<Slot>(GlobalSaveData::Type().AllFields().size());

    static const Engine::TypeInfo& Type();
};

// Builds the text description from the typed one at run time, so a text or vector field registered
// in GlobalSaveData::Type is covered here without a second list to maintain.
class SettingsTextType : public Engine::TypeInfo {
public:
    // Takes the settings record's name but the type id of SettingsText, since the accessors below
    // cast the record they are given to SettingsText.
    explicit SettingsTextType(const Engine::TypeInfo& of) : TypeInfo(of.name(), typeid(SettingsText)) {
        const std::vector<const Engine::FieldInfo*> fields = of.AllFields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Engine::FieldInfo& field = *fields[i];
            if (!field.isPublic || !field.type) continue;
            Engine::FieldInfo text;
            text.name = field.name;
            if (IsText(field.type->kind)) {
                text.type = &Engine::ValueTypeOf<std::string>();
                // Captures the index rather than an address, so one description serves every
                // SettingsText instance.
                text.addressInRecord = [i](void* r) -> void* { return &static_cast<SettingsText*>(r)->slots[i].text; };
            } else if (IsVector(field.type->kind)) {
                text.type = &Engine::ValueTypeOf<VectorText>();
                text.addressInRecord = [i](void* r) -> void* {
                    return &static_cast<SettingsText*>(r)->slots[i].vector;
                };
            } else {
                continue;  // nested records and arrays are not read field by field
            }
            // Skipped fields add nothing here, so positions in _fields can fall behind i; the slot
            // number remains the position in the full list.
            _fields.push_back(std::move(text));
        }
    }
};

const Engine::TypeInfo& SettingsText::Type() {
    // Built on the first call and kept for the whole run, because a reference to it is handed out.
    static const SettingsTextType info(GlobalSaveData::Type());
    return info;
}

// Turns text that was read back into XML content, in one pass so that the ampersands it adds are
// not escaped again: "a<b&c" becomes "a&lt;b&amp;c". Quotes can stay, as the result is placed
// between tags and not in an attribute.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The element of one field as the document held it; empty when the document did not hold it.
std::string FieldElement(const Engine::FieldInfo& field, const SettingsText::Slot& slot) {
    std::string inner;
    if (IsText(field.type->kind)) {
        // An element held with no characters is not Absent: an empty playerName still gives its
        // pair of tags, and the caller reads it as an empty name.
        if (slot.text == Absent) return {};
        inner = Escaped(slot.text);
    } else {
        const std::pair<const char*, const std::string*> components[] = {
            {"x", &slot.vector.x}, {"y", &slot.vector.y}, {"z", &slot.vector.z}, {"w", &slot.vector.w}};
        // Components the document left out are left out again: with x held as 3 and no others, the
        // content is <x>3</x>.
        for (const auto& [name, value] : components)
            if (*value != Absent) inner += std::string("<") + name + ">" + Escaped(*value) + "</" + name + ">";
    }
    return "<" + field.name + ">" + inner + "</" + field.name + ">";
}

// Reads each field the document holds on its own; a field that does not read keeps its first value.
std::shared_ptr<GlobalSaveData> ReadFieldByField(const SettingsText& texts) {
    const Engine::TypeInfo& type = GlobalSaveData::Type();
    const std::string root = Engine::XmlRecordSerializer::ElementName(type);
    auto record = std::make_shared<GlobalSaveData>();
    // The same list that sized the slots and numbered the accessors, so i picks the matching text
    // below.
    const std::vector<const Engine::FieldInfo*> fields = type.AllFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Engine::FieldInfo& field = *fields[i];
        // Assign is needed for the copy at the end of the loop, so a field type without it is
        // passed over.
        if (!field.isPublic || !field.type || !field.type->assign) continue;
        if (!IsText(field.type->kind) && !IsVector(field.type->kind)) continue;
        const std::string element = FieldElement(field, texts.slots[i]);
        if (element.empty()) continue;
        // A new record for every field keeps a failed or partial read away from the result.
        GlobalSaveData one;
        std::string error;
        // The document holds a single field, for example quality with the text 2 inside the root
        // element, so an error concerns that field alone.
        if (!Engine::XmlRecordSerializer::Read("<" + root + ">" + element + "</" + root + ">", &one, type, error)) {
            DebugUtils::LogWarning("The setting ", field.name, " could not be read and keeps its first value: ", error);
            continue;
        }
        // Copies this one field from the trial record, whose other fields still hold their first
        // values and must not reach the result.
        field.type->assign(field.addressInRecord(record.get()), field.addressInRecord(&one));
    }
    return record;
}

}  // namespace

const Engine::TypeInfo& GlobalSaveData::Type() {
    using G = GlobalSaveData;
    // Both readings work from this registration. A field missing here is restored by neither, and
    // the names given are the element names used when a field is read on its own.
    static const auto info = Engine::TypeInfo::Define<G>("GlobalSaveData")
                                 .Enum(Engine::EnumInfo::Define<GamepadConfiguration>("GamepadConfiguration")
                                           .Value("Default", GamepadConfiguration::Default)
                                           .Value("SouthPaw", GamepadConfiguration::SouthPaw)
                                           .Value("Legacy", GamepadConfiguration::Legacy)
                                           .Value("LegacySouthPaw", GamepadConfiguration::LegacySouthPaw))
                                 .Field("playerName", &G::playerName)
                                 .Field("brightness", &G::brightness)
                                 .Field("quality", &G::quality)
                                 .Field("fireButtonOffset", &G::fireButtonOffset)
                                 .Field("useStaticMoveStick", &G::useStaticMoveStick)
                                 .Field("moveStickOffset", &G::moveStickOffset)
                                 .Field("lookSensitivity", &G::lookSensitivity)
                                 .Field("invertAim", &G::invertAim)
                                 .Field("lookSpring", &G::lookSpring)
                                 .Field("autoAim", &G::autoAim)
                                 .Field("gamepadConfiguration", &G::gamepadConfiguration)
                                 .Field("primaryColourHue", &G::primaryColourHue)
                                 .Field("secondaryColourHue", &G::secondaryColourHue)
                                 .Field("illuminationColourHue", &G::illuminationColourHue)
                                 .Field("shouldShowAds", &G::shouldShowAds)
                                 .Field("voiceChat", &G::voiceChat)
                                 .Field("microphoneEnabled", &G::microphoneEnabled);
    return info;
}

std::shared_ptr<GlobalSaveData> GlobalSaveData::Load(int saveSlot) {
    using Framework::SaveSystem;
    // The usual path: a record that reads whole is returned as it is, without the text reading.
    if (auto record = SaveSystem::LoadGameData<GlobalSaveData>(saveSlot)) return record;
    // Tells an empty slot from one whose record failed to read, so a player with no saved settings
    // causes no second read and no warning.
    if (!SaveSystem::SaveSlotUsed(saveSlot)) return nullptr;
    // The document did not read whole; read it again as texts, which only a damaged document or payload refuses.
    const std::shared_ptr<SettingsText> texts = SaveSystem::LoadGameData<SettingsText>(saveSlot);
    if (!texts) return nullptr;
    DebugUtils::LogWarning("The settings in save slot ", saveSlot, " were read field by field");
    return ReadFieldByField(*texts);
}
