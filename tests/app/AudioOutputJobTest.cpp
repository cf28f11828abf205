// The mixed sound, as --audio-out writes it: each shot heard from the frame it fires and not before, the effect level
// scaling it, the pause silencing the level but not the menu, the split screen's second player's shots leaning to its
// side, and a move between the title's items clicking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/Runner.h"
#include "app/RunnerOptions.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Time.h"

namespace {

const std::filesystem::path Assets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

// A run's sound frame by frame: the energy of each side of each block, and what was played in each frame.
struct Heard {
    struct Block {
        int frame = 0;  // the engine frame at whose end the block was mixed: the time since the frame before
        double left = 0, right = 0;  // RMS of each side, 0 to 1
        int peak = 0;                // the largest sample's size, of either side
        int clipped = 0;             // samples at the 16 bits' limits, where the mix was held
    };
    std::vector<Block> blocks;
    std::vector<Engine::AudioLogEntry> plays;
    std::uint64_t fileFrames = 0;
    std::uint64_t mixedFrames = 0;

    // The run's largest sample and its samples held at the limits, over every block.
    int Peak() const {
        int peak = 0;
        for (const Block& b : blocks) peak = std::max(peak, b.peak);
        return peak;
    }
    int Clipped() const {
        int clipped = 0;
        for (const Block& b : blocks) clipped += b.clipped;
        return clipped;
    }
    const Block* At(int frame) const {
        for (const Block& b : blocks)
            if (b.frame == frame) return &b;
        return nullptr;
    }
    // The louder side's RMS over the frames first to last.
    double Loudness(int first, int last) const {
        double sum = 0;
        int count = 0;
        for (const Block& b : blocks)
            if (b.frame >= first && b.frame <= last) {
                sum += std::max(b.left, b.right);
                ++count;
            }
        return count ? sum / count : 0;
    }
    // The RMS of both sides together over the frames first to last: what is heard wherever it leans.
    double Energy(int first, int last) const {
        double sum = 0;
        int count = 0;
        for (const Block& b : blocks)
            if (b.frame >= first && b.frame <= last) {
                sum += std::sqrt((b.left * b.left + b.right * b.right) / 2);
                ++count;
            }
        return count ? sum / count : 0;
    }
    std::vector<int> FramesOf(const std::string& clipPrefix) const {
        std::vector<int> frames;
        for (const auto& play : plays)
            if (play.clip.rfind(clipPrefix, 0) == 0) frames.push_back(play.frame);
        return frames;
    }
};

class AudioOutputJobTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override {
        Engine::AudioOutput::OnBlock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // Plays the campaign with the script, the music level at 0 and the options' changes, mixing to a file.
    Heard Play(const std::string& script, float effectLevel = 1, int localPlayers = 1, const std::string& level = {},
               const std::string& job = "campaign", int frames = 0, float musicLevel = 0) {
        const std::filesystem::path scriptFile = _folder / ("script" + std::to_string(++_runs) + ".txt");
        std::ofstream(scriptFile) << script;
        RunnerOptions options;
        options.job = job;
        if (frames > 0) options.frames = frames;
        options.assetsFolder = Assets;
        options.dataFolder = _folder / ("data" + std::to_string(_runs));
        options.inputFile = scriptFile.string();
        options.localPlayers = localPlayers;
        options.level = level;
        options.musicLevel = musicLevel;
        options.effectLevel = effectLevel;
        options.logLevel = Engine::LogLevel::Error;
        options.audioOut = (_folder / ("mix" + std::to_string(_runs) + ".wav")).string();
        Heard heard;
        std::uint64_t seen = 0;
        Engine::AudioOutput::OnBlock([&heard, &seen](std::span<const std::int16_t> block) {
            Heard::Block b;
            b.frame = Engine::Time::frameCount();
            const std::size_t frames = block.size() / 2;
            heard.mixedFrames += frames;
            for (std::size_t i = 0; i < frames; ++i) {
                b.left += std::pow(block[2 * i] / 32768.0, 2);
                b.right += std::pow(block[2 * i + 1] / 32768.0, 2);
            }
            for (const std::int16_t sample : block) {
                const int size = std::abs(static_cast<int>(sample));
                b.peak = std::max(b.peak, size);
                if (size >= 32767) ++b.clipped;
            }
            b.left = std::sqrt(b.left / static_cast<double>(frames));
            b.right = std::sqrt(b.right / static_cast<double>(frames));
            heard.blocks.push_back(b);
            const auto& log = Engine::AudioLog::entries();
            const std::uint64_t total = Engine::AudioLog::totalCount();
            const std::uint64_t fresh = std::min<std::uint64_t>(total - seen, log.size());
            for (std::size_t i = log.size() - fresh; i < log.size(); ++i) heard.plays.push_back(log[i]);
            seen = total;
        });
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Runner::Run(options);  // the short scripts end far from an exit, so the walk itself is judged a failure
        _stdout = testing::internal::GetCapturedStdout();
        _stdout += testing::internal::GetCapturedStderr();
        Engine::AudioOutput::OnBlock(nullptr);
        std::vector<float> samples;
        std::string error;
        // Read back at the file's own rate, so its length is its frames.
        if (Engine::WavFile::Read(options.audioOut, Engine::AudioOutput::SampleRate, samples, error))
            heard.fileFrames = samples.size();
        return heard;
    }

