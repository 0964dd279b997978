"""Seeker package of the subtitles framework; its module service (native) merges in from the
install root."""
__path__ = __import__("pkgutil").extend_path(__path__, __name__)
