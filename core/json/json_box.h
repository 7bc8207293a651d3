#pragma once
// zb::json_box: a small facade over one JSON value whose object members keep
// their insertion (or parse) order.
//
// It parses a text, answers typed questions about the members of the root
// object (logging when a member is missing or of the wrong kind), builds
// objects and arrays member by member and prints the value indented by four
// blanks. Nothing throws: every failure is a false result with a message under
// module core.
//
// A box holds a JSON null after construction and create(), and no value at
// all after destroy() or a failed parse(); every operation on a box without a
// value logs "Json system is invalid!". Getters with `quiet` set stay silent
// about a missing or null member. A box is used by one thread at a time.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/base/zb_vector.h"

namespace zb {

class json_box {
public:
    using value_type = nlohmann::ordered_json;

    json_box();
    explicit json_box(const std::string& text);
    ~json_box();
    json_box(const json_box&) = delete;
    json_box& operator=(const json_box&) = delete;
    json_box(json_box&&) noexcept;
    json_box& operator=(json_box&&) noexcept;

    // Drops the value and holds a new JSON null.
    bool create();
    // Drops the value; the box then holds none.
    void destroy();
    // Drops the value and parses `text` (no comments). On a syntax error the
    // box holds no value.
    bool parse(const std::string& text);

    // True when the root object has a member `key` that is not null.
    bool check(const std::string& key, bool quiet = false) const;
    // Member names of an object root, element indexes of an array root, one
    // empty name for a scalar root; true when at least one was listed.
    bool get_key_list(std::vector<std::string>& keys) const;

    // Getters store into `out` and return true on success; on a missing
    // member `out` is untouched. A string member is scanned as the wanted
    // kind: the scanned value is stored even when the scan fails, and the
    // result is then false.
    bool get_string(const std::string& key, std::string& out, bool quiet = false) const;
    bool get_int(const std::string& key, int& out, bool quiet = false) const;
    bool get_uint(const std::string& key, unsigned& out, bool quiet = false) const;
    bool get_int64(const std::string& key, long long& out, bool quiet = false) const;
    // Refuses integer members: only floating-point numbers or numeric texts.
    bool get_double(const std::string& key, double& out, bool quiet = false) const;
    bool get_bool(const std::string& key, bool& out, bool quiet = false) const;
    // Array members only; the contents of `out` are replaced.
    bool get_int_array(const std::string& key, zb::zb_vector<int>& out, bool quiet = false) const;
    bool get_str_array(const std::string& key, std::vector<std::string>& out, bool quiet = false) const;

    // Setters assign the member `key` of the root: a new member goes last, an
    // existing one keeps its place. A null root becomes an object first.
    bool set_string(const std::string& key, const std::string& value);
    bool set_int64(const std::string& key, long long value);
    bool set_double(const std::string& key, double value);
    bool set_bool(const std::string& key, bool value);
    bool set_int_array(const std::string& key, const zb::zb_vector<int>& values);
    bool set_str_array(const std::string& key, const std::vector<std::string>& values);
    // root[key] = a deep copy of the child's value.
    bool add_child(const std::string& key, const json_box& child);
    // Appends a deep copy of the item's value; a null root becomes an array.
    bool push_back(const json_box& item);

    // The value as text, indented by four blanks per level, non-ASCII
    // characters as they are. A text that is not valid UTF-8 is refused with
    // "Json dump error: %s" and leaves `out` unchanged. True when `out` is
    // not empty afterwards.
    bool get_dump(std::string& out) const;

private:
    // The member `key` of the root, or null when absent; logs as check does.
    const value_type* find_member(const std::string& key, bool quiet) const;
    // The root as an object ready for a member to be set, or null (logged
    // under `function`).
    value_type* object_root(const std::string& key, const char* function);

    std::unique_ptr<value_type> m_value;
};

}  // namespace zb
