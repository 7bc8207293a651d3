#pragma once
// A small LRAT checker for the tests, written apart from the solver. Each
// addition names the clauses that, in order, become unit or conflicting
// under the negation of the lemma; deletions drop clauses by identifier.
// Text: an addition is the line "<id>  <literals> 0" followed by the line
// "<hints> 0"; a deletion is "<id>  d <ids> 0". Binary: 'a', the id, the
// literals (2|l|+sign), 0, the hints doubled, 0; 'd', the ids doubled, 0.

#include <cstdlib>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zb::testing::sat {

struct lrat_step {
    bool deletion = false;
    unsigned long long id = 0;
    std::vector<int> literals;
    std::vector<unsigned long long> hints;  // deleted ids for a deletion
};

inline bool parse_lrat_text(const std::string& text, std::vector<lrat_step>& steps) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    auto numbers = [](const std::string& l, std::vector<long long>& out, bool& deletion) {
        std::istringstream ls(l);
        std::string tok;
        out.clear();
        deletion = false;
        while (ls >> tok) {
            if (tok == "d" && out.size() == 1) {
                deletion = true;
                continue;
            }
            char* end = nullptr;
            const long long v = std::strtoll(tok.c_str(), &end, 10);
            if (end == nullptr || *end != '\0') return false;
            out.push_back(v);
        }
        return !out.empty() && out.back() == 0;
    };
    std::vector<long long> first, second;
    bool deletion = false, ignored = false;
    while (std::getline(in, line)) {
        if (!numbers(line, first, deletion)) return false;
        lrat_step s;
        s.deletion = deletion;
        s.id = static_cast<unsigned long long>(first[0]);
        if (deletion) {
            for (std::size_t i = 1; i + 1 < first.size(); ++i)
                s.hints.push_back(static_cast<unsigned long long>(first[i]));
        } else {
            for (std::size_t i = 1; i + 1 < first.size(); ++i) s.literals.push_back(static_cast<int>(first[i]));
            if (!std::getline(in, line) || !numbers(line, second, ignored) || ignored) return false;
            for (std::size_t i = 0; i + 1 < second.size(); ++i)
                s.hints.push_back(static_cast<unsigned long long>(second[i]));
        }
        steps.push_back(s);
    }
    return true;
}

// Reads the binary proof forms: 7-bit groups, low first, the high bit set
// on all but the last; literals as 2|l|+sign and ids doubled, each list
// closed by 0.
class binary_reader {
public:
    explicit binary_reader(const std::string& data) : bytes(data) {}

    bool done() const { return i >= bytes.size(); }
    char letter() { return bytes[i++]; }

    bool number(unsigned long long& value) {
        value = 0;
        for (int shift = 0;; shift += 7) {
            if (i >= bytes.size() || shift > 56) return false;
            const auto b = static_cast<unsigned char>(bytes[i++]);
            value |= static_cast<unsigned long long>(b & 0x7fu) << shift;
            if ((b & 0x80u) == 0) return true;
        }
    }

    bool literals(std::vector<int>& out) {
        unsigned long long v = 0;
        while (true) {
            if (!number(v)) return false;
            if (v == 0) return true;
            const int var = static_cast<int>(v >> 1);
            out.push_back((v & 1u) != 0 ? -var : var);
        }
    }

    bool ids(std::vector<unsigned long long>& out) {
        unsigned long long v = 0;
        while (true) {
            if (!number(v)) return false;
            if (v == 0) return true;
            out.push_back(v / 2);
        }
    }

private:
    const std::string& bytes;
    std::size_t i = 0;
};

inline bool parse_lrat_binary(const std::string& bytes, std::vector<lrat_step>& steps) {
    steps.clear();
    binary_reader in{bytes};
    while (!in.done()) {
        lrat_step s;
        const char letter = in.letter();
        if (letter == 'd') {
            s.deletion = true;
            if (!in.ids(s.hints)) return false;
        } else if (letter == 'a') {
            if (!in.number(s.id) || !in.literals(s.literals) || !in.ids(s.hints)) return false;
        } else {
            return false;
        }
        steps.push_back(s);
    }
    return true;
}

// FRAT: 'o' original, 'a' addition (hints after 'l'), 'd' deletion and 'f'
// finalisation, each with the clause's identifier and literals. Text: the
// letter, the id, two blanks, the literals and 0; hints on the next line as
// "  l <ids> 0". Binary: the letter byte, the id, the literals, 0, and for
// hints the byte 'l', the ids doubled, 0.
struct frat_step {
    char kind = 0;
    unsigned long long id = 0;
    std::vector<int> literals;
    std::vector<unsigned long long> hints;
};

