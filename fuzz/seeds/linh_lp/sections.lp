max
 obj: x + y + 2 z - 3
st
 c1: x + x + y <= 4
 c2: y - z >= -1
 c3: 2 + x + z = 5
 r: -2 <= x
bounds
 x free
 -inf <= y <= 5
 3 <= z
 w = 2
general
 w
binary
 b
semi-continuous
 s
end
