/*
 * Keeps a table of weighted clauses with an occurrence list per literal, and tells named readers
 * what changed since their last request. The init functions load DIMACS literals and end in
 * base_init, which normalises the clauses and links them. Later edits go through link and unlink,
 * so that litClauses and the occ positions stay in step, and can append stamped events to
 * touchedList. That list stores bare indices and reads clause contents back from its owner when
 * asked. labelMask is separate state: clause edits leave it alone, so code that changes labels has
 * to update it too.
 */
#include "solvers/ziru/prepro/instance.h"

#include <algorithm>

namespace mxpr {

// ---------------------------------------------------------------- ClauseMP

ClauseMP::ClauseMP(const vec<int>& literals, const vec<weight_t>& w)
    : lits(literals), weights(w) {
    // A position of -1 means "not linked"; link fills in the real one.
    occ.assign(lits.size(), -1);
    updateHash();
}

// Literal l sets bit l mod 64, so 3 and 67 share bit 3. The bits of a subset lie inside those of
// its superset, so canSubsume can rule pairs out, but a passing test proves nothing. Has to run
// after each change to lits.
void ClauseMP::updateHash() {
    hash = 0;
    for (int l : lits) hash |= std::uint64_t{1} << (static_cast<unsigned>(l) & 63U);
}

// An empty vector falls through to true, while one ordinary entry is enough to make the clause
// soft.
bool ClauseMP::isHard() const {
    for (weight_t w : weights) {
        if (w != c_hard_weight) return false;
    }
    return true;
}

bool ClauseMP::isWeightless() const {
    // Empty stands for hard, not for zero, so such a clause is not weightless.
    if (weights.empty()) return false;
    for (weight_t w : weights) {
        if (w != 0) return false;
    }
    return true;
}

weight_t ClauseMP::weight(unsigned k) const {
    if (weights.empty()) return c_hard_weight;
    return k < weights.size() ? weights[k] : 0;
}

// On a clause that is hard through an empty vector the resize makes it soft: addWeight(5, 1)
// leaves {0, 5}.
void ClauseMP::addWeight(weight_t w, unsigned k) {
    if (k >= weights.size()) weights.resize(k + 1, 0);
    weights[k] += w;
}

void ClauseMP::setWeight(weight_t w, unsigned k) {
    if (k >= weights.size()) weights.resize(k + 1, 0);
    weights[k] = w;
}

// Walks back from the end to the insertion point: 5 put into {2, 7} lands at index 1. The occ slot
// goes in at the same index and stays -1 until the caller hands the returned index to link.
// Duplicates are not looked for.
std::size_t ClauseMP::addLiteral(int l) {
    std::size_t i = lits.size();
    while (i > 0 && lits[i - 1] > l) --i;
    lits.insert(lits.begin() + static_cast<std::ptrdiff_t>(i), l);
    occ.insert(occ.begin() + static_cast<std::ptrdiff_t>(i), -1);
    updateHash();
    return i;
}

// The occ slot goes away with the literal, so the clause must be unlinked from that literal's list
// first; afterwards its position is lost.
bool ClauseMP::removeLiteral(int l) {
    for (std::size_t i = 0; i < lits.size(); ++i) {
        if (lits[i] == l) {
            lits.erase(lits.begin() + static_cast<std::ptrdiff_t>(i));
            occ.erase(occ.begin() + static_cast<std::ptrdiff_t>(i));
            updateHash();
            return true;
        }
    }
    return false;
}

bool ClauseMP::contains(int l) const { return std::find(lits.begin(), lits.end(), l) != lits.end(); }

// --------------------------------------------------------- ProblemInstance

void ProblemInstance::init1(const vec<vec<int>>& cls, const vec<weight_t>& w,
                            weight_t top) {
    objectives = 1;
    clauses.clear();
    clauses.reserve(cls.size());
    for (std::size_t i = 0; i < cls.size(); ++i) {
        vec<weight_t> cw;
        // Clauses past the end of w count as hard.
        const weight_t wi = i < w.size() ? w[i] : top;
        if (wi < top) cw.push_back(wi);
        clauses.emplace_back(cls[i], cw);
    }
    base_init(top);
}

void ProblemInstance::init2(const vec<vec<int>>& cls,
                            const vec<std::pair<weight_t, weight_t>>& w, weight_t top) {
    objectives = 2;
    clauses.clear();
    clauses.reserve(cls.size());
    for (std::size_t i = 0; i < cls.size(); ++i) {
        vec<weight_t> cw;
        // One entry at or above top makes the clause hard for both objectives.
        if (i < w.size() && w[i].first < top && w[i].second < top) cw = {w[i].first, w[i].second};
        clauses.emplace_back(cls[i], cw);
    }
    base_init(top);
}

void ProblemInstance::init3(const vec<vec<int>>& cls,
                            const vec<vec<weight_t>>& w, weight_t top) {
    objectives = 0;
    clauses.clear();
    clauses.reserve(cls.size());
    for (std::size_t i = 0; i < cls.size(); ++i) {
        vec<weight_t> cw;
        if (i < w.size()) cw = w[i];
        // The label masks have room for 16 objectives; further entries are cut.
        if (cw.size() > 16) cw.resize(16);
        // The objective count is that of the longest weight row; shorter rows read as 0 for the
        // rest.
        objectives = std::max(objectives, static_cast<int>(cw.size()));
        clauses.emplace_back(cls[i], cw);
    }
    base_init(top);
}

void ProblemInstance::base_init(weight_t top) {
    excessVar = 0;
    int maxv = 0;
    for (const ClauseMP& c : clauses) {
        for (int x : c.lits) maxv = std::max(maxv, x < 0 ? -x : x);
    }
    // Even empty input gets one variable. Index 0 is therefore taken, addVar returns 1 or more,
    // and getExcessVar can use 0 for "none yet".
    vars = maxv == 0 ? 1 : maxv;
    for (ClauseMP& c : clauses) {
        // DIMACS 3 becomes 4 and -3 becomes 5.
        for (int& x : c.lits) x = x == 0 ? -1 : dimacs_to_internal(x);
        for (weight_t wk : c.weights) {
            // makeHard empties the vector being walked, so the loop has to stop at once.
            if (wk >= top) {
                c.makeHard();
                break;
            }
        }
        // Sets up the ascending, duplicate-free order that addLiteral and binary searches over
        // lits expect. occ and hash are rebuilt below because the constructor derived them from
        // DIMACS numbers.
        std::sort(c.lits.begin(), c.lits.end());
        c.lits.erase(std::unique(c.lits.begin(), c.lits.end()), c.lits.end());
        c.occ.assign(c.lits.size(), -1);
        c.updateHash();
    }
    labelMask.assign(static_cast<std::size_t>(vars), 0);
    litClauses.assign(2 * static_cast<std::size_t>(vars), {});
    clauseRemoved.assign(clauses.size(), 0);
    touchedList.init(vars);
    for (std::size_t c = 0; c < clauses.size(); ++c) {
        for (std::size_t i = 0; i < clauses[c].lits.size(); ++i) link(static_cast<int>(c), i);
    }
}

// The position is the list size before the push, which is the index the new entry gets.
void ProblemInstance::link(int c, std::size_t i) {
    ClauseMP& cl = clauses[c];
    vec<int>& list = litClauses[cl.lits[i]];
    cl.occ[i] = static_cast<int>(list.size());
    list.push_back(c);
}

// Needs occ[i] >= 0. Example: taking clause 9 out of {4, 9, 7} moves 7 into slot 1, giving {4, 7},
// and clause 7 then records position 1 for l. List order changes, so a loop over the list must not
// unlink from it while walking.
void ProblemInstance::unlink(int c, std::size_t i) {
    ClauseMP& cl = clauses[c];
    const int l = cl.lits[i];
    vec<int>& list = litClauses[l];
    const auto p = static_cast<std::size_t>(cl.occ[i]);
    const int last = list.back();
    list[p] = last;
    list.pop_back();
    cl.occ[i] = -1;
    // If c itself was last, the pop has already dropped it and no other record changes.
    if (last != c) {
        ClauseMP& moved = clauses[last];
        for (std::size_t j = 0; j < moved.lits.size(); ++j) {
            if (moved.lits[j] == l) {
                moved.occ[j] = static_cast<int>(p);
                break;
            }
        }
    }
}

// Order matters for the first entry, since labelWeight and updateLabelMask look at no other. Both
// exchanged clauses get their occ corrected.
void ProblemInstance::swapInList(int l, std::size_t i, std::size_t j) {
    vec<int>& list = litClauses[l];
    if (i == j) return;
    std::swap(list[i], list[j]);
    for (std::size_t k : {i, j}) {
        ClauseMP& cl = clauses[list[k]];
        for (std::size_t t = 0; t < cl.lits.size(); ++t) {
            if (cl.lits[t] == l) cl.occ[t] = static_cast<int>(k);
        }
    }
}

// Bits 0 to 15 of a mask belong to the positive literal and bits 16 to 31 to the negative one,
// with one bit per objective. Objective 2 on a negative literal is bit 18.
bool ProblemInstance::isLitLabel(int l) const {
    const std::uint32_t m = labelMask[l >> 1];
    return (l & 1) == 0 ? (m & 0xFFFFU) != 0 : (m >> 16) != 0;
}

bool ProblemInstance::isLitLabel(int l, int k) const {
    const std::uint32_t m = labelMask[l >> 1];
    const unsigned bit = static_cast<unsigned>(k) + ((l & 1) != 0 ? 16U : 0U);
    return ((m >> bit) & 1U) != 0;
}

bool ProblemInstance::isLabelClause(int c) const {
    const ClauseMP& cl = clauses[c];
    return !cl.isHard() && cl.lits.size() == 1 && isLitLabel(cl.lits[0]);
}

// Accepts a hard clause with exactly one literal over a labelled variable, provided that literal
// occurs in one list entry only.
bool ProblemInstance::isSimpleSoftClause(int c) const {
    const ClauseMP& cl = clauses[c];
    if (!cl.isHard() || cl.lits.empty()) return false;
    int found = -1;
    for (int l : cl.lits) {
        if (labelMask[l >> 1] != 0) {
            if (found >= 0) return false;
            found = l;
        }
    }
    return found >= 0 && litClauses[found].size() == 1;
}

// Gives 1 for a label on the positive literal, 2 for the negative one, and 0 both for no label and
// for labels on both sides.
int ProblemInstance::slabelPolarity(int v) const {
    const std::uint32_t m = labelMask[v];
    const bool lo = (m & 0xFFFFU) != 0;
    const bool hi = (m >> 16) != 0;
    if (lo && !hi) return 1;
    if (hi && !lo) return 2;
    return 0;
}

// Counts bits over both halves, so one objective labelled in both polarities adds 2.
int ProblemInstance::labelObjectives(int v) const {
    std::uint32_t m = labelMask[v];
    int n = 0;
    while (m != 0) {
        n += static_cast<int>(m & 1U);
        m >>= 1;
    }
    return n;
}

// Folds both halves and yields an index only if a single objective remains: with three objectives,
// 4 gives 2, while 3 gives -1.
int ProblemInstance::labelObjective(int v) const {
    const std::uint32_t b = (labelMask[v] >> 16) | (labelMask[v] & 0xFFFFU);
    if (b == 1) return 0;
    if (b == 2) return 1;
    for (int i = 2; i < objectives && i < 16; ++i) {
        if (b == (std::uint32_t{1} << i)) return i;
    }
    return -1;
}

weight_t ProblemInstance::labelWeight(int v, int k) const {
    const std::uint32_t m = labelMask[v];
    int l;
    if (((m >> k) & 1U) != 0) {
        l = 2 * v;
    } else if (((m >> (16 + k)) & 1U) != 0) {
        l = 2 * v + 1;
    } else {
        return 0;
    }
    // The weight is taken from the first clause in the list, so the label's soft clause has to
    // stay at position 0.
    if (static_cast<std::size_t>(l) >= litClauses.size() || litClauses[l].empty()) return 0;
    return clauses[litClauses[l][0]].weight(static_cast<unsigned>(k));
}

// Missing entries of a count as 0: {3, 2} dominates {3}, but {3} does not dominate {3, 1}. Equal
// vectors dominate each other.
bool ProblemInstance::wDominates(const vec<weight_t>& a, const vec<weight_t>& b) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        const weight_t ai = i < a.size() ? a[i] : 0;
        if (ai < b[i]) return false;
    }
    return true;
}

