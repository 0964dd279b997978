"""Tests of opening files by type, the viewers, the players and the media information."""
