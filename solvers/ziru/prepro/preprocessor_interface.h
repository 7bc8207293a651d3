/*
 * Declares a class that owns one Preprocessor, its latest export and the two variable maps, and
 * whose calls depend on order. An init call comes first, then the setters for variable elimination
 * and label matching, which init would reset, then preprocess and an export. Reconstruction relies
 * on the maps and the trace that those steps leave behind. The data members are public, so outside
 * code can change state that these calls depend on.
 */
#pragma once
// mxpr::PreprocessorInterface: the entry point of the MaxSAT preprocessor.
// Load a weighted clause set (DIMACS literals), run a technique string,
// export the simplified instance over a dense numbering of the caller's
// solver variables, and map models of it back onto the input variables.

#include <map>
#include <string>

#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

class PreprocessorInterface {
public:
    using clause_list = vec<vec<int>>;

    PreprocessorInterface() = default;
    PreprocessorInterface(const PreprocessorInterface&) = delete;
    PreprocessorInterface& operator=(const PreprocessorInterface&) = delete;

    void init1(const clause_list& clauses, const vec<weight_t>& weights, weight_t topWeight,
               bool incremental);
    void init2(const clause_list& clauses, const vec<std::pair<weight_t, weight_t>>& weights,
               weight_t topWeight, bool incremental);
    void init3(const clause_list& clauses, const vec<vec<weight_t>>& weights, weight_t topWeight,
               bool incremental);

    // preprocess later copies opt into the preprocessor, so the limit has to be in opt as well as
    // in the preprocessor itself.
    void set_time_limit(double seconds) {
        opt.timeLimit = seconds;
        preprocessor.set_time_limit(seconds);
    }
    void setBVEGateExtraction(bool on) { BVEgateExtraction = on; }
    void setLabelMatching(bool on) { labelMatching = on; }
    void setSkipTechnique(int n) { opt.skipTechnique = n; }
    void setBVEsortMaxFirst(bool on) { opt.BVEsortMaxFirst = on; }
    void setBVElocalGrowLimit(int n) { BVElocalGrowLimit = n; }
    void setBVEglobalGrowLimit(int n) { BVEglobalGrowLimit = n; }
    void setMaxBBTMSVars(int n) { opt.BBTMS_maxVars = n; }
    void setHardenInModelSearch(bool on) { opt.hardenInModelSearch = on; }
    void setModelSearchIterLimit(int n) { opt.modelSearchIterLimit = n; }
    void setOptionVariables(std::map<std::string, int>& intVars, std::map<std::string, bool>& boolVars,
                            std::map<std::string, double>& doubleVars,
                            std::map<std::string, std::uint64_t>& uint64Vars);

    bool preprocess(const std::string& techniques, int level, double seconds);

    void getInstance(clause_list& clauses, vec<weight_t>& weights, vec<int>& labels,
                     bool addRemovedWeight, bool sortLabels);
    void getInstance(clause_list& clauses, vec<std::pair<weight_t, weight_t>>& weightPairs,
                     vec<int>& labels, bool addRemovedWeight, bool sortLabels);
    void getInstance(clause_list& clauses, vec<vec<weight_t>>& weightVectors,
                     vec<int>& labels, bool addRemovedWeight, bool sortLabels);
    // Works on output as the latest export left it. The getInstance overloads export first and
    // then call this.
    void getInstanceClausesAndLabels(clause_list& clauses, vec<int>& labels);
    void getInstance1(clause_list& clauses, vec<weight_t>& weights, bool addRemovedWeight, bool sortLabels);
    int litToSolver(int d);
    weight_t getTopWeight() const { return topWeight; }
    vec<weight_t> getRemovedWeight() const { return preprocessor.trace.removedWeight; }
    // Outside incremental mode this does nothing and the removed weight is kept.
    void resetRemovedWeight() {
        if (incremental) preprocessor.trace.removedWeight.clear();
    }
    bool getFixed(vec<int>& out) const { return preprocessor.trace.getFixed(out); }

    // `model` and `out` may be the same vector: the model is read first.
    bool reconstruct(const vec<int>& model, bool convert, vec<int>& out);

    int addVar(int s);
    int addLabel(int s, weight_t weight);
    bool alterWeight(int s, weight_t weight);
    bool labelToVar(int s);
    bool addClause(vec<int> literals);

    std::string get_version(int flags) const { return Preprocessor::get_version(flags); }
    void printInfoLog() const { preprocessor.log.printInfo(); }
    void printTimeLog() const {}
    void printPreprocessorStats() const {}
    bool printInstance(std::string& text, int format);
    void printMap(std::string& text) const;
    void printSolution(const vec<int>& model, std::string& text, weight_t weight, int format) const;

    // Largest 1-based variable in the preprocessor's numbering, raised when runs add variables.
    int maxVar = 0;
    // Largest variable at load. It stays put while maxVar grows, so input variables can be told
    // from added ones.
    int inputMaxVar = 0;
    Preprocessor preprocessor;
    // Holds internal literals, with c_hard_weight as the mark of a hard weight.
    PreprocessedInstance output;
    // Given at load; addLabel and alterWeight treat weights at or above it as hard.
    weight_t topWeight = 0;
    bool incremental = false;
    bool hasPreprocessed = false;
    bool BVEgateExtraction = false;
    bool labelMatching = false;
    int BVElocalGrowLimit = 0;
    int BVEglobalGrowLimit = 0;
    Options opt;
    // Entry s - 1 holds the 1-based variable behind solver number s, or 0 if the number is free.
    // varToSolver is the inverse, so a change to one needs the matching change in the other.
    vec<int> solverToVar;
    vec<int> varToSolver;

private:
    void common_init(const clause_list& clauses);
    void export_instance(bool addRemovedWeight, bool sortLabels);
    void toPreprocessorModel(const vec<int>& model, vec<int>& m) const;
    // On success v is 1-based, l is an internal literal and c is a clause index.
    bool labelOfSolverVar(int s, int& v, int& l, int& c) const;
};

}  // namespace mxpr
