// The binary implication graph: equivalent literals found as strongly
// connected components, and a randomised search for hidden literals,
// hidden tautologies and failed literals. Every search uses an explicit
// stack, so no recursion grows with the size of a component.
#include <algorithm>
#include <random>

#include "core/services/log.h"
#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

namespace {

// A clause (a ∨ b) is the pair of implications ¬a → b and ¬b → a. Literals are numbered 2v and 2v
// + 1, so l ^ 1 is the negation of l.
bool binaryEdge(const ProblemInstance& in, const ClauseMP& c) { return c.lits.size() == 2; }

// Iterative depth-first search over `adj` from `start`, marking `mark`
// entries with `value`; `finish` gets nodes when done (post order) when
// `post` is set, else when first taken.
void dfs(const vec<vec<int>>& adj, int start, vec<int>& mark, int value, vec<int>& order, bool post) {
    vec<std::pair<int, std::size_t>> stack;
    if (mark[start] == value) return;
    mark[start] = value;
    if (!post) order.push_back(start);
    stack.emplace_back(start, 0);
    while (!stack.empty()) {
        // These references point into the stack and die when emplace_back reallocates it. That is
        // why child is a copy, next is advanced before the push and the loop continues right after
        // it.
        auto& [node, next] = stack.back();
        if (next < adj[node].size()) {
            const int child = adj[node][next++];
            if (mark[child] == value) continue;
            mark[child] = value;
            if (!post) order.push_back(child);
            stack.emplace_back(child, 0);
            continue;
        }
        if (post) order.push_back(node);
        stack.pop_back();
    }
}

}  // namespace

// Runs tryBIG once per component of the graph reached from the touched binary literals, and
// returns the sum of its results. Raising BIGstamp makes all literals count as unvisited without
// clearing the array.
int Preprocessor::doBIG(bool hidden) {
    log.startTechnique(Log::big_e);
    if (!log.requestTime(Log::big_e)) {
        log.stopTechnique(Log::big_e);
        return 0;
    }
    ++BIGstamp;
    const auto n = 2 * static_cast<std::size_t>(instance.vars);
    if (BIGlitStamp.size() < n) BIGlitStamp.resize(n, 0);
    if (BIGindex.size() < n) BIGindex.resize(n, 0);
    const vec<int> lits = instance.touchedList.getBinaryLiterals("BIG");
    int sum = 0;
    for (int b : lits) {
        if (!log.requestTime(Log::big_e)) break;
        if (static_cast<std::size_t>(b) >= BIGlitStamp.size()) continue;
        // tryBIG stamps the whole component of b, so later literals of the same component are
        // skipped. Variables with a nonzero labelMask stay out of the graph.
        if (BIGlitStamp[b] != BIGstamp && instance.labelMask[b >> 1] == 0) sum += tryBIG(b, hidden);
    }
    log.stopTechnique(Log::big_e);
    return sum;
}

// A check that nothing is left to do: it tries every literal instead of the touched ones and fails
// on the first nonzero result. It is not read-only, since tryBIG applies what it finds.
bool Preprocessor::doBIG2(bool hidden) {
    ++BIGstamp;
    log.startTechnique(Log::big_e);
    const auto n = 2 * static_cast<std::size_t>(instance.vars);
    if (BIGlitStamp.size() < n) BIGlitStamp.resize(n, 0);
    if (BIGindex.size() < n) BIGindex.resize(n, 0);
    for (int i = 0; i < 2 * instance.vars; ++i) {
        if (static_cast<std::size_t>(i) >= BIGlitStamp.size()) break;
        if (BIGlitStamp[i] == BIGstamp || instance.labelMask[i >> 1] != 0) continue;
        if (tryBIG(i, hidden) != 0) {
            ZB_LOG_AS(mxpr, error, "doBIG2", "fail BIG = %d", internal_to_dimacs(i));
            return false;
        }
    }
    log.stopTechnique(Log::big_e);
    return true;
}

