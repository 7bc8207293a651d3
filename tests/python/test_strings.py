"""Fixed-capacity strings: num_string, us_string, name_string, static_string."""

import pytest

from velmar import brisel

STRING_CLASSES = [
    pytest.param(brisel.num_string, 42, id="num_string"),
    pytest.param(brisel.us_string, 194, id="us_string"),
    pytest.param(brisel.name_string, 250, id="name_string"),
    pytest.param(brisel.static_string, 2042, id="static_string"),
]


@pytest.mark.parametrize("cls, capacity", STRING_CLASSES)
def test_growth_is_cut_at_the_capacity(cls, capacity):
    text = "".join(chr(ord("a") + i % 26) for i in range(capacity + 8))
    s = cls(text)
    assert s.max_size() == capacity
    assert len(s) == s.size() == s.length() == capacity
    assert str(s) == text[:capacity]
    assert s.append("x") is s
    assert str(s) == text[:capacity]
    s.push_back("y")
    assert str(s) == text[:capacity]
    assert s.resize(capacity + 58) == capacity
    assert s.set(text, 3) == 3 and str(s) == text[:3]
    assert cls(text, 5).to_string() == text[:5]
    assert cls(cls(text), 7).c_str() == text[:7]


def test_constructors():
    assert str(brisel.num_string()) == ""
    assert brisel.num_string().empty()
    assert str(brisel.num_string(None)) == ""
    assert str(brisel.num_string(b"raw")) == "raw"
    assert str(brisel.num_string("a\0b")) == "a"
    assert str(brisel.num_string("abcdef", 3)) == "abc"
    assert str(brisel.num_string(brisel.num_string("abc"), 42)) == "abc"
    with pytest.raises(TypeError):
        brisel.num_string(brisel.num_string("abc"))
    with pytest.raises(TypeError):
        brisel.num_string("abc", -1)


@pytest.mark.parametrize(
    "index, expected",
    [
        pytest.param(0, "a", id="first"),
        pytest.param(1, "b", id="middle"),
        pytest.param(2, "c", id="last"),
        pytest.param(3, "\0", id="at-length"),
        pytest.param(-1, "\0", id="negative"),
        pytest.param(1000, "\0", id="far"),
    ],
)
def test_item_read_never_raises(index, expected):
    assert brisel.num_string("abc")[index] == expected


def test_item_write_inside_changes_outside_is_ignored():
    s = brisel.num_string("abc")
    s[0] = "X"
    s[5] = "z"
    s[3] = "z"
    assert str(s) == "Xbc" and len(s) == 3
    with pytest.raises(TypeError):
        s[-1] = "q"
    assert str(s) == "Xbc"


def test_iteration_and_membership_stop_at_the_length():
    s = brisel.num_string("abc")
    assert list(s) == ["a", "b", "c"]
    assert "b" in s
    assert "z" not in s
    assert list(brisel.num_string()) == []


@pytest.mark.parametrize(
    "pos, extend, result, length, text",
    [
        pytest.param(5, True, True, 6, "abc", id="grow-with-nul"),
        pytest.param(5, False, False, 3, "abc", id="no-grow"),
        pytest.param(1, False, True, 3, "azc", id="inside"),
        pytest.param(50, True, False, 42, "abc", id="past-capacity"),
    ],
)
def test_set_char(pos, extend, result, length, text):
    s = brisel.num_string("abc")
    assert s.set_char(pos, "z", extend) is result
    assert len(s) == length
    assert str(s) == text


def test_set_char_growth_fills_with_nul():
    s = brisel.num_string("abc")
    s.set_char(5, "z", True)
    assert [s[i] for i in range(6)] == ["a", "b", "c", "\0", "\0", "z"]


def test_setn_counts_nul_padding():
    s = brisel.num_string()
    assert s.setn("ab", 5) == 5
    assert len(s) == 5 and str(s) == "ab"


@pytest.mark.parametrize(
    "other, sign",
    [
        pytest.param("abd", -1, id="less"),
        pytest.param("abc", 0, id="equal"),
        pytest.param("ab", 1, id="greater"),
        pytest.param(b"abc", 0, id="bytes"),
        pytest.param(brisel.num_string("abc"), 0, id="object"),
        pytest.param(None, 1, id="none"),
    ],
)
def test_compare(other, sign):
    result = brisel.num_string("abc").compare(other)
    assert (result > 0) - (result < 0) == sign


def test_objects_compare_by_identity():
    a, b = brisel.num_string("abc"), brisel.num_string("abc")
    assert a != b
    assert a.compare(b) == 0


@pytest.mark.parametrize(
    "method, value, text",
    [
        ("set_int", -5, "-5"),
        ("set_uint", 2**32 - 1, "4294967295"),
        ("set_int64", -(2**63), "-9223372036854775808"),
        ("set_uint64", 2**64 - 1, "18446744073709551615"),
    ],
)
def test_number_setters_return_the_string(method, value, text):
    s = brisel.num_string("old")
    assert getattr(s, method)(value) is s
    assert str(s) == text


