"""Interface description model and C++ generator of the in-process adaptors."""
