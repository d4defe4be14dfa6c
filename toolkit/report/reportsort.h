// The sort of the report grid: a stable merge sort driven by a three-way
// comparison (negative, 0, positive). Item comparisons need not be
// consistent (an item may answer by its own sort priority alone, typed
// items answer 0 across types), so the sort relies on nothing but the
// answer it gets: any comparison leaves a permutation of the input, in
// O(n log n) comparisons. For a consistent comparison the order is the one
// std::stable_sort gives with "compare(a, b) < 0". Where every element
// has an unsigned key whose order is the comparison's, the radix sort
// below gives that order in a few passes over the elements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class T, class Compare>
void TKReportMergeSort(T* data, std::size_t count, Compare compare) {
  if (count < 2) return;
  constexpr std::size_t kRun = 16;
  // Short runs by insertion: an element moves left only past elements
  // that compare greater than it.
  for (std::size_t start = 0; start < count; start += kRun) {
    std::size_t end = start + kRun < count ? start + kRun : count;
    for (std::size_t i = start + 1; i < end; ++i) {
      T value = std::move(data[i]);
      std::size_t j = i;
      while (j > start && compare(value, data[j - 1]) < 0) {
        data[j] = std::move(data[j - 1]);
        --j;
      }
      data[j] = std::move(value);
    }
  }
  if (count <= kRun) return;
  std::vector<T> buffer(count);
  T* from = data;
  T* to = buffer.data();
  for (std::size_t width = kRun; width < count; width *= 2) {
    for (std::size_t left = 0; left < count; left += 2 * width) {
      std::size_t mid = left + width < count ? left + width : count;
      std::size_t right = left + 2 * width < count ? left + 2 * width : count;
      std::size_t a = left, b = mid, out = left;
      // The right element goes first only when it compares less: equal
      // elements keep their order.
      while (a < mid && b < right) {
        if (compare(from[b], from[a]) < 0) to[out++] = std::move(from[b++]);
        else to[out++] = std::move(from[a++]);
      }
      while (a < mid) to[out++] = std::move(from[a++]);
      while (b < right) to[out++] = std::move(from[b++]);
    }
    std::swap(from, to);
  }
  if (from != data) {
    for (std::size_t i = 0; i < count; ++i) data[i] = std::move(from[i]);
  }
}

// A stable sort of `count` elements by an unsigned 64-bit key (keyOf),
// least significant digit first, 11 bits a pass; a digit every element
// shares costs no pass. `scratch` holds room for `count` elements. Equal
// keys keep their order, as std::stable_sort by the key keeps it.
template <class T, class KeyOf>
void TKReportRadixSort(T* data, T* scratch, std::size_t count, KeyOf keyOf) {
  if (count < 2) return;
  constexpr int kBits = 11;
  constexpr int kDigits = (64 + kBits - 1) / kBits;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  std::vector<std::size_t> counts(kDigits * kBuckets, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t key = keyOf(data[i]);
    for (int d = 0; d < kDigits; ++d) ++counts[d * kBuckets + ((key >> (d * kBits)) & (kBuckets - 1))];
  }
  T* from = data;
  T* to = scratch;
  for (int d = 0; d < kDigits; ++d) {
    std::size_t* bucket = &counts[d * kBuckets];
    const std::uint64_t first = (keyOf(from[0]) >> (d * kBits)) & (kBuckets - 1);
    if (bucket[first] == count) continue;  // one digit for all: nothing moves
    std::size_t start = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      const std::size_t n = bucket[b];
      bucket[b] = start;
      start += n;
    }
    for (std::size_t i = 0; i < count; ++i) to[bucket[(keyOf(from[i]) >> (d * kBits)) & (kBuckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  if (from != data) std::copy(from, from + count, data);
}

// A vector of room for n elements: grown when short (new elements only
// are zeroed), let go when far larger than a sort needs.
template <class T>
T* TKReportRoom(std::vector<T>& v, std::size_t n) {
  if (v.size() > 4 * n + 4096) std::vector<T>().swap(v);
  if (v.size() < n) v.resize(n);
  return v.data();
}
