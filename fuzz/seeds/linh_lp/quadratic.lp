min obj: x + [ 2 x ^ 2 + 2 x * y - y ^ 2 ] / 2 + 0x10 e
subject to
 c1: 3x + 2e + inflow <= 4 c2: x - y >= 1
\ comment
/* block */
bounds
 inflow <= infinity
end
