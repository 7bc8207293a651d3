#pragma once
// plps::PresolveMethod: the base of every presolve method. A method reads the
// problem and the update and records the reductions it wants in its own
// transaction log; only the problem update changes the problem. The base
// holds the scheduling settings (name, complexity class, the columns it
// needs, enabled/delayed/symmetry switches), the counters of the statistics
// table, and run(), through which the round driver calls execute().
//
//   class MyMethod : public PresolveMethod {
//   public:
//       MyMethod() { setName("mymethod"); setTiming(ComplexityClass::fast); }
//       PresolveStatus execute(...) override;
//   };

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/events/timer.h"

#include "solvers/plps/problem/certificate.h"
#include "solvers/plps/problem/compress_listener.h"
#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/problem_update.h"
#include "solvers/plps/problem/reductions.h"
#include "solvers/plps/problem/status.h"
#include "solvers/plps/problem/types.h"

namespace plps {

// The phase in which a method runs; the driver runs one class per phase.
enum class ComplexityClass { fast = 0, medium = 1, exhaustive = 2 };

// The kind of columns a problem must have for the method to run.
enum class ColumnRequirement { any = 0, integral = 1, continuous = 2, both = 3 };

// The run's "global_timer" (its own limit or Ctrl-C), null outside a run.
std::shared_ptr<const zb::events::timer> find_global_timer();

// For long methods: true once "plps.time_limit" seconds have passed on the
// presolve's timer or the run's global timer has run out.
bool presolve_time_is_up(const Timer& timer);

class PresolveMethod : public CompressListener {
public:
    PresolveMethod() = default;
    ~PresolveMethod() override = default;
    PresolveMethod(const PresolveMethod&) = delete;
    PresolveMethod& operator=(const PresolveMethod&) = delete;

    // Told of a renumbering of rows and columns (-1: removed); only methods
    // whose initialize returned true are told.
    void compress(const std::vector<int>& /*rowMap*/, const std::vector<int>& /*colMap*/) override {}
    // Called once per presolve for enabled methods; true registers the
    // method for compress calls.
    virtual bool initialize(const Problem& /*problem*/) { return false; }
    virtual PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                   Reductions& reductions, const Timer& timer, int& cause) = 0;
    // The symmetry search of the driver's final phase.
    virtual PresolveStatus execute_symmetries(const Problem& /*problem*/, const ProblemUpdate& /*update*/,
                                              const Num& /*num*/, Reductions& /*reductions*/, const Timer& /*timer*/) {
        return PresolveStatus::unchanged;
    }

    // Skips disabled, delayed and unsuitable methods and methods still
    // passed over after failures; counts the call and times execute.
    PresolveStatus run(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                       const Timer& timer, int& cause);

    // One line of the per-method statistics table for (transactions, applied).
    void printStats(std::pair<int, int> tsx) const;

    // True when eliminating `col` through `row` creates only coefficients
    // whose magnitude stays below the huge value and above epsilon.
    static bool check_if_substitution_generates_huge_or_small_coefficients(const Num& num,
                                                                           const ConstraintMatrix& matrix, int row,
                                                                           int col);

    const std::string& getName() const { return m_name; }
    ArgumentType getArgumentType() const { return m_argument_type; }
    ComplexityClass getTiming() const { return m_complexity; }
    ColumnRequirement getColumnRequirement() const { return m_requirement; }
    bool isEnabled() const { return m_enabled; }
    bool isDelayed() const { return m_delayed; }
    bool runsSymmetrySearch() const { return m_symmetry_search; }
    double getExecutionTime() const { return m_execution_time; }
    int getNCalls() const { return m_nb_calls; }
    int getNSuccessCalls() const { return m_success_calls; }
    int getSkipRounds() const { return m_skip_rounds; }

    void setEnabled(bool value) { m_enabled = value; }
    void setDelayed(bool value) { m_delayed = value; }
    void addExecutionTime(double seconds) { m_execution_time += seconds; }

protected:
    void setName(std::string name) { m_name = std::move(name); }
    void setArgumentType(ArgumentType type) { m_argument_type = type; }
    void setTiming(ComplexityClass value) { m_complexity = value; }
    void setColumnRequirement(ColumnRequirement value) { m_requirement = value; }
    void setSymmetrySearch(bool value) { m_symmetry_search = value; }
    // Passes over `rounds` more runs of the method.
    void addSkipRounds(int rounds) { m_skip_rounds += rounds; }

private:
    std::string m_name = "unnamed";
    ArgumentType m_argument_type = ArgumentType::kPrimal;
    double m_execution_time = 0.0;
    bool m_enabled = true;
    bool m_delayed = false;
    bool m_symmetry_search = true;
    ComplexityClass m_complexity = ComplexityClass::exhaustive;
    ColumnRequirement m_requirement = ColumnRequirement::any;
    int m_nb_calls = 0;
    int m_success_calls = 0;
    int m_failed_in_a_row = 0;
    int m_skip_rounds = 0;
};

}  // namespace plps
