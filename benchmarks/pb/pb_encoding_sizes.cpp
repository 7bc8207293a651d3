// Prints, per encoder and constraint shape, the clauses and auxiliary
// variables it produces, the textbook size of the encoding, and the
// encoding time per million clauses (into a counting sink, so the figure is
// the encoder's own work). Ends with at most 30,000 of 60,000 literals
// through the cardinality encoder and the process's peak memory.
//
//   pb_encoding_sizes            all tables
//   pb_encoding_sizes card       only the large cardinality constraint

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "encoder/pb/pb2cnf.h"

namespace {

// The counts and the time of one encoding run. measure copies all three from the same run, so they
// belong together.
struct Measure {
    std::int64_t clauses = 0;
    std::int64_t aux = 0;
    double seconds = 0;
};

// The fastest of three runs (of one when the first took over a second):
// the machine is shared, and the sorter memo tables are warm after the first.
Measure measure(std::function<void(ClauseDatabase&, AuxVarManager&)> const& encode, int firstAux) {
    Measure best;
    for (int run = 0; run < 3; ++run) {
        // A fresh sink and a fresh variable manager for each run: with shared ones the counts of
        // the second run would add to those of the first.
        CountingClauseDatabase db(nullptr);
        AuxVarManager aux(firstAux);
        auto start = std::chrono::steady_clock::now();
        encode(db, aux);
        auto stop = std::chrono::steady_clock::now();
        double const seconds = std::chrono::duration<double>(stop - start).count();
        // Auxiliary variables are numbered upwards from firstAux, so the highest one handed out
        // gives their count: firstAux 101 and highest 199 make 99.
        if (run == 0 || seconds < best.seconds) best = {db.getNumberOfClauses(), aux.getBiggestReturnedAuxVar() - firstAux + 1, seconds};
        // Tested after the result is stored, so a slow run still counts. It also ends the loop
        // when the second run is the slow one.
        if (seconds > 1.0) break;
    }
    return best;
}

// Prints one line of a Markdown table. The time is scaled to a million clauses: 500,000 clauses in
// 0.1 s print as 0.200 s. An encoding without clauses prints 0 instead of dividing by zero.
void row(char const* shape, char const* encoder, Measure const& m, std::string const& textbook) {
    double const perMillion = m.clauses > 0 ? m.seconds / (static_cast<double>(m.clauses) / 1e6) : 0.0;
    std::printf("| %s | %s | %lld | %lld | %s | %.3f s |\n", shape, encoder, static_cast<long long>(m.clauses), static_cast<long long>(m.aux),
                textbook.c_str(), perMillion);
    // Shows each row as soon as it is measured, even when the output goes to a pipe or file and
    // would otherwise be buffered.
    std::fflush(stdout);
}

// Literals 1..n, each of weight 1. Since they use up the variables to n, callers pass n + 1 as the
// first auxiliary variable; a lower number would collide with the inputs.
std::vector<PBL::WeightedLit> units(int n) {
    std::vector<PBL::WeightedLit> v;
    for (int i = 1; i <= n; ++i) v.emplace_back(i, 1);
    return v;
}

// Rounds to a whole number, as textbook formulas with roots give fractions: 2 * sqrt(1000) prints
// as 63.
std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

void atMostOne() {
    std::printf("\n### at most one of n\n\n| shape | encoder | clauses | aux | textbook clauses / aux | time per 10^6 clauses |\n|---|---|---|---|---|---|\n");
    auto config = std::make_shared<PBConfigClass>();
    for (int n : {100, 1000, 10000}) {
        // The first two arguments are the sum of the weights and the largest weight, as in
        // weighted(); with unit weights these are n and 1.
        SimplePBConstraint c(n, 1, AMO, units(n), PBL::LEQ, 1);
        std::string shape = "n=" + std::to_string(n);
        // Bits needed to give each of n literals its own code: 7 for n=100, 10 for 1000, 14 for
        // 10000.
        double const N = n, lg = std::ceil(std::log2(N));
        struct E {
            char const* name;
            std::unique_ptr<Encoder> e;
            std::string book;
        };
        // Filled by push_back because the unique_ptr makes an entry move-only, and an initializer
        // list would have to copy it.
        std::vector<E> list;
        list.push_back({"pairwise", std::make_unique<Naive_amo_encoder>(config), num(N * (N - 1) / 2) + " / 0"});
        list.push_back({"sequential", std::make_unique<BDD_Seq_Amo>(config), num(3 * N - 4) + " / " + num(N - 1)});
        list.push_back({"nested", std::make_unique<AMO_Encoder>(config), "~" + num(3 * N - 6) + " / ~" + num(N / 2 - 2)});
        list.push_back({"binary", std::make_unique<Binary_AMO_Encoder>(config), num(N * lg) + " / " + num(lg)});
        // Group count and the bits to number the groups. For n=100 these are 50 and 6, so the
        // formula below gives 100 + 600 - 50 = 650 clauses and 6 auxiliary variables.
        double const m = std::ceil(N / 2), lm = std::ceil(std::log2(m));
        list.push_back({"bimander m=n/2", std::make_unique<Bimander_amo_encoding>(config),
                        num(N * N / (2 * m) + N * lm - N / 2) + " / " + num(lm)});
        list.push_back({"commander k=3", std::make_unique<commander_encoding>(config), "~" + num(3.5 * N) + " / ~" + num(N / 2)});
        list.push_back({"k-product k=2", std::make_unique<k_Product>(config),
                        num(2 * N + 4 * std::sqrt(N) + std::pow(N, 0.25)) + " / " + num(2 * std::sqrt(N) + std::pow(N, 0.25))});
        for (auto& e : list) {
            // The same encoder object serves every run of measure, so only the sink and the
            // variable numbering start afresh.
            Measure r = measure([&](ClauseDatabase& db, AuxVarManager& aux) { e.e->encode(c, db, aux); }, n + 1);
            row(shape.c_str(), e.name, r, e.book);
        }
    }
}

void atMostK() {
    std::printf("\n### at most k of n = 1000\n\n| shape | encoder | clauses | aux | textbook clauses | time per 10^6 clauses |\n|---|---|---|---|---|---|\n");
    auto config = std::make_shared<PBConfigClass>();
    int const n = 1000;
    for (int k : {10, 100, 500}) {
        SimplePBConstraint c(n, 1, AMK, units(n), PBL::LEQ, k);
        std::string shape = "k=" + std::to_string(k);
        // Rounded up to whole levels: 4 for k=10, 7 for 100, 9 for 500. The card figure takes the
        // constant in O(n log^2 k) as one, 81,000 for k=500, so it shows growth and is no exact
        // count to match.
        double const lk = std::ceil(std::log2(k));
        CardEncoding card(config);
        BDD_Encoder bdd(config);
        AdderEncoding adder(config);
        SWC_Encoder swc(config);
        row(shape.c_str(), "card", measure([&](ClauseDatabase& db, AuxVarManager& aux) { card.encode(c, db, aux); }, n + 1),
            "O(n log^2 k) ~ " + num(n * lk * lk));
        row(shape.c_str(), "bdd", measure([&](ClauseDatabase& db, AuxVarManager& aux) { bdd.encode(c, db, aux); }, n + 1),
            "O(n k) ~ " + num(2.0 * n * k));
        row(shape.c_str(), "adder", measure([&](ClauseDatabase& db, AuxVarManager& aux) { adder.encode(c, db, aux); }, n + 1),
            "~20 per literal ~ " + num(20.0 * n));
        row(shape.c_str(), "swc", measure([&](ClauseDatabase& db, AuxVarManager& aux) { swc.encode(c, db, aux); }, n + 1),
            "2nk ~ " + num(2.0 * n * k));
    }
}

void weighted() {
    std::printf("\n### weights uniform in 1..1000, bound half the sum\n\n| shape | encoder | clauses | aux | textbook clauses | time per 10^6 clauses |\n|---|---|---|---|---|---|\n");
    // A fixed seed, and the remainder below in place of a library distribution, whose results may
    // differ between standard libraries, give the same weights everywhere. The generator runs on
    // from n=50 to n=200, so changing the first size changes the weights of the second.
    std::mt19937_64 rng(7);
    for (int n : {50, 200}) {
        std::vector<PBL::WeightedLit> lits;
        std::int64_t sum = 0, maxW = 0;
        for (int i = 1; i <= n; ++i) {
            std::int64_t w = static_cast<std::int64_t>(1 + rng() % 1000);
            lits.emplace_back(i, w);
            sum += w;
            maxW = std::max(maxW, w);
        }
        // Half the sum, rounded down, so the bound always excludes the assignment with every
        // literal true.
        std::int64_t const k = sum / 2;
        // Sorted before either constraint is built, so the single encoders and the driver below
        // receive the literals in the same order.
        std::sort(lits.begin(), lits.end(), PBL::WeightedLit::compVariable_des);
        SimplePBConstraint c(sum, maxW, PB, lits, PBL::LEQ, k);
        std::string shape = "n=" + std::to_string(n);
        double const lk = std::ceil(std::log2(static_cast<double>(k))), lw = std::ceil(std::log2(static_cast<double>(maxW)));
        auto config = std::make_shared<PBConfigClass>();
        BDD_Encoder bdd(config);
        SWC_Encoder swc(config);
        SortingNetworks sn(config);
        AdderEncoding adder(config);
        BinaryMerge merge(config);
        row(shape.c_str(), "adder", measure([&](ClauseDatabase& db, AuxVarManager& aux) { adder.encode(c, db, aux); }, n + 1),
            "~20 n log W ~ " + num(20.0 * n * lw));
        row(shape.c_str(), "binary merge", measure([&](ClauseDatabase& db, AuxVarManager& aux) { merge.encode(c, db, aux); }, n + 1),
            "n log^2 k log W ~ " + num(n * lk * lk * lw));
        row(shape.c_str(), "sorting networks", measure([&](ClauseDatabase& db, AuxVarManager& aux) { sn.encode(c, db, aux); }, n + 1),
            "O(N log^2 N), N digit inputs");
        row(shape.c_str(), "bdd", measure([&](ClauseDatabase& db, AuxVarManager& aux) { bdd.encode(c, db, aux); }, n + 1),
            "<= 2 per node, nodes <= n k");
        // Keeps the textbook 2nk within 40 million clauses. The present sizes stay inside: n=200
        // with weights up to 1000 has k of at most 100,000, a product of 2e7. A larger n or wider
        // weights can drop this row.
        if (static_cast<double>(n) * static_cast<double>(k) <= 2e7)
            row(shape.c_str(), "swc", measure([&](ClauseDatabase& db, AuxVarManager& aux) { swc.encode(c, db, aux); }, n + 1),
                "2nk ~ " + num(2.0 * n * static_cast<double>(k)));
        // The driver gets the plain literals, relation and bound, without the sum, largest weight
        // and type that the single encoders are given.
        PB2CNF driver(config);
        PBL::PBConstraint whole(lits, PBL::LEQ, k);
        row(shape.c_str(), "BEST (driver)", measure([&](ClauseDatabase& db, AuxVarManager& aux) { driver.encode2(whole, db, aux); }, n + 1),
            "cheapest estimate");
    }
}

void largeCard() {
    std::printf("\n### at most 30,000 of 60,000 through the cardinality encoder\n\n");
    auto config = std::make_shared<PBConfigClass>();
    int const n = 60000, k = 30000;
    SimplePBConstraint c(n, 1, AMK, units(n), PBL::LEQ, k);
    CardEncoding card(config);
    Measure r = measure([&](ClauseDatabase& db, AuxVarManager& aux) { card.encode(c, db, aux); }, n + 1);
    // The peak is a high-water mark of the whole process: it covers every run of measure above
    // and, when all tables are printed, the earlier tables too. On Linux it comes in kilobytes,
    // hence the division by 1024.
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // 15 for k=30,000, so the printed textbook figure is 60,000 * 225 = 13,500,000.
    double const lk = std::ceil(std::log2(k));
    std::printf("clauses %lld, aux %lld, textbook O(n log^2 k) ~ %s, time %.2f s (%.3f s per 10^6 clauses), peak memory %.0f MB\n",
                static_cast<long long>(r.clauses), static_cast<long long>(r.aux), num(n * lk * lk).c_str(), r.seconds,
                r.seconds / (static_cast<double>(r.clauses) / 1e6), static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Running this constraint alone keeps the other tables out of the peak memory figure. Any
    // other argument is ignored and prints everything.
    if (argc > 1 && std::strcmp(argv[1], "card") == 0) {
        largeCard();
        return 0;
    }
    atMostOne();
    atMostK();
    weighted();
    largeCard();
    return 0;
}
