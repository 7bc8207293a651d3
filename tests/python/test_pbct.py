"""The submodule velmar.brisel.pbct: configuration, clause databases (also
subclassed from Python), constraints, the OPB reader, the encoder and the
auxiliary-variable manager."""

from __future__ import annotations

import gc
import itertools

import pytest

from velmar.brisel import pbct

C = pbct.Comparator_type
WL = pbct.WeightedLit


class Collecting(pbct.ClauseDatabase):
    """A database written in Python: keeps every clause it receives."""

    def __init__(self, *config):
        super().__init__(*config)
        self.clauses = []

    def addClauseIntern(self, clause):
        self.clauses.append(clause)


def satisfiable(clauses, fixed):
    """Whether the clauses have a model extending the assignment `fixed`
    (variable -> bool): unit propagation with branching."""
    assignment = dict(fixed)
    trail = []

    def value(lit):
        v = assignment.get(abs(lit))
        return None if v is None else (v if lit > 0 else not v)

    def propagate():
        changed = True
        while changed:
            changed = False
            for clause in clauses:
                free = None
                count = 0
                for lit in clause:
                    v = value(lit)
                    if v is True:
                        break
                    if v is None:
                        free, count = lit, count + 1
                else:
                    if count == 0:
                        return False
                    if count == 1:
                        assignment[abs(free)] = free > 0
                        trail.append(abs(free))
                        changed = True
        return True

    def search():
        mark = len(trail)
        if propagate():
            open_vars = {abs(l) for c in clauses for l in c if abs(l) not in assignment}
            if not open_vars:
                return True
            var = min(open_vars)
            for choice in (True, False):
                assignment[var] = choice
                trail.append(var)
                if search():
                    return True
                while len(trail) > mark + 0 and trail[-1] != var:
                    del assignment[trail.pop()]
                del assignment[trail.pop()]
        while len(trail) > mark:
            del assignment[trail.pop()]
        return False

    return search()


def holds(weights, lits, comparator, leq, geq, point):
    total = sum(w for w, l in zip(weights, lits) if point[abs(l)] == (l > 0))
    if comparator == C.LEQ:
        return total <= leq
    if comparator == C.GEQ:
        return total >= geq
    return geq <= total <= leq


def check_exact(weights, lits, comparator, leq, geq, config, via_python=False):
    n = max(abs(l) for l in lits)
    constraint = pbct.PBConstraint([WL(l, w) for w, l in zip(weights, lits)], comparator, leq, geq)
    db = Collecting(config) if via_python else pbct.VectorClauseDatabase(config)
    assert pbct.pb2cnf(config).encode2(constraint, db, pbct.AuxVarManager(n + 1)) is True
    clauses = db.clauses if via_python else db.get_clauses()
    for bits in itertools.product((False, True), repeat=n):
        point = dict(zip(range(1, n + 1), bits))
        assert satisfiable(clauses, point) == holds(weights, lits, comparator, leq, geq, point), (bits, clauses)


def config_with(**settings):
    config = pbct.PBConfig()
    for key, value in settings.items():
        setattr(config, key, value)
    return config


ENCODERS = [
    ("best", {}),
    ("bdd", {"pb_encoder": pbct.PB_Encoder_type.BDD, "amk_encoder": pbct.AMK_Encoder_type.BDD,
             "amo_encoder": pbct.AMO_Encoder_type.BDD}),
    ("swc-card", {"pb_encoder": pbct.PB_Encoder_type.SWC, "amk_encoder": pbct.AMK_Encoder_type.CARD,
                  "amo_encoder": pbct.AMO_Encoder_type.NESTED}),
    ("sorting-bimander", {"pb_encoder": pbct.PB_Encoder_type.SORTINGNETWORKS,
                          "amo_encoder": pbct.AMO_Encoder_type.BIMANDER}),
    ("adder-commander", {"pb_encoder": pbct.PB_Encoder_type.ADDER,
                         "amo_encoder": pbct.AMO_Encoder_type.COMMANDER}),
    ("binary-merge-kproduct", {"pb_encoder": pbct.PB_Encoder_type.BINARY_MERGE,
                               "amo_encoder": pbct.AMO_Encoder_type.KPRODUCT}),
    ("binary-amo", {"amo_encoder": pbct.AMO_Encoder_type.BINARY}),
    ("pairwise", {"amo_encoder": pbct.AMO_Encoder_type.PAIRWISE}),
]

