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
            return Debug::TypeName(typeid(*o));
        }
        case Kind::Record: {
            const SharedRecord* record = _record.get();
            return record ? Debug::TypeName(typeid(*record)) : "null";
        }
        case Kind::Value: return Debug::TypeName(_value.type());
    }
    return "unknown";
}

}  // namespace Engine
