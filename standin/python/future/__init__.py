"""Stand-in of the Python 2/3 compatibility package `future` that the receiver's image ships:
only what plug-ins call of it."""
