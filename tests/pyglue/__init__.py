"""Tests of the C++ layer. A package, so that pytest tells its test files apart from other
folders' of the same name (test_calls.py)."""
