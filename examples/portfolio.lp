\ Minimum-variance portfolio: three assets, the whole budget invested, an
\ expected return of at least 8 %. The objective is the variance w'Sw of the
\ weights, written in LP text as [ w'(2S)w ] / 2.
minimize
 risk: [ 0.08 stocks ^ 2 + 0.024 stocks * bonds + 0.004 stocks * gold
       + 0.02 bonds ^ 2 + 0.002 bonds * gold + 0.06 gold ^ 2 ] / 2
subject to
 budget: stocks + bonds + gold = 1
 target: 0.12 stocks + 0.05 bonds + 0.07 gold >= 0.08
end
