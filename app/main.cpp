// The headless game's entry point.
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
    return Runner::Main(std::vector<std::string>(argv + 1, argv + argc));
}
