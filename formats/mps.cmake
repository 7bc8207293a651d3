# Files of this area: list(APPEND FORMATS_SOURCES ...) and list(APPEND FORMATS_TEST_SOURCES tests/...).