    std::filesystem::path _folder;
    std::string _stdout;
    int _runs = 0;
};

// From the first frame of play the pistol is pulled for a second, three shots, then let go.
const char* const ShotScript =
    "1 device attach pad1 Wireless Controller\n"
    "2 wait playing\n"
    "60 fire pad1 on\n"
    "110 fire pad1 off\n"
    "200 wait playing\n";

constexpr double Floor = 0.002;  // RMS below which a block is silent: the dither of nothing

TEST_F(AudioOutputJobTest, EachShotIsHeardFromItsFrameAndScalesWithTheEffectLevel) {
    const Heard full = Play(ShotScript);
    const std::vector<int> shots = full.FramesOf("Shot_");
    ASSERT_GE(shots.size(), 2u) << _stdout;
    // The file holds every block, and the blocks the run's time on its simulated clock: 1/60 s a frame.
    EXPECT_EQ(full.fileFrames, full.mixedFrames);
    ASSERT_FALSE(full.blocks.empty());
    EXPECT_EQ(full.mixedFrames, full.blocks.size() * Engine::AudioOutput::SampleRate / 60);
    EXPECT_EQ(full.blocks.back().frame - full.blocks.front().frame + 1, static_cast<int>(full.blocks.size()));
    for (int shot : shots) {
        SCOPED_TRACE(shot);
        // A sound started in frame F is heard from F's time on, which the block mixed at the end of F+1 covers.
        const Heard::Block* before = full.At(shot);
        const Heard::Block* during = full.At(shot + 1);
        ASSERT_TRUE(before && during);
        EXPECT_GT(std::max(during->left, during->right), 10 * Floor);
        EXPECT_GT(std::max(during->left, during->right), 2 * std::max(before->left, before->right));
    }
    EXPECT_LT(full.Loudness(shots.front() - 30, shots.front()), Floor) << "nothing sounds before the first shot";

    const Heard half = Play(ShotScript, 0.5f);
    ASSERT_EQ(half.FramesOf("Shot_"), shots) << "the same seed plays the same shots";
    for (int shot : shots) {
        SCOPED_TRACE(shot);
        const double ratio = half.Loudness(shot + 1, shot + 6) / full.Loudness(shot + 1, shot + 6);
        EXPECT_NEAR(ratio, 0.5, 0.05);
    }
}

// In E1M1 the player walks into the end switch's volume, which sets off the alarm, then pauses with the pad's start
// and comes back a second later.
const char* const PauseScript =
    "1 device attach pad1 Wireless Controller\n"
    "150 wait open EntranceDoor\n"
    "215 device axis pad1 lefty 1\n"
    "270 device axis pad1 lefty 0\n"
    "270 device axis pad1 leftx -1\n"
    "300 device axis pad1 leftx 0\n"
    "400 device button pad1 command down\n"
    "401 device button pad1 command up\n"
    "402 wait paused\n"
    "460 device button pad1 command down\n"
    "461 device button pad1 command up\n"
    "540 wait playing\n";

TEST_F(AudioOutputJobTest, ThePauseSilencesTheLevelButNotTheMenu) {
    const Heard heard = Play(PauseScript, 1, 1, "E1M1");
    // The end switch sets off the siren's loop; then the pause stills the level and its menu comes in, with the menu
    // manager's sound, once the still of the level is taken.
    const std::vector<int> alarm = heard.FramesOf("Alarm_Siren");
    ASSERT_EQ(alarm.size(), 1u) << _stdout;
    int menuIn = -1;
    for (const auto& play : heard.plays)
        if (play.clip == "Menu_Move" && play.frame > alarm.front() && play.source.find("MenuManager") == 0) {
            menuIn = play.frame;
            break;
        }
    ASSERT_GT(menuIn, alarm.front() + 40) << "the pause menu came in with its sound";
    EXPECT_GT(heard.Loudness(alarm.front() + 5, alarm.front() + 40), 10 * Floor) << "the siren sounds";
    const Heard::Block* menu = heard.At(menuIn + 1);
    ASSERT_TRUE(menu);
    EXPECT_GT(std::max(menu->left, menu->right), 10 * Floor) << "the menu is heard over the pause";
    for (int frame = menuIn + 5; frame <= menuIn + 45; ++frame) {
        const Heard::Block* block = heard.At(frame);
        ASSERT_TRUE(block);
        EXPECT_LT(std::max(block->left, block->right), Floor) << "frame " << frame << " of the pause";
    }
    EXPECT_GT(heard.Loudness(menuIn + 70, menuIn + 110), 10 * Floor) << "the siren comes back after it";
}

// Two players share the screen: the second fires for a second, then the first.
const char* const SplitScript =
    "1 device attach pad1 Wireless Controller\n"
    "1 device attach pad2 Wireless Controller\n"
    "2 wait playing\n"
    "60 fire pad2 on\n"
    "110 fire pad2 off\n"
    "300 fire pad1 on\n"
    "350 fire pad1 off\n"
    "400 wait playing\n";

TEST_F(AudioOutputJobTest, TheSplitScreensPlayersAreHeardOnTheirSides) {
    const Heard heard = Play(SplitScript, 1, 2);
    const std::vector<int> shots = heard.FramesOf("Shot_");
    ASSERT_GE(shots.size(), 4u) << _stdout;
    // On the phone the two views sit side by side, the second player's on the left half: its shots lean left, the
    // first player's right.
    const int firstOfPlayerOne = shots.front() + 120;  // the script's second burst starts 240 frames after the first
    int right = 0, left = 0;
    for (int shot : shots) {
        SCOPED_TRACE(shot);
        const Heard::Block* block = heard.At(shot + 1);
        ASSERT_TRUE(block);
        if (shot < firstOfPlayerOne) {
            EXPECT_GT(block->left, 1.5 * block->right);
            ++left;
        } else {
            EXPECT_GT(block->right, 1.5 * block->left);
            ++right;
        }
    }
    EXPECT_GE(left, 2);
    EXPECT_GE(right, 2);
}

}  // namespace

