\ infeasible (x - y >= 1 and x - y <= -1) with a dual point: the cost vector is a nonnegative combination of the rows' normals
Minimize
 obj: x - y
Subject To
 a: x - y >= 1
 b: - x + y >= 1
Bounds
 x free
 y free
End
