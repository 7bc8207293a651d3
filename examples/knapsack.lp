\ A small knapsack: three items of weights 5, 8, 4 and values 10, 13, 7
\ under a capacity of 10. Integral optimum: value 17 with items 1 and 3
\ (take1 = 1, take3 = 1); the LP relaxation reaches 18.625.
Maximize
 value: 10 take1 + 13 take2 + 7 take3
Subject To
 capacity: 5 take1 + 8 take2 + 4 take3 <= 10
Binary
 take1 take2 take3
End
