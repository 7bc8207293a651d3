\ unbounded along x = y: the rows keep x - y between 1 and 3, the objective falls along the band
Minimize
 obj: - x - y
Subject To
 a: x - y >= 1
 b: - x + y >= -3
Bounds
 x free
 y free
End