// Compares up to the longer length with 0 as filler, so {5} equals {5, 0}.
bool ProblemInstance::wEqual(const vec<weight_t>& a, const vec<weight_t>& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if ((i < a.size() ? a[i] : 0) != (i < b.size() ? b[i] : 0)) return false;
    }
    return true;
}

weight_t ProblemInstance::getWeightSum(int k) const {
    weight_t s = 0;
    for (std::size_t c = 0; c < clauses.size(); ++c) {
        if (clauseRemoved[c] == 0 && !clauses[c].isHard()) s += clauses[c].weight(static_cast<unsigned>(k));
    }
    return s;
}

vec<weight_t> ProblemInstance::getWeightSums() const {
    vec<weight_t> sums(static_cast<std::size_t>(objectives), 0);
    for (std::size_t c = 0; c < clauses.size(); ++c) {
        if (clauseRemoved[c] != 0 || clauses[c].isHard()) continue;
        const auto& w = clauses[c].weights;
        for (std::size_t i = 0; i < w.size() && i < sums.size(); ++i) sums[i] += w[i];
    }
    return sums;
}

int ProblemInstance::liveClauseCount() const {
    int n = 0;
    for (int r : clauseRemoved) n += r == 0 ? 1 : 0;
    return n;
}

// The literals must arrive ascending and without duplicates, since neither the constructor nor
// link sorts them. Growing `clauses` can move its elements, so references to clauses held by the
// caller do not survive this call.
int ProblemInstance::addClause(const vec<int>& lits, const vec<weight_t>& w) {
    const int c = static_cast<int>(clauses.size());
    clauses.emplace_back(lits, w);
    clauseRemoved.push_back(0);
    for (std::size_t i = 0; i < lits.size(); ++i) link(c, i);
    touchedList.modClause(c);
    return c;
}

