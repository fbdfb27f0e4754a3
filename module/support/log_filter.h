// The log filter: a byte trie of the "|"-separated tokens of the configured
// filter string. A line passes when one token is a prefix of the text that
// follows its first "] ", the end of its leading bracketed field.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace LumoLogManager {

struct LogFilterNode {
    std::unordered_map<unsigned char, std::unique_ptr<LogFilterNode>> children;
    bool terminal = false;
};

// Walks or creates one node per byte and marks the last one terminal; an
// empty token marks the root, which then passes every bracketed line.
void InsertLogFilterToken(LogFilterNode& root, std::string_view token);

// The trie of every token; null for an empty filter string, which filters
// nothing.
std::unique_ptr<LogFilterNode> BuildLogFilter(std::string_view filter);

bool MatchLogFilter(const LogFilterNode& root, std::string_view message);

}  // namespace LumoLogManager
