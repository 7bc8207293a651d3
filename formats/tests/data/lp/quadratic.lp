\ Convex quadratic objective: [ ... ] / 2 halves every bracketed term.
minimize
 obj: - x - 2 y + [ 2 x ^ 2 + 2 x * y + 2 y * x + 4 y ^ 2 ] / 2
subject to
 c1: x + y >= 1
 c2: x - y <= 2
bounds
 -10 <= x <= 10
 y free
end
