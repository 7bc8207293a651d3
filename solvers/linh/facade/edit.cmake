# The facade's model edits, queries, bases, solves with the basis and rays.
