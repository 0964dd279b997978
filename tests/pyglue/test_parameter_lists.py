"""Parameter lists: a signature text binds, shows and fails as the same list in a def statement,
and its defaults are evaluated once, as Python evaluates them."""
import inspect
import keyword
import re

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


def _bound_order(signature, env):
    """The lambda of a parameter list returning its parameters in the layer's bound order:
    positional, keyword-only, *args, **kwargs."""
    code = eval("lambda %s: None" % signature, dict(env)).__code__
    n = code.co_argcount + code.co_kwonlyargcount
    names = list(code.co_varnames[:n])
    star = code.co_varnames[n:n + bool(code.co_flags & 4) + bool(code.co_flags & 8)]
    return "lambda %s: (%s)" % (signature, "".join(x + ", " for x in names + list(star)))


SIGNATURES = [
    "", "a", "a, b", "a, b=2", "self, n, pow=0, b=1024", "a=-1, b=2.5, c=1e3, d=.5",
    "a='x', b=\"y z\", c='', d=None, e=True, f=False", "a=[], b={}, c=()",
    "a, *args", "a, **kwargs", "a, *args, b, c=3, **kw", "a, *, k", "a, *, k=1, j", "*args, **kwargs",
    "a=K + 1, b=[K] * 2, c='a' 'b', d='\\n', e=(1, 2), f={'k': [1, 2]}", "a, b=1,",
    "self, session, naslov=_text('Title')",
    "a=['', 'Ki'], b=[None, 1, -2.5, 'x',], c=[[]], d=[K], e=['a' 'b'], f=['\\n']",
    "a=str(5), b=len('abc'), c=_text( 'x' ), d=_text('a' 'b'), e=_text(str(K))",
]


CALLS = [((), {}), ((1,), {}), ((1, 2), {}), ((1, 2, 3, 4), {}), ((1,), {"b": 5}), ((), {"a": 1, "k": 2}),
         ((1,), {"k": 2, "j": 3}), ((1,), {"zz": 0}), ((1,), {"a": 2}), ((1, 2), {"kw": 1, "x": 2})]


@pytest.mark.parametrize("signature", SIGNATURES)
def test_parameter_lists_bind_and_show_like_python(signature):
    env = {"K": 4, "_text": lambda s: "<" + s + ">"}
    made = sg.make_function(signature, env)
    peer = eval(_bound_order(signature, env), dict(env))
    assert str(inspect.signature(made)) == str(inspect.signature(peer))
    assert made.__defaults__ == peer.__defaults__
    assert made.__kwdefaults__ == peer.__kwdefaults__
    assert made.__code__.co_argcount == peer.__code__.co_argcount
    for args, kwargs in CALLS:
        try:
            expected = peer(*args, **kwargs)
        except TypeError as e:
            with pytest.raises(TypeError) as err:
                made(*args, **kwargs)
            # Python 3.13 adds a spelling suggestion to an unknown keyword; the layer names the
            # keyword as every version does.
            python_words = re.sub(r"\. Did you mean '\w+'\?$", "", str(e).split("() ", 1)[1])
            assert str(err.value).split("() ", 1)[1] == python_words, (args, kwargs)
        else:
            assert made(*args, **kwargs) == expected, (args, kwargs)


def test_defaults_are_evaluated_once_by_python():
    assert sg.human_size_probe(5, u="X") == (5, 0, 1024, "X", ["", "Ki", "Mi", "Gi", "Ti", "Pi", "Ei", "Zi", "Yi"])
    assert str(inspect.signature(sg.human_size_probe)).startswith("(n, pow=0, b=1024, u='B', pre=")
    first = sg.append_default(1)
    assert sg.append_default(2) is first and first == [1, 2]


