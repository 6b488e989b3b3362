/*
 * Builds seeded random posting-list collections and turns them into the flat source array of the
 * il interface. It also computes intersections by brute force and loads a RepairPost index with
 * its printed output captured. Each list is sorted and free of duplicates because its ids are
 * gathered in a std::set before being copied out.
 */
#include "tests/il_repair/collections.h"

#include <algorithm>
#include <random>
#include <set>

#include "tests/support/capture_output.h"

namespace repair_test {

Lists randomLists(unsigned int seed, unsigned int count, unsigned int universe) {
    std::mt19937 rng(seed);
    Lists lists;
    // below(n) draws from 0 to n-1 and returns 0 when n is 0, avoiding a modulo by zero.
    auto below = [&](unsigned int n) { return n == 0 ? 0u : static_cast<unsigned int>(rng() % n); };
    for (unsigned int i = 0; i < count; ++i) {
        std::set<unsigned int> ids;
        // i % 7 cycles through the seven kinds, so each kind appears once in every seven lists.
        switch (i % 7) {
            case 0:  // sparse random
                for (unsigned int k = below(40); k > 0; --k) ids.insert(below(universe));
                break;
            case 1: {  // evenly spaced
                const unsigned int step = 1 + below(5), start = below(step * 3);
                // Steps of 1 to 5 from a start below three steps, capped at 300 ids.
                for (unsigned int d = start; d < universe && ids.size() < 300; d += step) ids.insert(d);
                break;
            }
            case 2:  // dense
                for (unsigned int d = 0; d < universe; ++d)
                    if (below(3) == 0) ids.insert(d);
                break;
            case 3:  // a copy of a piece of an earlier list, shifted
                if (!lists.empty()) {
                    const auto& other = lists[below(static_cast<unsigned int>(lists.size()))];
                    const unsigned int shift = below(50);
                    for (unsigned int d : other)
                        if (d + shift < universe && below(8) != 0) ids.insert(d + shift);
                }
                break;
            case 4:  // one id: 0, the last document, or any
                // 0 about a third of the time, the last document about a third of the remaining
                // time, otherwise any id.
                ids.insert(below(3) == 0 ? 0 : below(3) == 0 ? universe - 1 : below(universe));
                break;
            case 5:  // empty
                break;
            default:  // medium random with short runs
                for (unsigned int k = below(60); k > 0; --k) {
                    const unsigned int start = below(universe);
                    // A run covers start+r for r from its length down to 1, so start itself is
                    // never inserted, and ids at or past universe are skipped.
                    for (unsigned int r = below(6); r > 0 && start + r < universe; --r) ids.insert(start + r);
                }
        }
        lists.emplace_back(ids.begin(), ids.end());
    }
    return lists;
}

std::vector<unsigned int> sourceArray(const Lists& lists, unsigned int universe) {
    // The header is the list count and the largest document id, universe - 1; each list follows as
    // its length, then its ids.
    std::vector<unsigned int> words{static_cast<unsigned int>(lists.size()), universe - 1};
    for (const auto& list : lists) {
        words.push_back(static_cast<unsigned int>(list.size()));
        words.insert(words.end(), list.begin(), list.end());
    }
    return words;
}

std::vector<unsigned int> intersection(const Lists& lists, const std::vector<unsigned int>& ids) {
    // The result starts as the first chosen list and narrows with each further one, so ids must
    // not be empty.
    std::vector<unsigned int> result = lists[ids[0]];
    for (size_t i = 1; i < ids.size(); ++i) {
        std::vector<unsigned int> next;
        std::set_intersection(result.begin(), result.end(), lists[ids[i]].begin(),
                              lists[ids[i]].end(), std::back_inserter(next));
        result.swap(next);
    }
    return result;
}

std::unique_ptr<RepairPost> loadQuietly(const std::string& base) {
    std::unique_ptr<RepairPost> post;
    capture_output([&] { post.reset(new RepairPost(const_cast<char*>(base.c_str()))); });
    return post;
}

}  // namespace repair_test