// The title is up from frame 98 on; at 400 the down arrow moves its highlight from New Game to Multiplayer, and at 450
// the up arrow moves it back. At 500 the up arrow again, at the top of the list, where there is no item to move to.
const char* const MenuMoveScript =
    "400 key down down\n"
    "401 key up down\n"
    "450 key down up\n"
    "451 key up up\n"
    "500 key down up\n"
    "501 key up up\n";

TEST_F(AudioOutputJobTest, AMoveBetweenMenuItemsClicksInItsFrame) {
    const Heard heard = Play(MenuMoveScript, 1, 1, {}, "boot", 560);
    std::vector<int> clicks;
    for (const auto& play : heard.plays)
        if (play.clip == "Menu_Move" && play.frame > 300) clicks.push_back(play.frame);
    ASSERT_EQ(clicks, (std::vector<int>{400, 450})) << "one click for each move, none for the press toward no item\n"
                                                    << _stdout;
    EXPECT_LT(heard.Loudness(330, 400), Floor) << "the title is silent before the first move";
    for (int click : clicks) {
        SCOPED_TRACE(click);
        const Heard::Block* before = heard.At(click);
        const Heard::Block* during = heard.At(click + 1);
        ASSERT_TRUE(before && during);
        EXPECT_GT(std::max(during->left, during->right), 10 * Floor);
        EXPECT_GT(std::max(during->left, during->right), 2 * std::max(before->left, before->right));
    }
    EXPECT_LT(heard.Loudness(505, 560), Floor) << "the press toward no item is silent";
}

// In E1M2 the player steps through the entrance door and stands there without firing, in the corridor trooper's
// sight: the trooper's shots come from some way off, where only the level's quiet is heard before them.
const char* const StandInSightScript =
    "1 device attach pad1 Wireless Controller\n"
    "2 wait open EntranceDoor\n"
    "3 aim at EntranceDoor\n"
    "3 device axis pad1 lefty 1\n"
    "4 wait near EntranceDoor\n"
    "5 device axis pad1 lefty 0\n"
    "5 aim enemy\n"
    "300 wait playing\n";

