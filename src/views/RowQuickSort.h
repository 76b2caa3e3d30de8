#pragma once
// The file list's sort: a recursive quicksort over rows first..last with the
// middle row's key as pivot. Rows whose keys are the same are never swapped
// with each other, so a sort never reorders rows that look alike.

#include <utility>
#include <vector>

namespace tamsire::views {

// `keys[r]` is row r's key. `less(a, b)` orders keys; `differ(a, b)` decides
// whether two rows are worth swapping; `swapRows(a, b)` swaps rows a and b
// (the caller's rows and the keys alike).
template <class Key, class Less, class Differ, class SwapRows>
void RowQuickSort(const std::vector<Key>& keys, int first, int last, bool ascending, Less less, Differ differ,
                  SwapRows swapRows) {
    // The two halves of a pass never overlap, so looping on the larger half
    // and recursing on the smaller gives the same result with a stack depth
    // of log n, whatever the data.
    while (first < last) {
        const Key pivot = keys[(first + last) / 2];
        int i = first, j = last;
        while (j >= i) {
            if (ascending) {
                while (i < last && less(keys[i], pivot)) ++i;
                while (j > first && less(pivot, keys[j])) --j;
            } else {
                while (i < last && less(pivot, keys[i])) ++i;
                while (j > first && less(keys[j], pivot)) --j;
            }
            if (j >= i) {
                if (differ(keys[i], keys[j])) swapRows(i, j);
                ++i;
                --j;
            }
        }
        if (j - first < last - i) {
            if (first < j) RowQuickSort(keys, first, j, ascending, less, differ, swapRows);
            first = i;
        } else {
            if (i < last) RowQuickSort(keys, i, last, ascending, less, differ, swapRows);
            last = j;
        }
    }
}

}  // namespace tamsire::views
