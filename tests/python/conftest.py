"""Shared fixtures of the Python test suites."""