# weights, literals, comparator, leq, geq
CONSTRAINTS = [
    ([1, 1, 1, 1], [1, 2, 3, 4], C.LEQ, 1, 0),
    ([1, 1, 1, 1], [1, -2, 3, -4], C.LEQ, 2, 0),
    ([1, 1, 1], [1, 2, 3], C.GEQ, 0, 2),
    ([2, 3, 5], [1, 2, 3], C.LEQ, 6, 0),
    ([2, -3, 5], [1, 2, 3], C.GEQ, 0, 2),
    ([3, 2, 2, 1], [1, -2, 3, 4], C.BOTH, 5, 3),
    ([4, 4, 1], [1, 2, 3], C.LEQ, 4, 0),
    ([1, 2], [1, 1], C.GEQ, 0, 2),
    ([1, 1], [1, 2], C.LEQ, 5, 0),
    ([5, 1], [1, 2], C.GEQ, 0, 7),
]


@pytest.mark.parametrize("settings", [e[1] for e in ENCODERS], ids=[e[0] for e in ENCODERS])
def test_encodings_are_exact(settings):
    for weights, lits, comparator, leq, geq in CONSTRAINTS:
        check_exact(weights, lits, comparator, leq, geq, config_with(**settings))


def test_encoding_into_a_python_database_is_exact():
    for weights, lits, comparator, leq, geq in CONSTRAINTS:
        check_exact(weights, lits, comparator, leq, geq, pbct.PBConfig(), via_python=True)


def test_version_and_enumerations():
    assert pbct.__version__ == pbct.get_version() == "1.2.6"
    assert pbct.PB_Encoder_type.BINARY_MERGE.value == 5 and pbct.AMO_Encoder_type.PAIRWISE.value == 7
    assert pbct.Sorting_Impl_Dir.BOTH.value == 2 and pbct.PBTYPE.PB.value == 3
    assert not hasattr(pbct, "LEQ")


@pytest.mark.parametrize(
    "name,default",
    [("pb_encoder", pbct.PB_Encoder_type.BEST), ("bimander_m_is", pbct.Bimander_m_is.N_HALF), ("bimander_m", 3),
     ("k_product_minimum_lit_count_for_splitting", 10), ("k_product_k", 2), ("commander_encoding_k", 3),
     ("check_for_dup_literals", False), ("binary_merge_no_support_for_single_bits", True),
     ("use_real_robdds", True), ("debug_value", ""), ("cmd_line_options", set()), ("config_name", ""),
     ("approximate_max_value", 1000), ("max_clauses_per_constraint", 1000000)],
)
def test_config_defaults(name, default):
    assert getattr(pbct.PBConfig(), name) == default


def test_config_copies_texts_and_refuses_bad_settings():
    config = pbct.PBConfig()
    options = config.cmd_line_options
    options.add("x")
    assert config.cmd_line_options == set()
    config.cmd_line_options = {"a", "b"}
    assert config.cmd_line_options == {"a", "b"}
    for name, bad, good in (("bimander_m", 0, 1), ("k_product_k", 1, 2), ("commander_encoding_k", 1, 2)):
        with pytest.raises(ValueError, match=f"{name} must be at least {good}"):
            setattr(config, name, bad)
        setattr(config, name, good)
        assert getattr(config, name) == good
    with pytest.raises(TypeError):
        config.max_clauses_per_constraint = 1.5


def test_statistic_is_shared_with_the_encoder():
    stats = pbct.Statistic()
    assert stats.pb == 0 and stats.clause == 0
    encoder = pbct.pb2cnf(pbct.PBConfig(), stats)
    constraint = pbct.PBConstraint([WL(1, 2), WL(2, 3), WL(3, 4)], C.LEQ, 5)
    encoder.encode2(constraint, pbct.VectorClauseDatabase(), pbct.AuxVarManager(4))
    assert stats.pb + stats.amk + stats.amo + stats.clause + stats.trivial > 0
    stats.print_statistic()
    stats.print_statistic_relative()
    # The encoder keeps a statistic nobody else holds.
    lone = pbct.pb2cnf(pbct.PBConfig(), pbct.Statistic())
    gc.collect()
    assert lone.encode2(constraint, pbct.VectorClauseDatabase(), pbct.AuxVarManager(4)) is True


