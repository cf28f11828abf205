// Sound events: the sample list, attribute reading, ids and their channels, bank cycling and the libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/MusicEvent.h"
#include "audio/SFXEvent.h"
#include "audio/SoundController.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Resources.h"
#include "tests/audio/AudioWorld.h"

namespace {

// Drives sound events from their XML list through to the clips that get played. The usual path is
// to put a list into Resources, make the manager, then make a controller with its libraries; the
// controller reads the list as it wakes, so the text has to be in place before MakeController.
// Firing a start event with -1 returns a new id, and passing that id back lets a fade or stop
// event find the channel. Results are read from AudioLog, log() and the manager's channel lists,
// and a frame must be stepped before the clean-up of ids shows.
class SoundEventsTest : public AudioWorld {
protected:
    // A library object holding one bank per name, each bank with the given clips.
    SoundLibrary* MakeLibrary(const std::string& objectName,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& banks) {
        Engine::SceneObject* object = Engine::SceneObject::Create(objectName);
        auto* library = object->AddComponent<SoundLibrary>();
        std::vector<std::shared_ptr<SoundBank>> made;
        for (const auto& [bankName, clipNames] : banks) {
            auto bank = std::make_shared<SoundBank>();
            bank->name = bankName;
            // The bank keeps the order of the given names, which the cycling test relies on when
            // it expects A, B, C in turn.
            for (const auto& clipName : clipNames) bank->_sounds.push_back(Clip(clipName, 1));
            made.push_back(bank);
        }
        library->banks(std::move(made));
        return library;
    }

    // The component is added to an inactive object so that the libraries are set before
    // SetActive(true) wakes it. The list is read at that moment, and a controller woken earlier
    // would look for its clips in an empty collection. Events can be looked up as soon as this
    // returns.
    SoundController* MakeController(std::vector<Engine::Ref<SoundLibrary>> libraries) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Sound controller");
        object->SetActive(false);
        auto* controller = object->AddComponent<SoundController>();
        controller->_libraryCollection = std::move(libraries);
        object->SetActive(true);
        return controller;
    }

    // Climbs from tests/audio/SoundEventsTest.cpp to tests/audio, then tests, then the project
    // root, and adds assets. Moving this source file to another depth means changing the number of
    // parent_path calls.
    static std::filesystem::path SourceAssets() {
        return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    }
};

// Reads the real list from the source tree instead of inline text, so a change to the asset's
// names or attributes has to be matched here.
TEST_F(SoundEventsTest, TheSampleListLoadsEveryEventTheGameFiresWithItsAttributes) {
    Engine::Resources::SetRoot(SourceAssets());
    MakeManager();
    SoundController* controller = MakeController({});
    // No library was given, so this also shows that events whose sound has no bank still load
    // without logging an error.
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
    const char* fired[] = {"Found_Secret", "Music_MainMenu_Start", "Music_MainMenu_Stop", "Music_Boss_Start",
                           "Music_MiniBoss_Start", "Music_Boss_Escape_Start", "Music_Level_End_Start", "Music_Stop",
                           "Music_Stop_Slow", "Music_Stop_Fast", "Music_Game_FadeIntoMenu", "Music_Game_FadeOutOfMenu",
                           "Music_Game_FadeOutOfMenu_Alarm", "Music_Game_FadeOnAlarm", "Music_Tutorial_Start",
                           "Music_Level1_Start", "Music_Level2_Start", "Music_Arena_Start", "Alarm_Start",
                           "Alarm_Stop", "Title_Elevator_Door_Close", "Title_Shotgun_Pump"};
    for (const char* name : fired) {
        SCOPED_TRACE(name);
        EXPECT_NE(controller->FindEvent(name), nullptr);
    }
    // The loop above found all 22 names, so an equal count means the list holds no further events.
    // Adding one to the asset requires adding it to the array too.
    EXPECT_EQ(controller->eventCount(), static_cast<int>(std::size(fired)));

    // The cast gives null both for a missing event and for one of another type, so it checks which
    // class the XML element was turned into. The assertion ends the test before a null is read.
    auto* menu = dynamic_cast<StartMusicEvent*>(controller->FindEvent("Music_MainMenu_Start"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->soundName, "Music_MainMenu");
    EXPECT_FLOAT_EQ(menu->fadeTime, 2);
    EXPECT_TRUE(menu->loop);
    auto* end = dynamic_cast<StartMusicEvent*>(controller->FindEvent("Music_Level_End_Start"));
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->loop);
    EXPECT_FLOAT_EQ(end->startEndVolume[0], 1);
    auto* intoMenu = dynamic_cast<FadeMusicEvent*>(controller->FindEvent("Music_Game_FadeIntoMenu"));
    ASSERT_NE(intoMenu, nullptr);
    EXPECT_FLOAT_EQ(intoMenu->targetVolume, 0.3f);
    auto* secret = dynamic_cast<PlaySFXEvent*>(controller->FindEvent("Found_Secret"));
    ASSERT_NE(secret, nullptr);
    EXPECT_FLOAT_EQ(secret->minMaxPitchRange[0], 0.95f);
    EXPECT_FLOAT_EQ(secret->minMaxPitchRange[1], 1.05f);
    auto* alarm = dynamic_cast<StartSFXLoopEvent*>(controller->FindEvent("Alarm_Start"));
    ASSERT_NE(alarm, nullptr);
    EXPECT_FLOAT_EQ(alarm->volume, 0.8f);
    EXPECT_NE(dynamic_cast<StopSFXLoopEvent*>(controller->FindEvent("Alarm_Stop")), nullptr);
    EXPECT_NE(dynamic_cast<StopMusicEvent*>(controller->FindEvent("Music_Stop_Slow")), nullptr);
}

