"""The text fast paths: == and != with C++ texts and integers, endswith, rstrip and split_last,
answering as Python does for every kind of object, str subclasses included."""
import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


class AlwaysEqual:
    def __eq__(self, other):
        return True

    def __ne__(self, other):
        return False


class StrNotEqual(str):
    def __eq__(self, other):
        return False

    def __ne__(self, other):
        return True

    __hash__ = str.__hash__


class IntEqual(int):
    def __eq__(self, other):
        return True

    __hash__ = int.__hash__


@pytest.mark.parametrize("x", ["", "ab", "žab", "Ab", "abc", StrNotEqual("ab"), StrNotEqual(""), 0, -1, 3, 2 ** 63 - 1,
                               2 ** 64 - 1, 2 ** 100, -2 ** 100, True, False, 0.0, -1.0, IntEqual(5), None,
                               AlwaysEqual(), b"ab"])
def test_comparisons_with_cpp_texts_and_integers_answer_as_python(x):
    expected = (x == "", x == "ab", x != "ab", x == "žab", x == 0, x != 0, x == -1, x == 2 ** 63 - 1, x == 2 ** 64 - 1,
                x != 3)
    assert sg.equals_values(x) == expected


class PathText(str):
    """A str whose methods say that they were called."""
    def endswith(self, suffix):
        return "endswith called"

    def rstrip(self, chars=None):
        return "rstrip called"

    def split(self, sep=None):
        return ["split called"]


TEXTS = ["", "/", "//", "a", "a/", "a//", "/a", "a/b/", "/a/b", "a/b/c.txt", "žđ/šć/", "x\U0001F600/y\U0001F600",
         "aaa", "ab ab ", PathText("a/b/"), b"a/b/", None, 5]


@pytest.mark.parametrize("text", TEXTS, ids=repr)
@pytest.mark.parametrize("suffix, chars, sep", [("/", "/", "/"), ("b/", "/b", "b"), ("", "", ""), ("šć/", "ć/š", "š"),
                                                ("/", None, "aa"), ("/", " b", " "), ("/", b"/", "/y")])
def test_str_methods_worked_out_by_the_layer_answer_as_python(text, suffix, chars, sep):
    def outcome(step):
        try:
            return step()
        except Exception as e:
            return type(e)

    expected = (outcome(lambda: bool(text.endswith(suffix))), outcome(lambda: text.rstrip(chars)),
                outcome(lambda: text.split(sep)[-1]))
    got = sg.text_methods(text, suffix, chars, sep)
    assert got == expected
    assert [type(v) for v in got] == [type(v) for v in expected]
