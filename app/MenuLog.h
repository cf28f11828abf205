// MenuLog: prints a "menu: <from> -> <to>" line whenever a player's shown menu changes, for the runner's output.
#pragma once

#include <cstdio>

namespace MenuLog {

// From now on every menu manager's change of shown menu prints one line to out.
void Install(std::FILE* out);

}  // namespace MenuLog
