// The outcome of a parallel-MIP run: the best record and solution, the
// status, the report and the write-back into the caller's model.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/services/log.h"
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/linh/wrapper/open_verdict.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/pm_util.h"
#include "solvers/pmip/root_worker.h"

namespace zb::kova::pmip {

namespace {

// The objective bound's value that sets none (the key's default).
constexpr double c_no_objective_bound = 1e300;

}  // namespace

double pm_scheduler::calc_final_best_obj_value() const {
    double value = std::min(node_incumbent_obj.load(), shared_objective.load());
    if (root_worker && root_worker->has_feasible_incumbent()) {
        const double root_value = root_worker->get_final_solution().get_objective_value();
        if (root_value < value) value = root_value;
    }
    const double root_value = root_incumbent_obj.load();
    if (root_value < value) value = root_value;
    if (tree.is_feasible()) {
        const double tree_value = tree.get_best_info().obj_value;
        if (tree_value < value) value = tree_value;
    }
    return value;
}

bool pm_scheduler::verified_in_input_space(zb::lp::lp_solution& candidate, zb::lp::lp_solution* rejected) const {
    if (!input_model || candidate.get_x_size() == 0 || candidate.get_x_size() != input_model->get_cols()) return false;
    zb::lp::lp_model scratch(*input_model);
    if (!scratch.set_solution(candidate, true)) return false;
    // A candidate is a point the run would answer with, judged by the one
    // verdict on an answer as a claimed one. A point of a node's reduced
    // model that LINH took within the tolerance there may lie further out
    // once mapped onto the input model (a scaled row, a substituted column).
    const zb::lp::answer_verdict verdict =
        zb::lp::judge_answer(scratch, zb::result_status::feasible, scratch.get_solution().get_full_x(),
                             linhg::linh_param::claim_of_answers());
    if (verdict.status != zb::result_status::feasible) {
        ZB_LOG_TO(kova, info, "PMIP point check: %s", verdict.check.text);
        if (rejected != nullptr) rejected->set(scratch.get_solution());
        return false;
    }
    candidate.set(scratch.get_solution());
    return true;
}

pm_scheduler::root_facts pm_scheduler::read_root_facts() const {
    root_facts root;
    root.status = linhg::model_status_notset;
    if (!root_worker) return root;
    root.node_id = root_worker->node_id;
    root.feasible = root_worker->has_feasible_incumbent();
    root.optimal = root_worker->has_optimal_incumbent();
    root.infeasible = root_worker->has_infeasible_incumbent();
    root.status = root_worker->get_model_status();
    root.stopped = root.status == linhg::model_status_time_limit || root.status == linhg::model_status_interrupted;
    return root;
}

void pm_scheduler::take_best_record(const root_facts& root) {
    const node_result_info tree_best = tree.get_best_info();
    std::shared_ptr<mip_node> node = get_node(tree_best.node_id);
    if (!node) return;
    best_info = tree_best;
    // The root node's record is the root worker's solve, or the tree's
    // presolve when that closed the root; each has its own solution.
    if (tree_best.node_id == root.node_id && root_worker && tree_best.worker_id == root_worker->get_worker_id())
        best_solution.set(root_worker->get_final_solution());
    else
        node->solution_propagation(best_solution);
}

zb::result_status pm_scheduler::tree_verdict() {
    using zb::result_status;
    result_status status = result_status::unknown;
    if (tree.is_solved()) {
        if (tree.is_optimal())
            status = result_status::optimum;
        else
            status = have_global_incumbent() && tree.is_feasible() ? result_status::feasible : result_status::unsat;
    } else {
        status = tree.is_feasible() ? result_status::feasible : result_status::unknown;
    }
    ZB_LOG_TO(kova, info, "MIP tree solut. result = %s (%d)", zb::get_result_status_name(status),
              static_cast<int>(status));
    return status;
}

zb::result_status pm_scheduler::run_verdict(zb::result_status status, const root_facts& root) {
    using zb::result_status;
    const bool root_node_known = get_node(root.node_id) != nullptr;
    bool guard = true;
    if (!root.feasible && !root.infeasible && tree.is_unknown()) {
        status = result_status::unknown;
    } else if (root.optimal || root.infeasible || tree.is_solved() || tree_proved()) {
        // A tree closed under an incumbent proves it optimal, whatever its
        // nodes' own verdicts.
        if (have_global_incumbent() && (tree.is_infeasible() || tree_proved())) {
            status = result_status::optimum;
        } else if (root.optimal) {
            status = result_status::optimum;
            const double root_value = root_worker->get_final_solution().get_objective_value();
            if ((best_info.node_id == c_no_node || !(best_solution.get_objective_value() < root_value)) &&
                root_node_known) {
                best_info = root_record;
                ZB_LOG_TO(kova, notice, "Root result - node info: %s", best_info.to_string().c_str());
                best_solution.set(root_worker->get_final_solution());
            }
        } else if (tree.is_optimal() && tree.is_solved()) {
            status = result_status::optimum;
        } else if (root.infeasible || tree.is_infeasible()) {
            status = result_status::unsat;
            guard = false;
        }
    } else if (root.stopped && status != result_status::feasible) {
        status = result_status::timeout;
        guard = false;
    }
    if (guard && status == result_status::optimum && best_info.node_id == c_no_node && !have_global_incumbent()) {
        status = root.stopped ? result_status::timeout : result_status::unknown;
        ZB_LOG_TO(kova, warning,
                  "PMIP <false-optimum> guard: out status was <OPTIMUM> but <no best leaf> or <no incumbent> or <root> "
                  "model status = %d. Downgrading status to <%s>",
                  root.status, zb::get_result_status_name(status));
    }
    return status;
}

void pm_scheduler::take_answer_solution(run_answer& answer, const root_facts& root) {
    // Only a solution that maps onto the input model and passes its check is
    // written back; an optimum or a feasible answer needs one. The best
    // node's solution comes first, then the root worker's.
    zb::lp::lp_solution* rejected = &answer.rejected;
    answer.have_solution = verified_in_input_space(best_solution, rejected);
    if (answer.rejected.get_x_size() != 0) rejected = nullptr;
    if (!answer.have_solution && root.feasible) {
        zb::lp::lp_solution root_solution;
        root_solution.set(root_worker->get_final_solution());
        if (verified_in_input_space(root_solution, rejected)) {
            answer.have_solution = true;
            best_solution.set(root_solution);
            if (get_node(root.node_id)) best_info = root_record;
        }
    }
    // The best solution any solve shared during the run was checked when it
    // was kept; it stands in for a worse one.
    {
        std::lock_guard<std::mutex> lock(incumbent_mutex);
        if (shared_solution.is_valid() &&
            (!answer.have_solution || shared_solution.get_objective_value() < best_solution.get_objective_value())) {
            best_solution.set(shared_solution);
            answer.have_solution = true;
        }
    }
    // An optimum that does not rest on the root's own proof holds only for
    // the objective the solves pruned with: a solution worse than that proves
    // nothing more than feasibility.
    if (answer.have_solution && answer.status == zb::result_status::optimum && !root.optimal) {
        const double pruned = std::min(calc_final_best_obj_value(), global_best_obj.load());
        const double slack = std::max(desc.mip_abs_gap, std::fabs(pruned) * std::fabs(desc.mip_rel_gap)) + 1e-9;
        if (best_solution.get_objective_value() > pruned + slack) answer.status = zb::result_status::feasible;
    }
}

void pm_scheduler::settle_open_verdict(run_answer& answer, const root_facts& root) {
    using zb::result_status;
    // "Infeasible or unbounded" proves neither: the root solve's verdict, or
    // a tree verdict that rests on nodes closed with it (those are proofs
    // only when the relaxation is bounded), is settled by a proof of one.
    const bool root_open = root.status == linhg::model_status_infeasible_or_unbounded;
    const bool tree_open = tree.unresolved.load() && !root.optimal && !root.infeasible &&
                           (answer.status == result_status::optimum || answer.status == result_status::unsat);
    // The root solve's UNBOUNDED is a claim, no proof: the verdict on the
    // answer holds it to a point of the MIP and a ray of its relaxation.
    const bool root_unbounded = root.status == linhg::model_status_unbounded;
    if (root_unbounded && !input_model) {
        answer.status = result_status::unknown;
        return;
    }
    if (!input_model || !(root_unbounded || root_open || tree_open) ||
        (!root_unbounded && !root_open && linhg::relaxation_is_bounded(*input_model)))
        return;
    // A point is searched for only in time the run still has.
    const double left = stop_cause.load() == zb::lp::end_cause::none ? desc.time_limit - get_elapsed_sec() : 0.0;
    // An UNBOUNDED is held to its point and ray on a copy of the input model
    // with the best point, made only where that verdict is reached.
    const auto hold_unbounded = [&](const auto& settle) {
        zb::lp::lp_model scratch(*input_model);
        if (answer.have_solution) scratch.set_solution(best_solution, true);
        answer.status = settle(scratch);
        answer.open = answer.status == result_status::unknown;
        answer.certified = scratch.get_solution_info().certified;
    };
    if (root_unbounded) {
        hold_unbounded([&](zb::lp::lp_model& scratch) {
            return linhg::settle_unbounded_mip(scratch, left, linhg::linh_param::claim_of_answers());
        });
        return;
    }
    const linhg::open_verdict verdict =
        linhg::settle_open_verdict(*input_model, answer.have_solution ? &best_solution : nullptr, left);
    if (verdict.status == result_status::unbounded) {
        hold_unbounded([&](zb::lp::lp_model& scratch) {
            return linhg::certify_unbounded(scratch, verdict, linhg::linh_param::claim_of_answers());
        });
        return;
    }
    if (verdict.status != result_status::unknown) {
        answer.status = verdict.status;
        return;
    }
    ZB_LOG_TO(kova, warning, "PMIP result: the model is infeasible or unbounded, and neither was proven: %s",
              verdict.reason);
    answer.status = result_status::unknown;
    answer.open = true;
}

void pm_scheduler::settle_limits(run_answer& answer, const root_facts& root) {
    using zb::result_status;
    // A run that a limit or a stop request ended, and that proved nothing,
    // answers TIMEOUT (with its best point when it has one), as a single
    // LINH solve stopped the same way does.
    zb::lp::end_cause cause = stop_cause.load();
    // The root solve's own limits (time, iterations, nodes) end the run too;
    // an interrupt of it is the scheduler's doing, whose cause is above.
    if (cause == zb::lp::end_cause::none && root.status != linhg::model_status_interrupted && root_worker &&
        root_worker->wrapper.solver)
        cause = linhg::end_cause_from_model_status(static_cast<linh::HgModelStatus>(root.status),
                                                   root_worker->wrapper.solver->getOptions());
    if (cause == zb::lp::end_cause::infeasible_or_unbounded) cause = zb::lp::end_cause::none;
    // No point at or beyond the objective bound is an answer, whatever
    // found it; a search that found none below the bound ends with that
    // answer, which no limit stopped: no point beats the bound.
    const double objective_bound = linhg::linh_param::get_double(linhg::linh_param::objective_bound);
    if (answer.have_solution && objective_bound < c_no_objective_bound &&
        !(best_solution.get_objective_value() < objective_bound)) {
        answer.have_solution = false;
        if (answer.status == result_status::optimum || answer.status == result_status::feasible) {
            answer.status = result_status::unknown;
            if (cause == zb::lp::end_cause::none) cause = zb::lp::end_cause::objective_bound;
        }
    }
    const bool bound_cuts_all = cause == zb::lp::end_cause::objective_bound;
    answer.cause = cause;
    if (cause != zb::lp::end_cause::none && !bound_cuts_all && !answer.open &&
        (answer.status == result_status::feasible || answer.status == result_status::unknown))
        answer.status = result_status::timeout;
    const bool limit = (cause != zb::lp::end_cause::none && !bound_cuts_all) || root.stopped;
    if (!answer.have_solution && !limit && answer.rejected.get_x_size() != 0 &&
        (answer.status == result_status::optimum || answer.status == result_status::feasible)) {
        // The run claims a point that fails the check: the verdict on it is
        // the run's answer (an error naming the fault, the point with it).
        // A run a limit stopped claims none: it keeps no failing point.
        zb::lp::lp_model scratch(*input_model);
        scratch.set_solution(answer.rejected, true);
        answer.status = zb::lp::settle_answer(scratch, answer.status, linhg::linh_param::claim_of_answers());
        best_solution.set(answer.rejected);
        answer.have_solution = true;
    }
    if (!answer.have_solution &&
        (answer.status == result_status::optimum || answer.status == result_status::feasible)) {
        const result_status downgraded = limit ? result_status::timeout : result_status::unknown;
        ZB_LOG_TO(kova, warning,
                  "PMIP result: no solution of the run maps onto the input model and passes its check; status <%s> "
                  "becomes <%s>",
                  zb::get_result_status_name(answer.status), zb::get_result_status_name(downgraded));
        answer.status = downgraded;
    }
    // An optimum reports the gap and bound of its proof: the root solve's
    // own, or the tree's closure, whose bound is the optimum itself.
    answer.gap = best_info.info.solve_gap;
    answer.bound = best_info.info.dual_bound;
    if (answer.status != result_status::optimum) return;
    if (root.optimal && root_record.node_id != c_no_node) {
        answer.gap = root_record.info.solve_gap;
        answer.bound = root_record.info.dual_bound;
    } else {
        answer.gap = 0.0;
        answer.bound = answer.have_solution ? best_solution.get_objective_value() : calc_final_best_obj_value();
    }
}

void pm_scheduler::report_result(const run_answer& answer, const root_facts& root, std::uint64_t run_us) {
    const double tree_sec = seconds_between(tree.tree_timer.start_us, tree.tree_timer.stop_us);
    const double root_sec = root_worker ? root_worker->solve_seconds() : 2.0 * tree_sec;
    const double sign = obj_inverted ? -1.0 : 1.0;
    ZB_LOG_TO(kova, info, "    root worker result = %s", zb::get_result_status_name(answer.status));
    ZB_LOG_TO(kova, info, "----------> Result of parallel MIP scheduler:");
    ZB_LOG_TO(kova, info, "     created MIP nodes = %zd", zd(get_node_count()));
    ZB_LOG_TO(kova, info, "      best MIP node id = %zd     {node[id=%zd]}", zd(best_info.node_id),
              zd(best_info.node_id));
    ZB_LOG_TO(kova, info, "  parallel MIP threads = %d (workers)", static_cast<int>(desc.thread_count));
    if (root.feasible || tree.is_feasible() || have_global_incumbent())
        ZB_LOG_TO(kova, info, " final objective value = %.12f   {obj_sense = %s}   (final gap = %f %%)",
                  sign * calc_final_best_obj_value(), obj_inverted ? "max" : "min", answer.gap * 100.0);
    ZB_LOG_TO(kova, info, "  total solution timer = %s  {%.3f sec}; (tree = %.3f sec; root = %.3f sec)",
              format_duration_us(run_us).c_str(), static_cast<double>(run_us) / 1e6, tree_sec, root_sec);
}

void pm_scheduler::write_back(run_answer& answer, std::uint64_t run_us) {
    using zb::result_status;
    if (!input_model) return;
    if (obj_inverted) {
        input_model->invert_objective_function();
        best_info.info.dual_bound = -best_info.info.dual_bound;
        best_info.obj_value = -best_info.obj_value;
        answer.bound = -answer.bound;
        obj_inverted = false;
    }
    // A proof of infeasibility or unboundedness comes without a point.
    if (answer.have_solution && answer.status != result_status::unsat && answer.status != result_status::unbounded)
        input_model->set_solution(best_solution, true);
    zb::lp::lp_solution_info& info = input_model->solution_info();
    info.result_status = answer.status;
    // The verdict on an UNBOUNDED ran here on the input model: it is handed
    // on, not settled again.
    if (answer.status == result_status::unbounded) info.certified = answer.certified;
    info.solving_time = static_cast<double>(run_us) / 1e6;
    info.solve_gap = answer.gap;
    info.dual_bound = answer.bound;
    info.total_iterations = best_info.info.total_iterations;
    info.cause = answer.status == result_status::timeout ? answer.cause
                 : answer.open                           ? zb::lp::end_cause::infeasible_or_unbounded
                 : answer.status == result_status::unknown && answer.cause == zb::lp::end_cause::objective_bound
                     ? zb::lp::end_cause::objective_bound
                     : zb::lp::end_cause::none;
}

zb::result_status pm_scheduler::process_result() {
    const root_facts root = read_root_facts();
    take_best_record(root);
    tree.inform_about_end();
    if (root_worker) root_worker->print_result();
    run_answer answer;
    answer.status = tree_verdict();
    have_global_incumbent();
    answer.status = run_verdict(answer.status, root);
    take_answer_solution(answer, root);
    settle_open_verdict(answer, root);
    settle_limits(answer, root);
    const std::uint64_t run_us = timer.stop_us > timer.start_us ? timer.stop_us - timer.start_us : 0;
    report_result(answer, root, run_us);
    write_back(answer, run_us);
    ZB_LOG_TO(kova, info, "        best node info : %s", best_info.to_string().c_str());
    ZB_LOG_TO(kova, info, "%s", std::string(100, '-').c_str());
    return answer.status;
}

bool pm_scheduler::build_full_solution(zb::lp::lp_solution& out, const std::shared_ptr<mip_node>& node) {
    const std::shared_ptr<zb::lp::lp_storage> input_storage = input_model ? input_model->get_storage() : nullptr;
    if (!input_model || input_model->get_cols() == 0 || !input_storage) {
        ZB_LOG_TO(kova, warning, "Input model of PMIP scheduler is empty.");
        return false;
    }
    const std::uint64_t id = node ? node->id : c_no_node;
    // The model the node was presolved from, holding its postsolved solution.
    const zb::lp::lp_model* solved = node ? &node->presolve.get_main_model() : nullptr;
    const std::shared_ptr<zb::lp::lp_storage> node_storage = solved != nullptr ? solved->get_storage() : nullptr;
    if (solved == nullptr || solved->get_cols() == 0 || !node_storage) {
        ZB_LOG_TO(kova, warning, "Model in node[id=%zd] is empty.", zd(id));
        return false;
    }
    const zb::lp::lp_solution& solution = solved->get_solution();
    if (!solution.is_valid() || solution.get_x_size() == 0 || !(solution.get_objective_value() < c_inf)) {
        ZB_LOG_TO(kova, warning, "Post solution in node[id=%zd] is invalid.", zd(id));
        return false;
    }
    if (solution.get_x_size() != node_storage->get_col_count()) {
        ZB_LOG_TO(kova, warning,
                  "Size(%zd) of post solution in node[id=%zd] is not equal to columns number(%zd) in node storage.",
                  zd(solution.get_x_size()), zd(id), zd(node_storage->get_col_count()));
        return false;
    }
    out.clear();
    out.resize_x(input_storage->get_col_count());
    const auto& names = input_storage->get_var_map();
    for (std::uint64_t i = 0; i < node_storage->get_col_count(); ++i) {
        auto it = names.find(node_storage->get_col_info(i).name);
        if (it != names.end() && it->second < out.get_x_size()) out.set_x(it->second, solution.get_x(i));
    }
    out.set_objective_value(input_model->calc_objective_value(out));
    out.set_valid(false);
    ZB_LOG_TO(kova, notice, "Full solution (size = %zd) was built from node[id=%zd].   Objective value = %.9f {%s}",
              zd(out.get_x_size()), zd(id), (obj_inverted ? -1.0 : 1.0) * out.get_objective_value(),
              obj_inverted ? "max" : "min");
    return true;
}

}  // namespace zb::kova::pmip