def test_defaults_are_made_once_and_shared_by_calls():
    made = sg.make_function("x, acc=[], d={}, *, kw=[]", {})
    first = made(1)
    # Another function of the same list has defaults of its own.
    other = sg.make_function("x, acc=[], d={}, *, kw=[]", {})
    assert other(1)[1] is not first[1] and other.__kwdefaults__["kw"] is not first[3]
    assert str(inspect.signature(other)) == "(x, acc=[], d={}, *, kw=[])"
    assert made(2)[1] is first[1] and made(3)[2] is first[2] and made(4)[3] is first[3]
    assert made.__defaults__[0] is first[1] and made.__kwdefaults__["kw"] is first[3]
    # A default evaluated by Python is also evaluated once, when the function is made.
    calls = []
    env = {"f": lambda: calls.append(1) or len(calls)}
    made = sg.make_function("a=f(), b=f()", env)
    assert made() == (1, 2) and made() == (1, 2) and calls == [1, 1]
    # So is a name called on a constant, looked up as Python looks it up (globals, then
    # builtins): at every function made, once.
    env = {"_": lambda text: calls.append(text) or text.upper()}
    made = sg.make_function("a, b=_('x'), c=len('ab')", env)
    other = sg.make_function("a, b=_('x'), c=len('ab')", env)
    assert made(0) == (0, "X", 2) and other(0) == (0, "X", 2) and calls == [1, 1, "x", "x"]
    env["len"] = lambda text: "own"
    assert sg.make_function("a, b=_('x'), c=len('ab')", env)(0)[2] == "own"
    # A list of constants: a list of its own for each function, shared by that one's calls.
    made = sg.make_function("pre=['', 'Ki']", {})
    other = sg.make_function("pre=['', 'Ki']", {})
    assert made()[0] == ["", "Ki"] and made()[0] is made()[0] and other()[0] is not made()[0]
    assert type(made.__defaults__[0]) is list


@pytest.mark.parametrize("signature, error", [
    ("a, a", SyntaxError), ("a=1, b", SyntaxError), ("*", SyntaxError), ("**kw, a", SyntaxError),
    ("a, *b, *c", SyntaxError), ("1a", SyntaxError), ("class", SyntaxError), ("a=", SyntaxError),
    ("a=(1", SyntaxError), ("a, , b", SyntaxError), ("a=undefined_name", NameError), ("a=1/0", ZeroDivisionError),
    ("a=undefined_name('x')", NameError), ("a=len(5)", TypeError),
])
def test_bad_parameter_lists_fail_as_in_python(signature, error):
    with pytest.raises(error):
        sg.make_function(signature, {})


@pytest.mark.parametrize("name", keyword.kwlist)
def test_a_keyword_is_no_parameter_name(name):
    for signature in (name, "a, %s=1" % name, "*" + name, "*, " + name, "**" + name):
        with pytest.raises(SyntaxError):
            eval("lambda %s: None" % signature)
        with pytest.raises(SyntaxError):
            sg.make_function(signature, {})


@pytest.mark.parametrize("name", keyword.softkwlist)
def test_a_soft_keyword_is_a_parameter_name(name):
    made = sg.make_function("%s, *, k=%s" % (name, name), {name: 7})
    assert str(inspect.signature(made)) == "(%s, *, k=7)" % name
    assert made(**{name: 1}) == (1, 7)


class Clashing:
    """A key that looks like the text `name` to a dict and fails when compared."""

    def __init__(self, name):
        self.name = name
        self.compared = 0

    def __hash__(self):
        return hash(self.name)

    def __eq__(self, other):
        self.compared += 1
        raise LookupError("compared with " + repr(other))


@pytest.mark.parametrize("name", ["_text", "__builtins__"])
def test_a_failing_name_lookup_of_a_default_fails_once_as_in_python(name):
    def env():
        return {Clashing(name): None, "_text" if name == "__builtins__" else "x": None}

    for make in (lambda g: eval("lambda a=len('x'), b=_text('y'): None", g),
                 lambda g: sg.make_function("a=len('x'), b=_text('y')", g)):
        g = env()
        with pytest.raises(LookupError, match="compared with '%s'" % name):
            make(g)
        assert next(iter(g)).compared == 1
