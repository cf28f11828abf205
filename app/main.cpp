// The headless game's entry point.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
    // The results go out line by line, so they keep their order with the log lines when both go to one file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Runner::Main(std::vector<std::string>(argv + 1, argv + argc));
}
