/*
 * Splits the formula of a MaxSAT search into partitions. split prepares the arrays and a solver
 * for testing which literals are open, builds a graph of the formula, runs community detection on
 * it and turns the communities into partitions; mode 0 distributes soft clauses at random instead.
 * The three *_partition arrays serve twice: while a graph is built they hold node numbers,
 * afterwards partition numbers, with -1 for an item that has no place. The graph type must
 * therefore be the same in buildGraph and buildPartitions, and each conversion may run once per
 * graph.
 */
#include "solvers/ziru/partition/partition.h"

#include <cstdlib>

#include "core/services/log.h"

namespace omsat {

namespace {

// The C library generator is seeded once per process, at the first split.
bool s_generator_seeded = false;

// Index of a literal in the mark and occurrence arrays; a literal and its complement have
// different slots.
std::size_t code(glcs::Lit l) { return static_cast<std::size_t>(glcs::toInt(l)); }

}  // namespace

// The seed has an effect only on the first split of the process, because the generator is not
// seeded again.
bool MaxSAT_Partition::init() {
    MaxSAT::init();
    random_partitions = 16;
    partition_count = 0;
    seed = 0;
    return true;
}

// Asks partition_solver, so it can be used only after split_init and before split releases that
// solver.
bool MaxSAT_Partition::open(glcs::Lit l) const { return glcs::is_undef(partition_solver->get_value_v(l)); }

int MaxSAT_Partition::unassignedLiterals(const zb::zb_vector<glcs::Lit>& clause) const {
    return partition_solver->unassignedLiterals(clause);
}

bool MaxSAT_Partition::isUnsatisfied(const zb::zb_vector<glcs::Lit>& clause) const {
    return partition_solver->isUnsatisfied(clause);
}

// Sets or clears the marks of the open literals and returns how many it visited. Calling it again
// with the same clause and false undoes the marking at the cost of the clause length.
int MaxSAT_Partition::markUnassignedLiterals(const zb::zb_vector<glcs::Lit>& clause, std::vector<int>& marks,
                                             bool value) const {
    int n = 0;
    for (glcs::Lit l : clause) {
        if (!open(l)) continue;
        marks[code(l)] = value ? 1 : 0;
        ++n;
    }
    return n;
}

// Leaves no partitions behind if the solver is not okay, since split_init has already emptied
// them.
void MaxSAT_Partition::split(int mode, int graph_type) {
    split_init();
    if (partition_solver && partition_solver->okay()) {
        if (mode != 0) {
            // A null graph means an unknown type or too many links; the formula then stays whole
            // in one partition.
            graph = buildGraph(true, graph_type);
            if (graph) {
                communities.findCommunities(mode, graph);
                buildPartitions(graph_type);
            } else {
                buildSinglePartition();
            }
        } else {
            splitRandom();
        }
    }
    // The solver serves the open tests of this split alone; the partitions remain.
    partition_solver.reset();
}

void MaxSAT_Partition::split_init() {
    if (!s_generator_seeded) {
        // Seeding once lets later splits continue the random sequence instead of repeating it. The
        // node order in community detection draws from the same sequence.
        std::srand(seed);
        s_generator_seeded = true;
    }
    graph.reset();
    const MaxSATFormula& f = *maxsat_formula;
    partition_solver = new_glcs_solver();
    // The variables must exist in the solver before any literal is tested.
    new_sat_variables(partition_solver, static_cast<std::size_t>(f.var_count));
    // The arrays take their sizes from the formula here, and the graph builders rely on those
    // sizes.
    var_partition.assign(static_cast<std::size_t>(f.var_count), 0);
    hard_partition.assign(f.hard_clauses.size(), 0);
    soft_partition.assign(f.soft_clauses.size(), 0);
    partitions.clear();
    partitions.shrink_to_fit();
    partition_count = 0;
}

// Places soft clauses only; the variable and hard clause arrays keep the zeros from split_init and
// the matching lists stay empty. Partitions can be empty too: 3 soft clauses over 16 partitions
// leave at least 13 without any. random_partitions must not be zero, as it is the divisor below.
void MaxSAT_Partition::splitRandom() {
    partition_count = random_partitions;
    partitions.resize(static_cast<std::size_t>(partition_count));
    const auto& softs = maxsat_formula->soft_clauses;
    for (std::size_t i = 0; i < softs.size(); ++i) {
        if (unassignedLiterals(softs[i].clause) > 0) {
            const auto p = static_cast<std::uint64_t>(std::rand()) % partition_count;
            soft_partition[i] = static_cast<int>(p);
            partitions[static_cast<std::size_t>(p)].sclauses.push_back(static_cast<int>(i));
        } else {
            soft_partition[i] = -1;
        }
    }
}

std::shared_ptr<Graph> MaxSAT_Partition::buildGraph(bool weighted, int graph_type) {
    switch (graph_type) {
        case 0: return buildVIGGraph(weighted);
        // The flag makes no difference for this graph, whose links are always weighted.
        case 1: return buildCVIGGraph(false);
        case 2: return buildRESGraph(weighted);
        default: return nullptr;
    }
}

// The counter belongs to one build and counts undirected links before duplicates are joined, so a
// pair met in several clauses counts several times.
bool MaxSAT_Partition::count_link(int& count, const char* function) {
    // Tested at every link, so a graph is given up in the same cases as a
    // test between clauses would, without first growing far past the limit.
    if (++count < _EDGE_LIMIT_) return true;
    ZB_LOG_AS(msat, error, function, "Graph is too large: edge (%d) > limit(%d)", count, _EDGE_LIMIT_);
    return false;
}

// Numbers the open variables densely in variable order and leaves the numbers in var_partition for
// the builders. A soft clause of weight 6 with 3 open literals adds 2 to each of its variables, so
// a variable found in no other soft clause ends at 3.
int MaxSAT_Partition::variable_nodes(std::vector<double>& weight) {
    const MaxSATFormula& f = *maxsat_formula;
    int nodes = 0;
    for (std::size_t v = 0; v < var_partition.size(); ++v) {
        var_partition[v] = open(glcs::mkLit(static_cast<int>(v), false)) ? nodes++ : -1;
    }
    weight.assign(static_cast<std::size_t>(nodes), 1.0);
    for (const Soft& s : f.soft_clauses) {
        const int u = unassignedLiterals(s.clause);
        // Avoids dividing by zero for a clause with nothing open.
        if (u <= 0) continue;
        for (glcs::Lit l : s.clause) {
            if (!open(l)) continue;
            weight[static_cast<std::size_t>(var_partition[static_cast<std::size_t>(glcs::var(l))])] +=
                static_cast<double>(s.weight) / u;
        }
    }
    return nodes;
}

// Links every two open variables that share a clause. A link weighs the product of both variable
// weights times the clause factor, so variables of heavy soft clauses attract each other more.
std::shared_ptr<Graph> MaxSAT_Partition::buildVIGGraph(bool weighted) {
    const MaxSATFormula& f = *maxsat_formula;
    std::vector<double> wv;
    const int nodes = variable_nodes(wv);
    // Clauses have no node in this graph. The -1 stays for clauses without open literals, which
    // would otherwise appear to belong to partition 0.
    std::fill(soft_partition.begin(), soft_partition.end(), -1);
    std::fill(hard_partition.begin(), hard_partition.end(), -1);
    auto g = std::make_shared<Graph>(nodes);
    int count = 0;
    std::vector<int> open_nodes;
    auto link_clause = [&](const zb::zb_vector<glcs::Lit>& clause) {
        const int u = unassignedLiterals(clause);
        if (u <= 0) return true;
        // One over the number of pairs, so a long clause does not outweigh a short one merely by
        // its length: 4 open literals form 6 pairs and the factor is 1/6. With a single open
        // literal the divisor is zero, but no pair follows that could use the result.
        const double factor = weighted ? 2.0 / (static_cast<double>(u) * (u - 1)) : 1.0;
        open_nodes.clear();
        for (glcs::Lit l : clause) {
            if (open(l)) open_nodes.push_back(var_partition[static_cast<std::size_t>(glcs::var(l))]);
        }
        for (std::size_t a = 0; a < open_nodes.size(); ++a) {
            for (std::size_t b = a + 1; b < open_nodes.size(); ++b) {
                const int x = open_nodes[a];
                const int y = open_nodes[b];
                const double w = wv[static_cast<std::size_t>(x)] * wv[static_cast<std::size_t>(y)] * factor;
                g->addEdge(x, y, w);
                g->addEdge(y, x, w);
                if (!count_link(count, "buildVIGGraph")) return false;
            }
        }
        return true;
    };
    for (const Hard& h : f.hard_clauses) {
        // Once the limit is hit the partial graph is dropped, and split falls back to a single
        // partition.
        if (!link_clause(h.clause)) return nullptr;
    }
    for (const Soft& s : f.soft_clauses) {
        if (!link_clause(s.clause)) return nullptr;
    }
    g->mergeDuplicatedEdges();
    return g;
}

// Links variables with the clauses they occur in, never two variables or two clauses directly.
// With 10 open variables, 4 open soft and 6 open hard clauses, the nodes are 0-9 for variables,
// 10-13 for soft and 14-19 for hard clauses.
std::shared_ptr<Graph> MaxSAT_Partition::buildCVIGGraph(bool /*weighted*/) {
    const MaxSATFormula& f = *maxsat_formula;
    std::vector<double> wv;
    const int vars = variable_nodes(wv);
    int next = vars;
    for (std::size_t i = 0; i < f.soft_clauses.size(); ++i) {
        soft_partition[i] = unassignedLiterals(f.soft_clauses[i].clause) > 0 ? next++ : -1;
    }
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        hard_partition[i] = unassignedLiterals(f.hard_clauses[i].clause) > 0 ? next++ : -1;
    }
    auto g = std::make_shared<Graph>(next);
    int count = 0;
    auto link_clause = [&](const zb::zb_vector<glcs::Lit>& clause, int node) {
        // A clause without a node has nothing to link, which is not a failure.
        if (node < 0) return true;
        const int u = unassignedLiterals(clause);
        for (glcs::Lit l : clause) {
            if (!open(l)) continue;
            const int x = var_partition[static_cast<std::size_t>(glcs::var(l))];
            // The variable's weight is shared over the clause length: weight 3 in a clause with 3
            // open literals gives 1.
            const double w = wv[static_cast<std::size_t>(x)] / u;
            g->addEdge(x, node, w);
            g->addEdge(node, x, w);
            if (!count_link(count, "buildCVIGGraph")) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        if (!link_clause(f.hard_clauses[i].clause, hard_partition[i])) return nullptr;
    }
    for (std::size_t i = 0; i < f.soft_clauses.size(); ++i) {
        if (!link_clause(f.soft_clauses[i].clause, soft_partition[i])) return nullptr;
    }
    g->mergeDuplicatedEdges();
    return g;
}

// The nodes are clauses, soft ones first. Hard clauses are linked with each other and with soft
// clauses; two soft clauses are never linked directly. Partners are found through the occurrence
// lists of complementary literals, which avoids comparing all pairs.
std::shared_ptr<Graph> MaxSAT_Partition::buildRESGraph(bool weighted) {
    const MaxSATFormula& f = *maxsat_formula;
    // Variables have no node here and keep -1 through the whole split.
    std::fill(var_partition.begin(), var_partition.end(), -1);
    int next = 0;
    for (std::size_t i = 0; i < f.soft_clauses.size(); ++i) {
        soft_partition[i] = unassignedLiterals(f.soft_clauses[i].clause) > 0 ? next++ : -1;
    }
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        hard_partition[i] = unassignedLiterals(f.hard_clauses[i].clause) > 0 ? next++ : -1;
    }
    auto g = std::make_shared<Graph>(next);
    const std::size_t lits = 2 * static_cast<std::size_t>(f.var_count) + 2;
    // Occurrence lists of the hard clauses with a node, flat: by literal code.
    std::vector<std::uint32_t> start(lits + 1, 0);
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        if (hard_partition[i] < 0) continue;
        for (glcs::Lit l : f.hard_clauses[i].clause) {
            // Counts go one slot up, so the running sum below turns them into start positions:
            // counts 2, 0, 3 become 0, 2, 2, 5, and the list of code c runs from start[c] up to
            // start[c + 1].
            if (open(l)) ++start[code(l) + 1];
        }
    }
    for (std::size_t c = 0; c < lits; ++c) start[c + 1] += start[c];
    std::vector<std::uint32_t> occ(start[lits]);
    // A separate write cursor per literal, because start must stay intact for the lookups.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        if (hard_partition[i] < 0) continue;
        for (glcs::Lit l : f.hard_clauses[i].clause) {
            if (open(l)) occ[fill[code(l)]++] = static_cast<std::uint32_t>(i);
        }
    }
    std::vector<int> marks(lits, 0);
    int count = 0;
    // Links clause `clause` (node `node`) with every hard clause it resolves
    // with on exactly one variable; `after` limits the partners to later ones.
    auto link_with_hard = [&](const zb::zb_vector<glcs::Lit>& clause, int node, std::size_t after, bool ordered) {
        // The literal resolved on disappears from this clause, hence the minus one. For (a b c)
        // with (~a c d) the base is 2, c is shared and d adds one, so the resolvent has size 3 and
        // the link weighs 1/3.
        const int base = markUnassignedLiterals(clause, marks, true) - 1;
        bool ok = true;
        for (glcs::Lit l : clause) {
            // After a failure the loop runs out without work instead of returning, so the marks
            // are still cleared below.
            if (!ok || !open(l)) continue;
            const std::size_t nl = code(~l);
            for (std::uint32_t k = start[nl]; k < start[nl + 1] && ok; ++k) {
                const std::size_t j = occ[k];
                // Two hard clauses would find each other from both sides; taking only later
                // partners links them once.
                if (ordered && j <= after) continue;
                int clash = 0;
                int size = base;
                for (glcs::Lit m : f.hard_clauses[j].clause) {
                    if (!open(m)) continue;
                    if (marks[code(~m)] != 0) {
                        ++clash;
                    } else if (marks[code(m)] == 0) {
                        ++size;
                    }
                }
                if (clash == 0) {
                    // A partner comes from the list of ~l while l is marked, so one clash is
                    // expected at the least.
                    ZB_LOG_AS(msat, warning, "buildRESGraph", "No way!! There must be at least one!!");
                } else if (clash == 1) {
                    // An empty resolvent (a unit against its complement) links with weight 1.
                    const double w = weighted ? 1.0 / (size > 0 ? size : 1) : 1.0;
                    g->addEdge(node, hard_partition[j], w);
                    g->addEdge(hard_partition[j], node, w);
                    ok = count_link(count, "buildRESGraph");
                }
            }
        }
        // The next clause expects all marks to be zero.
        markUnassignedLiterals(clause, marks, false);
        return ok;
    };
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        if (hard_partition[i] < 0) continue;
        if (!link_with_hard(f.hard_clauses[i].clause, hard_partition[i], i, true)) return nullptr;
    }
    for (std::size_t i = 0; i < f.soft_clauses.size(); ++i) {
        if (soft_partition[i] < 0) continue;
        // Soft clauses are not in the occurrence lists, so no pair can be met twice and the order
        // limit is off.
        if (!link_with_hard(f.soft_clauses[i].clause, soft_partition[i], 0, false)) return nullptr;
    }
    g->mergeDuplicatedEdges();
    return g;
}

