// Registers the services folder's component types; safe to run more than once.
#include "services/ServiceTypes.h"

#include "engine/core/TypeInfo.h"
#include "services/Analytics.h"
#include "services/Orvane.h"

void RegisterServiceTypes() {
    Engine::RegisterType<Analytics>();
    Engine::RegisterType<Orvane::Platform>();
}
