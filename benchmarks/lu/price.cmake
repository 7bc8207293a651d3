# Row-wise PRICE of LINH's sparse matrix beside a plain compressed-row loop, on the netlib LPs of the corpus.
velmar_benchmark(lu_price
  SOURCES price.cpp
  DEPS velmar::linh_la velmar::formats velmar::testing)
