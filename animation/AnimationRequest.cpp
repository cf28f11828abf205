// The names of requests and their numbers.
#include "animation/AnimationRequest.h"

#include <deque>
#include <unordered_map>

namespace {

struct Names {
    std::deque<std::string> byId{std::string()};  // a deque: a name handed out by reference stays where it is
    std::unordered_map<std::string_view, int> ids{{std::string_view(byId.front()), 0}};
};

Names& Table() {
    static Names names;
    return names;
}

}  // namespace

AnimationRequest::AnimationRequest(std::string_view name) {
    Names& names = Table();
    if (auto it = names.ids.find(name); it != names.ids.end()) {
        _id = it->second;
        return;
    }
    _id = static_cast<int>(names.byId.size());
    const std::string& kept = names.byId.emplace_back(name);
    names.ids.emplace(std::string_view(kept), _id);
}

const std::string& AnimationRequest::name() const {
    const Names& names = Table();
    return names.byId[static_cast<std::size_t>(_id)];
}
