NAME tabs
ROWS
 N	obj
 L	c
// comment
   * comment
COLUMNS
	x	obj	1	c	2
RHS
	rhs	c	3
ENDATA
