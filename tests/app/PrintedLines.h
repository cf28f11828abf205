// Whether lines come in a job's printed text in a given order, each after the one before it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline ::testing::AssertionResult LinesInOrder(const std::string& printed, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = printed.find(line, at);
        if (found == std::string::npos) return ::testing::AssertionFailure() << "\"" << line << "\" not in order";
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}