@pytest.mark.parametrize(
    "method, value",
    [("set_int", 2**31), ("set_uint", -1), ("set_int64", 2**63), ("set_uint64", 2**64)],
)
def test_number_setters_refuse_values_outside_their_type(method, value):
    s = brisel.num_string("old")
    with pytest.raises(TypeError):
        getattr(s, method)(value)
    assert str(s) == "old"


def test_small_members():
    s = brisel.us_string("MiXeD ÀBC")
    s.do_lower_case()
    assert str(s) == "mixed Àbc"
    assert s.front() == "m"
    assert s.back() == "c"
    assert brisel.num_string().front() == "\0"
    assert brisel.num_string().back() == "\0"
    assert repr(s) == s.data() == s.c_str() == s.to_string() == "mixed Àbc"
    s.clear()
    assert len(s) == 0 and s.empty()
    t = brisel.num_string("abc")
    t.set_zero()
    assert len(t) == 0 and t[0] == "\0"
    assert str(brisel.num_string("ab").append(brisel.num_string("cd")).append(b"ef")) == "abcdef"
    assert brisel.num_string().set(brisel.num_string("abcd"), 2) == 2


def test_latin1_characters_travel_as_single_bytes():
    s = brisel.num_string("ab")
    s.push_back("é")
    assert len(s) == 3
    assert s[2] == "é"
    with pytest.raises(UnicodeDecodeError):
        str(s)
    assert list(s) == ["a", "b", "é"]


@pytest.mark.parametrize("bad", [
        pytest.param("", id="empty"),
        pytest.param("ab", id="two"),
        pytest.param("€", id="high-code-point"),
        pytest.param(None, id="none"),
    ])
def test_character_arguments_must_be_one_latin1_character(bad):
    s = brisel.num_string("ab")
    with pytest.raises(ValueError):
        s.push_back(bad)
    with pytest.raises(ValueError):
        s[0] = bad
    assert str(s) == "ab"


# ---------------------------------------------------------------- set_values


@pytest.mark.parametrize(
    "fmt, value, text",
    [
        ("%05.1f", 3.14159, "003.1"),
        ("%lld", 42, "42"),
        ("%d", -7, "-7"),
        ("%ld", 2**40, "1099511627776"),
        ("%zd", -(2**63), "-9223372036854775808"),
        ("%x", 255, "ff"),
        ("%+i", 3, "+3"),
        ("value=%d%%", 5, "value=5%"),
        ("%e", 1.5, "1.500000e+00"),
        ("%g", 0.25, "0.25"),
        ("%lf", 2.5, "2.500000"),
        ("%s", "hi", "hi"),
        ("[%-4s]", "ab", "[ab  ]"),
        ("<%.2s>", "abcdef", "<ab>"),
        ("%s", "a\0b", "a"),
    ],
)
def test_set_values_prints_one_value(fmt, value, text):
    s = brisel.num_string("old")
    out = s.set_values(fmt, value)
    assert isinstance(out, brisel.num_string)
    assert out is not s
    assert str(out) == text
    assert str(s) == text


@pytest.mark.parametrize("cls, capacity", STRING_CLASSES)
def test_set_values_output_is_cut_at_the_capacity(cls, capacity):
    s = cls()
    out = s.set_values("%s", "x" * (capacity + 10))
    assert len(s) == len(out) == capacity


def test_set_values_without_format_empties_the_string():
    s = brisel.num_string("old")
    out = s.set_values(None, 5)
    assert len(s) == 0 and len(out) == 0 and str(out) == ""


@pytest.mark.parametrize(
    "fmt, value",
    [
        ("%n", 1),
        ("%d%n", 1),
        ("%hn", 1),
        ("%*d", 1),
        ("%.*f", 1.0),
        ("%1$d", 1),
        ("%d %d", 1),
        ("%s%s", "a"),
        ("no conversion", 1),
        ("", 1.0),
        ("%", 1),
        ("%5", 1),
        ("%s", 1),
        ("%f", 1),
        ("%d", 1.5),
        ("%s", 1.5),
        ("%d", "text"),
        ("%c", 65),
        ("%p", 1),
        ("%hd", 1),
        ("%hhd", 1),
        ("%Lf", 1.0),
        ("%ls", "a"),
        ("%'d", 1000),
        ("%99999d", 1),
        ("%.100000f", 1.0),
    ],
    ids=lambda x: repr(x),
)
def test_set_values_refuses_formats_that_do_not_fit_one_value(fmt, value):
    s = brisel.num_string("kept")
    with pytest.raises(ValueError):
        s.set_values(fmt, value)
    assert str(s) == "kept"


def test_set_values_width_up_to_the_capacity_is_accepted():
    s = brisel.num_string()
    assert str(s.set_values("%42d", 7)) == " " * 41 + "7"
    with pytest.raises(ValueError):
        s.set_values("%43d", 7)
    assert str(brisel.static_string().set_values("%.300f", 1.0)) == "1." + "0" * 300
