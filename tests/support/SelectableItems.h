#pragma once
// The selection of a fake list source kept as a `selected` flag on each of its items: which are selected,
// and selecting some by index. Used by the fake grid sources of the views' tests and benchmarks.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace zelicon::test {

template <typename Items> std::vector<int> selectedIndicesOf(const Items &items)
{
    std::vector<int> result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].selected)
            result.push_back(int(i));
    }
    return result;
}

template <typename Items> void selectItems(Items &items, std::initializer_list<int> indices)
{
    for (int i : indices)
        items[std::size_t(i)].selected = true;
}

} // namespace zelicon::test
