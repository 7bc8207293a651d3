\ A small production plan: two products made on three machines.
\ Optimum: profit 36 with x1 = 2, x2 = 6.
Maximize
 profit: 3 x1 + 5 x2
Subject To
 machine1: x1 <= 4
 machine2: 2 x2 <= 12
 machine3: 3 x1 + 2 x2 <= 18
Bounds
 x1 >= 0
 x2 >= 0
End
