NAME          T
ROWS
 N  obj
 E  my row
 L  c1
COLUMNS
    MARKER    'MARKER'                 'INTORG'
    a b       obj       1              my row    2
    MARKER    'MARKER'                 'INTEND'
    x         c1        1
RHS
    RHS       my row    4              obj       10
RANGES
    RNG       c1        -3
BOUNDS
 UP BND       x         4
 MI BND       a b
QUADOBJ
    x         x         2
ENDATA
