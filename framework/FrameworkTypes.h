// Registers the framework's types and the resets of its class-wide state.
#pragma once

namespace Framework {

void RegisterTypes();

}  // namespace Framework
