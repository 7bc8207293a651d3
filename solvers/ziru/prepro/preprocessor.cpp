/*
 * Loads a problem instance, resets the state of a run, and executes technique strings on it. An
 * init method has to come first, then preprocess with initial set, which also does the clean-up
 * and labelling that later non-initial calls skip. preprocess checks and splits the string and
 * passes it to doPreprocess, which recurses through bracket groups and hands single letters to
 * runLetter. Change counts travel back up this chain and decide whether a group runs again, while
 * a negative count means failure and ends the run.
 */
#include "solvers/ziru/prepro/preprocessor.h"

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/log.h"

namespace mxpr {

Preprocessor::Preprocessor() = default;

// The three init methods differ in the weights given per clause: one value, a pair or a vector.
// Loading must precede pre_init, which reads the clause and variable counts from the instance.
void Preprocessor::init1(const vec<vec<int>>& clauses, const vec<weight_t>& weights,
                         weight_t topWeight) {
    instance.init1(clauses, weights, topWeight);
    pre_init();
}

void Preprocessor::init2(const vec<vec<int>>& clauses,
                         const vec<std::pair<weight_t, weight_t>>& weights, weight_t topWeight) {
    instance.init2(clauses, weights, topWeight);
    pre_init();
}

void Preprocessor::init3(const vec<vec<int>>& clauses,
                         const vec<vec<weight_t>>& weights, weight_t topWeight) {
    instance.init3(clauses, weights, topWeight);
    pre_init();
}

// The generator gets a fixed seed, so the same input and options start from the same random
// sequence. The final weight sums begin as a copy of the initial ones and are replaced when
// preprocess completes.
void Preprocessor::pre_init() {
    loadedClauses = static_cast<int>(instance.clauses.size());
    loadedVars = instance.vars;
    BVElocalGrowLimit = 0;
    BVEglobalGrowLimit = 0;
    BIGstamp = 1;
    redChecks = 0;
    fleCount1 = 0;
    fleCount2 = 0;
    flePosition = 0;
    activeRedTechniques = 0;
    bestCost = c_hard_weight;
    rng.set_seed(321);
    log.initialWeightSums = instance.getWeightSums();
    log.finalWeightSums = log.initialWeightSums;
    for (std::size_t k = 0; k < log.initialWeightSums.size(); ++k) {
        stats["original_weight_sum" + std::to_string(k)] = static_cast<double>(log.initialWeightSums[k]);
    }
    stats["original_clauses"] = loadedClauses;
    stats["original_variables"] = loadedVars;
}

// Builds a new solver from the clauses as they stand now, taking just the hard ones that are not
// removed. The time limit is read here, so a later set_time_limit does not reach a solver already
// built.
void Preprocessor::prepareSatSolver() {
    satSolver = std::make_shared<glcs::solver_wrapper>("Preprocessor");
    satSolver->init();
    satSolver->reserve_vars(static_cast<unsigned long>(loadedVars));
    satSolver->set_time_limit(opt.timeLimit);
    for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
        if (instance.clauseRemoved[c] == 0 && instance.clauses[c].isHard()) satSolver->addClause(instance.clauses[c].lits);
    }
}

std::string Preprocessor::get_version(int flags) {
    return (flags & 1) != 0 ? std::string("RovEve 2.1.1") : std::string("2.1.1");
}

namespace {

// Accepts a string whose brackets balance and whose other characters all occur in letters. An
// empty string passes, an empty group "[]" does not, and "[u[v]" fails because depth ends at 1.
// doPreprocess relies on this, as it does no bracket checks of its own.
bool validPart(const std::string& s, const char* letters) {
    int depth = 0;
    char prev = 0;
    for (char c : s) {
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth == 0 || prev == '[') return false;
            --depth;
        } else if (c == 0 || std::string(letters).find(c) == std::string::npos) {
            return false;
        }
        prev = c;
    }
    return depth == 0;
}

}  // namespace

bool Preprocessor::validTechniques(const std::string& t) { return validPart(t, "buvsrilceaghptmGSQTVdDMLHURP"); }

bool Preprocessor::validPreTechniques(const std::string& t) { return validPart(t, "busU"); }

