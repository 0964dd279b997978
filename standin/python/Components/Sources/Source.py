from Components.Element import Element


class Source(Element):
    """Base of the host's data sources (StaticText, List, ...): an Element that feeds renderers."""
