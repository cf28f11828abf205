// StoryLog: the runner's lines for the story around the levels: each dialog line a box starts to type and each
// end-of-level screen as its rank is chosen, printed as "story: ..." at the default log level (the format is in
// docs/story.md).
#pragma once

#include <cstdio>

namespace StoryLog {

// Prints the story's lines to `out` while it lives; the previous listeners come back when it ends.
class Follow {
public:
    explicit Follow(std::FILE* out);
    ~Follow();
    Follow(const Follow&) = delete;
    Follow& operator=(const Follow&) = delete;
};

}  // namespace StoryLog
