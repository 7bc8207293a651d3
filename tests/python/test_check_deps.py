"""The include-graph check of scripts/check_deps.py on small trees."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_deps.py"

# A clean tree: two core libraries, one on the other, and a model library
# over both.
BASE = {
    "core/a/CMakeLists.txt": "velmar_library(a SOURCES a.cpp)\n",
    "core/a/a.h": "#pragma once\n",
    "core/a/a.cpp": '#include "core/a/a.h"\n',
    "core/b/CMakeLists.txt": "velmar_library(b SOURCES b.cpp DEPS velmar::a)\n"
                             "velmar_test(b SOURCES tests/b_test.cpp DEPS velmar::b)\n",
    "core/b/b.h": '#pragma once\n#include "core/a/a.h"\n',
    "core/b/b.cpp": '#include "core/b/b.h"\n#include <vector>\n',
    "core/b/tests/b_test.cpp": '#include "core/b/b.h"\n#include "core/a/a.h"\n',
    "model/m/CMakeLists.txt": "# the model\nset(M_SOURCES)\nlist(APPEND M_SOURCES m.cpp)\n"
                              "velmar_library(m SOURCES ${M_SOURCES} DEPS velmar::b)\n",
    "model/m/m.h": '#pragma once\n#include "core/b/b.h"\n',
    "model/m/m.cpp": '#include "model/m/m.h"\n#include "generated/parser.h"\n',
    "model/m/detail/inner.h": '#pragma once\n#include "core/a/a.h"\n',
}

# KOVA beside the parallel MIP and a LINH library, none linking the others.
SOLVERS = {
    "solvers/linh/x/CMakeLists.txt": "velmar_library(linh_x SOURCES x.cpp DEPS velmar::a)\n",
    "solvers/linh/x/x.cpp": '#include "core/a/a.h"\n',
    "solvers/pmip/CMakeLists.txt": "velmar_library(pmip SOURCES p.cpp DEPS velmar::linh_x)\n",
    "solvers/pmip/p.cpp": "int p;\n",
    "solvers/kova/lu/CMakeLists.txt": "velmar_library(kova_lu SOURCES lu.cpp DEPS velmar::m)\n",
    "solvers/kova/lu/lu.cpp": "int lu;\n",
    "solvers/kova/CMakeLists.txt": "velmar_library(kova SOURCES k.cpp DEPS velmar::kova_lu)\n"
                                   "velmar_test(kova SOURCES tests/k_test.cpp DEPS velmar::kova)\n",
    "solvers/kova/k.cpp": "int k;\n",
    "solvers/kova/tests/k_test.cpp": "int t;\n",
}

# The LP/MIP test support over the model types, and LINH's part of it over
# LINH's LP layer.
TEST_SUPPORT = {
    **SOLVERS,
    "solvers/linh/lp/CMakeLists.txt": "velmar_library(linh_lp SOURCES lp.cpp DEPS velmar::a)\n",
    "solvers/linh/lp/lp.cpp": "int lp;\n",
    "solvers/testing/CMakeLists.txt": "velmar_library(testing_lp SOURCES t.cpp DEPS velmar::m)\n"
                                      "velmar_library(testing_linh SOURCES l.cpp DEPS velmar::testing_lp velmar::linh_lp)\n",
    "solvers/testing/t.cpp": "int t;\n",
    "solvers/testing/l.cpp": "int l;\n",
}

# A model library in two parts (velmar_library_part) that include each other
# both ways, as the areas of a large solver do.
PARTS = {
    "model/big/CMakeLists.txt": "add_subdirectory(p)\nadd_subdirectory(q)\n"
                                "velmar_library(big SOURCES big.cpp PARTS big_p big_q DEPS velmar::b)\n",
    "model/big/big.cpp": '#include "model/big/p/p.h"\n',
    "model/big/p/CMakeLists.txt": "velmar_library_part(big_p SOURCES p.cpp)\n",
    "model/big/p/p.h": "#pragma once\n",
    "model/big/p/p.cpp": '#include "model/big/q/q.h"\n#include "core/b/b.h"\n',
    "model/big/q/CMakeLists.txt": "velmar_library_part(big_q SOURCES q.cpp)\n",
    "model/big/q/q.h": "#pragma once\n",
    "model/big/q/q.cpp": '#include "model/big/p/p.h"\n',
}

# A folder with two tests, the second of which links one library more; a
# fixture only the second one includes needs only its links.
CORPUS_TEST = {
    "model/f/CMakeLists.txt": "velmar_library(f SOURCES f.cpp)\n",
    "model/f/f.h": "#pragma once\n",
    "model/f/f.cpp": '#include "model/f/f.h"\n',
    "model/m/CMakeLists.txt": "velmar_library(m SOURCES m.cpp DEPS velmar::b)\n"
                              "velmar_test(m SOURCES tests/m_test.cpp DEPS velmar::m)\n"
                              "velmar_test(m_corpus SOURCES tests/corpus_test.cpp DEPS velmar::m velmar::f)\n",
    "model/m/tests/m_test.cpp": '#include "model/m/m.h"\n',
    "model/m/tests/corpus_test.cpp": '#include "model/m/tests/corpus_fixture.h"\n',
    "model/m/tests/corpus_fixture.h": '#pragma once\n#include "model/f/f.h"\n',
}


@pytest.mark.parametrize(
    "changes, fault",
    [
        pytest.param({}, None, id="clean"),
        pytest.param({"core/a/a.cpp": '#include "core/b/b.h"\n'},
                     "includes core/b/b.h of velmar_b, which velmar_a does not declare", id="undeclared"),
        pytest.param({"core/a/CMakeLists.txt": "velmar_library(a SOURCES a.cpp DEPS velmar::b)\n",
                      "core/a/a.cpp": '#include "core/b/b.h"\n'},
                     "include cycle: velmar_a -> velmar_b -> velmar_a", id="cycle"),
        pytest.param({"core/b/CMakeLists.txt": "velmar_library(b SOURCES b.cpp DEPS velmar::a velmar::m)\n",
                      "core/b/b.cpp": '#include "model/m/m.h"\n'},
                     "from a layer above (model)", id="upward"),
        pytest.param({"core/c/c.h": "#pragma once\n"}, "core/c/c.h: belongs to no target", id="orphan-header"),
        pytest.param({"core/a/extra.cpp": "int x;\n"}, "core/a/extra.cpp: a source no target compiles",
                     id="orphan-source"),
        pytest.param({"core/a/a.cpp": '#include "core/b/tests/b_support.h"\n',
                      "core/b/tests/b_support.h": "#pragma once\n"},
                     "includes test support core/b/tests/b_support.h", id="library-uses-test-support"),
        pytest.param(SOLVERS, None, id="kova-beside-pmip"),
        pytest.param({**SOLVERS,
                      "solvers/kova/CMakeLists.txt": "velmar_library(kova SOURCES k.cpp DEPS velmar::kova_lu velmar::pmip)\n"},
                     "velmar_kova must not depend on velmar_pmip (velmar_kova -> velmar_pmip)", id="kova-links-pmip"),
        pytest.param({**SOLVERS,
                      "solvers/kova/lu/CMakeLists.txt": "velmar_library(kova_lu SOURCES lu.cpp PRIVATE_DEPS velmar::linh_x)\n"},
                     "test_kova must not depend on velmar_linh_x (test_kova -> velmar_kova -> velmar_kova_lu -> velmar_linh_x)",
                     id="kova-test-reaches-linh-privately"),
        pytest.param(TEST_SUPPORT, None, id="test-support-over-the-model"),
        pytest.param({**TEST_SUPPORT,
                      "solvers/testing/CMakeLists.txt": "velmar_library(testing_lp SOURCES t.cpp DEPS velmar::kova_lu)\n"},
                     "velmar_testing_lp must not depend on velmar_kova_lu (velmar_testing_lp -> velmar_kova_lu)",
                     id="test-support-links-a-solver"),
        pytest.param({**TEST_SUPPORT,
                      "solvers/testing/CMakeLists.txt": "velmar_library(testing_lp SOURCES t.cpp DEPS velmar::m)\n"
                                                        "velmar_library(testing_linh SOURCES l.cpp DEPS velmar::linh_x)\n"},
                     "velmar_testing_linh must not depend on velmar_linh_x (velmar_testing_linh -> velmar_linh_x)",
                     id="linh-test-support-links-a-layer-above-lp"),
        pytest.param(PARTS, None, id="parts-include-each-other"),
        pytest.param({**PARTS, "model/m/m.cpp": '#include "model/big/p/p.h"\n'},
                     "includes model/big/p/p.h of velmar_big, which velmar_m does not declare",
                     id="part-included-without-its-library"),
        pytest.param({**PARTS, "model/big/q/q.cpp": '#include "model/m/m.h"\n'},
                     "includes model/m/m.h of velmar_m, which velmar_big_q does not declare",
                     id="part-reaches-past-its-library"),
        pytest.param({**PARTS, "model/big/CMakeLists.txt": "velmar_library(big SOURCES big.cpp PARTS big_p DEPS velmar::b)\n"},
                     "part velmar_big_q is taken by no library's PARTS", id="part-taken-by-none"),
        pytest.param({**PARTS, "model/m/CMakeLists.txt": "velmar_library(m SOURCES m.cpp PARTS big_q DEPS velmar::b)\n"},
                     "velmar_big_q: taken by both", id="part-taken-twice"),
        pytest.param({**PARTS, "model/big/CMakeLists.txt": "velmar_library(big SOURCES big.cpp PARTS big_p big_q b DEPS velmar::b)\n"},
                     "PARTS names velmar_b, which is no velmar_library_part", id="parts-names-a-library"),
        pytest.param({**PARTS, "model/r/CMakeLists.txt": "velmar_library_part(big_r SOURCES r.cpp)\n",
                      "model/r/r.cpp": "int r;\n",
                      "model/big/CMakeLists.txt": "velmar_library(big SOURCES big.cpp PARTS big_p big_q big_r DEPS velmar::b)\n"},
                     "part velmar_big_r lies outside the folder of velmar_big", id="part-outside-its-library"),
        pytest.param(CORPUS_TEST, None, id="fixture-of-the-test-that-includes-it"),
    ],
)
def test_check_deps_finds_faults(tmp_path, changes, fault):
    for rel, text in {**BASE, **changes}.items():
        path = tmp_path / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    run = subprocess.run([sys.executable, str(SCRIPT), str(tmp_path)], capture_output=True, text=True, timeout=60)
    if fault is None:
        assert run.returncode == 0, run.stdout
        assert "no fault" in run.stdout
    else:
        assert run.returncode == 1
        assert fault in run.stdout
