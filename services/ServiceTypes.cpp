// Registers the services folder's component and asset types; safe to run more than once.
#include "services/ServiceTypes.h"

#include "engine/core/TypeInfo.h"
#include "services/AchievementManager.h"
#include "services/Ads.h"
#include "services/Analytics.h"
#include "services/LeaderboardManager.h"
#include "services/SocialNetworkManager.h"
#include "services/GooglePlayStarter.h"
#include "services/MovieManager.h"
#include "services/OrvanePlatformAndroid.h"
#include "services/OrvanePlatformEditor.h"
#include "services/OrvanePlatformIOS.h"
#include "services/OrvaneSettings.h"
#include "services/SafeAreaAdjuster.h"
#include "services/SafeAreaLetterbox.h"

// Registers the folder's components, assets and stored data types with the engine in one pass. The
// calls sit in one flat list without conditions, so the same set is registered on every platform.
// A new type in this folder that the engine must know needs its own line here.
void RegisterServiceTypes() {
    Engine::RegisterType<Analytics>();
    Engine::RegisterType<Ads>();
    // The nested entry and store types are listed ahead of the manager that declares them, as with
    // the leaderboard below.
    Engine::RegisterType<AchievementManager::AchievementProgress>();
    Engine::RegisterType<AchievementManager::AchievementStore>();
    Engine::RegisterType<AchievementManager>();
    Engine::RegisterType<LeaderboardManager::LeaderboardEntry>();
    Engine::RegisterType<LeaderboardManager::LeaderboardStore>();
    Engine::RegisterType<LeaderboardManager>();
    Engine::RegisterType<SocialNetworkManager>();
    // The platform base comes before its variants, and the three variants are registered together
    // whichever one the device will use.
    Engine::RegisterType<Orvane::Platform>();
    Engine::RegisterType<Orvane::PlatformAndroid>();
    Engine::RegisterType<Orvane::PlatformEditor>();
    Engine::RegisterType<Orvane::PlatformIOS>();
    Engine::RegisterType<OrvaneSettings>();
    Engine::RegisterType<GooglePlayStarter>();
    Engine::RegisterType<SafeAreaAdjuster>();
    Engine::RegisterType<SafeAreaLetterbox>();
    Engine::RegisterType<MovieManager>();
}
