// The text form of a message argument's type, for error lines.
#include "engine/core/Argument.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

std::string Argument::TypeName() const {
    switch (_kind) {
        case Kind::None: return "nothing";
        case Kind::Object: {
            const Object* o = object();
            if (!o) return "null";
            return Debug::TypeName(typeid(*o));
        }
        case Kind::Record: {
            const SharedRecord* r = record().get();
            return r ? Debug::TypeName(typeid(*r)) : "null";
        }
        case Kind::Value: return Debug::TypeName(_ops->type);
    }
    return "unknown";
}

}  // namespace Engine
