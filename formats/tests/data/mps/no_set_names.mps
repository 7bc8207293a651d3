NAME          BLENDLIKE
ROWS
 E  1
 E  2
 N  3
 L  4
COLUMNS
    A         1            1.   2            2.
    A         3            -1.  4            1.
    B         2            1.   4            1.
RHS
              1                  2.   2               3.
              4                 10.
RANGES
              4                  5.
BOUNDS
 UP           A                  7.
 FR           B
ENDATA
