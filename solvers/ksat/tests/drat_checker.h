#pragma once
// A small forward DRAT checker for the proofs of the tests: every added
// line must follow by unit propagation (RUP) from the formula and the lines
// before it; deleted lines are found by hash of their sorted literals; the
// proof must add the empty clause. Propagation restarts for every line, so
// it is meant for small formulas only.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "solvers/ksat/tests/ksat_test_util.h"

namespace ksat_test {

// The whole content of a file (a proof the solver wrote), or "" when it
// cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct proof_line {
    bool deleted = false;
    std::vector<int> lits;
};

inline bool parse_text_proof(const std::string& text, std::vector<proof_line>& out) {
    std::size_t pos = 0;
    proof_line line;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n')) ++pos;
        if (pos >= text.size()) break;
        if (text[pos] == 'd') {
            line.deleted = true;
            ++pos;
            continue;
        }
        char* end = nullptr;
        const long v = std::strtol(text.c_str() + pos, &end, 10);
        if (end == text.c_str() + pos) return false;
        pos = static_cast<std::size_t>(end - text.c_str());
        if (v == 0) {
            out.push_back(line);
            line = {};
        } else {
            line.lits.push_back(static_cast<int>(v));
        }
    }
    return line.lits.empty() && !line.deleted;
}

inline bool parse_binary_proof(const std::string& bytes, std::vector<proof_line>& out) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        proof_line line;
        const char kind = bytes[pos++];
        if (kind != 'a' && kind != 'd') return false;
        line.deleted = kind == 'd';
        while (true) {
            std::uint64_t u = 0;
            int shift = 0;
            unsigned char b = 0;
            do {
                if (pos >= bytes.size()) return false;
                b = static_cast<unsigned char>(bytes[pos++]);
                u |= static_cast<std::uint64_t>(b & 127u) << shift;
                shift += 7;
            } while (b & 128u);
            if (u == 0) break;
            const int v = static_cast<int>(u >> 1);
            line.lits.push_back((u & 1u) ? -v : v);
        }
        out.push_back(line);
    }
    return true;
}

class drat_checker {
public:
    long failed_line = -1;  // index of the first line that is not implied
    explicit drat_checker(const clauses& formula) {
        for (const auto& c : formula) add(c);
    }

    // True when every added line is RUP and the empty clause is added.
    bool check(const std::vector<proof_line>& proof) {
        for (const auto& line : proof) {
            if (line.deleted) {
                auto it = m_index.find(key(line.lits));
                if (it == m_index.end() || it->second.empty()) continue;  // unknown deletions are ignored
                m_active[it->second.back()] = false;
                it->second.pop_back();
                continue;
            }
            if (!rup(line.lits)) {
                failed_line = &line - proof.data();
                return false;
            }
            if (line.lits.empty()) return true;
            add(line.lits);
        }
        return false;
    }

private:
    static std::string key(std::vector<int> lits) {
        std::sort(lits.begin(), lits.end());
        lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
        std::string k;
        for (int l : lits) k += std::to_string(l) + ' ';
        return k;
    }
    void add(std::vector<int> c) {
        m_index[key(c)].push_back(m_clauses.size());
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());  // a repeated literal counts once
        m_clauses.push_back(c);
        m_active.push_back(true);
    }
    // Assigning the negation of `lemma` and propagating gives a conflict.
    bool rup(const std::vector<int>& lemma) {
        std::map<int, int> value;  // variable -> +1 / -1
        auto val = [&](int l) {
            auto it = value.find(std::abs(l));
            if (it == value.end()) return 0;
            return l > 0 ? it->second : -it->second;
        };
        for (int l : lemma) {
            if (val(l) > 0) return true;  // tautology
            value[std::abs(l)] = l > 0 ? -1 : 1;
        }
        bool changed = true;
        while (changed) {
            changed = false;
            for (std::size_t i = 0; i < m_clauses.size(); ++i) {
                if (!m_active[i]) continue;
                int unassigned = 0, last = 0;
                bool sat = false;
                for (int l : m_clauses[i]) {
                    const int v = val(l);
                    if (v > 0) {
                        sat = true;
                        break;
                    }
                    if (v == 0) {
                        ++unassigned;
                        last = l;
                    }
                }
                if (sat) continue;
                if (unassigned == 0) return true;
                if (unassigned == 1) {
                    value[std::abs(last)] = last > 0 ? 1 : -1;
                    changed = true;
                }
            }
        }
        return false;
    }

    clauses m_clauses;
    std::vector<bool> m_active;
    std::map<std::string, std::vector<std::size_t>> m_index;
};

}  // namespace ksat_test
