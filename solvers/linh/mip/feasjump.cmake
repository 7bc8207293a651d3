# Feasibility jump and the driver's runs of feasibility jump and LS-MIP.
