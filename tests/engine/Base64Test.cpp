// Base64: the RFC 4648 vectors both ways, every byte value, skipped white space and the texts that must be refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Base64.h"

namespace {

using Engine::Base64;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64Test, Rfc4648VectorsBothWays) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(Base64::Encode(Bytes(c.plain)), c.encoded);
        std::vector<std::uint8_t> decoded;
        std::string error;
        ASSERT_TRUE(Base64::Decode(c.encoded, decoded, error)) << error;
        EXPECT_EQ(decoded, Bytes(c.plain));
    }
}

TEST(Base64Test, EveryByteValueAtEveryAlignmentRoundTrips) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    for (std::size_t length = all.size() - 2; length <= all.size(); ++length) {
        const std::vector<std::uint8_t> bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string text = Base64::Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        std::vector<std::uint8_t> decoded;
        std::string error;
        ASSERT_TRUE(Base64::Decode(text, decoded, error)) << error;
        EXPECT_EQ(decoded, bytes);
    }
}

TEST(Base64Test, WhiteSpaceAnywhereIsSkipped) {
    std::vector<std::uint8_t> decoded;
    std::string error;
    ASSERT_TRUE(Base64::Decode(" Zm9v\r\nYm\tE= \n", decoded, error)) << error;
    EXPECT_EQ(decoded, Bytes("fooba"));
}

TEST(Base64Test, MalformedTextIsRefusedWithAReason) {
    const char* cases[] = {
        "Zm9",       // not whole groups of four
        "Zm9*",      // outside the alphabet
        "Zm9v-_==",  // the URL-safe alphabet is another encoding
        "Zg=a",      // data after padding
        "Z===",      // three padding characters
        "Zg==Zm8=",  // a second group after padding
        "====",
        "Zm9v\x80",  // a byte that is no character of the alphabet
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::vector<std::uint8_t> decoded = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(Base64::Decode(text, decoded, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(decoded.empty()) << "a refused text yields no bytes";
    }
}

}  // namespace
