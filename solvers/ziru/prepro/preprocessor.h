#pragma once
// mxpr::Preprocessor: one MaxSAT preprocessing run. It owns the instance,
// the reconstruction trace, the technique log with its time plan, the
// options, a random generator and the SAT solver of the SAT-based
// techniques, and interprets technique strings: letters run techniques,
// brackets repeat a group until a whole pass changes nothing, and '#'
// separates the techniques run before labelling from the main ones.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/base/random.h"
#include "solvers/glcs/solver_interface.h"
#include "solvers/ziru/prepro/amslex.h"
#include "solvers/ziru/prepro/instance.h"
#include "solvers/ziru/prepro/log.h"
#include "solvers/ziru/prepro/options.h"
#include "solvers/ziru/prepro/trace.h"

namespace mxpr {

struct PreprocessedInstance {
    vec<vec<int>> clauses;
    vec<vec<weight_t>> multiWeights;
    vec<weight_t> singleWeights;
    vec<std::pair<int, vec<weight_t>>> labels;
};

class Preprocessor {
public:
    Preprocessor();
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    void init1(const vec<vec<int>>& clauses, const vec<weight_t>& weights,
               weight_t topWeight);
    void init2(const vec<vec<int>>& clauses,
               const vec<std::pair<weight_t, weight_t>>& weights, weight_t topWeight);
    void init3(const vec<vec<int>>& clauses,
               const vec<vec<weight_t>>& weights, weight_t topWeight);
    void pre_init();
    double set_time_limit(double seconds) { return opt.timeLimit = seconds; }
    void prepareSatSolver();

    bool preprocess(const std::string& techniques, double timeLimit, bool debug, bool BVEgate, bool initial,
                    bool labelMatching);
    int doPreprocess(const std::string& techniques, int first, int last, bool debug, bool top);
    static bool validTechniques(const std::string& techniques);
    static bool validPreTechniques(const std::string& techniques);
    static std::string get_version(int flags);

    // ---- unit propagation and clean-up ----
    int setVariable(int v, bool value);
    bool isTautology(const ClauseMP& clause) const;
    void removeTautologies();
    int tryUP(int l);
    int tryUPAll();
    int doUP();
    bool doUP2();
    int removeEmptyClauses();
    int removeDuplicateClauses();

    // ---- labels ----
    void identifyLabels();
    void createLabels();
    int eliminateReduntantLabels();

    // ---- export ----
    bool getPreprocessedInstance(PreprocessedInstance& out, bool addRemovedWeight, bool sortLabels);

    // ---- bounded variable elimination ----
    int doBVE();
    bool doBVE2();
    int tryBVE2(int v);
    int tryBVE(int v);
    bool getBVEHash(const vec<int>& clauses, int v, int flip, vec<std::uint64_t>& out) const;
    bool tryBVEGE(int v, vec<int>& gate);
    bool searchXor(int v, vec<int>& gate);
    bool searchAndOr(int a, std::uint64_t& best, const vec<int>& partners, vec<int>& gate);
    bool searchITE(int v, vec<int>& gate);

    // ---- subsumption and self-subsuming resolution ----
    int doSE();
    bool doSE2();
    void trySEgen(int l, vec<int>& toRemove);
    void trySE(const vec<int>& occ, vec<int>& toRemove);
    void trySEPair(int c, int d, vec<int>& toRemove);
    void trySEAmsLex(const vec<int>& occ, vec<int>& toRemove);
    int trySESlow(int l);
    static bool isSubsumed(const vec<int>& a, const vec<int>& b);
    int doSSR();
    bool doSSR2();
    int trySSRgen(int v);
    int trySSR2(int v);
    int trySSRHash(int v);
    int trySSRAmsLex(int v);
    bool SSRC(int p, int n, int v);
    int trySSR(int v);
    bool canSSR(int v, int a, int b) const;

    // ---- label-conflict clause strengthening ----
    int doFLP();
    int tryFLP(vec<int> labelOccurrences, int clause);

    // ---- model search and hardening ----
    using label_list = vec<std::pair<weight_t, int>>;
    label_list labelList(bool objectiveZeroOnly) const;
    bool updateBestModel(vec<bool>& best, weight_t& cost, vec<bool>& candidate);
    weight_t findGoodModel(vec<bool>& model, int iterLimit, double improveTime, int tries, double triesTime);
    weight_t findGoodModelA(const label_list& labels, vec<bool>& model, int iterLimit, double timeBudget);
    void findGoodModelSub(const label_list& labels, std::size_t n, vec<int> parts, const vec<int>& prefix,
                          weight_t& best, vec<bool>& model, int iterLimit, double T, bool bisect);
    int doHARD();
    int tryHARD();

    // ---- label extension over blocked clauses ----
    int doLS();
    int tryLS(int l);

    // ---- literal pairs ----
    int doSIE();
    bool doSIE2();
    int trySIE(int a);
    int try2SIE(int a, int b);
    bool SIErndCheck(int l, int a) const;

    // ---- binary implication graph ----
    int doBIG(bool hidden);
    bool doBIG2(bool hidden);
    int tryBIG(int literal, bool hidden);

    // ---- blocked clause elimination ----
    int doBCE();
    bool doBCE2();
    int tryBCE(int l);

    // ---- binary core removal ----
    int doBCR();
    bool doBCR2();
    int tryBCR(int c, int x);

    // ---- subsumed and group-subsumed labels ----
    int doSLE();
    bool doSLE2();
    int trySLE(int l1, int l2);
    int doGSLE();
    bool doGSLE2();
    int tryGSLE(int c, int k);
    int tryGSLEvar(int u, int k);

