#pragma once
// A small forward DRAT checker for the tests, written apart from the solver:
// every added lemma must be a reverse unit propagation consequence of the
// clauses present, or a resolution asymmetric tautology on its first
// literal (unless the checker is built for reverse unit propagation only);
// deletions remove one matching clause, unknown ones are ignored. A proof is
// accepted only when every lemma checks and the empty clause is among them.
// Naive propagation over all clauses: meant for small formulas only.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace zb::testing::sat {

struct drat_step {
    bool deletion = false;
    std::vector<int> literals;
};

// Parses a text proof ("d" prefix for deletions, literals ended by 0).
// False on anything else.
inline bool parse_drat_text(const std::string& text, std::vector<drat_step>& steps) {
    steps.clear();
    std::size_t i = 0;
    drat_step step;
    bool open = false;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
            ++i;
            continue;
        }
        if (ch == 'd' && !open) {
            step.deletion = true;
            open = true;
            ++i;
            continue;
        }
        std::size_t end = i;
        if (text[end] == '-') ++end;
        const std::size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == digits) return false;
        const int lit = std::atoi(text.substr(i, end - i).c_str());
        i = end;
        open = true;
        if (lit == 0) {
            steps.push_back(step);
            step = drat_step{};
            open = false;
        } else {
            step.literals.push_back(lit);
        }
    }
    return !open;
}

// Parses a binary proof: 'a' or 'd', then literals 2|l|+sign in seven-bit
// groups, least significant first, ended by a zero.
inline bool parse_drat_binary(const std::string& bytes, std::vector<drat_step>& steps) {
    steps.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        drat_step step;
        if (bytes[i] == 'd')
            step.deletion = true;
        else if (bytes[i] != 'a')
            return false;
        ++i;
        for (;;) {
            unsigned long long value = 0;
            int shift = 0;
            for (;;) {
                if (i >= bytes.size() || shift > 35) return false;
                const auto b = static_cast<unsigned char>(bytes[i++]);
                value |= static_cast<unsigned long long>(b & 0x7fu) << shift;
                shift += 7;
                if ((b & 0x80u) == 0) break;
            }
            if (value == 0) break;
            if (value < 2) return false;
            const int var = static_cast<int>(value >> 1);
            step.literals.push_back((value & 1u) != 0 ? -var : var);
        }
        steps.push_back(step);
    }
    return true;
}

// Which lemmas a checker accepts: reverse unit propagation consequences
// only, or resolution asymmetric tautologies as well.
enum class drat_rule { rup_only, rup_or_rat };

class drat_checker {
public:
    // The index of the first step that does not check (-1 while none).
    long failed_step = -1;

    explicit drat_checker(const std::vector<std::vector<int>>& formula, drat_rule accepted = drat_rule::rup_or_rat)
        : rule(accepted) {
        for (const auto& c : formula) add(c);
    }

    // True when every lemma checks and, when `need_empty`, the empty clause
    // was derived (an answer under assumptions derives none).
    bool check(const std::vector<drat_step>& steps, bool need_empty = true) {
        bool empty = false;
        for (const drat_step& s : steps) {
            if (s.deletion) {
                remove(s.literals);
                continue;
            }
            if (!implied(s.literals)) {
                failed_step = &s - steps.data();
                return false;
            }
            if (s.literals.empty()) empty = true;
            add(s.literals);
        }
        return empty || !need_empty;
    }

private:
    static std::vector<int> key(std::vector<int> c) {
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        return c;
    }
    void add(const std::vector<int>& c) {
        auto k = key(c);
        for (int lit : k) width = std::max(width, std::abs(lit));
        ++present[k];
    }
    void remove(const std::vector<int>& c) {
        auto it = present.find(key(c));
        if (it == present.end()) return;
        if (--it->second == 0) present.erase(it);
    }
    int value(const std::vector<signed char>& a, int lit) const {
        const int v = a[static_cast<std::size_t>(std::abs(lit))];
        return lit < 0 ? -v : v;
    }
    // Unit propagation from the negation of `c`; true on a conflict.
    bool rup(const std::vector<int>& c) const {
        int top = width;
        for (int lit : c) top = std::max(top, std::abs(lit));
        std::vector<signed char> a(static_cast<std::size_t>(top) + 1, 0);
        for (int lit : c) {
            if (value(a, lit) > 0) return true;  // tautology
            a[static_cast<std::size_t>(std::abs(lit))] = static_cast<signed char>(lit < 0 ? 1 : -1);
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& entry : present) {
                int open = 0, unit = 0;
                bool satisfied = false;
                for (int lit : entry.first) {
                    const int v = value(a, lit);
                    if (v > 0) {
                        satisfied = true;
                        break;
                    }
                    if (v == 0) {
                        ++open;
                        unit = lit;
                    }
                }
                if (satisfied) continue;
                if (open == 0) return true;
                if (open == 1) {
                    a[static_cast<std::size_t>(std::abs(unit))] = static_cast<signed char>(unit < 0 ? -1 : 1);
                    changed = true;
                }
            }
        }
        return false;
    }
    bool implied(const std::vector<int>& lemma) const {
        if (rup(lemma)) return true;
        if (lemma.empty() || rule == drat_rule::rup_only) return false;
        const int pivot = lemma.front();
        for (const auto& entry : present) {
            if (std::find(entry.first.begin(), entry.first.end(), -pivot) == entry.first.end()) continue;
            std::vector<int> resolvent = lemma;
            for (int lit : entry.first)
                if (lit != -pivot) resolvent.push_back(lit);
            if (!rup(resolvent)) return false;
        }
        return true;
    }

    drat_rule rule;
    std::map<std::vector<int>, int> present;
    int width = 0;
};

// The binary form of a text proof, encoded independently of the solver.
inline std::string drat_to_binary(const std::vector<drat_step>& steps) {
    std::string out;
    for (const drat_step& s : steps) {
        out.push_back(s.deletion ? 'd' : 'a');
        for (int lit : s.literals) {
            unsigned x = 2u * static_cast<unsigned>(std::abs(lit)) + (lit < 0 ? 1u : 0u);
            while (x >= 128u) {
                out.push_back(static_cast<char>((x & 127u) | 128u));
                x >>= 7;
            }
            out.push_back(static_cast<char>(x));
        }
        out.push_back('\0');
    }
    return out;
}

}  // namespace zb::testing::sat