# ---- clause databases ----


@pytest.mark.parametrize(
    "conditionals,dedup,clause,received",
    [([], False, [1, 2], [1, 2]), ([4, -6], False, [1, 2], [1, 2, -4, 6]), ([], True, [1, 1, 2], [1, 2]),
     ([], True, [1, 2, 1], [1, 2, 1]), ([2], True, [1, -2], [1, -2])],
)
def test_python_database_receives_final_clauses(conditionals, dedup, clause, received):
    config = pbct.PBConfig()
    config.check_for_dup_literals = dedup
    db = Collecting(config)
    db.add_conditionals(conditionals)
    db.add_clause(clause)
    assert db.clauses == [received] and db.get_conditionals() == conditionals


def test_database_unsat_flag_and_clause_lists():
    db = Collecting()
    db.add_conditional(3)
    db.add_unsat()
    assert db.is_set_to_unsat() is True and db.clauses == [[-3]]
    db.delete_is_set_to_unsat_flag()
    assert db.is_set_to_unsat() is False
    db.add_clauses([[1], [2, 3]])
    assert db.clauses[1:] == [[1, -3], [2, 3, -3]]
    assert isinstance(str(db), str) and db.to_string("") is None


def test_database_without_add_clause_intern():
    class Incomplete(pbct.ClauseDatabase):
        pass

    with pytest.raises(RuntimeError, match='Tried to call pure virtual function "ClauseDatabase::addClauseIntern"'):
        Incomplete().add_clause([1])
    with pytest.raises(RuntimeError, match="addClauseIntern"):
        pbct.ClauseDatabase().add_clause([1])


def test_errors_of_a_python_database_come_out_of_the_encoding():
    class Failing(pbct.ClauseDatabase):
        def addClauseIntern(self, clause):
            raise KeyError("stop")

    constraint = pbct.PBConstraint([WL(1, 1), WL(2, 1)], C.LEQ, 1)
    with pytest.raises(KeyError, match="stop"):
        pbct.pb2cnf().encode2(constraint, Failing(), pbct.AuxVarManager(3))


def test_vector_database_texts():
    db = pbct.VectorClauseDatabase()
    db.add_clause([1, -2])
    db.add_clause([3])
    assert str(db) == repr(db) == "1 -2 0\n3 0\n"
    assert db.print_formula() == " 1 -2 0\n 3 0\n"
    clauses = db.get_clauses()
    clauses.append([9])
    assert db.get_clauses() == [[1, -2], [3]]
    db.add_unsat()
    db.reset_internal_unsat_state()
    assert not db.is_set_to_unsat()
    db.add_unsat()
    db.clear_database()
    assert db.get_clauses() == [] and not db.is_set_to_unsat()


@pytest.mark.parametrize("bad", [[1.5], [2**40], 7, ["x"]], ids=["float", "wide", "not-a-list", "text"])
def test_database_refuses_bad_clauses(bad):
    with pytest.raises(TypeError):
        pbct.VectorClauseDatabase().add_clause(bad)


# ---- weighted literals and constraints ----


def test_weighted_literals():
    assert (WL().lit, WL().weight) == (0, 0)
    assert str(WL(-5, 3)) == "3 -5" and repr(WL(5, -3)) == "-3 ~5"
    assert WL(1, 2) == WL(1, 5) and WL(1, 2) != WL(2, 2) and WL(1, 9) < WL(2, 0) and WL(3, 0) > WL(-3, 9)
    assert WL.comp_variable_asc(WL(1, 2), WL(1, 5)) and WL.comp_variable_des(WL(1, 5), WL(1, 2))
    assert WL.comp_variable_des_var(WL(-7, 0), WL(3, 0))
    assert (WL(1, 1) == 3) is False
    copy = WL(WL(4, 6))
    copy.weight = 8
    assert (copy.lit, copy.weight) == (4, 8)


