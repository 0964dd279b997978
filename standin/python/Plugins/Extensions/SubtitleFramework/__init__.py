"""Stand-in of the subtitles framework that loads seeker packages (only what a seeker uses)."""
__path__ = __import__("pkgutil").extend_path(__path__, __name__)
