import os
import re

import pytest

import talvex
from conftest import REPOSITORY, SURFACE
from talvex import _codes


def header_sentences(kind):
    """{code: sentence} of one list of include/talvex_codes.h: "Compile", "Calculation" or ""."""
    with open(f"{REPOSITORY}/include/talvex_codes.h") as header:
        text = header.read()
    listed = re.findall(r'X\(k(\w+), (?:\(int32_t\))?(0x[0-9A-F]+|\d+), "((?:[^"\\]|\\.)*)"\)', text)
    sentences = {}
    for name, number, sentence in listed:
        in_list = name.startswith(kind) if kind else not name.startswith(("Compile", "Calculation"))
        if in_list:
            code = int(number, 0)
            sentences[code - (1 << 32) if code >= 1 << 31 else code] = sentence
    return sentences


COMPILE_SENTENCES = header_sentences("Compile")


@pytest.mark.parametrize("kind, least", [("Compile", 11), ("Calculation", 6), ("", 15)])
def test_every_sentence_is_the_librarys(kind, least):
    listed = header_sentences(kind)
    assert len(listed) >= least
    for code, sentence in listed.items():
        if code == 0 and kind == "Compile":  # 0 is also the results' "success", as the library words it
            continue
        if code == 2:  # a compile code and a calculation code: the library gives both meanings
            assert sentence in _codes.library_sentence(code)
        else:
            assert _codes.library_sentence(code) == sentence
            assert _codes.describe(code) == "%s (code %d)" % (sentence, code)


def test_the_package_keeps_no_copy_of_the_sentences():
    package = os.path.dirname(talvex.__file__)
    sources = "".join(open(os.path.join(package, name)).read() for name in os.listdir(package) if name.endswith(".py"))
    sentences = [sentence for kind in ("Compile", "Calculation", "") for sentence in header_sentences(kind).values()]
    assert [sentence for sentence in sentences if len(sentence) > 12 and sentence in sources] == []


def test_codes_without_a_sentence_of_the_packages_take_the_librarys():
    lost = 0x88760868 - (1 << 32)
    assert _codes.describe(lost) == "D3DERR_DEVICELOST: the graphics device is lost (code %d)" % lost
    assert _codes.describe(12345) == "code 0x00003039", "no code of the library's"
    assert talvex.library_version() == talvex.__version__


@pytest.mark.parametrize("text, code, line", [
    ("z = (x", 9, 1),
    ("z = 1\nz = (x", 9, 2),
    ("z = 1\r\nw = 2\r\nz = * x", 12, 3),
    ("z = 1\nz = x +", 13, 2),
    ("# a comment\nz = sin(x,y)", 20, 2),
    ("z = 1\nq", 6, 2),
    ("z = x $ y", 2, 1),
])
def test_a_script_that_does_not_compile_says_where_and_why(chart, text, code, line):
    with pytest.raises(talvex.ScriptError) as raised:
        chart.set_script(1, text)
    assert (raised.value.code, raised.value.line) == (code, line)
    assert raised.value.sentence == COMPILE_SENTENCES[code]
    assert str(raised.value) == "slot 1, line %d: %s" % (line, COMPILE_SENTENCES[code])
    assert raised.value.slot == 1


def test_a_comment_that_joined_the_next_line_is_named(chart):
    with pytest.raises(talvex.ScriptError) as raised:
        chart.set_script(0, "x = cos(t) # a curve\ny = sin(t)\nz = t")
    assert (raised.value.code, raised.value.line) == (13, 1)
    assert str(raised.value).endswith("(the comment on line 1 joins line 2 to it: put comments on lines of their own)")
    assert chart.failures() == {}, "a compile is no calculation"


def test_a_nul_in_a_script_is_refused(chart):
    with pytest.raises(ValueError, match="NUL"):
        chart.set_script(0, "z = x\0*y")
    assert chart.script(0) is None


def test_lf_crlf_and_cr_scripts_draw_the_same(chart):
    pictures = []
    for text in ("w = 4\nz = x*y/w\n", "w = 4\r\nz = x*y/w\r\n", "w = 4\rz = x*y/w\r"):
        chart.set_script(0, text)
        chart.calculate()
        pictures.append(chart.picture())
    assert (pictures[0] == pictures[1]).all()


def test_upper_case_scripts_compile_and_the_callers_text_stays(chart):
    text = "Z = SIN(X)*COS(Y)"
    chart.set_script(0, text)
    chart.calculate()
    assert text == "Z = SIN(X)*COS(Y)"


@pytest.mark.parametrize("slot", [-1, 3])
def test_slots_outside_0_to_2_are_refused(chart, slot):
    with pytest.raises(talvex.TalvexError) as raised:
        chart.set_script(slot, SURFACE)
    assert raised.value.code == 21
    assert isinstance(raised.value, ValueError) and "slot %d" % slot in str(raised.value)
    with pytest.raises(talvex.TalvexError):
        chart.del_script(slot)


