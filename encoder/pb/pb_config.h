#pragma once
// Configuration, counters and logging shared by every pseudo-Boolean encoder.
//
// PBConfigClass says which encoder serves at-most-one, at-most-k and general
// constraints and carries the encoders' own parameters; it is shared by
// pointer between a driver, its pre-encoder, its encoders and databases.
// statistic counts what the pre-encoder and the driver did. PBL::log_i,
// log_e and vlog are the only way the encoders write to the log (module
// "pbct"); with no process-wide root the message is dropped, and a message
// that the filters reject is never formatted.

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

enum class PB2CNF_PB_Encoder : std::int32_t { BEST = 0, BDD = 1, SWC = 2, SORTINGNETWORKS = 3, ADDER = 4, BINARY_MERGE = 5 };
enum class PB2CNF_AMK_Encoder : std::int32_t { BEST = 0, BDD = 1, CARD = 2 };
enum class PB2CNF_AMO_Encoder : std::int32_t {
    BEST = 0,
    NESTED = 1,
    BDD = 2,
    BIMANDER = 3,
    COMMANDER = 4,
    KPRODUCT = 5,
    BINARY = 6,
    PAIRWISE = 7
};
enum class BIMANDER_M_IS : std::int32_t { N_HALF = 0, N_SQRT = 1, FIXED = 2 };

class PBConfigClass {
public:
    PB2CNF_PB_Encoder pb_encoder = PB2CNF_PB_Encoder::BEST;
    PB2CNF_AMK_Encoder amk_encoder = PB2CNF_AMK_Encoder::BEST;
    PB2CNF_AMO_Encoder amo_encoder = PB2CNF_AMO_Encoder::BEST;
    BIMANDER_M_IS bimander_m_is = BIMANDER_M_IS::N_HALF;
    std::int32_t bimander_m = 3;
    std::int32_t k_product_minimum_lit_count_for_splitting = 10;
    std::int32_t k_product_k = 2;
    std::int32_t commander_encoding_k = 3;
    bool use_formula_cache = false;
    bool print_used_encodings = false;
    bool check_for_dup_literals = false;
    bool use_gac_binary_merge = false;
    bool binary_merge_no_support_for_single_bits = true;
    bool use_recursive_bdd_test = false;
    bool use_real_robdds = true;
    bool use_watch_dog_encoding_in_binary_merger = false;
    bool just_approximate = false;
    std::string debug_value;
    std::set<std::string> cmd_line_options;
    std::string config_name;
    std::int64_t approximate_max_value = 1000;
    std::int64_t max_clauses_per_constraint = 1000000;
};

class statistic {
public:
    std::int32_t bdd_gates_encodings = 0;
    std::int32_t bdd_clause_encodings = 0;
    std::int32_t card_encodings = 0;
    std::int32_t adder_encodings = 0;
    std::int32_t amo_encodings = 0;
    std::int32_t clause = 0;
    std::int32_t trivial = 0;
    std::int32_t amo = 0;
    std::int32_t amk = 0;
    std::int32_t pb = 0;

    void printStatistic();
    void printStatisticRelative();
};

namespace PBL {

void log_i(std::string const& text);
void log_e(std::string const& text);
void vlog(std::string const& text, bool is_error);

// True when an info-level (or error-level) message of module "pbct" would be
// written; callers that build a text only for the log test this first.
bool log_i_enabled();
bool log_e_enabled();

// Raised inside an encoding when a constraint cannot be encoded soundly
// (arithmetic overflow, settings that would loop, exhausted variable
// numbers). The driver catches it, logs the text at error level and reports
// the constraint as not encoded.
class encoding_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checked and saturating 64-bit arithmetic for weights, bounds and sizes.
std::int64_t checked_add(std::int64_t a, std::int64_t b);
std::int64_t checked_neg(std::int64_t a);
std::int64_t saturating_add(std::int64_t a, std::int64_t b);
std::int64_t saturating_mul(std::int64_t a, std::int64_t b);
// A non-negative double estimate as a 64-bit count, saturating at the top.
std::int64_t saturating_count(double value);

}  // namespace PBL
