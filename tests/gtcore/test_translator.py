"""The translator gt.core against a loopback copy of the translation page."""
import html
import importlib
import re
import sys
import time

import pytest
import requests

from Components.config import ConfigText, config

from support import loopback
from support.set_up_imports import assert_import_stops_at

UA = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/131.0.0.0 Safari/537.36")
HTML = {"Content-Type": "text/html; charset=utf-8"}


@pytest.fixture
def server():
    s = loopback.LoopbackServer()
    yield s
    s.close()


@pytest.fixture
def silent():
    s = loopback.SilentServer()
    yield s
    s.close()


scripted = pytest.fixture(loopback.scripted_servers, name="scripted")


@pytest.fixture
def core(server):
    """gt.core pointed at the loopback server; module values and the time-out setting are put
    back after each test."""
    mod = importlib.import_module("Plugins.Extensions.DovrikZEL.gt.core")
    saved = dict(mod.__dict__)
    section = config.plugins.dovrikzel
    saved_setting = section.SmallTimeout
    mod.base_link = server.url("/m?tl={}&sl={}&q={}")
    yield mod
    mod.__dict__.clear()
    mod.__dict__.update(saved)
    section.SmallTimeout = saved_setting
    saved_setting.value = saved_setting.default


def page(result, cls="result-container"):
    return ('<html><body><div class="other">x</div>\n<div class="%s">%s</div>'
            '<div class="%s">second</div></body></html>' % (cls, result, cls))


def echo(seen):
    """Translates by wrapping the query text in brackets, escaped as the service does."""
    return 200, HTML, page(html.escape("[%s]" % seen.query["q"]))


# ----------------------------------------------------------------------------------- set-up

def test_module_values(core):
    assert list(core.headers.items()) == [("referer", "https://translate.google.com/"), ("user-agent", UA)]
    assert core.PAGE_MAX_BYTES == 2 * 1024 * 1024
    import inspect
    assert str(inspect.signature(core.translate)) == "(ttx, source_lang='auto', destination_lang='auto')"
    assert str(inspect.signature(core.unescape)) == "(text)"
    assert core.__name__ == "Plugins.Extensions.DovrikZEL.gt.core"


def test_default_address_is_the_plain_http_mobile_page():
    mod = importlib.import_module("Plugins.Extensions.DovrikZEL.gt.core")
    assert mod.base_link == "http://translate.google.com/m?tl={}&sl={}&q={}"


def test_load_stops_without_the_host_config(run_fresh):
    # A Components.config without `config`: the import error reaches the importing module.
    code = ("import sys, types\n"
            "import Plugins.Extensions.DovrikZEL.gt\n"
            "sys.modules['Components.config'] = types.ModuleType('Components.config')\n"
            "try:\n    import Plugins.Extensions.DovrikZEL.gt.core\nexcept ImportError as e:\n    print('ImportError', e)\n")
    out = run_fresh(code)
    # Python's own text: the stand-in module has no file.
    assert ("ImportError cannot import name 'config' from 'Components.config' (unknown location)"
            in out.stdout.splitlines()), out.stdout + out.stderr


SET_UP_IMPORTS = ["re", "html", "requests", "urllib.parse", "Components.config", "math"]


@pytest.mark.parametrize("first_missing", range(len(SET_UP_IMPORTS)))
def test_load_imports_in_order_and_stops_at_the_first_missing(run_fresh, first_missing):
    assert_import_stops_at(run_fresh, "Plugins.Extensions.DovrikZEL.gt.core", SET_UP_IMPORTS, first_missing,
                           preload=SET_UP_IMPORTS + ["Plugins.Extensions.DovrikZEL.gt"])


@pytest.mark.parametrize("text, decoded", [
    ("plain text", "plain text"),
    ("it&#39;s &amp; &lt;b&gt; &quot;q&quot;", "it's & <b> \"q\""),
    ("&#x17E;lu&tcaron; &eacute; &nbsp;", "žluť é \xa0"),
    ("&notit; &amp", "¬it; &"),
])
def test_unescape_decodes_html5_references(core, text, decoded):
    assert core.unescape(text) == decoded


def test_unescape_of_non_text_raises(core):
    with pytest.raises(TypeError):
        core.unescape(5)


# ----------------------------------------------------------------------------------- one request

def test_one_request_carries_languages_encoded_text_and_headers(core, server):
    server.routes["/m"] = echo
    assert core.translate("it's a b/c~_.-ž?&", "en", "de") == "[it's a b/c~_.-ž?&]"
    (seen,) = server.seen
    assert seen.raw_query == "tl=de&sl=en&q=it%27s%20a%20b/c~_.-%C5%BE%3F%26"
    assert seen.headers["referer"] == "https://translate.google.com/"
    assert seen.headers["user-agent"] == UA