// The clause keeps its literals and its index after removal. TouchedList expands the event from
// those literals later, and tryBCR reads them too.
void ProblemInstance::removeClause(int c) {
    touchedList.touchClause(c);
    clauseRemoved[c] = 1;
    removeClauseFromLitClauses(c);
}

// Unlinks from one list only: the clause still holds l, counts as live and logs no event.
void ProblemInstance::removeClauseFromLitClause(int c, int l) {
    ClauseMP& cl = clauses[c];
    for (std::size_t i = 0; i < cl.lits.size(); ++i) {
        if (cl.lits[i] == l && cl.occ[i] >= 0) {
            unlink(c, i);
            return;
        }
    }
}

void ProblemInstance::removeClauseFromLitClauses(int c) {
    ClauseMP& cl = clauses[c];
    for (std::size_t i = 0; i < cl.lits.size(); ++i) {
        // Entries already at -1 are skipped, so a repeated call changes nothing.
        if (cl.occ[i] >= 0) unlink(c, i);
    }
}

int ProblemInstance::addVar() {
    litClauses.emplace_back();
    litClauses.emplace_back();
    labelMask.push_back(0);
    touchedList.addVar();
    return vars++;
}

void ProblemInstance::addLiteralToClause(int l, int c, bool touch) {
    ClauseMP& cl = clauses[c];
    // A literal already present ends the call before an event is logged, and keeps the clause from
    // being linked twice in one list.
    if (cl.contains(l)) return;
    if (touch) touchedList.modClause(c);
    const std::size_t i = cl.addLiteral(l);
    if (clauseRemoved[c] == 0) link(c, i);
}

