#pragma once

#include <utility>
#include <vector>

// ParentPairs: the order in which parents hand their matrices and scales down to
// their children, for a node's instances and for a scene's nodes alike:
// breadth-first from every root, roots in list order, the children of each parent
// in list order. Items are 0 ... count - 1; parentOf(i) is i's parent (anything
// outside 0 ... count - 1, or i itself, is none) and isRoot(i) whether a walk
// starts at i. Each item has one parent, so it is reached at most once and the
// walk is linear in count; an item whose parent links name nothing or form a
// cycle is never reached and keeps its own matrix.
class ParentPairs {
public:
    template <class ParentOf, class IsRoot>
    static std::vector<std::pair<int, int>> inOrder(int count, ParentOf parentOf, IsRoot isRoot) {
        std::vector<std::pair<int, int>> pairs;
        if (count <= 0)
            return pairs;
        // firstChild[p], nextSibling[c]: the children of p in list order (-1 ends a list)
        std::vector<int> firstChild(static_cast<size_t>(count), -1);
        std::vector<int> nextSibling(static_cast<size_t>(count), -1);
        for (int c = count - 1; c >= 0; c--) {
            const int p = parentOf(c);
            if (p < 0 || p >= count || p == c)
                continue;
            nextSibling[static_cast<size_t>(c)] = firstChild[static_cast<size_t>(p)];
            firstChild[static_cast<size_t>(p)] = c;
        }
        std::vector<int> level;
        std::vector<int> next;
        for (int root = 0; root < count; root++) {
            if (!isRoot(root))
                continue;
            level.assign(1, root);
            while (!level.empty()) {
                next.clear();
                for (int p : level)
                    for (int c = firstChild[static_cast<size_t>(p)]; c != -1; c = nextSibling[static_cast<size_t>(c)]) {
                        pairs.emplace_back(p, c);
                        next.push_back(c);
                    }
                level.swap(next);
            }
        }
        return pairs;
    }
};
