#include "encoder/formula/language/python_parser_base.h"

#include "core/services/log.h"

namespace antlr_pp {

// The exception is made only when the log lets the message through, and
// only to take its text.
void report_no_viable_alt(antlr4::Parser* parser, const char* rule) {
    ZB_LOG_AS(encd, error, rule, "NoViableAltException: %s", antlr4::NoViableAltException(parser).what());
}

void report_failed_predicate(antlr4::Parser* parser, const char* rule, const char* predicate) {
    ZB_LOG_AS(encd, error, rule, "FailedPredicateException: %s",
              antlr4::FailedPredicateException(parser, predicate).what());
}

}  // namespace antlr_pp
