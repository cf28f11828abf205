// LayerPresets: the layer numbers and one-bit masks of the named layers that physics queries and cameras use.
#pragma once

namespace Framework {
void RegisterTypes();
}

// Looked up by name in the engine's layer table on first use, and fixed for the rest of the engine's run. A name
// the table lacks gives the number -1 and a mask of only bit 31, with an error logged.
class LayerPresets {
public:
    static int World();
    static int Player();
    static int Corpse();
    static int Monster();
    static int Prop();
    static int Door();
    static int Distortion();
    static int UI();  // the layer named "FrontUI"
    static int Sound();
    static int NetworkPrediction();

    static int WorldMask();
    static int PlayerMask();
    static int CorpseMask();
    static int MonsterMask();
    static int PropMask();
    static int DoorMask();
    static int DistortionMask();
    static int UIMask();
    static int SoundMask();
    static int NetworkPredictionMask();

    // The layers an enemy brain moves its enemy onto, by their numbers in the layer table: "World" while the
    // enemy deploys, and "Monster" (where weapons, sights and spawners find enemies) otherwise.
    static constexpr int EnemyDeployingLayer = 8;
    static constexpr int EnemyUndeployedLayer = 14;

private:
    friend void Framework::RegisterTypes();
    // Each engine start reads the layer table afresh on the next use.
    static void Forget();
};