// Collects the component of literal a, finds its strongly connected classes and merges each into
// one literal; without any class it may go on to hiddenSearch. Returns the number of variables
// merged away, or the result of hiddenSearch.
int Preprocessor::tryBIG(int a, bool hidden) {
    // The component: breadth first, closed under implications both ways.
    const auto need = instance.litClauses.size();
    if (BIGlitStamp.size() < need) BIGlitStamp.resize(need, 0);
    if (BIGindex.size() < need) BIGindex.resize(need, 0);
    vec<int> comp;
    vec<int> queue{a};
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int f = queue[head];
        // A literal can be queued several times before it is taken, so duplicates are dropped here
        // rather than at the push.
        if (BIGlitStamp[f] == BIGstamp) continue;
        BIGlitStamp[f] = BIGstamp;
        comp.push_back(f);
        for (int side = 0; side < 2; ++side) {
            const int l = side == 0 ? f : f ^ 1;
            for (int c : instance.litClauses[l]) {
                const ClauseMP& cl = instance.clauses[c];
                if (!binaryEdge(instance, cl)) continue;
                const int g = cl.lits[0] == l ? cl.lits[1] : cl.lits[0];
                if (g == l || instance.labelMask[g >> 1] != 0) continue;
                // A clause (f ∨ g) means ¬g → f, so ¬g is a predecessor of f; a clause (¬f ∨ g)
                // means f → g, so g is a successor. For the clause (4 ∨ 7) and f = 4 this queues
                // 6.
                queue.push_back(side == 0 ? g ^ 1 : g);
            }
        }
    }
    const std::size_t n = comp.size();
    // From here on the graph uses positions in comp. BIGindex maps a literal back to its position
    // and has meaning only for literals of this component.
    for (std::size_t k = 0; k < n; ++k) BIGindex[comp[k]] = static_cast<int>(k);
    vec<vec<int>> out(n);
    vec<vec<int>> in(n);
    for (std::size_t k = 0; k < n; ++k) {
        const int x = comp[k];
        for (int c : instance.litClauses[x ^ 1]) {
            const ClauseMP& cl = instance.clauses[c];
            if (!binaryEdge(instance, cl)) continue;
            const int y = cl.lits[0] == (x ^ 1) ? cl.lits[1] : cl.lits[0];
            if (instance.labelMask[y >> 1] == 0) out[k].push_back(BIGindex[y]);
        }
        for (int c : instance.litClauses[x]) {
            const ClauseMP& cl = instance.clauses[c];
            if (!binaryEdge(instance, cl)) continue;
            const int z = cl.lits[0] == x ? cl.lits[1] : cl.lits[0];
            if (instance.labelMask[z >> 1] == 0) in[k].push_back(BIGindex[z ^ 1]);
        }
    }
    vec<int> mark(n, 0);
    vec<int> finish;
    // First pass of Kosaraju's algorithm: the finishing order over forward edges. The second pass
    // takes the latest finished node first and follows the reversed edges, so each tree it grows
    // is exactly one strongly connected component. Marking with 2 instead of 1 saves resetting
    // mark.
    for (std::size_t k = 0; k < n; ++k) dfs(out, static_cast<int>(k), mark, 1, finish, true);
    vec<vec<int>> classes;
    for (std::size_t i = finish.size(); i-- > 0;) {
        const int s = finish[i];
        if (mark[s] == 2) continue;
        vec<int> scc;
        dfs(in, s, mark, 2, scc, false);
        if (scc.size() < 2) continue;
        for (int& x : scc) x = comp[x];
        classes.push_back(std::move(scc));
    }
    if (classes.empty()) {
        // Only a graph without cycles gets here, which hiddenSearch relies on when it drops
        // literals. The flag limits it to one component; nothing in this function clears it.
        if (hidden && n >= 2 && !BIGhiddenDone) {
            BIGhiddenDone = true;
            return hiddenSearch(comp, out, in);
        }
        return 0;
    }
    int result = 0;
    vec<int> doneVar(static_cast<std::size_t>(instance.vars), 0);
    for (vec<int>& cls : classes) {
        // Contraposition gives each class a mirror class of the negated literals. Merging one
        // settles both, so the mirror is skipped through its variables.
        if (doneVar[cls[0] >> 1] != 0) continue;
        std::sort(cls.begin(), cls.end());
        bool contradiction = false;
        // After sorting, 2v and 2v + 1 are neighbours, so comparing adjacent entries finds a
        // literal that is equivalent to its own negation.
        for (std::size_t i = 1; i < cls.size(); ++i) contradiction = contradiction || cls[i] == (cls[i - 1] ^ 1);
        if (contradiction) {
            for (int y : cls) {
                for (int l : {y, y ^ 1}) {
                    // A copy, so the loop does not depend on what removeClause does to the
                    // occurrence list.
                    const vec<int> list = instance.litClauses[l];
                    for (int c : list) {
                        if (instance.clauseRemoved[c] != 0) continue;
                        instance.removeClause(c);
                        log.removeClause(1);
                    }
                }
            }
            // Every clause on the class's variables is gone, and these two opposite units state
            // the contradiction in their place.
            instance.addClause({cls[0]}, {});
            instance.addClause({cls[0] ^ 1}, {});
            log.removeVariable(static_cast<int>(cls.size()) - 1);
            continue;
        }
        for (int x : cls) doneVar[x >> 1] = 1;
        // The smallest literal represents the class, and each other member l is rewritten to r, as
        // ¬l is to ¬r.
        const int r = cls[0];
        for (std::size_t i = 1; i < cls.size(); ++i) {
            const int l = cls[i];
            const vec<int> pos = instance.litClauses[l];
            const vec<int> neg = instance.litClauses[l ^ 1];
            for (int c : pos) instance.removeLiteralFromClause(l, c, true);
            for (int c : neg) instance.removeLiteralFromClause(l ^ 1, c, true);
            for (int c : pos) {
                // A clause that would hold both r and ¬r is a tautology and goes. For r = 4 and l
                // = 9 this removes (9 ∨ 5), the very implication 4 → 9; the loop over neg likewise
                // removes (8 ∨ 4), which is 9 → 4.
                if (instance.clauses[c].contains(r ^ 1)) {
                    instance.removeClause(c);
                    log.removeClause(1);
                } else if (!instance.clauses[c].contains(r)) {
                    instance.addLiteralToClause(r, c, true);
                }
            }
            for (int c : neg) {
                if (instance.clauses[c].contains(r)) {
                    instance.removeClause(c);
                    log.removeClause(1);
                } else if (!instance.clauses[c].contains(r ^ 1)) {
                    instance.addLiteralToClause(r ^ 1, c, true);
                }
            }
            // All occurrences of l were rewritten above, so trace has to record that its value
            // follows r.
            trace.setEqual(r, l);
        }
        log.removeVariable(static_cast<int>(cls.size()) - 1);
        result += static_cast<int>(cls.size()) - 1;
    }
    return result;
}

