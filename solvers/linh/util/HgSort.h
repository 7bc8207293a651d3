#pragma once
// Ordering of small arrays inside the solver.
//
// The heap sorts work on 1-based arrays: n elements at positions 1..n, position 0 is neither read nor written; a
// payload array moves together with its keys. The decreasing heap keeps the largest values offered (with their
// indices) in a 1-based min-heap; position 0 of its index vector flags that positions 1..n are in heap order.
#include <vector>

#include "solvers/linh/util/HgVarType.h"

namespace linh {

// Offers (value, index) to a heap of at most `capacity` entries holding `count`; keeps the largest values (a value
// equal to the smallest kept one is rejected once the heap is full).
void addToDecreasingHeap(int& count, int capacity, std::vector<double>& values, std::vector<int>& indices, double value,
                         int index);
// Lists positions 1..count in decreasing order of value; builds the heap first unless indices[0] flags it.
void sortDecreasingHeap(int count, std::vector<double>& values, std::vector<int>& indices);

void maxheapsort(int* keys, int n);
void maxheapsort(int* keys, int* payload, int n);
void maxheapsort(double* keys, int* payload, int n);
void buildMaxheap(int* keys, int n);
void buildMaxheap(int* keys, int* payload, int n);
void buildMaxheap(double* keys, int* payload, int n);
void maxHeapsort(int* keys, int n);
void maxHeapsort(int* keys, int* payload, int n);
void maxHeapsort(double* keys, int* payload, int n);
void maxHeapify(int* keys, int i, int n);
void maxHeapify(int* keys, int* payload, int i, int n);
void maxHeapify(double* keys, int* payload, int i, int n);

// Whether the set is increasing (strictly with `strict`) and, when lower <= upper, lies in [lower, upper].
bool increasingSetOk(const std::vector<int>& set, int lower, int upper, bool strict);
bool increasingSetOk(const std::vector<double>& set, double lower, double upper, bool strict);

// Sorts the first `count` entries of `set` increasingly and writes each non-null data array, permuted the same
// way, to its result array.
void sortSetData(int count, std::vector<int>& set, const double* data0, const double* data1, const double* data2,
                 double* sorted_data0, double* sorted_data1, double* sorted_data2);
void sortSetData(int count, std::vector<int>& set, const HgVarType* data, HgVarType* sorted_data);

}  // namespace linh
