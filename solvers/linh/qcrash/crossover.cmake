# Crossover from a given point through the interior point's crossover.
list(APPEND LINH_QCRASH_SOURCES
  QCrashX.cpp)
