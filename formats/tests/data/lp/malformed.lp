maximize
 obj: x + y
subject to
 c1: x + y =< 4
 c2: x <= 5 + y
 c3: -1 <= x - y <= 1
bounds
 3 = x
end
