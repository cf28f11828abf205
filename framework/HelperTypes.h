// Registers the pools', helpers' and small scene components' types.
#pragma once

namespace Framework {

void RegisterHelperTypes();

}  // namespace Framework
