# Control, information record, driver, the LP solver entry and crossover.
