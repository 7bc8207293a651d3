# Symmetry detection, orbitopes and orbital fixing.
