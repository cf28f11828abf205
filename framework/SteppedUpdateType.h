// Stepped::UpdateType: the frame phase a stepped callback runs in.
#pragma once

namespace Stepped {

enum class UpdateType { Update = 0, LateUpdate = 1 };

}  // namespace Stepped