void ProblemInstance::removeLiteralFromClause(int l, int c, bool touch) {
    if (touch) {
        touchedList.modClause(c);
        // A clause event is expanded from the literals the clause has when it is read. By then l
        // is gone, so it needs an event of its own.
        touchedList.touchLiteral(l);
    }
    ClauseMP& cl = clauses[c];
    for (std::size_t i = 0; i < cl.lits.size(); ++i) {
        if (cl.lits[i] == l) {
            if (cl.occ[i] >= 0) unlink(c, i);
            break;
        }
    }
    cl.removeLiteral(l);
}

void ProblemInstance::replaceLiteralInClause(int old_lit, int new_lit, int c, bool touch) {
    if (touch) {
        touchedList.modClause(c);
        touchedList.touchLiteral(old_lit);
    }
    ClauseMP& cl = clauses[c];
    for (std::size_t i = 0; i < cl.lits.size(); ++i) {
        if (cl.lits[i] == old_lit) {
            if (cl.occ[i] >= 0) unlink(c, i);
            break;
        }
    }
    // Comes after unlink, which needs the occ slot that is erased here. new_lit must not be in the
    // clause yet, as nothing here checks for it.
    cl.removeLiteral(old_lit);
    const std::size_t i = cl.addLiteral(new_lit);
    if (clauseRemoved[c] == 0) link(c, i);
}