// Runs one technique and returns its change count. In debug mode many letters also run a check
// method afterwards, and a false result from it sets failed just as an unknown letter does.
int Preprocessor::runLetter(char c, bool debug, bool& failed) {
    int r = 0;
    bool check = true;
    // Calls the technique until it reports 0 and adds up the counts: results 3, 2, 0 give 5. A
    // technique passed here must reach 0 at some point, or the loop does not end.
    auto repeat = [&](auto&& f) {
        int sum = 0;
        for (int n = f(); n != 0; n = f()) sum += n;
        return sum;
    };
    switch (c) {
        case 'u':
            r = repeat([&] { return doUP(); });
            if (debug) check = doUP2();
            break;
        case 'v':
            r = repeat([&] { return doBVE(); });
            if (debug) check = doBVE2();
            break;
        case 's':
            r = repeat([&] { return doSE(); });
            if (debug) check = doSE2();
            break;
        case 'r':
            r = repeat([&] { return doSSR(); });
            if (debug) check = doSSR2();
            break;
        case 'c':
            r = repeat([&] { return doBCR(); });
            if (debug) check = doBCR2();
            break;
        case 'l':
            r = repeat([&] { return doSLE(); });
            if (debug) check = doSLE2();
            break;
        case 'g':
            r = repeat([&] { return doGSLE(); });
            if (debug) check = doGSLE2();
            break;
        case 't':
            r = doLS();
            break;
        case 'H':
            r = doHARD();
            break;
        case 'p':
            r = repeat([&] { return doFLP(); });
            break;
        case 'i':
            r = repeat([&] { return doSIE(); });
            if (debug) check = doSIE2();
            break;
        case 'e':
            r = repeat([&] { return doBIG(false); });
            if (debug) check = doBIG2(false);
            break;
        case 'h':
            r = repeat([&] { return doBIG(true); });
            if (debug) check = doBIG2(true);
            break;
        case 'b':
            r = repeat([&] { return doBCE(); });
            if (debug) check = doBCE2();
            break;
        case 'm':
            r = doAM1(true, false, false);
            break;
        case 'G':
            r = doAM1(true, false, true);
            break;
        case 'S':
            r = doAM1(true, true, true);
            break;
        // Makes the same call as 'S', but repeats it until nothing changes.
        case 'Q':
            r = repeat([&] { return doAM1(true, true, true); });
            break;
        case 'T':
            r = doTMS();
            break;
        case 'V':
            r = repeat([&] { return doBBTMS(opt.BBTMS_maxVars); });
            break;
        case 'U':
            r = doFLE(false, true, false, true, false, 0);
            break;
        case 'R':
            r = doFLE(true, true, true, true, true, static_cast<std::uint32_t>(opt.FLE_redTechniques));
            break;
        case 'a':
            r = repeat([&] { return doBVA(); });
            if (debug) check = doBVA2();
            break;
        case 'd':
            r = doLabelRED();
            break;
        case 'D':
            r = doClauseRED();
            break;
        case 'M':
            r = doModelCuttingRED();
            break;
        case 'L':
            r = doUPLitRED();
            break;
        default:
            ZB_LOG_AS(mxpr, error, "doPreprocess", "Wrong technique type = <%c>", c);
            failed = true;
            return -1;
    }
    if (!check) {
        failed = true;
        return -1;
    }
    instance.touchedList.shrink_list(false);
    return r;
}

// Runs the characters from first to last, both included, and returns the summed changes or -1 on
// failure. The range must hold whole groups; a single position is taken to be a letter. An empty
// string arrives as last = -1 and yields 0.
int Preprocessor::doPreprocess(const std::string& t, int first, int last, bool debug, bool top) {
    if (first == last) {
        bool failed = false;
        const int r = runLetter(t[static_cast<std::size_t>(first)], debug, failed);
        return failed ? -1 : r;
    }
    if (last < first) return 0;
    auto occursAfter = [&](char c, int pos) {
        return t.find(c, static_cast<std::size_t>(pos) + 1) != std::string::npos &&
               t.find(c, static_cast<std::size_t>(pos) + 1) <= static_cast<std::size_t>(last);
    };
    int depth = 0;
    int start = first;
    int sum = 0;
    for (int i = first; i <= last; ++i) {
        const char c = t[static_cast<std::size_t>(i)];
        if (c == '[') {
            // Only the outermost bracket sets start; inner brackets just move depth and are
            // handled by the recursive call on the group's contents.
            if (depth == 0) start = i;
            ++depth;
        } else if (c == ']') {
            --depth;
            if (depth == 0) {
                // A pass covers the whole group, and a single change anywhere in it triggers
                // another pass. For "[bu]e" the range "bu" runs until a pass sums to 0, and then
                // 'e' runs once.
                for (;;) {
                    const int r = doPreprocess(t, start + 1, i - 1, debug, false);
                    if (r < 0) return -1;
                    if (r == 0) break;
                    sum += r;
                }
                // Letters are retired at the top level only, because a nested letter may run again
                // when its enclosing group repeats. In "[us]vu" the end of the group retires 's'
                // but not 'u', which still occurs at index 5.
                if (top) {
                    for (int j = start + 1; j < i; ++j) {
                        const char x = t[static_cast<std::size_t>(j)];
                        if (x != '[' && x != ']' && !occursAfter(x, i)) log.neverAgain(x);
                    }
                }
            }
        } else if (depth == 0) {
            const int r = doPreprocess(t, i, i, debug, false);
            if (r < 0) return -1;
            sum += r;
            if (top && !occursAfter(c, i)) log.neverAgain(c);
        }
    }
    return sum;
}