    // ---- bounded variable addition ----
    int doBVA();
    bool doBVA2();
    int tryBVA(int l, std::unordered_map<std::uint64_t, int>& map);
    void addBVAHash(const vec<int>& c, std::unordered_map<std::uint64_t, int>& map);
    int canBVA(int c, int d, int l) const;

    // ---- probing and equivalent literals ----
    int doFLE(bool useRLE, bool findEquivalences, bool findRedundantEquivalences, bool findForcedValues,
              bool findRedundantForcedValues, std::uint32_t redTechniques);
    int tryFLE(int x, bool useRLE, bool findEquivalences, bool findRedundantEquivalences, bool findForcedValues,
               bool findRedundantForcedValues, std::uint32_t redTechniques);
    bool tryFLE(int l, vec<int>& implied, bool useRLE);
    void handleEqLits(vec<int>& eqLits);
    void replaceLit(int a, int b);
    static void push_sorted(vec<int>& v, int value);
    bool everyClauseMeets(int l, int except, const vec<int>& implied) const;
    bool testBinaryRedundancy(int a, int b, const vec<int>& UA, const vec<int>& equivalences, std::uint32_t t);
    bool testBinaryFPR(int a, int b, const vec<int>& UA, const vec<int>& UB, bool useUP);

    // ---- SAT-based techniques ----
    weight_t modelCostCheck(const vec<bool>& model);
    static int getM(int n, double f);
    int tryTMS(vec<int>& lits);
    int doTMS();
    int doBBTMS(int maxVars);
    int doAM1(bool keepResidual, bool halvingThresholds, bool useMaxWeight);
    int tryAM1(vec<int>& labels, int objective, bool keepResidual, bool halvingThresholds, bool useMaxWeight);

    // ---- positive-reduct redundancy ----
    bool checkPositiveReduct(const vec<int>& clause, const vec<int>& labels);
    bool checkFilteredPositiveReduct(vec<int>& clause, const vec<int>& labels, const vec<int>& equivalents,
                                     bool extend);
    bool checkExtendedPositiveReduct(const vec<int>& clause, const vec<int>& labels, const vec<int>& equivalents);
    bool checkTrimmedFilteredPositiveReduct(const vec<int>& clause, const vec<int>& labels, bool extend);
    int trimReductClause(vec<int>& clause);
    // A group of the clauses with ¬l: the shared literals with their label
    // weights, and the shared literals of label variables.
    using red_group = std::pair<vec<std::pair<weight_t, int>>, vec<int>>;
    using red_partition = vec<red_group>;
    int doLabelRED();
    int tryREDOnLit(int l);
    int findREDPartitionForLit(int l, std::size_t k, red_partition& partition, weight_t limit);
    int doClauseRED();
    int tryREDOnClause(std::size_t c);
    int doModelCuttingRED();
    int tryModelCuttingRED();
    int modelCuttingNewLit(vec<int>& clause, vec<int>& assumptions, vec<int>& implied, int targetSize, int lit);
    int doUPLitRED();
    int tryUPLitRED(int lit);

    Options opt;
    ProblemInstance instance;
    // Subset search over clause sets of this instance; reused by every call.
    AMSLEX amsLex{instance};
    Trace trace;
    Log log;
    zb::random_generator rng;
    std::shared_ptr<glcs::solver_wrapper> satSolver;
    int loadedClauses = 0;
    int loadedVars = 0;
    int BVElocalGrowLimit = 0;
    int BVEglobalGrowLimit = 0;
    int BIGstamp = 1;
    bool BIGhiddenDone = false;
    int redChecks = 0;
    int fleCount1 = 0;
    int fleCount2 = 0;
    // The variable where the last interrupted probing pass stopped.
    int flePosition = 0;
    // Counts of clause patterns (a clause without one literal) seen by
    // variable addition; they only grow.
    std::unordered_map<std::uint64_t, int> BVAhashCounts;
    // Redundancy test bits switched on so far; they only grow.
    std::uint32_t activeRedTechniques = 0;
    weight_t bestCost = 0;
    std::map<std::string, double> stats;
    vec<bool> bestModel;
    // Literals seen true in some model of the grouped tests; never tested again.
    std::unordered_set<int> tmsSatisfiableLits;
    // The model of the last satisfiable positive reduct, by variable.
    vec<bool> reductModel;

private:
    int runLetter(char c, bool debug, bool& failed);
    bool candidateBinary(int c) const;
    // Occurrence count of variable v (both literals).
    std::size_t occ(int v) const {
        return instance.litClauses[2 * v].size() + instance.litClauses[2 * v + 1].size();
    }
    void sortByOccurrence(vec<int>& vars) const;
    void sortLitsByOccurrence(vec<int>& lits) const;
    bool isSubset(int small, int big) const;
    bool restWithin(int v, int a, int b) const;

    vec<int> reductSatisfied(const vec<int>& clause) const;
    vec<int> reductDropList(const vec<int>& clause, const vec<int>& labels, const vec<int>& A) const;
    bool reductVerdict(glcs::solver_wrapper& reduct, const char* prefix, std::size_t size);

    int hiddenSearch(const vec<int>& comp, const vec<vec<int>>& out, const vec<vec<int>>& in);
    int bvaPivot(int c, int l) const;
    vec<std::uint64_t> BVAsuffixHashes;
    vec<std::uint64_t> BVApowers;
    vec<int> BIGlitStamp;
    vec<int> BIGindex;

    // Scratch arrays of the techniques, sized by literal code.
    vec<int> litMark;
    int litStamp = 0;
    int nextLitStamp();
};

// The number of elements two ascending vectors share when it exceeds k,
// else 0.
std::size_t hasMoreInCommon(vec<int>& a, vec<int>& b, std::size_t k);

}  // namespace mxpr
