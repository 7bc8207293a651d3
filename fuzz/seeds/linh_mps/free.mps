NAME t
OBJSENSE
 MAX
ROWS
 N obj
 E c
 L l
 G g
COLUMNS
 M1 'MARKER' 'INTORG'
 x obj 1 c 1
 x l 2
 M2 'MARKER' 'INTEND'
 y obj 1.5D2 g 1
RHS
 RHS c 5 obj 10
 RHS l 4 g -1
RANGES
 RNG c -2 l 3
BOUNDS
 UP BND x 10
 LI BND y 2
 BV BND z
 SC BND s 4
 FR BND f
QUADOBJ
 x x 4
 x y 2
ENDATA
