// QualityLevel: the game's three quality levels, as GameInfo holds them.
#pragma once

enum class QualityLevel { Low = 0, Medium = 1, High = 2 };
