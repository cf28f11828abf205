// The text form of a message argument's type, for error lines.
#include "engine/core/Argument.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

std::string Argument::TypeName() const {
    switch (_kind) {
        case Kind::None: return "nothing";
        case Kind::Object: {
            const Object* o = _object.get();
            if (!o) return "null";
            const TypeInfo* info = TypeInfo::Of(*o);
            return info ? info->name() : typeid(*o).name();
        }
        case Kind::Record: {
            const SharedRecord* record = _record.get();
            return record ? typeid(*record).name() : "null";
        }
        case Kind::Value: return _value.type().name();
    }
    return "unknown";
}

}  // namespace Engine