// Needs a finished findCommunities run on the graph of the same type; community numbers become
// partition numbers unchanged.
void MaxSAT_Partition::buildPartitions(int graph_type) {
    partition_count = static_cast<std::uint64_t>(communities.community_count);
    partitions.clear();
    partitions.resize(static_cast<std::size_t>(partition_count));
    switch (graph_type) {
        case 0: buildVIGPartitions(); break;
        case 1: buildCVIGPartitions(); break;
        case 2: buildRESPartitions(); break;
        default: break;
    }
}

// Reads var_partition as partition numbers, so the variables must be converted first. counts must
// come in all zero and is handed back that way. Returns -1 if no open variable has a partition.
int MaxSAT_Partition::majority_partition(const zb::zb_vector<glcs::Lit>& clause, std::vector<int>& counts) const {
    int best = -1;
    int best_count = 0;
    for (glcs::Lit l : clause) {
        if (!open(l)) continue;
        const int p = var_partition[static_cast<std::size_t>(glcs::var(l))];
        if (p < 0) continue;
        // The first partition to reach the highest count wins a tie: variables in partitions 2, 5,
        // 5, 2 give 5, which reaches two first.
        if (++counts[static_cast<std::size_t>(p)] > best_count) {
            best_count = counts[static_cast<std::size_t>(p)];
            best = p;
        }
    }
    // Resets just the counters this clause can have touched, so one array serves all clauses.
    for (glcs::Lit l : clause) {
        const int p = var_partition[static_cast<std::size_t>(glcs::var(l))];
        if (p >= 0) counts[static_cast<std::size_t>(p)] = 0;
    }
    return best;
}