def test_defaults_keywords_and_current_headers(core, server):
    server.routes["/m"] = echo
    core.headers = {"referer": "R", "user-agent": "U", "x-more": "1"}
    assert core.translate(destination_lang="hr", ttx="dog") == "[dog]"
    assert core.translate("cat") == "[cat]"
    assert [s.raw_query for s in server.seen] == ["tl=hr&sl=auto&q=dog", "tl=auto&sl=auto&q=cat"]
    assert server.seen[1].headers["x-more"] == "1" and server.seen[1].headers["user-agent"] == "U"


# The result pattern of the translation page: the first match's run is the translation.
RESULT_PATTERN = '(?s)class="(?:t0|result-container)">(.*?)<'


@pytest.mark.parametrize("body, expected", [
    (page("Hund"), "Hund"),
    (page("Hund", cls="t0"), "Hund"),
    (page(""), ""),                                            # an empty match counts
    ('<div class="t0">multi\nline</div>', "multi\nline"),      # dot matches line breaks
    ('<div class="t0">first</div><div class="result-container">later</div>', "first"),
    ('<div class="result-container">first</div><div class="t0">later</div>', "first"),
    ('<div class="t1">nothing</div><div class= "t0">spaced</div>', "dog"),  # no match: input back
    ('<div class="t0" >x</div><div class="t0">y</div>', "y"),
    ('class="class="t0">a<', "a"),
    ('class="t0">class="result-container">x<', 'class="result-container">x'),
    ('<div class="t0">no end', "dog"),                        # no "<" after the opening
    ('class="t0">a>b<c', "a>b"),
    ("", "dog"),
])
def test_result_extraction(core, server, body, expected):
    found = re.findall(RESULT_PATTERN, body)
    assert expected == (html.unescape(found[0]) if found else "dog")
    server.routes["/m"] = (200, HTML, body)
    assert core.translate("dog") == expected