TEST_F(AudioOutputJobTest, AnEnemysShotIsHeardFromItsFrame) {
    const Heard heard = Play(StandInSightScript, 1, 1, "E1M2");
    const std::vector<int> shots = heard.FramesOf("Enemy_Shot_Laser");
    ASSERT_FALSE(shots.empty()) << "the trooper's gun is heard firing\n" << _stdout;
    for (const auto& play : heard.plays)
        if (play.clip == "Enemy_Shot_Laser") {
            EXPECT_EQ(play.source.rfind("AudioChannel ", 0), 0u) << "played on one of the sound manager's channels";
            EXPECT_NE(play.position, (Engine::Vector3{0, 0, 0})) << "where the trooper stands, not at the origin";
        }
    // Its first shot is heard in the frame after it fires, well above what was heard the frame before, though it
    // comes from across the room.
    const Heard::Block* before = heard.At(shots.front());
    const Heard::Block* during = heard.At(shots.front() + 1);
    ASSERT_TRUE(before && during);
    EXPECT_GT(std::max(during->left, during->right), 10 * Floor);
    EXPECT_GT(std::max(during->left, during->right), 2 * std::max(before->left, before->right));
}

namespace {

std::string ReadScript(const std::string& name) {
    std::ifstream file(Assets / name);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

// In E1M1 the end switch sets off the siren, which loops through the fight on the way out: each trooper's shot
// heard alone over it (no other sound starting near it) stands out of the siren, which is a warning in the
// background, not a sound that hides what fires at the player.
TEST_F(AudioOutputJobTest, AnEnemysShotIsHeardOverTheSiren) {
    const Heard heard = Play(ReadScript("walk-to-exit.txt"), 1, 1, "E1M1");
    const std::vector<int> alarm = heard.FramesOf("Alarm_Siren");
    ASSERT_EQ(alarm.size(), 1u) << _stdout;
    int judged = 0;
    for (const int shot : heard.FramesOf("Enemy_Shot_")) {
        if (shot < alarm.front() + 10) continue;
        bool alone = true;
        for (const auto& play : heard.plays)
            if (play.frame != shot && play.frame > shot - 12 && play.frame < shot + 10 && !play.loop) alone = false;
        if (!alone) continue;
        SCOPED_TRACE(shot);
        ++judged;
        const double siren = heard.Energy(shot - 8, shot);
        const double both = heard.Energy(shot + 1, shot + 7);
        EXPECT_GT(siren, 10 * Floor) << "the siren sounds";
        EXPECT_GT(both, 1.5 * siren) << "the shot stands out of the siren";
    }
    EXPECT_GE(judged, 1) << "a trooper's shot heard alone over the siren\n" << _stdout;
}

// The E1M1 walk with its music, as a player hears it: the fight's shots, the troopers, the doors, the siren and the
// level's music together never reach the limits of the 16-bit samples, where the mix would be cut off.
TEST_F(AudioOutputJobTest, TheE1M1WalksMixNeverClips) {
    const Heard heard = Play(ReadScript("walk-to-exit.txt"), 1, 1, "E1M1", "campaign", 0, 1);
    ASSERT_GE(heard.FramesOf("Shot_").size(), 3u) << _stdout;
    ASSERT_EQ(heard.FramesOf("Alarm_Siren").size(), 1u);
    const int peak = heard.Peak();
    EXPECT_EQ(heard.Clipped(), 0);
    EXPECT_LT(peak, 32767 * 9 / 10) << "a tenth of the range kept free";
    EXPECT_GT(peak, 32767 / 10) << "the walk is heard";
}

// The whole campaign alone with its music, through the boss fight, where the shotgun's blasts hit the tanks and
// crawlers with many pellets at once: each blast starts an enemy's injury sound once, and the mix never reaches the
// limits of the 16-bit samples.
TEST_F(AudioOutputJobTest, TheCampaignsMixNeverClipsThroughTheBossFightsBlasts) {
    const Heard heard = Play(ReadScript("campaign-road.txt"), 1, 1, {}, "campaign", 0, 1);
    ASSERT_NE(_stdout.find("E1M3 in play"), std::string::npos) << _stdout;
    // Each frame's injury starts, by the source that played them.
    std::map<std::pair<int, std::string>, int> injuries;
    for (const auto& play : heard.plays)
        if (play.clip.rfind("Robot_Injured", 0) == 0) ++injuries[{play.frame, play.source}];
    const std::vector<int> blasts = heard.FramesOf("Shot_Shotgun");
    int hurtByBlasts = 0;
    for (const auto& [at, starts] : injuries) {
        SCOPED_TRACE(at.second + " in frame " + std::to_string(at.first));
        EXPECT_EQ(starts, 1);
        hurtByBlasts += std::count(blasts.begin(), blasts.end(), at.first) > 0;
    }
    EXPECT_GE(hurtByBlasts, 3) << "the shotgun's blasts hurt the enemies";
    const int peak = heard.Peak();
    EXPECT_EQ(heard.Clipped(), 0);
    EXPECT_LT(peak, 32767 * 9 / 10) << "a tenth of the range kept free";
}
