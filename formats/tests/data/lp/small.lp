\ A small production model.
maximize
 profit: 3 x + 2 y - 4
subject to
 labour: x + y <= 4
 material: x + 3 y <= 6
 balance: x - y >= -1
bounds
 x <= 3
end
