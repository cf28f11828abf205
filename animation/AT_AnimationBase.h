// AT_AnimationBase: the base of the nodes that own a copy of one clip of the player (clip and pose nodes).
#pragma once

#include <memory>
#include <string>

#include "animation/AT_Node.h"
#include "engine/animation/Animation.h"

class AT_AnimationBase : public AT_Node {
public:
    // Taken by every construction of a clip or pose node; mixing and additive clips take a second value.
    static inline int m_animationLayerCounter = 0;

    std::string m_animationName;  // the source clip state in the player
    Engine::Ref<Engine::Animation> m_subject;
    int m_animationLayer;
    int m_animationLayerOffset = 0;
    std::string m_actualAnimationName;  // the copy: m_animationName + "_" + the construction layer
    float m_weightMultiplier = 1;
    bool _randomTimeStart = false;

    AT_AnimationBase() : m_animationLayer(m_animationLayerCounter++) {}

    virtual void Init() {}
    void SetAnimation(std::string animName);
    // The node's own clip state; null until Init made one, or once its player has dropped it.
    Engine::AnimationState* m_animState() const;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    // Disables and removes the node's former copy (from the player that holds it), then adds the source clip again
    // under the copy's name. Without a clip name, or when the player lacks it, the node has no clip state.
    void ChangeActiveAnimation(const std::string& animName);

    std::weak_ptr<Engine::AnimationState> _animState;
    Engine::Ref<Engine::Animation> _animStateOwner;
};
