\ Integer, binary and semi-continuous columns, a statement over several
\ lines and a right-hand side on its own line.
MINIMIZE
 cost: 1.5 a + 2e1 b
   + 0.25 c + d + e
SUBJECT TO
 demand: a + b + c
   + d >=
   10
 pick: d + e = 1
 r_cap: 2 a - c <= 8.5e0
BOUNDS
 a >= -1e30
 0 <= c <= 40
 b <= 1e20
GENERALS
 a
BINARIES
 d e
SEMI-CONTINUOUS
 c
END
