# The problem store, sum bounds, implied bounds, the postsolve stack and
# its undo, rule analysis, compaction, the driver and the component.