// Communities hold only variables here, so clauses are placed afterwards, by the majority of their
// open variables.
void MaxSAT_Partition::buildVIGPartitions() {
    const MaxSATFormula& f = *maxsat_formula;
    for (std::size_t v = 0; v < var_partition.size(); ++v) {
        if (var_partition[v] < 0) continue;
        const int p = communities.input_community[static_cast<std::size_t>(var_partition[v])];
        var_partition[v] = p;
        partitions[static_cast<std::size_t>(p)].vars.push_back(static_cast<int>(v));
    }
    std::vector<int> counts(static_cast<std::size_t>(partition_count), 0);
    for (std::size_t i = 0; i < f.soft_clauses.size(); ++i) {
        if (unassignedLiterals(f.soft_clauses[i].clause) <= 0) continue;
        const int p = majority_partition(f.soft_clauses[i].clause, counts);
        soft_partition[i] = p;
        if (p >= 0) partitions[static_cast<std::size_t>(p)].sclauses.push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        if (unassignedLiterals(f.hard_clauses[i].clause) <= 0) continue;
        const int p = majority_partition(f.hard_clauses[i].clause, counts);
        hard_partition[i] = p;
        if (p >= 0) partitions[static_cast<std::size_t>(p)].hclauses.push_back(static_cast<int>(i));
    }
}

