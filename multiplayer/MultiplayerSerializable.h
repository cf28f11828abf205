// MultiplayerSerializable: the state routine a view's observed component gives to carry its state between peers.
#pragma once

class MultiplayerBuffer;

// In Writing mode the routine writes its state; in Reading mode it reads the same values in the same order and
// applies them only when !buffer.readFailed(), so a short or hostile packet changes nothing.
class MultiplayerSerializable {
public:
    virtual ~MultiplayerSerializable() = default;
    virtual void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) = 0;
};
