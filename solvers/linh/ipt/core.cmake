# Vector utilities, the sparse matrix, model loading and transforms,
# solution evaluation, the iterate, the iteration and the KKT solvers.