// Labels the graph with random depth-first trees so that reachability can be answered from a few
// numbers per node. A positive answer is always a real implication, while a negative one only says
// that this tree does not show it, hence the repeated tries.
int Preprocessor::hiddenSearch(const vec<int>& comp, const vec<vec<int>>& out, const vec<vec<int>>& in) {
    // The time is charged to big_h during the search and switched back to big_e before returning,
    // because the caller stops big_e.
    log.stopTechnique(Log::big_e);
    log.startTechnique(Log::big_h);
    const std::size_t n = comp.size();
    vec<std::pair<int, int>> sortedLits;
    for (std::size_t k = 0; k < n; ++k) sortedLits.emplace_back(comp[k], static_cast<int>(k));
    std::sort(sortedLits.begin(), sortedLits.end());
    vec<std::pair<int, int>> pairs;
    for (std::size_t i = 1; i < sortedLits.size(); ++i) {
        // Literals 2v and 2v + 1 both present: the pair holds the position of the negative one
        // first.
        if ((sortedLits[i - 1].first & 1) == 0 && sortedLits[i].first == sortedLits[i - 1].first + 1) {
            pairs.emplace_back(sortedLits[i].second, sortedLits[i - 1].second);
        }
    }
    vec<int> pre(n, 0);
    vec<int> post(n, 0);
    // The highest tree ancestor that the node implies along the tree path; the node itself if it
    // was entered by a forward edge.
    vec<int> impliedAnchor(n, 0);
    // The highest tree ancestor that implies the node along the tree path; the node itself if it
    // was entered by a reversed edge.
    vec<int> implyingAnchor(n, 0);
    vec<int> roots(n);
    for (std::size_t k = 0; k < n; ++k) roots[k] = static_cast<int>(k);
    int counter = 1;
    // One generator for the whole search.
    std::random_device device("/dev/urandom");
    std::mt19937 gen(device());
    auto shuffle = [&](auto first, auto last) {
        const auto m = static_cast<std::size_t>(last - first);
        if (m < 2) return;
        for (std::size_t i = 0; i + 1 < m; ++i) {
            std::uniform_int_distribution<std::size_t> dist(0, m - 1 - i);
            const std::size_t j = dist(gen);
            if (j != 0) std::swap(first[static_cast<std::ptrdiff_t>(i)], first[static_cast<std::ptrdiff_t>(i + j)]);
        }
    };
    // Nested pre and post numbers mean that x lies in the subtree of anc.
    auto below = [&](int anc, int x) { return pre[anc] <= pre[x] && post[x] <= post[anc]; };
    // Both anchors are then common ancestors of u and v, so their lowest common ancestor w lies on
    // both anchor paths, which gives u → w → v. For example, if u was entered from a root by a
    // reversed edge and v by a forward edge, both anchors are the root.
    auto isPath = [&](int u, int v) { return below(impliedAnchor[u], v) && below(implyingAnchor[v], u); };
    vec<std::pair<int, int>> hiddenLits;
    vec<int> hiddenTauts;
    vec<int> fixes;
    vec<int> visited(n, 0);
    struct frame {
        int node;
        vec<std::pair<int, bool>> children;  // (child, from the out-list)
        std::size_t next;
    };
    vec<frame> stack;
    const int tries = opt.BIG_tries;
    for (int t = 0; t < tries; ++t) {
        shuffle(roots.begin(), roots.end());
        std::fill(visited.begin(), visited.end(), 0);
        // Type 0 follows forward edges before reversed ones, type 1 the other way round, and type
        // 2 mixes them, so that different implications fall into the tree.
        const int type = t % 3;
        auto enter = [&](int node, int ia, int ja) {
            if (visited[node] != 0) return;
            visited[node] = 1;
            impliedAnchor[node] = ia;
            implyingAnchor[node] = ja;
            pre[node] = counter++;
            frame f{node, {}, 0};
            const vec<int>& first = type == 1 ? in[node] : out[node];
            const vec<int>& second = type == 1 ? out[node] : in[node];
            for (int c : first) f.children.emplace_back(c, type != 1);
            const auto split = static_cast<std::ptrdiff_t>(f.children.size());
            for (int c : second) f.children.emplace_back(c, type == 1);
            if (type == 2) {
                shuffle(f.children.begin(), f.children.end());
            } else {
                shuffle(f.children.begin(), f.children.begin() + split);
                shuffle(f.children.begin() + split, f.children.end());
            }
            stack.push_back(std::move(f));
        };
        for (int root : roots) {
            enter(root, root, root);
            while (!stack.empty()) {
                frame& f = stack.back();
                if (f.next < f.children.size()) {
                    const auto [child, fromOut] = f.children[f.next++];
                    // Copied first, because enter may push to the stack and leave f dangling.
                    const int node = f.node;
                    if (fromOut) {
                        enter(child, child, implyingAnchor[node]);
                    } else {
                        enter(child, impliedAnchor[node], child);
                    }
                    continue;
                }
                post[f.node] = counter++;
                stack.pop_back();
            }
        }
        for (const auto& [o, e] : pairs) {
            // ¬x → x forces x to be true, and x → ¬x forces it to be false.
            if (isPath(o, e)) {
                fixes.push_back(comp[e]);
            } else if (isPath(e, o)) {
                fixes.push_back(comp[o]);
            }
        }
        // BIGstamp is shared by all components of a round, so the stamp alone does not prove
        // membership; the index is checked against comp too.
        auto inComp = [&](int l) {
            return static_cast<std::size_t>(l) < BIGlitStamp.size() && BIGlitStamp[l] == BIGstamp &&
                   static_cast<std::size_t>(BIGindex[l]) < n && comp[BIGindex[l]] == l;
        };
        for (int x : comp) {
            for (int c : instance.litClauses[x]) {
                const ClauseMP& cl = instance.clauses[c];
                for (int y : cl.lits) {
                    // If x → y and both are in the clause, x adds nothing. As the graph has no
                    // cycles, a clause cannot lose all its literals this way.
                    if (y != x && inComp(y) && isPath(BIGindex[x], BIGindex[y])) hiddenLits.emplace_back(x, c);
                }
                // A binary clause is itself an edge of the graph and would justify its own
                // removal.
                if (cl.lits.size() < 3) continue;
                for (int z : cl.lits) {
                    // ¬z → x means that (z ∨ x) follows from the binary clauses, so any longer
                    // clause holding both is redundant.
                    if (z != x && inComp(z ^ 1) && isPath(BIGindex[z ^ 1], BIGindex[x])) hiddenTauts.push_back(c);
                }
            }
        }
    }
    int result = 0;
    // Changes are applied only after all tries, so that the clause lists stay fixed while they are
    // walked. Different tries find the same items, hence the sorting and removal of duplicates.
    std::sort(hiddenLits.begin(), hiddenLits.end());
    hiddenLits.erase(std::unique(hiddenLits.begin(), hiddenLits.end()), hiddenLits.end());
    std::sort(hiddenTauts.begin(), hiddenTauts.end());
    hiddenTauts.erase(std::unique(hiddenTauts.begin(), hiddenTauts.end()), hiddenTauts.end());
    std::sort(fixes.begin(), fixes.end());
    fixes.erase(std::unique(fixes.begin(), fixes.end()), fixes.end());
    for (const auto& [x, c] : hiddenLits) {
        // An earlier removal may have taken the clause or the literal already.
        if (instance.clauseRemoved[c] != 0 || !instance.clauses[c].contains(x)) continue;
        instance.removeLiteralFromClause(x, c, true);
        log.removeLiteral(1);
        ++result;
    }
    for (int c : hiddenTauts) {
        if (instance.clauseRemoved[c] != 0) continue;
        instance.removeClause(c);
        log.removeClause(1);
    }
    for (int l : fixes) {
        if (instance.isVarRemoved(l >> 1)) continue;
        const int r = setVariable(l >> 1, (l & 1) == 0);
        log.removeVariable(1);
        log.removeClause(r);
        ++result;
    }
    log.stopTechnique(Log::big_h);
    log.startTechnique(Log::big_e);
    return result;
}

}  // namespace mxpr
