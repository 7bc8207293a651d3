#pragma once
// A small checker of the pseudo-Boolean proofs the SAT solvers write for a
// CNF formula, written apart from every solver. It knows the rules those
// proofs use:
//   pseudo-Boolean proof version 2.0
//   f <n>                        the formula's n clauses take the ids 1..n
//   pol <id> <id> + s <id> + s   a new constraint, the next id, from ids in
//                                reverse Polish form: "+" adds the top two,
//                                "s" saturates the top one
//   e -1 <terms> >= <k> ;        the newest constraint is exactly this one
//   del id <id>                  drops a constraint
//   output NONE
//   conclusion UNSAT : <id>      <id> is a contradiction (0 >= k, k > 0)
//   end pseudo-Boolean proof
// Constraints are kept as sum c_l l >= k over literals with c_l > 0, terms
// "<c> x<v>" or "<c> ~x<v>". A step naming an id that does not exist (never
// introduced or deleted) fails the check.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zb::testing::sat {

struct pb_constraint {
    std::map<int, long long> terms;  // literal -> coefficient > 0
    long long degree = 0;

    bool contradiction() const { return terms.empty() && degree > 0; }
    bool operator==(const pb_constraint& o) const {
        return terms == o.terms && (degree == o.degree || (contradiction() && o.contradiction()));
    }
};

inline pb_constraint pb_clause(const std::vector<int>& literals) {
    pb_constraint c;
    for (int lit : literals) c.terms[lit] = 1;
    c.degree = 1;
    return c;
}

class veripb_checker {
public:
    explicit veripb_checker(const std::vector<std::vector<int>>& formula) : clauses(formula) {}

    // True when the proof follows the rules above, every derived constraint
    // is the one its "e" line states, and, with `need_conclusion`, the
    // conclusion names a contradiction. `failure` tells the first fault.
    bool check(const std::string& proof, bool need_conclusion = true) {
        std::istringstream lines(proof);
        std::string line;
        if (!std::getline(lines, line) || line != "pseudo-Boolean proof version 2.0") return fail("no header", line);
        if (!std::getline(lines, line) || line != "f " + std::to_string(clauses.size()))
            return fail("the formula line does not name the formula's clause count", line);
        long long id = 0;
        for (const auto& c : clauses) db[++id] = pb_clause(c);
        last = id;
        bool concluded = false;
        bool ended = false;
        while (std::getline(lines, line)) {
            if (ended) return fail("a step after the end", line);
            std::istringstream in(line);
            std::string rule;
            in >> rule;
            if (rule == "pol") {
                pb_constraint c;
                if (!pol(in, c)) return fail(failure, line);
                db[++last] = c;
            } else if (rule == "e") {
                std::string which;
                in >> which;
                pb_constraint stated;
                if (which != "-1" || !read_constraint(in, stated)) return fail("unreadable check", line);
                if (!db.count(last) || !(db[last] == stated)) return fail("the newest constraint differs", line);
            } else if (rule == "del") {
                std::string word;
                long long x = 0;
                if (!(in >> word >> x) || word != "id" || db.erase(x) == 0) return fail("deletes no constraint", line);
            } else if (rule == "output") {
                continue;
            } else if (rule == "conclusion") {
                std::string unsat, colon;
                long long x = 0;
                if (!(in >> unsat >> colon >> x) || unsat != "UNSAT" || colon != ":")
                    return fail("bad conclusion", line);
                if (need_conclusion && (!db.count(x) || !db[x].contradiction()))
                    return fail("the conclusion names no contradiction", line);
                concluded = true;
            } else if (rule == "end") {
                ended = true;
            } else {
                return fail("unknown rule", line);
            }
        }
        if (need_conclusion && !concluded) return fail("no conclusion", "");
        if (!ended) return fail("no end line", "");
        return true;
    }

    std::string failure;

private:
    bool fail(const std::string& why, const std::string& line) {
        failure = why + ": <" + line + ">";
        return false;
    }

    static void add(pb_constraint& a, const pb_constraint& b) {
        for (const auto& [lit, coef] : b.terms) {
            auto opposite = a.terms.find(-lit);
            if (opposite == a.terms.end()) {
                a.terms[lit] += coef;
                continue;
            }
            // c x + d ~x = (c - d) x + d: the common part is a constant.
            const long long common = std::min(opposite->second, coef);
            a.degree -= common;
            opposite->second -= common;
            if (opposite->second == 0) a.terms.erase(opposite);
            if (coef > common) a.terms[lit] += coef - common;
        }
        a.degree += b.degree;
    }

    static void saturate(pb_constraint& a) {
        for (auto& entry : a.terms) entry.second = std::min(entry.second, std::max(a.degree, 0LL));
        for (auto it = a.terms.begin(); it != a.terms.end();) it = it->second == 0 ? a.terms.erase(it) : ++it;
    }

    bool pol(std::istringstream& in, pb_constraint& out) {
        std::vector<pb_constraint> stack;
        for (std::string t; in >> t;) {
            if (t == "+") {
                if (stack.size() < 2) {
                    failure = "\"+\" needs two constraints";
                    return false;
                }
                const pb_constraint b = stack.back();
                stack.pop_back();
                add(stack.back(), b);
            } else if (t == "s") {
                if (stack.empty()) {
                    failure = "\"s\" needs a constraint";
                    return false;
                }
                saturate(stack.back());
            } else {
                char* end = nullptr;
                const long long id = std::strtoll(t.c_str(), &end, 10);
                if (end == nullptr || *end != '\0' || !db.count(id)) {
                    failure = "names no constraint " + t;
                    return false;
                }
                stack.push_back(db[id]);
            }
        }
        if (stack.size() != 1) {
            failure = "leaves no single constraint";
            return false;
        }
        out = stack.back();
        return true;
    }

    static bool read_constraint(std::istringstream& in, pb_constraint& c) {
        std::string coef;
        while (in >> coef && coef != ">=") {
            std::string var;
            if (!(in >> var)) return false;
            const bool negated = !var.empty() && var[0] == '~';
            if (var.size() < 2 + (negated ? 1u : 0u) || var[negated ? 1 : 0] != 'x') return false;
            const int v = std::atoi(var.c_str() + (negated ? 2 : 1));
            if (v <= 0) return false;
            c.terms[negated ? -v : v] += std::atoll(coef.c_str());
        }
        std::string semicolon;
        return coef == ">=" && (in >> c.degree >> semicolon) && semicolon == ";";
    }

    std::vector<std::vector<int>> clauses;
    std::map<long long, pb_constraint> db;
    long long last = 0;
};

}  // namespace zb::testing::sat
