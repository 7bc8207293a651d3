#pragma once
// The forms an OPB reader takes beyond the strict ones of the system's OPB
// reader (encoder/pb/opb_parser.h): a solver's own reader declares those it
// takes beside its code, and the witness check re-reads a model file with
// them, so that an answer is checked against the rows that reader made of
// the text. All are off by default: the strict reading.

namespace zb {

struct opb_forms {
    // No header line is needed: every line that begins with "*" (maybe
    // indented) is a comment, anywhere between rows. Without a header there
    // is no count for x<N> numbers, so it goes with `any_names`.
    bool header_optional = false;
    // A variable is any name (a run of printable characters up to a blank
    // or a ";"; "~" before it negates it), numbered from 1 in the order the
    // file first names it. A name after a term's name (a product, or a term
    // without its coefficient) and a row without a relation are refused.
    bool any_names = false;
    // An optional "*" between a coefficient and its variable ("3 *x1").
    bool star_before_a_variable = false;
    // Signs apart from their digits, maybe more than one ("- 3", "-+3").
    bool signs_apart_from_digits = false;
    // "<=" rows.
    bool at_most_rows = false;
    // "min: ;": an objective without terms, worth 0.
    bool objective_without_terms = false;
    // The objective on any line, a later one replacing it; a line that
    // begins with "m" but not with "min:" is refused.
    bool objective_on_any_line = false;
    // ";" between the objective's terms on its line: the objective ends at a
    // ";" with nothing more on its line.
    bool semicolons_between_objective_terms = false;

    // Every form on: the most lenient reading.
    static constexpr opb_forms every() { return {true, true, true, true, true, true, true, true}; }
};

}  // namespace zb
