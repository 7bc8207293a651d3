/*
 * Passes runtime texts through "%s", so percent signs in them are not read as formats.
 */
#include "encoder/formula/language/runtime_log.h"

#include "core/services/log.h"

namespace antlr4 {

void log_e(const std::string& text) { ZB_LOG_AS(antl, error, "log_e", "%s", text.c_str()); }

void log_i(const std::string& text) { ZB_LOG_AS(antl, info, "log_i", "%s", text.c_str()); }

}  // namespace antlr4
