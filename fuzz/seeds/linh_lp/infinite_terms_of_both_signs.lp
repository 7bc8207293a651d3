min obj: x÷+ [ 2 x ^ 2 + 2 x * y - y ^ 2 ] / 2`+ 0xnane
sušœ‹ß‹ößœÎõõõğ































c2







ß‹
 c
odnb
 inf
end