// The source ends up with explicit zeros, hence weightless rather than hard. The two clauses must
// differ, or the weight would be doubled and then wiped.
void ProblemInstance::pourAllWeight(int from, int to) {
    ClauseMP& f = clauses[from];
    ClauseMP& t = clauses[to];
    if (t.weights.size() < f.weights.size()) t.weights.resize(f.weights.size(), 0);
    for (std::size_t k = 0; k < f.weights.size(); ++k) {
        t.weights[k] += f.weights[k];
        f.weights[k] = 0;
    }
}

// Takes the common part off both clauses: {5, 2} and {3, 4} return {3, 2} and keep {2, 0} and {0,
// 2}. If either vector is empty, nothing changes.
vec<weight_t> ProblemInstance::substractWeights(int a, int b) {
    ClauseMP& ca = clauses[a];
    ClauseMP& cb = clauses[b];
    vec<weight_t> m;
    if (ca.weights.empty() || cb.weights.empty()) return m;
    const std::size_t n = std::min(ca.weights.size(), cb.weights.size());
    m.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        m[k] = std::min(ca.weights[k], cb.weights[k]);
        ca.weights[k] -= m[k];
        cb.weights[k] -= m[k];
    }
    return m;
}

void ProblemInstance::mkLabel(int v, int k, int polarity) {
    std::uint32_t& m = labelMask[v];
    // Both bits of objective k are cleared first, so it ends with one polarity. Polarity 1 is
    // positive and other values mean negative.
    m &= ~((std::uint32_t{1} << k) | (std::uint32_t{1} << (16 + k)));
    m |= polarity == 1 ? (std::uint32_t{1} << k) : (std::uint32_t{1} << (16 + k));
}

void ProblemInstance::unLabelPolarity(int v, int polarity) {
    if (polarity == 1) {
        labelMask[v] &= 0xFFFF0000U;
    } else {
        labelMask[v] &= 0x0000FFFFU;
    }
}

// Rebuilds the mask from the first clause of each list without checking that it is a unit clause,
// so the label's soft clause must already be in front. Zero weights set no bit.
void ProblemInstance::updateLabelMask(int v) {
    std::uint32_t m = 0;
    for (int pol = 1; pol >= 0; --pol) {
        const vec<int>& list = litClauses[2 * v + pol];
        if (list.empty() || clauses[list[0]].isHard()) continue;
        const auto& w = clauses[list[0]].weights;
        for (std::size_t k = 0; k < w.size() && k < 16; ++k) {
            if (w[k] != 0) m |= std::uint32_t{1} << (k + (pol == 1 ? 16U : 0U));
        }
    }
    labelMask[v] = m;
}

int ProblemInstance::getExcessVar() {
    if (excessVar == 0) excessVar = addVar();
    return excessVar;
}

// -------------------------------------------------------------- TouchedList

void TouchedList::init(int n) {
    vars = n;
    nextStamp = 1;
    baseStamp = 1;
    epoch = 1;
    touchedLiterals.clear();
    modifiedLiterals.clear();
    touchedClauses.clear();
    modifiedClauses.clear();
    iterators.clear();
    marks.resize(2 * static_cast<std::size_t>(n), 0);
}

void TouchedList::addVar() {
    ++vars;
    marks.resize(2 * static_cast<std::size_t>(vars), 0);
}

// A reader's first request returns everything, and the queues are not consulted. Later ones get
// their old stamp in s and move on to nextStamp, so each event is delivered once. The stamp
// belongs to the name alone: different kinds of request under one name use up each other's events.
bool TouchedList::begin(const std::string& name, kind k, std::uint64_t& s, vec<int>& out) {
    auto it = iterators.find(name);
    if (it == iterators.end()) {
        iterators[name] = nextStamp;
        if (k == kind::literals) {
            for (int l = 0; l < 2 * vars; ++l) out.push_back(l);
        } else if (k == kind::variables) {
            for (int v = 0; v < vars; ++v) out.push_back(v);
        } else {
            for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
                if (instance.clauseRemoved[c] == 0) out.push_back(static_cast<int>(c));
            }
        }
        return false;
    }
    // A new epoch invalidates all old marks without clearing the array.
    ++epoch;
    s = it->second;
    it->second = nextStamp;
    return true;
}