inline bool parse_frat_text(const std::string& text, std::vector<frat_step>& steps) {
    steps.clear();
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        if (tok == "l") {
            if (steps.empty() || steps.back().kind != 'a') return false;
            long long v = 0;
            while (in >> v && v != 0) steps.back().hints.push_back(static_cast<unsigned long long>(v));
            if (!in) return false;
            continue;
        }
        if (tok.size() != 1 || std::string("oadf").find(tok[0]) == std::string::npos) return false;
        frat_step s;
        s.kind = tok[0];
        long long v = 0;
        if (!(in >> v) || v <= 0) return false;
        s.id = static_cast<unsigned long long>(v);
        while (in >> v && v != 0) s.literals.push_back(static_cast<int>(v));
        if (!in) return false;
        steps.push_back(s);
    }
    return true;
}

inline bool parse_frat_binary(const std::string& bytes, std::vector<frat_step>& steps) {
    steps.clear();
    binary_reader in{bytes};
    while (!in.done()) {
        const char letter = in.letter();
        if (letter == 'l') {
            if (steps.empty() || steps.back().kind != 'a') return false;
            if (!in.ids(steps.back().hints)) return false;
            continue;
        }
        if (std::string("oadf").find(letter) == std::string::npos) return false;
        frat_step s;
        s.kind = letter;
        if (!in.number(s.id) || !in.literals(s.literals)) return false;
        steps.push_back(s);
    }
    return true;
}

class lrat_checker {
public:
    // The formula's clauses take the identifiers 1, 2, ... in order.
    explicit lrat_checker(const std::vector<std::vector<int>>& formula) {
        unsigned long long id = 0;
        for (const auto& c : formula) db[++id] = c;
    }

    // An input clause under its own identifier (FRAT 'o' steps).
    void add_original(unsigned long long id, const std::vector<int>& literals) { db[id] = literals; }

    bool check(const std::vector<lrat_step>& steps, bool need_empty = true) {
        bool empty = false;
        for (const lrat_step& s : steps) {
            if (s.deletion) {
                for (auto id : s.hints) db.erase(id);
                continue;
            }
            if (db.count(s.id) != 0 || !justified(s)) return false;
            if (s.literals.empty()) empty = true;
            db[s.id] = s.literals;
        }
        return empty || !need_empty;
    }

private:
    bool justified(const lrat_step& s) const {
        std::map<int, int> value;  // variable -> +1 / -1
        auto val = [&](int lit) {
            auto it = value.find(std::abs(lit));
            if (it == value.end()) return 0;
            return lit < 0 ? -it->second : it->second;
        };
        for (int lit : s.literals) value[std::abs(lit)] = lit < 0 ? 1 : -1;
        for (auto h : s.hints) {
            auto it = db.find(h);
            if (it == db.end()) return false;
            // Each hint must be unit or falsified: at most one literal that
            // is not false (it may already be true).
            int open = 0, unit = 0;
            for (int lit : it->second) {
                if (val(lit) < 0 || lit == unit) continue;
                ++open;
                unit = lit;
            }
            if (open == 0) return true;
            if (open > 1) return false;
            value[std::abs(unit)] = unit < 0 ? -1 : 1;
        }
        return false;
    }

    std::map<unsigned long long, std::vector<int>> db;
};

// Original steps fill the clause set; additions must check by their hints;
// the empty clause must be added.
inline bool check_frat(const std::vector<frat_step>& steps) {
    lrat_checker checker({});
    std::vector<lrat_step> rest;
    for (const frat_step& s : steps) {
        if (s.kind == 'o') {
            checker.add_original(s.id, s.literals);
        } else if (s.kind == 'a' || s.kind == 'd') {
            lrat_step l;
            l.deletion = s.kind == 'd';
            l.id = s.id;
            l.literals = s.literals;
            l.hints = l.deletion ? std::vector<unsigned long long>{s.id} : s.hints;
            rest.push_back(l);
        }
    }
    return checker.check(rest);
}

// Every clause still held at the end of a FRAT trace (an 'o' or 'a' step not
// deleted) is finalized by exactly one 'f' step with its literals, and no
// other clause is.
inline bool frat_finalizes_every_live_clause(const std::vector<frat_step>& steps) {
    std::map<unsigned long long, std::vector<int>> live;
    std::map<unsigned long long, std::vector<int>> finalized;
    auto sorted = [](std::vector<int> lits) {
        std::sort(lits.begin(), lits.end());
        return lits;
    };
    for (const frat_step& s : steps) {
        if (s.kind == 'o' || s.kind == 'a') live[s.id] = sorted(s.literals);
        if (s.kind == 'd') live.erase(s.id);
        if (s.kind == 'f' && !finalized.emplace(s.id, sorted(s.literals)).second) return false;
    }
    return live == finalized;
}

}  // namespace zb::testing::sat
