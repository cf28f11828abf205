// The audio folder's registration.
#pragma once

void RegisterAudioTypes();