def test_the_chart_knows_which_slots_hold_scripts(chart):
    chart.set_script(2, SURFACE)
    chart.set_script(0, "z = 1")
    assert [chart.script(slot) for slot in range(3)] == ["z = 1", None, SURFACE]
    # A script that does not compile leaves its slot empty, as in the library.
    with pytest.raises(talvex.ScriptError):
        chart.set_script(0, "z = (x")
    chart.del_script(2)
    chart.set_script(1, "")
    assert [chart.script(slot) for slot in range(3)] == [None, None, None]


@pytest.mark.parametrize("blank", ["", "   ", "\n\r\n", " ; ;", "# a comment\n  # another"])
def test_a_script_that_says_nothing_empties_its_slot(chart, blank):
    chart.set_script(0, SURFACE)
    chart.set_script(1, "z = 1")
    chart.set_script(0, blank)
    assert [chart.script(slot) for slot in range(3)] == [None, "z = 1", None]
    chart.calculate()  # the emptied slot is not calculated, and so does not fail
    assert chart.geometry(0)[0] == "none"


@pytest.mark.parametrize("scripts, code, message", [
    ([], _codes.E_FAIL, "calculate: " + _codes.describe(_codes.E_FAIL)),
    (["z = foo*2"], 17, "slot 0: 'foo' is used but never defined"),
    (["z = z + 1"], 19, "slot 0: 'z' is defined in terms of itself"),
    (["z = x + y + t"], 18, "slot 0: more than two free variables: x, y, t"),
    (["z = x", "z = k"], 17, "slot 1: 'k' is used but never defined"),
])
def test_calculation_errors_name_slot_and_cause(chart, scripts, code, message):
    for slot, text in enumerate(scripts):
        chart.set_script(slot, text)
    with pytest.raises(talvex.CalculationError) as raised:
        chart.calculate()
    assert raised.value.code == code
    assert str(raised.value) == message


@pytest.mark.parametrize("scripts, message", [
    ([""], "slot 0 is empty"),
    (["  \n\t\r\n"], "slot 0 is empty"),
    (["z = x", "# a comment alone;\n ;"], "slot 1 is empty"),
])
def test_plot_refuses_a_script_that_says_nothing(scripts, message):
    with pytest.raises(talvex.CalculationError) as raised:
        talvex.plot(*scripts)
    assert str(raised.value) == message


def test_every_failing_slot_is_told_and_the_others_drawn(chart):
    chart.set_script(0, "z = k")
    chart.set_script(1, "z = sin(x)*cos(y)")
    chart.set_script(2, "a = b\nb = a\nz = a")
    with pytest.raises(talvex.CalculationError) as raised:
        chart.calculate()
    assert raised.value.failures == {0: (17, "'k' is used but never defined"),
                                     2: (19, "'a' and 'b' are defined in terms of each other")}
    assert str(raised.value) == ("slot 0: 'k' is used but never defined; "
                                 "slot 2: 'a' and 'b' are defined in terms of each other")
    assert chart.failures() == raised.value.failures
    assert chart.geometry(1)[0] == "surface"


def test_a_picture_calculates_scripts_set_since_the_last_calculation(chart):
    axes_alone = chart.picture()
    chart.set_script(0, SURFACE)
    assert (chart.picture() != axes_alone).any(), "the surface is drawn without calculate()"
    chart.set_script(1, "z = k")
    with pytest.warns(UserWarning, match="slot 1: 'k' is used but never defined"):
        chart.picture()


def test_a_deleted_script_is_not_drawn(surface):
    surface.del_script(0)
    with pytest.raises(talvex.CalculationError):
        surface.calculate()


def test_every_message_names_the_slot_as_it_was_passed(chart):
    # The library counts scripts from 1 in its sentences; the user passed
    # slot 2, and every message, failures() and repr say slot 2.
    with pytest.raises(talvex.ScriptError) as compiled:
        chart.set_script(2, "z = 1\nz = (x")
    assert (compiled.value.slot, compiled.value.line) == (2, 2)
    assert str(compiled.value) == "slot 2, line 2: " + compiled.value.sentence
    chart.set_script(2, "z = k")
    assert "(calculated when drawn)" in repr(chart)
    with pytest.warns(UserWarning) as warned:
        chart.picture()
    told = [str(warning.message) for warning in warned] + [repr(chart), str(chart.failures())]
    assert told == ["slot 2: 'k' is used but never defined",
                    "<talvex.Chart 200x150, script in slot 2 (slot 2 failed), zoom 37, right-handed,"
                    " view turned 0 deg about x, 0 about y>",
                    "{2: (17, \"'k' is used but never defined\")}"]
    with pytest.raises(talvex.SlotError) as outside:
        chart.set_script(5, SURFACE)
    assert str(outside.value) == "slot 5 is outside 0 ... 2"
    assert not any(re.search(r"script \d", text) for text in told + [str(compiled.value), str(outside.value)])
