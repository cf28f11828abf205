// Registers the framework's toolkit components: the object tracker and the stepped update.
#pragma once

namespace Framework {

void RegisterToolkitTypes();

}  // namespace Framework
