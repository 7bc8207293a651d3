# The sparse LU kernel, the LU classes on it, the basis with its
# factorisation, exchanges, construction and repair.
