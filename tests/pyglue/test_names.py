"""Names: literal texts of the layer made into str, and names that share one buffer."""
import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


def test_literal_texts_become_the_same_str_each_time_also_when_not_utf8():
    texts = sg.literal_texts()
    assert texts == ("plain", "plain", "grüß", "ab\udcff", "ab\udcff", "", "plain")
    assert all(type(t) is str for t in texts)


def test_names_given_in_one_buffer_one_after_the_other_are_each_their_own():
    class Holder:
        pass

    obj = Holder()
    names = ["alpha", "beta", "gamma", "alpha", "delta_long_name", "b"]
    for i, n in enumerate(names):
        setattr(obj, n, i)
    assert sg.attrs_through_one_buffer(obj, names) == [getattr(obj, n) for n in names]
