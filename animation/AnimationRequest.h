// AnimationRequest: a request's name resolved once to a number, so that the graph passes and compares numbers.
#pragma once

#include <string>
#include <string_view>

// Names resolve to the same number for the whole run, the empty name to 0. The names the game sends are few and
// fixed (its own texts and "animLoop_" with each clip's name), so the table of names stays small.
class AnimationRequest {
public:
    AnimationRequest() = default;
    explicit AnimationRequest(std::string_view name);

    int id() const { return _id; }
    const std::string& name() const;
    bool operator==(const AnimationRequest&) const = default;

private:
    int _id = 0;
};
