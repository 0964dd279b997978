"""Stand-in of the `past` half of the compatibility package `future`."""
