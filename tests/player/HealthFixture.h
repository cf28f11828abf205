// The fixture of the health tests: actors built whole (actor, health, optionally the player component and a
// network view), a spy that records every message the health sends, and a game session to set modes on.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/GameTime.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"
#include "player/Player.h"
#include "player/ResurrectionInfo.h"

namespace Testing {

// An actor whose revivability a test sets, as a co-op player's partner rule would.
class TestActor : public Actor {
public:
    bool revivable = false;
    bool isRevivable() const override { return revivable; }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<TestActor, Actor>("TestActor");
        return info;
    }
};

// Records the messages an actor's object receives, in order, with what they carried.
class MessageSpy : public Engine::Behaviour {
public:
    std::vector<std::string> messages;
    std::shared_ptr<DamageInfo> lastDamage;
    float damageSeen = -1;  // the amount the hit carried when it was reported
    DeathInfo lastDeath;
    ResurrectionInfo lastResurrection;
    Engine::Ref<Actor> lastHit;
    Engine::Ref<Actor> lastKilled;

    void OnDamageInflicted(std::shared_ptr<DamageInfo> info) {
        messages.push_back("OnDamageInflicted");
        lastDamage = info;
        damageSeen = info ? info->damageAmount : -1;
    }
    void OnDowned() { messages.push_back("OnDowned"); }
    void OnBeginRevival() { messages.push_back("OnBeginRevival"); }
    void OnCancelRevival() { messages.push_back("OnCancelRevival"); }
    void OnRevived() { messages.push_back("OnRevived"); }
    std::function<void()> atDeath;  // runs inside the death's handling, as a game over would
    void OnDeath(DeathInfo info) {
        messages.push_back("OnDeath");
        lastDeath = info;
        if (atDeath) atDeath();
    }
    void OnResurrection(ResurrectionInfo info) {
        messages.push_back("OnResurrection");
        lastResurrection = info;
    }
    void OnHealthRewarded(int amount) { messages.push_back("OnHealthRewarded " + std::to_string(amount)); }
    void NotifyHit(Actor* actor) {
        messages.push_back("NotifyHit");
        lastHit = actor;
    }
    void OnKilledActor(Actor* actor) {
        messages.push_back("OnKilledActor");
        lastKilled = actor;
    }

    bool Received(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<MessageSpy, Engine::Behaviour>("MessageSpy")
                                     .Message("OnDamageInflicted", &MessageSpy::OnDamageInflicted)
                                     .Message("OnDowned", &MessageSpy::OnDowned)
                                     .Message("OnBeginRevival", &MessageSpy::OnBeginRevival)
                                     .Message("OnCancelRevival", &MessageSpy::OnCancelRevival)
                                     .Message("OnRevived", &MessageSpy::OnRevived)
                                     .Message("OnDeath", &MessageSpy::OnDeath)
                                     .Message("OnResurrection", &MessageSpy::OnResurrection)
                                     .Message("OnHealthRewarded", &MessageSpy::OnHealthRewarded)
                                     .Message("NotifyHit", &MessageSpy::NotifyHit)
                                     .Message("OnKilledActor", &MessageSpy::OnKilledActor);
        return info;
    }
};

struct Living {
    Engine::SceneObject* object = nullptr;
    TestActor* actor = nullptr;
    ActorHealth* health = nullptr;
    MessageSpy* spy = nullptr;
    MultiplayerView* view = nullptr;
};

class HealthFixture : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<TestActor>();
        Engine::RegisterType<MessageSpy>();
        session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        // The game clock is made on first use; a running game has had it from the start.
        GameTime::deltaTime();
        Step();
    }

    struct Options {
        bool player = true;
        bool withView = false;
        int viewID = -1;
        std::function<void(ActorHealth&)> configure;  // before the object wakes
    };

    // All components are added before the object wakes, as a scene's object would be.
    Living Make(const std::string& name, Options options) {
        Living made;
        made.object = Engine::SceneObject::Create(name);
        made.object->SetActive(false);
        if (options.withView) {
            made.view = made.object->AddComponent<MultiplayerView>();
        }
        made.actor = made.object->AddComponent<TestActor>();
        made.health = made.object->AddComponent<ActorHealth>();
        if (options.configure) options.configure(*made.health);
        if (options.player) made.object->AddComponent<Player>();
        made.spy = made.object->AddComponent<MessageSpy>();
        made.object->SetActive(true);
        if (made.view && options.viewID >= 0) made.view->viewID(options.viewID);
        return made;
    }
    Living Make(const std::string& name) { return Make(name, Options{}); }

    static std::shared_ptr<DamageInfo> Hit(Actor* attacker, float amount, bool instaGib = false) {
        return std::make_shared<DamageInfo>(nullptr, attacker, amount, Engine::Vector3(0, 0, -5),
                                            Engine::Vector3(0, 1, 0), Engine::Vector3(0, 0, 1), false, instaGib, 2);
    }

    GameSession* session = nullptr;
};

}  // namespace Testing
