\ unbounded along (1, 1): x - y stays 1 and the objective rises by 5e-8 per unit
Maximize
 obj: 0.01 x - 0.00999995 y
Subject To
 r: x - y <= 1
 s: y - x <= 1
End