def test_page_of_openings_without_end_comes_back_fast(core, server):
    # 110 KB of the result element's opening and no "<": a backtracking search takes seconds.
    body = 'class="result-container">' * (110_000 // 25)
    server.routes["/m"] = (200, HTML, body)
    start = time.monotonic()
    assert core.translate("dog") == "dog"
    assert time.monotonic() - start < 3
    server.routes["/m"] = (200, HTML, body + "Hund<")
    assert core.translate("dog") == body[25:] + "Hund"


def test_body_is_decoded_by_its_declared_charset(core, server):
    server.routes["/m"] = (200, {"Content-Type": "text/html; charset=iso-8859-2"},
                           page("žluťoučký kůň").encode("iso-8859-2"))
    assert core.translate("yellow horse") == "žluťoučký kůň"


@pytest.mark.parametrize("content_type", [
    "text/html; charset=iso-8859-2", "text/html; charset=windows-1251", "text/html; charset=utf-16",
    "application/octet-stream; charset=koi8-r", "text/html; charset=no-such-codec", "text/html",
    "application/json",
])
def test_a_declared_or_default_charset_decodes_as_the_client_does(core, server, content_type):
    # Bytes that read differently in each of these encodings: the client's own reading counts.
    body = page("\xe8\xe9\xea\xbe").encode("latin-1")
    if "utf-16" in content_type:
        body = page("Grüße").encode("utf-16")
    server.routes["/m"] = (200, {"Content-Type": content_type}, body)
    reference = requests.models.Response()
    reference._content, reference.headers["Content-Type"] = body, content_type
    reference.encoding = requests.utils.get_encoding_from_headers(reference.headers)
    expected = html.unescape(re.findall(RESULT_PATTERN, reference.text)[0])
    assert core.translate("dog") == expected


def slow_to_guess(result, encoding, size):
    """A page of `size` bytes holding `result`, then a letter outside ASCII and a blank, then
    letters to the end: the client's detector takes time that grows with the square of that run
    (seconds for 16 KB)."""
    head = (page(result) + "<p>é ").encode(encoding)
    return head + b"a" * (size - len(head))


@pytest.mark.parametrize("encoding, headers", [
    ("utf-8", {}),
    ("utf-8", {"Content-Type": "application/octet-stream"}),
    ("iso-8859-1", {}),
    ("iso-8859-1", {"Content-Type": "application/octet-stream"}),
])
def test_a_page_without_charset_is_decoded_within_the_time_out(core, server, encoding, headers):
    config.plugins.dovrikzel.SmallTimeout.value = "5"
    server.routes["/m"] = (200, headers, slow_to_guess("Grüße", encoding, core.PAGE_MAX_BYTES))
    start = time.monotonic()
    assert core.translate("greetings") == "Grüße"
    assert time.monotonic() - start < 5


def test_redirect_is_followed(core, server):
    server.routes["/m"] = lambda seen: (302, {"Location": "/n?" + seen.raw_query}, b"")
    server.routes["/n"] = echo
    assert core.translate("x") == "[x]"


@pytest.mark.parametrize("answer", [(404, HTML, page("no")), (500, HTML, page("no")), (400, HTML, page("no"))])
def test_error_status_gives_the_input_back(core, server, answer):
    server.routes["/m"] = answer
    assert core.translate("dog") == "dog"


def test_refused_connection_gives_the_input_back(core):
    core.base_link = loopback.closed_port_url("/m?tl={}&sl={}&q={}")
    assert core.translate("dog") == "dog"


def test_time_out_is_the_setting_read_per_request(core, silent):
    core.base_link = silent.url("/m?tl={}&sl={}&q={}")
    config.plugins.dovrikzel.SmallTimeout.value = "1"
    start = time.monotonic()
    assert core.translate("dog") == "dog"
    assert time.monotonic() - start < 5
    config.plugins.dovrikzel.SmallTimeout = ConfigText(default="2")
    start = time.monotonic()
    assert core.translate("dog") == "dog"
    assert 1.5 < time.monotonic() - start < 6


@pytest.mark.parametrize("setting", ["abc", "1.5", ""])
def test_unusable_time_out_sends_nothing(core, server, setting):
    server.routes["/m"] = echo
    config.plugins.dovrikzel.SmallTimeout = ConfigText(default=setting)
    assert core.translate("dog") == "dog"
    assert server.seen == []


def test_missing_setting_gives_the_input_back(core, server):
    server.routes["/m"] = echo
    del config.plugins.dovrikzel.SmallTimeout
    try:
        assert core.translate("dog") == "dog"
    finally:
        config.plugins.dovrikzel.SmallTimeout = ConfigText(default="5")
    assert server.seen == []


def test_errors_before_the_request_reach_the_caller(core, server):
    with pytest.raises(TypeError):
        core.translate(5)
    assert server.seen == []


@pytest.mark.parametrize("text", ["bad \udc80 text", "\ud800", "x" * 4998 + "\udfff"],
                         ids=["low", "high", "at-the-limit"])
def test_text_without_utf8_form_comes_back_unchanged(core, server, text):
    server.routes["/m"] = echo
    assert core.translate(text) is text
    assert server.seen == []


def test_interrupts_pass_through(core, server):
    server.routes["/m"] = echo

    def interrupt(text):
        raise KeyboardInterrupt

    core.unescape = interrupt
    with pytest.raises(KeyboardInterrupt):
        core.translate("dog")
    core.unescape = lambda text: 1 / 0
    assert core.translate("dog") == "dog"


# ----------------------------------------------------------------------------------- two halves

def words(n, word="abcd"):
    """A text of exactly n characters: words of four letters, each followed by a blank."""
    return ((word + " ") * (n // 5 + 1))[:n]


def test_4999_characters_go_in_one_request(core, server):
    server.routes["/m"] = echo
    text = words(4999)
    assert core.translate(text) == "[%s]" % text
    assert len(server.seen) == 1


@pytest.mark.parametrize("n, first_len, second_len", [(5000, 2500, 2500), (5001, 2501, 2500)])
def test_text_without_blank_is_cut_at_the_middle(core, server, n, first_len, second_len):
    server.routes["/m"] = echo
    text = "x" * (n - 1) + "ž"
    result = core.translate(text, "en", "fr")
    halves = [s.query["q"] for s in server.seen]
    assert [len(h) for h in halves] == [first_len, second_len] and "".join(halves) == text
    assert result == "[%s] [%s]" % tuple(halves)
    assert all(s.query["tl"] == "fr" and s.query["sl"] == "en" for s in server.seen)
    assert server.seen[1].raw_query.endswith("%C5%BE")


def test_a_length_as_large_as_it_can_be_is_cut_at_its_middle(core, server):
    class Endless:
        """Not a text, with the largest length there is; its halves are one letter each."""
        asked = []

        def __len__(self):
            return sys.maxsize

        def __getitem__(self, key):
            self.asked.append(key)
            return "x"

    server.routes["/m"] = echo
    assert core.translate(Endless()) == "[x] [x]"
    middle = (sys.maxsize + 1) // 2
    assert Endless.asked == [slice(0, middle), slice(middle, None)]


@pytest.mark.parametrize("text, first, second", [
    # Blanks around the middle: the cut takes the nearest one and leaves it out.
    ("a" * 2498 + " " + "b" * 2501, "a" * 2498, "b" * 2501),
    ("a" * 2510 + " " + "b" * 2489, "a" * 2510, "b" * 2489),
    ("a" * 2000 + " " + "c" * 900 + " " + "b" * 2200, "a" * 2000 + " " + "c" * 900, "b" * 2200),
    # A blank only at the very end would leave a half empty: cut at the middle instead.
    ("a" * 5000 + " ", "a" * 2501, "a" * 2499 + " "),
])
def test_long_text_is_cut_at_the_blank_nearest_the_middle(core, server, text, first, second):
    server.routes["/m"] = echo
    assert core.translate(text) == "[%s] [%s]" % (first, second)
    assert [s.query["q"] for s in server.seen] == [first, second]


def test_words_are_never_cut(core, server):
    server.routes["/m"] = echo
    text = words(9000)
    core.translate(text)
    first, second = (s.query["q"] for s in server.seen)
    assert first.endswith("abcd") and second.startswith("abcd")
    assert abs(len(first) - len(second)) <= 5
    assert first + " " + second == text


def test_both_halves_share_one_session(core, server):
    def answer(seen):
        status, headers, body = echo(seen)
        return status, dict(headers, **{"Set-Cookie": "consent=yes; Path=/"}), body
    server.routes["/m"] = answer
    core.translate(words(6000))
    assert len(server.seen) == 2
    assert "cookie" not in server.seen[0].headers
    assert server.seen[1].headers["cookie"] == "consent=yes"
    assert server.seen[0].peer_port == server.seen[1].peer_port   # the connection was kept


@pytest.mark.parametrize("answers", [
    [page("eins"), "<p>no result</p>"],
    ["<p>no result</p>", page("zwei")],
])
def test_a_half_without_result_gives_the_whole_input(core, server, answers):
    bodies = iter(answers)
    server.routes["/m"] = lambda seen: (200, HTML, next(bodies))
    text = words(7000)
    assert core.translate(text) == text
    assert len(server.seen) == 2


def test_halves_are_unescaped_and_joined_with_one_blank(core, server):
    bodies = iter([page("l&#39;un"), page("&amp; l&#x27;autre")])
    server.routes["/m"] = lambda seen: (200, HTML, next(bodies))
    assert core.translate(words(5000)) == "l'un & l'autre"


def test_first_half_error_status_gives_the_input(core, server):
    server.routes["/m"] = (500, HTML, page("no"))
    text = words(5000)
    assert core.translate(text) == text
    assert len(server.seen) == 1


def test_long_text_without_utf8_form_comes_back_unchanged(core, server):
    server.routes["/m"] = echo
    text = "\udc80" + words(5999)
    assert core.translate(text) is text
    assert server.seen == []


# ----------------------------------------------------------------------------------- hostile pages

PAGE = page("Hund").encode()
SHORT_PAGE = b'<p class="t0">Hund</p>'
TRICKLED_BODY = loopback.trickle(SHORT_PAGE, 0.2, start=loopback.answer_head(
    Content_Length=len(SHORT_PAGE), Connection="close", Content_Type="text/html"))
TRICKLED_HEAD = loopback.trickle(
    loopback.answer_head(Content_Length=len(PAGE), Connection="close", Content_Type="text/html") + PAGE, 0.2)


@pytest.mark.parametrize("text, scripts", [
    ("dog", TRICKLED_BODY),
    ("dog", TRICKLED_HEAD),
    (words(6000), [TRICKLED_BODY]),
    (words(6000), [loopback.whole(PAGE, Content_Type="text/html"), TRICKLED_BODY]),
], ids=["body", "head", "first-half", "second-half"])
def test_time_out_bounds_each_whole_request(core, scripted, text, scripts):
    config.plugins.dovrikzel.SmallTimeout.value = "1"
    server = scripted(scripts)
    core.base_link = server.url("/m?tl={}&sl={}&q={}")
    start = time.monotonic()
    assert core.translate(text) is text
    assert time.monotonic() - start < 4
    assert server.requests == (len(scripts) if isinstance(scripts, list) else 1)


@pytest.mark.parametrize("answer", [
    (200, HTML, PAGE + b" " * 1000),                      # announced length over the limit
    (200, dict(HTML, **{"X-Gzip": "1"}), PAGE + b" " * 100000),   # small on the wire, large unpacked
    loopback.endless(PAGE + b" " * 65536),            # no length, no end
], ids=["announced", "gzip", "endless"])
def test_page_larger_than_the_limit_gives_the_input_back(core, server, scripted, answer):
    core.PAGE_MAX_BYTES = 1000
    if callable(answer):
        core.base_link = scripted(answer).url("/m?tl={}&sl={}&q={}")
    else:
        server.routes["/m"] = answer
    start = time.monotonic()
    assert core.translate("dog") == "dog"
    assert time.monotonic() - start < 10
    server.routes["/m"] = (200, HTML, PAGE)
    core.base_link = server.url("/m?tl={}&sl={}&q={}")
    assert core.translate("dog") == "Hund"