TEST_F(SoundEventsTest, AttributesReadInDocumentOrderAndABadValueStopsTheLoad) {
    // The comments, the loose text and the Unknown element are there to be passed over without
    // ending the load. The bad volume on Broken does end it, which is why that element stands near
    // the end with one good element behind it.
    Engine::Resources::AddText("SoundEvents", R"(<!-- lead --><Events>
        <PlaySound name="Later" sound="S" pitch="1.2" pitchRange="0.9,1.1" />
        <PlaySound name="Exact" sound="S" pitchRange="0.9,1.1" pitch="1.2" volume="0.5" unknown="x" />
        <PlaySound name="OnePart" sound="S" pitchRange="0.7" />
        <PlaySound name="ThreeParts" sound="S" pitchRange="0.7,0.8,0.9" />
        <!-- a comment between events -->
        text between events
        <Unknown name="Skipped" />
        <StartMusic name="Music" sound="M" fadeTime="3" startEndVolume="0.1,0.9" loop="False" />
        <StopMusic name="Stop" fadeTime="2" targetVolume="0.25" />
        <PlaySound name="Broken" volume="loud" />
        <PlaySound name="AfterBroken" />
    </Events><!-- trailing comment -->)");
    MakeManager();
    SoundController* controller = MakeController({MakeLibrary("Effects", {{"S", {"S1"}}})});

    // An event that is missing or has no pitch range gives -1 for both ends. No expectation below
    // uses that pair, so the comparison fails cleanly instead of reading through null.
    auto pitch = [&](const char* name) {
        auto* event = dynamic_cast<SFXEvent*>(controller->FindEvent(name));
        return event ? std::pair{event->minMaxPitchRange[0], event->minMaxPitchRange[1]} : std::pair{-1.0f, -1.0f};
    };
    // Later sets both ends to 1.2 and then overwrites them with 0.9 and 1.1. Exact has the same
    // attributes the other way round, so the range comes first and pitch leaves 1.2 at both ends.
    // A range without exactly two parts is ignored and the ends stay at 1.
    EXPECT_EQ(pitch("Later"), (std::pair{0.9f, 1.1f}));
    EXPECT_EQ(pitch("Exact"), (std::pair{1.2f, 1.2f}));
    EXPECT_EQ(pitch("OnePart"), (std::pair{1.0f, 1.0f}));
    EXPECT_EQ(pitch("ThreeParts"), (std::pair{1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(controller->FindEvent("Exact")->volume, 0.5f);
    EXPECT_EQ(controller->FindEvent("Skipped"), nullptr);
    auto* music = dynamic_cast<StartMusicEvent*>(controller->FindEvent("Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->loop);
    EXPECT_FLOAT_EQ(music->fadeTime, 3);
    EXPECT_FLOAT_EQ(music->startEndVolume[1], 0.9f);
    auto* stop = dynamic_cast<StopMusicEvent*>(controller->FindEvent("Stop"));
    ASSERT_NE(stop, nullptr);
    EXPECT_FLOAT_EQ(stop->targetVolume, 0.25f);
    EXPECT_EQ(controller->FindEvent("Broken"), nullptr);
    EXPECT_EQ(controller->FindEvent("AfterBroken"), nullptr);
    // Later, Exact, OnePart, ThreeParts, Music and Stop make six. Events read before the bad value
    // are kept, while Broken itself and everything after it are dropped.
    EXPECT_EQ(controller->eventCount(), 6);

    // A fixed pitch gives exactly that pitch; a range gives pitches inside it.
    for (int i = 0; i < 10; ++i) {
        SoundController::FireEvent("Exact", -1);
        EXPECT_FLOAT_EQ(Engine::AudioLog::entries().back().pitch, 1.2f);
        SoundController::FireEvent("Later", -1);
        const float ranged = Engine::AudioLog::entries().back().pitch;
        EXPECT_GE(ranged, 0.9f);
        EXPECT_LE(ranged, 1.1f);
        Step();
    }
}

TEST_F(SoundEventsTest, AMissingOrMalformedListLoadsNothingAndFiringReturnsTheIdGiven) {
    EXPECT_EQ(SoundController::FireEvent("Found_Secret", 42), 42);  // no controller at all
    MakeManager();
    SoundController* controller = MakeController({});
    EXPECT_TRUE(log().Contains("Unable to find SoundEvents.xml in the Resources folder", Engine::LogLevel::Error));
    EXPECT_EQ(controller->eventCount(), 0);
    // A controller with no events treats the id as having no controller does: it comes back
    // unchanged, here with a warning as well.
    EXPECT_EQ(SoundController::FireEvent("Found_Secret", 7), 7);
    EXPECT_TRUE(log().Contains("Warning: Firing sound event that doesn't exist - Found_Secret", Engine::LogLevel::Warning));

    // PlaySound is not closed before Events ends, so the text is not well-formed XML. The whole
    // document is refused, and not even the event A is made.
    Engine::Resources::AddText("Broken", "<Events><PlaySound name=\"A\"></Events>");
    controller->DeserializeSoundEvents("Broken");
    EXPECT_EQ(controller->eventCount(), 0);
}

TEST_F(SoundEventsTest, IdsStartAboveTheCounterAndAPlayStepsThroughItsBank) {
    Engine::Resources::AddText("SoundEvents", R"(<Events><PlaySound name="Shot" sound="Shots" /></Events>)");
    MakeManager();
    SoundLibrary* library = MakeLibrary("Weapons", {{"Shots", {"A", "B", "C"}}});
    SoundController* controller = MakeController({library});
    // Reading the list already takes the bank's first clip for the event. Firing moves on before
    // it plays, so A is not the first clip heard.
    EXPECT_EQ(controller->FindEvent("Shot")->clip->name(), "A");

    std::vector<std::string> played;
    int lastId = 0;
    // Loading took A, so the four plays give B, C, then A again after the wrap, then B. Their ids
    // run from 100001 to 100004.
    for (int i = 0; i < 4; ++i) {
        const int id = SoundController::FireEvent("Shot", -1);
        EXPECT_EQ(id, 100001 + i);
        lastId = id;
        played.push_back(Engine::AudioLog::entries().back().clip);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"B", "C", "A", "B"}));
    EXPECT_NE(SoundController::GetAudioChannel(lastId), nullptr);

    // Reading the list again takes one more clip of the bank.
    controller->AddLibraries({});
    SoundController::FireEvent("Shot", -1);
    // The last play was B. Reading the list again took C for the event, and firing stepped on to
    // A; without the second read this would be C.
    EXPECT_EQ(Engine::AudioLog::entries().back().clip, "A");
}

TEST_F(SoundEventsTest, TheSecondElementOfANameOnlyChangesTheClip) {
    Engine::Resources::AddText("SoundEvents", R"(<Events>
        <PlaySound name="Door" sound="Creak" volume="0.3" />
        <PlaySound name="Door" sound="Slam" volume="0.9" />
    </Events>)");
    MakeManager();
    SoundController* controller = MakeController({MakeLibrary("Doors", {{"Creak", {"Creak1"}}, {"Slam", {"Slam1"}}})});
    SoundEvent* door = controller->FindEvent("Door");
    ASSERT_NE(door, nullptr);
    // The clip comes from Slam while the sound name and volume stay as the first element set them,
    // so soundName does not have to name the bank that holds the current clip.
    EXPECT_EQ(door->clip->name(), "Slam1");
    EXPECT_EQ(door->soundName, "Creak");
    EXPECT_FLOAT_EQ(door->volume, 0.3f);
}

TEST_F(SoundEventsTest, MusicStopsFreeTheChannelAndFadesKeepTheId) {
    Engine::Resources::AddText("SoundEvents", R"(<Events>
        <StartMusic name="Start" sound="Theme" fadeTime="0" startEndVolume="1,1" />
        <FadeMusic name="Quiet" fadeTime="0.5" targetVolume="0" />
        <StopMusic name="Stop" fadeTime="0.5" />
    </Events>)");
    TovikSoundManager* manager = MakeManager(4);
    MakeController({MakeLibrary("Music", {{"Theme", {"Theme1"}}})});
    const int id = SoundController::FireEvent("Start", -1);
    AudioChannelPtr channel = SoundController::GetAudioChannel(id);
    ASSERT_NE(channel, nullptr);

    // A fade event returns -1, but the id given to it stays valid. The channel remains a music
    // channel even at volume 0, so it can be faded again or stopped later.
    EXPECT_EQ(SoundController::FireEvent("Quiet", id), -1);
    Step(60);
    EXPECT_FLOAT_EQ(channel->m_source->volume(), 0);
    EXPECT_EQ(SoundController::GetAudioChannel(id), channel);
    EXPECT_EQ(manager->m_musicChannels.size(), 1u);

    // Stopping forgets the id at once, while the channel itself is still fading. It reaches the
    // free list only after the half-second fade, which the 60 frames below outlast.
    EXPECT_EQ(SoundController::FireEvent("Stop", id), -1);
    EXPECT_EQ(SoundController::GetAudioChannel(id), nullptr);
    Step(60);
    EXPECT_TRUE(manager->m_musicChannels.empty());
    EXPECT_EQ(manager->m_freeChannels.size(), 4u);

    // The id was dropped by the first stop, so a second one finds nothing and only warns. The id
    // 555 further down was not handed out at all and ends the same way.
    EXPECT_EQ(SoundController::FireEvent("Stop", id), -1);
    EXPECT_TRUE(log().Contains("Trying to stop music that hasn't been stored: Stop", Engine::LogLevel::Warning));
    EXPECT_EQ(SoundController::FireEvent("Quiet", 555), -1);
    EXPECT_TRUE(log().Contains("Trying to fade music that hasn't been stored: Quiet", Engine::LogLevel::Warning));
}

TEST_F(SoundEventsTest, ALoopStoppedWithEverySoundLosesItsIdSoItCannotStopTheChannelsNextSound) {
    Engine::Resources::AddText("SoundEvents", R"(<Events>
        <StartSoundLoop name="Hum_Start" sound="Hum" />
        <StopSoundLoop name="Hum_Stop" />
        <PlaySound name="Bang" sound="Bang" />
    </Events>)");
    // With a single channel in the pool, Bang has to reuse the one that Hum was playing on.
    TovikSoundManager* manager = MakeManager(1);
    MakeController({MakeLibrary("Props", {{"Hum", {"Hum1"}}, {"Bang", {"Bang1"}}})});
    const int loop = SoundController::FireEvent("Hum_Start", -1);
    Step();
    EXPECT_NE(SoundController::GetAudioChannel(loop), nullptr);

    manager->StopAllSounds(false);
    Step();  // the channel goes back to the pool, and the loop's id goes with it
    EXPECT_EQ(SoundController::GetAudioChannel(loop), nullptr);
    const int bang = SoundController::FireEvent("Bang", -1);
    AudioChannelPtr bangChannel = SoundController::GetAudioChannel(bang);
    ASSERT_NE(bangChannel, nullptr);
    // The old loop id no longer leads to a channel. If it did, this would silence Bang, which now
    // plays on that same channel.
    EXPECT_EQ(SoundController::FireEvent("Hum_Stop", loop), -1);
    EXPECT_TRUE(bangChannel->m_source->isPlaying());
    EXPECT_TRUE(log().Contains("Trying to stop a SFX loop that hasn't been stored: Hum_Stop"));
}

TEST_F(SoundEventsTest, AStaleIdStopsNothingEvenBeforeTheCleanUpRuns) {
    Engine::Resources::AddText("SoundEvents", R"(<Events>
        <StartSoundLoop name="Hum_Start" sound="Hum" />
        <StopSoundLoop name="Hum_Stop" />
    </Events>)");
    TovikSoundManager* manager = MakeManager(1);
    MakeController({MakeLibrary("Props", {{"Hum", {"Hum1"}}})});
    const int first = SoundController::FireEvent("Hum_Start", -1);
    AudioChannelPtr channel = SoundController::GetAudioChannel(first);
    ASSERT_NE(channel, nullptr);
    // The channel comes back to the pool and is handed out again within one frame.
    manager->StopChannel(channel);
    // Moves the channel from the used list to the free list by hand. Calling Step would do it too,
    // but would also drop the first id, and the test needs that id still unremoved.
    std::erase(manager->m_usedChannels, channel);
    manager->m_freeChannels.push_back(channel);
    const int second = SoundController::FireEvent("Hum_Start", -1);
    // Both ids were given out for this one channel object, so comparing channels cannot tell them
    // apart. Only the newer id may stop it.
    ASSERT_EQ(SoundController::GetAudioChannel(second), channel);
    SoundController::FireEvent("Hum_Stop", first);
    EXPECT_TRUE(channel->m_source->isPlaying());
    SoundController::FireEvent("Hum_Stop", second);
    EXPECT_FALSE(channel->m_source->isPlaying());
}

TEST_F(SoundEventsTest, StartingWithNoFreeChannelStillGivesAnIdThatTheCleanUpDrops) {
    Engine::Resources::AddText("SoundEvents", R"(<Events><StartSoundLoop name="Hum_Start" sound="Hum" />
        <StopSoundLoop name="Hum_Stop" /></Events>)");
    // A pool of zero channels makes every request for one fail.
    MakeManager(0);
    MakeController({MakeLibrary("Props", {{"Hum", {"Hum1"}}})});
    const int id = SoundController::FireEvent("Hum_Start", -1);
    EXPECT_EQ(id, 100001);
    // The id takes up an entry although no channel stands behind it. The next frame's clean-up
    // removes the entry, and a later stop then reports an id that isn't stored.
    EXPECT_EQ(SoundEvent::channelRefCount(), 1);
    Step();
    EXPECT_EQ(SoundEvent::channelRefCount(), 0);
    SoundController::FireEvent("Hum_Stop", id);
    EXPECT_TRUE(log().Contains("hasn't been stored"));
}

TEST_F(SoundEventsTest, RemovingALibraryTakesOutItsOwnBanksNotOnesSharingTheirNames) {
    SoundLibrary* base = MakeLibrary("Base", {{"Door", {"BaseDoor"}}, {"Step", {"BaseStep"}}});
    SoundLibrary* cutscene = MakeLibrary("Cutscene", {{"Door", {"CutsceneDoor"}}, {"Boom", {"Boom1"}}});
    base->MergeLibraries({cutscene});
    // Merging keeps both banks called Door, giving two plus two. A lookup by name finds the
    // library's own bank before the merged one.
    ASSERT_EQ(base->banks().size(), 4u);
    EXPECT_EQ(base->GetSoundFromLibrary("Door")->name(), "BaseDoor");
    base->RemoveLibrary(cutscene);
    // Removal goes by the bank objects of the given library. Going by name would also take out the
    // base's own Door and leave one bank.
    ASSERT_EQ(base->banks().size(), 2u);
    EXPECT_EQ(base->GetSoundFromLibrary("Door")->name(), "BaseDoor");
    EXPECT_EQ(base->GetSoundFromLibrary("Boom"), nullptr);
    EXPECT_NE(base->GetSoundFromLibrary("Step"), nullptr);

    SoundBank empty;
    EXPECT_EQ(empty.GetRandomClip(), nullptr);
    // Each remaining bank holds one clip, so 0 is the sole valid index. One past the end and a
    // negative index both give null.
    EXPECT_EQ(base->banks()[0]->GetClip(1), nullptr);
    EXPECT_EQ(base->banks()[0]->GetClip(-1), nullptr);
}

TEST_F(SoundEventsTest, FloatListsSplitAtEveryComma) {
    std::vector<float> values;
    // A space after a comma is accepted. An empty part, a part that isn't a number and nan each
    // make the whole list fail.
    EXPECT_TRUE(SoundEvent::GetFloatValues("0.5, 1,-2", values));
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f, -2.0f}));
    EXPECT_FALSE(SoundEvent::GetFloatValues("0.5,,1", values));
    EXPECT_FALSE(SoundEvent::GetFloatValues("1,x", values));
    EXPECT_FALSE(SoundEvent::GetFloatValues("nan", values));
}

}  // namespace
