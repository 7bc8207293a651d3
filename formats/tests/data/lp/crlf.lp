max
 obj: x + y
st
 c1: x + 2 y <= 4
 c2: 3 x + y <= 6
end
