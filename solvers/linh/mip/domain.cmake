# domain: the MIP domain (bounds, change stack, row activities and propagation) and the objective data.
list(APPEND LINH_MIP_SOURCES
  domain/HgDomain.cpp
  domain/HgDomainPropagate.cpp
  domain/HgDomainObjective.cpp
  domain/HgObjectiveFunction.cpp)
list(APPEND LINH_MIP_TEST_SOURCES tests/domain_test.cpp)
list(APPEND LINH_MIP_DEPS)
