"""What the test suites share: import it as `from support.<module> import ...` (tests/conftest.py
puts tests/ on sys.path, and support.children puts it on a child interpreter's path).

modules       where the stand-in and the built modules are, and the path a test process uses
children      child interpreters: a fresh one, or one in a private mount namespace
host          Host, what a test drives of the stand-in host (session, keys, loop)
files         make_tree, awkward file names, a victim file for planted links
file_manager  opening and driving the file manager's two-pane screen
programs      stand-in programs put first on PATH
recorders     recorders of method calls, opened screens and file modes; held thread starts
loopback      HTTP servers on 127.0.0.1 that answer like the web services
movie_info    the title-search server of the movie-information tests
set_up_imports  a module's import stopping at the first of its imports that is missing
"""
