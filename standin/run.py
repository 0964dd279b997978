#!/usr/bin/python3
"""Runs a screen in the stand-in host: see standin/python/standin/runner.py."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "python"))
from standin.runner import main  # noqa: E402

sys.exit(main())
