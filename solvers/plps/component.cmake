# The plps component's targets.
