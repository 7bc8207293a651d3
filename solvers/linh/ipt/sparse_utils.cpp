/*
 * Both searches replace recursion with a stack indexed by head, saving a scan position per level
 * so that a column resumes where it left off after a deeper level returns. Visit marks are
 * compared with a caller-supplied number, so a new number starts a fresh search without clearing
 * the array.
 */
#include "solvers/linh/ipt/sparse_utils.h"

namespace linh::ipt {

int DepthFirstSearch(int j, const int* Ap, const int* Ai, const int* jmap, int top, int* xi, int* marked, int marker,
                     int* pstack) {
    int head = 0;
    xi[0] = j;
    while (head >= 0) {
        const int node = xi[head];
        const int col = jmap != nullptr ? jmap[node] : node;
        // A node seen again after its successor finishes is already marked, which keeps its saved
        // scan position from being reset.
        if (marked[node] != marker) {
            marked[node] = marker;
            pstack[head] = col >= 0 ? Ap[col] : 0;
        }
        bool done = true;
        if (col >= 0) {
            const int end = Ap[col + 1];
            for (int p = pstack[head]; p < end; p++) {
                const int i = Ai[p];
                if (marked[i] == marker) continue;
                pstack[head] = p + 1;
                xi[++head] = i;
                done = false;
                break;
            }
        }
        if (done) {
            // The output grows down while the stack shrinks, so a finished node may overwrite its
            // own stack slot.
            xi[--top] = node;
            head--;
        }
    }
    return top;
}

bool AugmentingPath(int k, const int* Ap, const int* Ai, int* jmatch, int* cheap, int* marked, int* istack, int* jstack,
                    int* pstack) {
    int head = 0;
    jstack[0] = k;
    while (head >= 0) {
        const int c = jstack[head];
        const int end = Ap[c + 1];
        if (marked[c] != k) {
            marked[c] = k;
            int p = cheap[c];
            int free_row = -1;
            for (; p < end; p++) {
                if (jmatch[Ai[p]] == -1) {
                    free_row = Ai[p];
                    p++;
                    break;
                }
            }
            // This position only moves forward, which is valid only while matched rows never
            // become free again.
            cheap[c] = p;
            if (free_row >= 0) {
                istack[head] = free_row;
                // If column 2 reaches row 0, held by column 0, and column 0 finds row 1 free, row
                // 1 goes to column 0 and row 0 to column 2.
                for (int d = head; d >= 0; d--) jmatch[istack[d]] = jstack[d];
                return true;
            }
            pstack[head] = Ap[c];
        }
        int p = pstack[head];
        for (; p < end; p++) {
            const int i = Ai[p];
            // Rows before cheap[c] were matched when the cheap scan passed them and
            // stay matched, so no free row (-1) is met here.
            if (jmatch[i] >= 0 && marked[jmatch[i]] != k) break;
        }
        if (p < end) {
            pstack[head] = p + 1;
            istack[head] = Ai[p];
            jstack[head + 1] = jmatch[Ai[p]];
            head++;
        } else {
            // A dead end leaves jmatch untouched, and the column stays marked so this search won't
            // enter it again.
            head--;
        }
    }
    return false;
}

}  // namespace linh::ipt
