#pragma once
// A contents node's path for a table: its names from the category down,
// joined by "/" (the root above the categories left out). Written once for
// a data folder's nodes and a shelf's, which share the parent/level/name shape.
#include "textstore/code_converter.h"

#include <string>
#include <vector>

namespace vesk {

template <class Node>
std::string JoinedNodePath(const Node& node)
{
    std::vector<const Node*> chain;
    for (const Node* at = &node; at && at->level >= 1; at = at->parent)
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += '/';
        Utf16ToUtf8((*it)->name, path, true);
    }
    return path;
}

} // namespace vesk
