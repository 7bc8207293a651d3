/*
 * Wraps a MaxSAT preprocessor for callers that number variables in their own way. An init call
 * loads the clauses and resets run settings, preprocess simplifies them, a getInstance overload
 * exports the result through litToSolver, and reconstruct turns a model of the export back into
 * one over the input. Both directions share solverToVar and varToSolver: export fills them and
 * model mapping reads them, so a model can be converted only after the export that created its
 * numbers. The editing calls from addVar to addClause change the loaded instance directly and
 * refuse to act unless incremental was set at load.
 */
#include "solvers/ziru/prepro/preprocessor_interface.h"

#include <algorithm>

#include "core/base/ssb.h"
#include "core/services/log.h"

namespace mxpr {

// The three init forms differ only in the shape of the weights and all end in common_init. That
// call resets the gate, label-matching and grow-limit settings, so their setters must run after
// init, while values in opt survive it.
void PreprocessorInterface::init1(const clause_list& clauses, const vec<weight_t>& weights,
                                  weight_t top, bool inc) {
    preprocessor.init1(clauses, weights, top);
    topWeight = top;
    incremental = inc;
    common_init(clauses);
}

void PreprocessorInterface::init2(const clause_list& clauses,
                                  const vec<std::pair<weight_t, weight_t>>& weights, weight_t top,
                                  bool inc) {
    preprocessor.init2(clauses, weights, top);
    topWeight = top;
    incremental = inc;
    common_init(clauses);
}

void PreprocessorInterface::init3(const clause_list& clauses, const vec<vec<weight_t>>& weights,
                                  weight_t top, bool inc) {
    preprocessor.init3(clauses, weights, top);
    topWeight = top;
    incremental = inc;
    common_init(clauses);
}

// Finds the largest variable over signed DIMACS literals: clauses {1, -5} and {3} give 5. An empty
// clause set leaves it at 0.
void PreprocessorInterface::common_init(const clause_list& clauses) {
    maxVar = 0;
    for (const auto& c : clauses) {
        for (int x : c) maxVar = std::max(maxVar, x < 0 ? -x : x);
    }
    inputMaxVar = maxVar;
    hasPreprocessed = false;
    BVEgateExtraction = false;
    labelMatching = false;
    BVElocalGrowLimit = 0;
    BVEglobalGrowLimit = 0;
    // Without incremental mode the maps are left for litToSolver to fill during export. In
    // incremental mode each input variable keeps its own number, so the caller can name it at
    // once; new entries for numbers that occur in no clause are 0, meaning free.
    if (!incremental) return;
    solverToVar.resize(static_cast<std::size_t>(maxVar), 0);
    varToSolver.resize(static_cast<std::size_t>(maxVar), 0);
    for (const auto& c : clauses) {
        for (int x : c) {
            const int a = x < 0 ? -x : x;
            solverToVar[static_cast<std::size_t>(a - 1)] = a;
            varToSolver[static_cast<std::size_t>(a - 1)] = a;
        }
    }
}

void PreprocessorInterface::setOptionVariables(std::map<std::string, int>& iv, std::map<std::string, bool>& bv,
                                               std::map<std::string, double>& dv,
                                               std::map<std::string, std::uint64_t>& uv) {
    // Entries still in the maps after parseValues are only logged. There is no return value, but
    // the caller can look at what is left in its own maps.
    opt.parseValues(iv, bv, dv, uv);
    for (const auto& [name, value] : iv) {
        ZB_LOG_AS(mxpr, error, "setOptionVariables", "invalid option [%s] = <%d>", name, value);
    }
    for (const auto& [name, value] : bv) {
        ZB_LOG_AS(mxpr, error, "setOptionVariables", "invalid option [%s] = <%s>", name, value ? "true" : "false");
    }
    for (const auto& [name, value] : dv) {
        ZB_LOG_AS(mxpr, error, "setOptionVariables", "invalid option [%s] = <%f>", name, value);
    }
    for (const auto& [name, value] : uv) {
        ZB_LOG_AS(mxpr, error, "setOptionVariables", "invalid option [%s] = <%zd>", name, value);
    }
}

// The level has no effect. Options and grow limits are copied in at the start of each run, so
// setters that touch only those take effect with the next call.
bool PreprocessorInterface::preprocess(const std::string& techniques, int /*level*/, double seconds) {
    preprocessor.opt = opt;
    preprocessor.BVElocalGrowLimit = BVElocalGrowLimit;
    preprocessor.BVEglobalGrowLimit = BVEglobalGrowLimit;
    // The fifth argument tells a first run from a repeat. A failed run clears hasPreprocessed, so
    // the next one counts as a first run again.
    const bool r =
        preprocessor.preprocess(techniques, seconds, false, BVEgateExtraction, !hasPreprocessed, labelMatching);
    if (r) {
        // A run may create variables. The maximum is never lowered, so it still covers the input
        // variables.
        maxVar = std::max(maxVar, preprocessor.instance.vars);
        hasPreprocessed = true;
    } else {
        hasPreprocessed = false;
    }
    return r;
}

// Returns the solver number of a signed 1-based variable and allocates one on first use. If
// solverToVar has 3 entries and variable 7 is new, d = -7 stores 4 for variable 7, appends 7 as
// the fourth entry and returns -4. Free gaps in the map are not reused. d must not be 0, as a - 1
// would wrap around.
int PreprocessorInterface::litToSolver(int d) {
    const auto a = static_cast<std::size_t>(d < 0 ? -d : d);
    if (varToSolver.size() < a) varToSolver.resize(a, 0);
    if (varToSolver[a - 1] == 0) {
        varToSolver[a - 1] = static_cast<int>(solverToVar.size()) + 1;
        solverToVar.push_back(static_cast<int>(a));
    }
    return d > 0 ? varToSolver[a - 1] : -varToSolver[a - 1];
}

void PreprocessorInterface::export_instance(bool addRemovedWeight, bool sortLabels) {
    preprocessor.getPreprocessedInstance(output, addRemovedWeight, sortLabels);
}

// The clauses are replaced but the labels are appended to, so pass labels empty to get a fresh
// list. Labels are translated first, which gives them the lowest solver numbers when the maps
// start out empty.
void PreprocessorInterface::getInstanceClausesAndLabels(clause_list& clauses, vec<int>& labels) {
    clauses = output.clauses;
    for (const auto& lab : output.labels) labels.push_back(litToSolver(internal_to_dimacs(lab.first)));
    for (auto& c : clauses) {
        for (int& x : c) {
            const int d = internal_to_dimacs(x);
            // maxVar counts in the preprocessor's numbering, so it is taken from d before the
            // translation.
            maxVar = std::max(maxVar, d < 0 ? -d : d);
            x = litToSolver(d);
        }
    }
}

void PreprocessorInterface::getInstance(clause_list& clauses, vec<weight_t>& weights,
                                        vec<int>& labels, bool addRemovedWeight, bool sortLabels) {
    export_instance(addRemovedWeight, sortLabels);
    getInstanceClausesAndLabels(clauses, labels);
    weights.resize(output.singleWeights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // A hard clause carries c_hard_weight internally. The caller knows only the top weight it
        // gave at load, so that is what it gets back.
        weights[i] = output.singleWeights[i] == c_hard_weight ? topWeight : output.singleWeights[i];
    }
}

void PreprocessorInterface::getInstance(clause_list& clauses, vec<std::pair<weight_t, weight_t>>& pairs,
                                        vec<int>& labels, bool addRemovedWeight, bool sortLabels) {
    export_instance(addRemovedWeight, sortLabels);
    getInstanceClausesAndLabels(clauses, labels);
    auto top = [&](weight_t w) { return w == c_hard_weight ? topWeight : w; };
    pairs.resize(output.multiWeights.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& w = output.multiWeights[i];
        // No weights means hard in both objectives. A single weight 5 becomes (5, 0), and a hard
        // marker in one position becomes the top weight in that position alone.
        if (w.empty()) {
            pairs[i] = {topWeight, topWeight};
        } else {
            pairs[i] = {top(w[0]), w.size() >= 2 ? top(w[1]) : 0};
        }
    }
}

void PreprocessorInterface::getInstance(clause_list& clauses, vec<vec<weight_t>>& vectors,
                                        vec<int>& labels, bool addRemovedWeight, bool sortLabels) {
    export_instance(addRemovedWeight, sortLabels);
    getInstanceClausesAndLabels(clauses, labels);
    // With fewer than two objectives the weights lie in singleWeights: a soft clause gets one
    // entry and a hard clause gets none. Values are appended, so vectors should come in empty.
    if (preprocessor.instance.objectives < 2) {
        vectors.resize(output.singleWeights.size());
        for (std::size_t i = 0; i < vectors.size(); ++i) {
            if (output.singleWeights[i] != c_hard_weight) vectors[i].push_back(output.singleWeights[i]);
        }
        return;
    }
    vectors = output.multiWeights;
    for (auto& w : vectors) {
        for (auto& x : w) {
            if (x == c_hard_weight) x = topWeight;
        }
    }
}

// Hands the export over by swapping, which saves a copy but leaves the caller's old contents in
// output. Nothing is translated: literals stay in the internal encoding, hard clauses keep
// c_hard_weight and no solver numbers are allocated.
void PreprocessorInterface::getInstance1(clause_list& clauses, vec<weight_t>& weights,
                                         bool addRemovedWeight, bool sortLabels) {
    export_instance(addRemovedWeight, sortLabels);
    std::swap(clauses, output.clauses);
    std::swap(weights, output.singleWeights);
}

// Appends to m and keeps the sign of each literal. Zeros and solver numbers with no variable
// behind them, such as ones past the end of the map, are dropped.
void PreprocessorInterface::toPreprocessorModel(const vec<int>& model, vec<int>& m) const {
    for (int s : model) {
        if (s == 0) continue;
        const auto a = static_cast<std::size_t>(s < 0 ? -s : s);
        if (a > solverToVar.size() || solverToVar[a - 1] == 0) continue;
        const int v = solverToVar[a - 1];
        m.push_back(s > 0 ? v : -v);
    }
}

// With convert off, the model is taken to be in the preprocessor's numbering already and only
// loses its zeros. The cost handed to the trace is not passed on to the caller.
bool PreprocessorInterface::reconstruct(const vec<int>& model, bool convert, vec<int>& out) {
    vec<int> m;
    if (convert) {
        toPreprocessorModel(model, m);
    } else {
        for (int s : model) {
            if (s != 0) m.push_back(s);
        }
    }
    weight_t cost = 0;
    // Variables created by a run (labels, excess) count too.
    const int varCount = std::max(maxVar, preprocessor.instance.vars);
    return preprocessor.trace.getSolution(m, 0, varCount, inputMaxVar, cost, out);
}

// Registers solver number s, or the one past the end of the map when s is 0: with 4 entries, 0
// yields 5. Returns 0 if the number is taken or the mode is not incremental. s must not be
// negative.
int PreprocessorInterface::addVar(int s) {
    if (!incremental) return 0;
    if (s == 0) s = static_cast<int>(solverToVar.size()) + 1;
    if (solverToVar.size() < static_cast<std::size_t>(s)) solverToVar.resize(static_cast<std::size_t>(s), 0);
    if (solverToVar[static_cast<std::size_t>(s - 1)] != 0) return 0;
    // The instance counts variables from 0, while both maps store them from 1 so that 0 can mean
    // no entry: index 6 is stored as 7.
    const int v = preprocessor.instance.addVar();
    solverToVar[static_cast<std::size_t>(s - 1)] = v + 1;
    varToSolver.resize(static_cast<std::size_t>(v) + 1, 0);
    varToSolver[static_cast<std::size_t>(v)] = s;
    return s;
}

// The added clause is the single negative literal of the new variable, so making the variable true
// costs w. A weight at or above the top weight is stored as hard. Returns 0 when addVar refuses
// the number.
int PreprocessorInterface::addLabel(int s, weight_t w) {
    const int s2 = addVar(s);
    if (s2 == 0) return 0;
    const int v = solverToVar[static_cast<std::size_t>(s2 - 1)] - 1;
    preprocessor.instance.addClause({2 * v + 1}, {w < topWeight ? w : c_hard_weight});
    preprocessor.instance.mkLabel(v, 0, 2);
    return s2;
}

// Finds the label literal l behind solver number s and its first clause c, which is taken to hold
// the weight. Bits 0 and 16 of the mask stand for the two polarities, and exactly one must be set.
// With v = 3 and only bit 16 set, k is 2 and l is 5, the negative literal. s must lie between 1
// and the map size, which both callers check first.
bool PreprocessorInterface::labelOfSolverVar(int s, int& v, int& l, int& c) const {
    v = solverToVar[static_cast<std::size_t>(s - 1)];
    if (v <= 0) return false;
    const std::uint32_t m = preprocessor.instance.labelMask[static_cast<std::size_t>(v - 1)];
    const int k = static_cast<int>(m & 1U) + 2 * static_cast<int>((m >> 16) & 1U);
    if (k != 1 && k != 2) return false;
    l = k == 1 ? 2 * (v - 1) : 2 * (v - 1) + 1;
    const auto& list = preprocessor.instance.litClauses[static_cast<std::size_t>(l)];
    if (list.empty()) return false;
    c = list[0];
    return true;
}

bool PreprocessorInterface::alterWeight(int s, weight_t w) {
    if (!incremental || s < 1 || static_cast<std::size_t>(s) > solverToVar.size()) return false;
    int v = 0;
    int l = 0;
    int c = 0;
    if (!labelOfSolverVar(s, v, l, c)) return false;
    // Reaching the top weight turns the clause hard and ends the variable's role as a label, so a
    // later alterWeight for s returns false.
    if (w >= topWeight) {
        preprocessor.instance.labelMask[static_cast<std::size_t>(v - 1)] &= ~((1U << 0) | (1U << 16));
        w = c_hard_weight;
    }
    preprocessor.instance.clauses[c].setWeight(w, 0);
    return true;
}

// Also returns true when s is unknown or is no label, since there is nothing to convert. False
// means the mode is not incremental or s is not positive.
bool PreprocessorInterface::labelToVar(int s) {
    if (!incremental || s <= 0) return false;
    if (static_cast<std::size_t>(s) > solverToVar.size()) return true;
    int v = 0;
    int l = 0;
    int c = 0;
    if (!labelOfSolverVar(s, v, l, c)) return true;
    preprocessor.instance.labelMask[static_cast<std::size_t>(v - 1)] &= ~((1U << 0) | (1U << 16));
    preprocessor.instance.clauses[c].setWeight(0, 0);
    preprocessor.instance.removeClause(c);
    return true;
}

// Takes its argument by value because the literals are translated in place. Solver numbers not
// seen before get a new variable on the way. Literals must be nonzero.
bool PreprocessorInterface::addClause(vec<int> literals) {
    if (!incremental) return false;
    for (int& s : literals) {
        const int a = s < 0 ? -s : s;
        int v = 0;
        if (static_cast<std::size_t>(a) <= solverToVar.size()) v = solverToVar[static_cast<std::size_t>(a - 1)];
        if (v == 0) {
            addVar(a);
            v = solverToVar[static_cast<std::size_t>(a - 1)];
        }
        s = dimacs_to_internal(s > 0 ? v : -v);
    }
    // Sorting brings duplicates together, and also the two polarities of a variable, since they
    // differ only in the lowest bit. A clause such as {4, 5} always holds, so it is dropped and
    // the call still succeeds.
    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
    for (std::size_t i = 1; i < literals.size(); ++i) {
        if ((literals[i] ^ 1) == literals[i - 1]) return true;
    }
    preprocessor.instance.addClause(literals, {});
    return true;
}

// ------------------------------------------------------------------ printing

bool PreprocessorInterface::printInstance(std::string& text, int format) {
    if (format != 1 && format != 3 && format != 4 && format != 5) {
        ZB_LOG_AS(mxpr, error, "printInstance", "Invalid output format = %d", format);
        return false;
    }
    clause_list clauses;
    vec<vec<weight_t>> weights;
    vec<int> labels;
    // The export has to come first: litToSolver may extend the map, and the variable count for the
    // header lines is read from it afterwards.
    getInstance(clauses, weights, labels, true, false);
    const int n = solverToVar.empty() ? 1 : static_cast<int>(solverToVar.size());
    // An empty export is written as one clause over variable 1 that always holds.
    if (clauses.empty()) {
        clauses.push_back({-1, 1});
        weights.push_back({topWeight});
    }
    auto lits = [&](const vec<int>& c) {
        for (int x : c) text += std::to_string(x) + " ";
        text += "0\n";
    };
    if (format == 1 || format == 4) {
        if (preprocessor.bestCost != c_hard_weight) text += "c UB " + std::to_string(preprocessor.bestCost) + "\n";
        text += "c assumptions ";
        for (std::size_t i = 0; i < labels.size(); ++i) text += (i == 0 ? "" : " ") + std::to_string(labels[i]);
        text += "\n";
    }
    const std::string nc = std::to_string(clauses.size());
    const std::string tw = std::to_string(topWeight);
    if (format == 1) {
        text += "p wcnf " + std::to_string(n) + " " + nc + " " + tw + "\n";
        for (std::size_t i = 0; i < clauses.size(); ++i) {
            text += std::to_string(weights[i].empty() ? topWeight : weights[i][0]) + " ";
            lits(clauses[i]);
        }
    } else if (format == 3) {
        text += "p cnf " + std::to_string(n) + " " + nc + "\n";
        for (const auto& c : clauses) lits(c);
    } else if (format == 4) {
        text += "c p wcnf " + std::to_string(n) + " " + nc + " " + tw + "\n";
        for (std::size_t i = 0; i < clauses.size(); ++i) {
            // An empty weight vector is how the single-objective export marks a hard clause.
            if (weights[i].empty() || weights[i][0] == topWeight) {
                text += "h  ";
            } else {
                text += std::to_string(weights[i][0]) + " ";
            }
            lits(clauses[i]);
        }
    } else {
        // Writes one line per objective with a nonzero weight, counting objectives from 1: weights
        // {3, 0, 4} give a line with "o 1 3" and one with "o 3 4". A zero weight still makes the
        // clause soft, so a clause with only zeros is left out.
        for (std::size_t i = 0; i < clauses.size(); ++i) {
            bool soft = false;
            for (std::size_t j = 0; j < weights[i].size(); ++j) {
                const weight_t w = weights[i][j];
                if (w >= topWeight) continue;
                soft = true;
                if (w == 0) continue;
                text += "o " + std::to_string(j + 1) + " " + std::to_string(w) + " ";
                lits(clauses[i]);
            }
            if (!soft) {
                text += "h ";
                lits(clauses[i]);
            }
        }
    }
    return true;
}

// Writes the sizes and the solver map, with 0 for free numbers, then the trace as a step count and
// one line per step. Each step gives its data length before the data, so a reader knows how much
// to take.
void PreprocessorInterface::printMap(std::string& text) const {
    text += std::to_string(solverToVar.size()) + " " + std::to_string(maxVar) + " " + std::to_string(inputMaxVar) + "\n";
    for (int v : solverToVar) text += std::to_string(v) + " ";
    text += "\n";
    const Trace& t = preprocessor.trace;
    text += std::to_string(t.stepKinds.size()) + "\n";
    for (std::size_t i = 0; i < t.stepKinds.size(); ++i) {
        text += std::to_string(t.stepKinds[i]) + " " + std::to_string(t.stepData[i].size()) + " ";
        for (int d : t.stepData[i]) text += std::to_string(d) + " ";
        text += "\n";
    }
}

void PreprocessorInterface::printSolution(const vec<int>& model, std::string& text, weight_t weight,
                                          int format) const {
    vec<int> m;
    toPreprocessorModel(model, m);
    preprocessor.trace.printSolution(text, m, weight, maxVar, inputMaxVar, format);
}

}  // namespace mxpr