def test_pb_constraint_members():
    c = pbct.PBConstraint([WL(1, 2), WL(2, 3)], C.GEQ, 4)
    assert (c.get_geq(), c.get_leq(), c.get_n(), c.get_comparator()) == (4, 0, 2, C.GEQ)
    both = pbct.PBConstraint([WL(1, 2)], C.BOTH, 3)
    assert (both.get_leq(), both.get_geq()) == (3, 3)
    sums = pbct.PBConstraint([WL(1, 2), WL(2, -3), WL(3, 5)], C.LEQ, 1)
    assert (sums.get_min_sum(), sums.get_max_sum()) == (-3, 7)
    lits = c.weighted_literals()
    lits[0].weight = 99
    assert c.get_weighted_literals()[0].weight == 2
    c.add_conditional(5)
    c.add_conditionals([6, 7])
    assert c.get_conditionals() == [5, 6, 7]
    c.clear_conditionals()
    c.set_leq(9)
    c.set_comparator(C.BOTH)
    assert c.get_leq_constraint().get_comparator() == C.LEQ and c.get_geq_constraint().get_geq() == 4
    assert pbct.PBConstraint(c).get_leq() == 9 and pbct.PBConstraint([WL(1, 1)], C.BOTH, 2, 1).get_geq() == 1
    assert str(c) != repr(c) and c.to_string("") is None and c.to_string2("") is None
    for flag in (False, True):
        c.print_geq(flag)
        c.print(flag)
        c.print_nonl(flag)


def test_simple_and_incremental_constraints():
    lits = [WL(1, 1), WL(2, 1), WL(3, 1)]
    s = pbct.SimplePBConstraint(3, 1, pbct.PBTYPE.AMK, lits, C.LEQ, 2)
    assert (s.get_type(), s.get_max_weight(), s.get_max_sum(), s.get_leq()) == (pbct.PBTYPE.AMK, 1, 3, 2)
    assert str(s) == repr(s) and isinstance(s, pbct.PBConstraint)
    s.print(False)
    s.print_nonl(False)
    assert pbct.SimplePBConstraint(s).get_max_sum() == 3
    assert pbct.SimplePBConstraint(3, 1, pbct.PBTYPE.AMK, lits, C.BOTH, 2, 1).get_geq() == 1
    inc_simple = pbct.IncSimplePBConstraint(3, 1, 0, pbct.PBTYPE.AMK, lits, C.LEQ, 2)
    assert isinstance(inc_simple, pbct.SimplePBConstraint)
    assert inc_simple.encode_new_leq(1, pbct.VectorClauseDatabase(), pbct.AuxVarManager(4)) is False

    inc = pbct.IncPBConstraint(lits, C.LEQ, 2)
    assert not isinstance(inc, pbct.PBConstraint)
    assert (inc.get_n(), inc.get_leq(), inc.get_comparator()) == (3, 2, C.LEQ)
    assert str(inc) != repr(inc) and inc.to_string("") is None and inc.to_string2("") is None
    assert inc.get_non_inc_constraint().get_n() == 3 and inc.get_leq_constraint().get_leq() == 2
    assert pbct.IncPBConstraint(inc).get_n() == 3 and pbct.IncPBConstraint(lits, C.BOTH, 2, 1).get_geq() == 1
    db, aux = pbct.VectorClauseDatabase(), pbct.AuxVarManager(4)
    assert pbct.pb2cnf().encode_inc_inital(inc, db, aux) is True
    assert inc.encode_new_leq(1, db, aux) is True
    clauses = db.get_clauses()
    for bits in itertools.product((False, True), repeat=3):
        point = {1: bits[0], 2: bits[1], 3: bits[2]}
        assert satisfiable(clauses, point) == (sum(bits) <= 1)
    shared = inc.get_inc_simple_pb_constraint()
    assert shared is not None and inc.get_inc_simple_pb_constraint() is shared
    other = pbct.IncPBConstraint(lits, C.LEQ, 2)
    other.set_inc_simple_pb_constraint(shared)
    assert other.get_inc_simple_pb_constraint() is shared
    inc.print()


# ---- encoder entries over lists ----


def test_list_encoders_return_the_last_aux_variable():
    encoder = pbct.pb2cnf()
    formula = [[9]]
    assert encoder.encode_at_most_k([1, 2, 3, 4], 2, formula, 5) >= 4
    assert formula == [[9]]
    assert isinstance(encoder.encode_at_least_K([1, 2, 3], 2, [], 4), int)
    assert isinstance(encoder.encode_geq([1, 2], [1, 2], 2, [], 3), int)
    assert isinstance(encoder.encode_both([1, 2], [1, 2], 2, 1, [], 3), int)
    assert encoder.encode_leq([1], [1, 2], 1, [], 3) == 0


# ---- auxiliary variables ----


