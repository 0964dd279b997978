"""`old_div`: Python 2 division: floor division when both operands are integers, true
division otherwise."""
import numbers


def old_div(a, b):
    if isinstance(a, numbers.Integral) and isinstance(b, numbers.Integral):
        return a // b
    return a / b
