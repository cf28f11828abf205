// AINodeChoice: how a grid-walking brain ends its choice of the next node: which neighbours may be chosen, and the
// draw among them once the brain has scored them.
#pragma once

#include <memory>
#include <vector>

struct AINode;
class AINodeMap;

class AINodeChoice {
public:
    struct Candidate {
        std::shared_ptr<AINode> node;
        float score = 0;
    };

    // The neighbours of `current` a brain may step to, in neighbour order: held by the map, open, and with a high
    // ceiling when the brain needs head room.
    static std::vector<std::shared_ptr<AINode>> Candidates(const AINodeMap& map, const AINode& current,
                                                           bool highCeilingOnly);

    // Ranks the candidates best first (equal scores in no promised order) and takes the one at round(r), r drawn
    // uniformly from 0 to count x randomness (both ends included, exact halves to even), never past the last.
    // None when there is no candidate: the brain then gives up its node, as it does when its node has no
    // neighbours, and takes its closest node again on its next step.
    static std::shared_ptr<AINode> Choose(std::vector<Candidate> candidates, float randomness);
    // The rank drawn for `count` candidates from the engine's random generator; -1 for none.
    static int DrawRank(int count, float randomness);
};
