"""Stand-in of the makers' network plug-in package: only the settings it defines for its modules.

The package's translator module gt.core (a native module) merges into its gt package from the
install root."""
__path__ = __import__("pkgutil").extend_path(__path__, __name__)

from Components.config import ConfigSelection, ConfigSubsection, config

config.plugins.dovrikzel = ConfigSubsection()
# Request time-out of the plug-in's short web lookups, in seconds (a text holding a whole number).
config.plugins.dovrikzel.SmallTimeout = ConfigSelection(default="5", choices=[str(x) for x in range(1, 31)])
