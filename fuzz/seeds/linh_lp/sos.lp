minimize
 obj: x
st
 LINH_R1: x >= 1
 x <= 4
sos
 s1: S1:: x:1 y:2
end
