// The headless game's entry point.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto options = RunnerOptions::Parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "game: %s\n\n%s", error.c_str(), RunnerOptions::Usage());
        return 2;
    }
    if (options->help) {
        std::printf("%s", RunnerOptions::Usage());
        return 0;
    }
    return Runner::Run(*options);
}
