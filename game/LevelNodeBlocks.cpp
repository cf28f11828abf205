// The record of closed navigation nodes and its hand-over to the grid.
#include "game/LevelNodeBlocks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Remembers the last closed state asked for each navigation node, so that requests made without a
// grid are not lost. SetClosed updates the node's record and then tells the grid, if it has a
// setter; InstallGrid replays the surviving records into a new grid. All calls share one State,
// whose weak pointers keep no node alive.
struct Record {
    std::weak_ptr<AINode> node;
    const AINode* key = nullptr;
    bool closed = false;
};

struct State {
    LevelNodeBlocks::Grid grid;
    std::vector<Record> records;  // one per node, in order of first use

    void Prune() {
        std::erase_if(records, [](const Record& r) { return r.node.expired(); });
    }
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void LevelNodeBlocks::InstallGrid(Grid grid) {
    State& s = state();
    s.grid = std::move(grid);
    s.Prune();
    if (!s.grid.setClosed) return;
    for (const Record& record : s.records)
        if (const Node node = record.node.lock()) s.grid.setClosed(*node, record.closed);
}

void LevelNodeBlocks::RemoveGrid() { state().grid = {}; }

bool LevelNodeBlocks::hasGrid() { return static_cast<bool>(state().grid.closestNode); }

LevelNodeBlocks::Node LevelNodeBlocks::ClosestNode(const Engine::Vector3& position) {
    const auto& lookup = state().grid.closestNode;
    return lookup ? lookup(position) : nullptr;
}

void LevelNodeBlocks::SetClosed(const Node& node, bool closed) {
    if (!node) return;
    State& s = state();
    // Dead records go before the search: a new node may get a dead node's address, and its key
    // would then match the old record.
    s.Prune();
    auto it = std::ranges::find(s.records, node.get(), &Record::key);
    if (it == s.records.end()) it = s.records.insert(s.records.end(), Record{node, node.get(), closed});
    it->closed = closed;
    if (s.grid.setClosed) s.grid.setClosed(*node, closed);
}

bool LevelNodeBlocks::IsClosed(const AINode* node) {
    // Reads without pruning, so it tests for expiry itself for the same reason.
    for (const Record& record : state().records)
        if (record.key == node && !record.node.expired()) return record.closed;
    return false;
}

std::size_t LevelNodeBlocks::closedCount() {
    State& s = state();
    s.Prune();
    return static_cast<std::size_t>(std::ranges::count(s.records, true, &Record::closed));
}

void LevelNodeBlocks::Clear() {
    state().grid = {};
    state().records.clear();
}
