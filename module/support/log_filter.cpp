#include "support/log_filter.h"

namespace LumoLogManager {

void InsertLogFilterToken(LogFilterNode& root, std::string_view token) {
    LogFilterNode* node = &root;
    for (char c : token) {
        auto& child = node->children[static_cast<unsigned char>(c)];
        if (!child) child = std::make_unique<LogFilterNode>();
        node = child.get();
    }
    node->terminal = true;
}

std::unique_ptr<LogFilterNode> BuildLogFilter(std::string_view filter) {
    if (filter.empty()) return nullptr;
    auto root = std::make_unique<LogFilterNode>();
    size_t start = 0;
    for (;;) {
        size_t bar = filter.find('|', start);
        InsertLogFilterToken(*root, filter.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return root;
}

bool MatchLogFilter(const LogFilterNode& root, std::string_view message) {
    size_t bracket = message.find(']');
    if (bracket == std::string_view::npos || message.size() - bracket < 2) return false;
    const LogFilterNode* node = &root;
    if (node->terminal) return true;
    for (char c : message.substr(bracket + 2)) {
        auto child = node->children.find(static_cast<unsigned char>(c));
        if (child == node->children.end()) return false;
        node = child->second.get();
        if (node->terminal) return true;
    }
    return false;
}

}  // namespace LumoLogManager
