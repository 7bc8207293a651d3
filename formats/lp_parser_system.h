#pragma once
// zb::kova::lp_parser_system: owner of the LP-format readers. An LP
// component makes one in its memory set-up; the readers arrive with the
// model file formats.

namespace zb::kova {

class lp_parser_system {
public:
    lp_parser_system() = default;
    virtual ~lp_parser_system() = default;
};

}  // namespace zb::kova