void TouchedList::report(int item, vec<int>& out) {
    const auto i = static_cast<std::size_t>(item);
    if (i >= marks.size()) marks.resize(i + 1, 0);
    if (marks[i] == epoch) return;
    marks[i] = epoch;
    out.push_back(item);
}

// Stamps rise along each queue, so walking from the back can stop at the first one below s and
// costs only as much as there is news. Removed clauses still contribute their literals.
void TouchedList::litsOfQueue(const queue& lits, const queue& cls, std::uint64_t s, bool as_vars,
                              vec<int>& out) {
    for (auto it = lits.rbegin(); it != lits.rend() && it->first >= s; ++it) {
        report(as_vars ? it->second >> 1 : it->second, out);
    }
    for (auto it = cls.rbegin(); it != cls.rend() && it->first >= s; ++it) {
        for (int l : instance.clauses[it->second].lits) report(as_vars ? l >> 1 : l, out);
    }
}

vec<int> TouchedList::getModLiterals(const std::string& name) {
    vec<int> out;
    std::uint64_t s = 0;
    if (begin(name, kind::literals, s, out)) litsOfQueue(modifiedLiterals, modifiedClauses, s, false, out);
    return out;
}

vec<int> TouchedList::getTouchedLiterals(const std::string& name) {
    vec<int> out;
    std::uint64_t s = 0;
    if (begin(name, kind::literals, s, out)) {
        litsOfQueue(modifiedLiterals, modifiedClauses, s, false, out);
        litsOfQueue(touchedLiterals, touchedClauses, s, false, out);
    }
    return out;
}

vec<int> TouchedList::getModVariables(const std::string& name) {
    vec<int> out;
    std::uint64_t s = 0;
    if (begin(name, kind::variables, s, out)) litsOfQueue(modifiedLiterals, modifiedClauses, s, true, out);
    return out;
}

vec<int> TouchedList::getTouchedVariables(const std::string& name) {
    vec<int> out;
    std::uint64_t s = 0;
    if (begin(name, kind::variables, s, out)) {
        litsOfQueue(modifiedLiterals, modifiedClauses, s, true, out);
        litsOfQueue(touchedLiterals, touchedClauses, s, true, out);
    }
    return out;
}

vec<int> TouchedList::getBinaryLiterals(const std::string& name) {
    vec<int> out;
    std::uint64_t s = 0;
    if (!begin(name, kind::literals, s, out)) return out;
    for (auto it = modifiedClauses.rbegin(); it != modifiedClauses.rend() && it->first >= s; ++it) {
        const ClauseMP& c = instance.clauses[it->second];
        // Judged by present size: a clause that shrank to two literals counts, one that grew past
        // two does not.
        if (c.lits.size() != 2) continue;
        report(c.lits[0], out);
        report(c.lits[1], out);
    }
    return out;
}

vec<int> TouchedList::getModClauses(const std::string& name) {
    vec<int> out;
    std::uint64_t s = 0;
    if (!begin(name, kind::clauses, s, out)) return out;
    // Clause indices share the mark array with literals; a fresh epoch
    // keeps the two kinds of request apart.
    for (auto it = modifiedClauses.rbegin(); it != modifiedClauses.rend() && it->first >= s; ++it) {
        if (instance.clauseRemoved[it->second] == 0) report(it->second, out);
    }
    return out;
}

// No registered reader can ask for stamps below the smallest one in iterators, so those events can
// go. Trimming waits until that minimum has advanced by at least vars: with 100 variables and base
// 1, a minimum of 90 does nothing and 150 trims.
void TouchedList::shrink_list(bool /*flag*/) {
    std::uint64_t m = 1000000000000000000ULL;
    for (const auto& [name, stamp] : iterators) m = std::min(m, stamp);
    if (m <= baseStamp || m - baseStamp < static_cast<std::uint64_t>(vars)) return;
    baseStamp = m;
    for (queue* q : {&touchedLiterals, &modifiedLiterals, &touchedClauses, &modifiedClauses}) {
        while (!q->empty() && q->front().first < baseStamp) q->pop_front();
        q->shrink_to_fit();
    }
}

}  // namespace mxpr
