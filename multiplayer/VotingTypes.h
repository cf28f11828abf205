// The registration of the voting system's types.
#pragma once

void RegisterVotingTypes();
