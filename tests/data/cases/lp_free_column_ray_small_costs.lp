\ unbounded along f = g -> +inf: the objective falls by 5e-8 per unit
Minimize
 obj: 0.01 g - 0.01000005 f
Subject To
 r1: g - f >= 0
Bounds
 f free
End