// Returns false on an invalid string or a failed technique. The argument BVEgate overwrites the
// option of that name, including a value set earlier through parseValues.
bool Preprocessor::preprocess(const std::string& techniques, double timeLimit, bool debug, bool BVEgate,
                              bool initial, bool labelMatching) {
    opt.BVEgate = BVEgate;
    const std::uint64_t start = zb::get_system_time();
    // The clock difference is divided by 1e6 to get seconds, so 2500000 counts as 2.5.
    auto elapsed = [&] { return static_cast<double>(zb::get_system_time() - start) / 1e6; };
    ZB_LOG_AS(mxpr, info, "preprocess", "Preprocessor: variables   = %d, clauses = %d", loadedVars, loadedClauses);
    ZB_LOG_AS(mxpr, info, "preprocess", "Preprocessor: techniques  = %s", techniques);
    ZB_LOG_AS(mxpr, info, "preprocess", "Preprocessor: time limit  = %d (sec)", static_cast<int>(timeLimit));
    // The split is at the first '#': "u#[bv]" gives pre "u" and main "[bv]". A second '#' lands in
    // main and is rejected there, since it is not a valid letter.
    const std::size_t hash = techniques.find('#');
    const std::string pre = hash == std::string::npos ? std::string() : techniques.substr(0, hash);
    const std::string main = hash == std::string::npos ? techniques : techniques.substr(hash + 1);
    // Either part may be empty. This check comes before the first clean-up step, so a rejected
    // string leaves the clauses untouched.
    if ((!main.empty() && !validTechniques(main)) || (!pre.empty() && !validPreTechniques(pre))) {
        ZB_LOG_AS(mxpr, error, "preprocess", "Invalid techniques: %s", main);
        return false;
    }
    if (initial) {
        removeTautologies();
        instance.touchedList.init(instance.vars);
        removeEmptyClauses();
    }
    const int dup = removeDuplicateClauses();
    ZB_LOG_AS(mxpr, info, "preprocess", "Removed duplicate clauses = %d", dup);
    if (initial) {
        if (!pre.empty()) {
            // The time used so far is subtracted twice: with a limit of 60 and 2 seconds gone, the
            // plan gets about 56. The plan is laid out for main even though pre runs first, and it
            // is not made again after labelling.
            log.timePlan(timeLimit - 2 * elapsed(), main);
            log.startTimer();
            if (doPreprocess(pre, 0, static_cast<int>(pre.size()) - 1, debug, false) < 0) return false;
        }
        removeEmptyClauses();
        identifyLabels();
        createLabels();
        if (labelMatching) log.matchedLabels += eliminateReduntantLabels();
        removeDuplicateClauses();
        // Set up again after labelling so that it matches the variable count the instance has by
        // now.
        instance.touchedList.init(instance.vars);
        // Without a pre part no plan exists yet, so it is made here, after the labelling time has
        // been spent.
        if (pre.empty()) {
            log.timePlan(timeLimit - elapsed(), main);
            log.startTimer();
        }
    } else {
        log.timePlan(timeLimit - elapsed(), main);
        log.startTimer();
    }
    // Passing top as true lets the log learn which letters will not come up again in main.
    if (doPreprocess(main, 0, static_cast<int>(main.size()) - 1, debug, true) < 0) return false;
    log.stopTimer();
    removeEmptyClauses();
    removeDuplicateClauses();
    log.finalWeightSums = instance.getWeightSums();
    for (std::size_t k = 0; k < log.finalWeightSums.size(); ++k) {
        stats["final_weight_sum" + std::to_string(k)] = static_cast<double>(log.finalWeightSums[k]);
    }
    stats["final_clauses"] = instance.liveClauseCount();
    int fv = 0;
    for (int v = 0; v < instance.vars; ++v) fv += instance.isVarRemoved(v) ? 0 : 1;
    stats["final_variables"] = fv;
    return true;
}

// Starts a new empty set of marked literals without clearing the array: a literal counts as marked
// when its entry equals the returned stamp. Stamps start at 1 and new entries are 0, so literals
// added since the last call begin unmarked. Another call makes the earlier marks stale, so two
// sets cannot be in use at once.
int Preprocessor::nextLitStamp() {
    if (litMark.size() < instance.litClauses.size()) litMark.resize(instance.litClauses.size(), 0);
    return ++litStamp;
}

// Puts the rarest variables first, counting both literals: 3 and 4 occurrences count as 7. The
// order among equal counts is unspecified.
void Preprocessor::sortByOccurrence(vec<int>& vars) const {
    std::sort(vars.begin(), vars.end(), [&](int a, int b) { return occ(a) < occ(b); });
}

// Unlike sortByOccurrence, this counts the clauses of the literal itself and ignores its negation.
void Preprocessor::sortLitsByOccurrence(vec<int>& lits) const {
    std::sort(lits.begin(), lits.end(),
              [&](int a, int b) { return instance.litClauses[a].size() < instance.litClauses[b].size(); });
}

}  // namespace mxpr
