// TextAsset: the contents of a text file under Resources/ (.txt, .xml or .json).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Object.h"

namespace Engine {

class TypeInfo;

class TextAsset : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(std::string contents) : _contents(std::move(contents)) {}

    // The file's contents as text, byte for byte (UTF-8 by convention; nothing is decoded or stripped).
    const std::string& text() const { return _contents; }
    // The same contents as bytes.
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(_contents.data()), _contents.size()};
    }

    static const TypeInfo& Type();

private:
    std::string _contents;
};

}  // namespace Engine