def test_aux_var_manager():
    aux = pbct.AuxVarManager(10)
    assert (aux.get_variable(), aux.get_variable()) == (10, 11)
    aux.free_variable(10)
    assert aux.get_variable() == 10 and aux.get_biggest_returned_aux_var() == 11
    aux.free_variables(3, 1)
    assert aux.get_variable() == 12
    aux.free_variables(4, 5)
    aux.free_variables2([7])
    assert sorted(aux.get_variable() for _ in range(3)) == [4, 5, 7]
    aux.reset_aux_vars_to(5)
    assert aux.get_variable() == 5
    aux.start_remember_returned_variables([1])
    aux.get_variable()
    aux.get_variable()
    assert aux.stop_rememer_returned_variables() == [1, 6, 7]
    aux.get_variable()
    assert aux.stop_rememer_returned_variables() == []


# ---- OPB reader ----


def test_parser_reads_constraints_and_objective(tmp_path):
    path = tmp_path / "small.opb"
    path.write_text("* #variable= 3 #constraint= 2\nmin: +1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1 ;\n+2 x1 -1 x3 = 1 ;\n")
    parser = pbct.PBParser()
    constraints = parser.parse_file(str(path))
    assert parser.is_ok() and len(constraints) == 2 and parser.get_max_var_id() == 3
    assert parser.has_objective_function() and parser.get_obj_constraint().get_n() == 2
    assert all(isinstance(c, pbct.PBConstraint) for c in constraints)


@pytest.mark.parametrize(
    "content, error, match",
    [
        pytest.param(None, OSError, "error opening input file", id="missing"),
        pytest.param(b"", ValueError, "the file is empty", id="empty"),
        pytest.param(bytes(range(256)) * 4, ValueError, "no OPB header", id="binary"),
        pytest.param(b"+1 x1 +1 ?? >= ;\n", ValueError, "no OPB header", id="no-header"),
        pytest.param(b"* #variable= 1 #constraint= 1\n+1 x1 >= ;\n", ValueError, "readable bound", id="bad-bound"),
        # A row without a relation is refused with its line, not glued to the next row.
        pytest.param(b"* #variable= 3 #constraint= 2\n+1 x1 +1 x2 ;\n+1 x3 >= 1 ;\n", ValueError,
                     "line 2: a constraint without a relation", id="no-relation"),
        # Refused with the true reason, not as a coefficient too large.
        pytest.param(b"* #variable= 2 #constraint= 1\n+1 x1 +1 x2 <= 1 ;\n", ValueError,
                     r"line 2: the relation <= is not read \(a constraint takes >=, = or B\)", id="at-most"),
        pytest.param(b"* #variable= 2 #constraint= 1\n+1 x1 >= 1 ;\nmin: +1 x2 ;\n", ValueError,
                     "line 3: an objective after the constraints", id="objective-after-rows"),
    ],
)
def test_parser_refuses_missing_and_bad_files(tmp_path, content, error, match):
    path = tmp_path / "input.opb"
    if content is not None:
        path.write_bytes(content)
    parser = pbct.PBParser()
    with pytest.raises(error, match=match):
        parser.parse_file(str(path))
    assert not parser.is_ok()


def test_parser_reads_a_file_without_constraints(tmp_path):
    path = tmp_path / "none.opb"
    path.write_text("* #variable= 2 #constraint= 0\n")
    parser = pbct.PBParser()
    assert parser.parse_file(str(path)) == [] and parser.is_ok()


# ---- literals and variables numbered from 1 ----


@pytest.mark.parametrize("lit", [0, -(2**31)], ids=["zero", "int-min"])
def test_weighted_literal_refuses_a_literal_without_variable(lit):
    with pytest.raises(ValueError, match="nonzero literal"):
        WL(lit, 1)
    w = WL(3, 1)
    with pytest.raises(ValueError, match="nonzero literal"):
        w.lit = lit
    assert w.lit == 3


@pytest.mark.parametrize("first", [0, -4], ids=["zero", "negative"])
def test_aux_var_manager_refuses_variables_below_one(first):
    with pytest.raises(ValueError, match="must be at least 1"):
        pbct.AuxVarManager(first)
    aux = pbct.AuxVarManager(3)
    with pytest.raises(ValueError, match="must be at least 1"):
        aux.reset_aux_vars_to(first)
    assert aux.get_variable() == 3
