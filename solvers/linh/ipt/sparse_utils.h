#pragma once
// Graph searches on the column structure of a compressed-column matrix: the
// successors of column node j are the row indices stored in column j. Both
// are iterative and keep all their state in the caller's arrays.

namespace linh::ipt {

// Depth-first search from the unmarked node j. Nodes reached and not yet
// marked with `marker` are marked and written to xi[newtop .. top-1] in
// reverse order of completion (j at xi[newtop]); the new top is returned.
// With jmap given, node i has the successors of column jmap[i] (none when
// jmap[i] < 0). xi doubles as the search stack from position 0; pstack holds
// one scan position per stack level.
int DepthFirstSearch(int j, const int* Ap, const int* Ai, const int* jmap, int top, int* xi, int* marked, int marker,
                     int* pstack);

// One augmenting-path step of a maximum bipartite matching from column k.
// jmatch[i] is the column matched to row i, -1 for a free row, below -1 for a
// row outside the matching. cheap[j] is where column j's search for a free
// row resumes; marked[j] == k marks column j as visited by this search.
// istack, jstack and pstack have room for one more entry than rows. Returns
// true when the matching grew by one along the path found.
bool AugmentingPath(int k, const int* Ap, const int* Ai, int* jmatch, int* cheap, int* marked, int* istack, int* jstack,
                    int* pstack);

}  // namespace linh::ipt
