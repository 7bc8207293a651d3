"""velmar: an optimisation toolkit with a C++ core.

The native extension ``velmar.brisel`` holds the model types, model-file
readers and writers, encoders and the solver portfolio. The ``velmar``
command (also ``python -m velmar``) runs the portfolio on a model file.
"""
