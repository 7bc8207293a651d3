# Files of this area: list(APPEND(MODEL_SOURCES ...) and list(APPEND MODEL_TEST_SOURCES tests/...).