// Variables and clauses are all nodes of this graph, so each takes the community of its own node
// and no vote is needed.
void MaxSAT_Partition::buildCVIGPartitions() {
    auto place = [&](std::vector<int>& nodes, zb::zb_vector<int> Partition::*list) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] < 0) continue;
            const int p = communities.input_community[static_cast<std::size_t>(nodes[i])];
            // Overwrites the node number with the partition number, so a second pass over the same
            // array would look up the wrong entries.
            nodes[i] = p;
            (partitions[static_cast<std::size_t>(p)].*list).push_back(static_cast<int>(i));
        }
    };
    place(var_partition, &Partition::vars);
    place(soft_partition, &Partition::sclauses);
    place(hard_partition, &Partition::hclauses);
}

// Only clauses were nodes, so the vars lists of the partitions stay empty.
void MaxSAT_Partition::buildRESPartitions() {
    auto place = [&](std::vector<int>& nodes, zb::zb_vector<int> Partition::*list) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] < 0) continue;
            const int p = communities.input_community[static_cast<std::size_t>(nodes[i])];
            nodes[i] = p;
            (partitions[static_cast<std::size_t>(p)].*list).push_back(static_cast<int>(i));
        }
    };
    place(soft_partition, &Partition::sclauses);
    place(hard_partition, &Partition::hclauses);
}

// Assigns every array entry anew, since an abandoned graph build may have left node numbers in
// them. Open items go to partition 0; the rest get -1 and appear in no list.
void MaxSAT_Partition::buildSinglePartition() {
    const MaxSATFormula& f = *maxsat_formula;
    partition_count = 1;
    partitions.clear();
    partitions.resize(1);
    Partition& p = partitions[0];
    for (std::size_t v = 0; v < var_partition.size(); ++v) {
        const bool is_open = open(glcs::mkLit(static_cast<int>(v), false));
        var_partition[v] = is_open ? 0 : -1;
        if (is_open) p.vars.push_back(static_cast<int>(v));
    }
    for (std::size_t i = 0; i < f.soft_clauses.size(); ++i) {
        const bool is_open = unassignedLiterals(f.soft_clauses[i].clause) > 0;
        soft_partition[i] = is_open ? 0 : -1;
        if (is_open) p.sclauses.push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < f.hard_clauses.size(); ++i) {
        const bool is_open = unassignedLiterals(f.hard_clauses[i].clause) > 0;
        hard_partition[i] = is_open ? 0 : -1;
        if (is_open) p.hclauses.push_back(static_cast<int>(i));
    }
}

}  // namespace omsat
