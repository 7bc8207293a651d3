#pragma once
// The JSON tree that the dumps of the expression tree and the metrics write
// themselves into: one JSON value that starts out null. Setting a member
// makes it an object, appending an element makes it a list; members keep the
// order in which they were written and a member written again keeps its
// place. The text is the four-space indented rendering.

#include <string>

#include "core/base/zb_vector.h"
#include "core/json/json_box.h"

namespace zb::enc {

class bst_ptree {
public:
    bool set_string(const std::string& key, const std::string& value) { return box.set_string(key, value); }
    bool set_int64(const std::string& key, long long value) { return box.set_int64(key, value); }
    bool set_int_array(const std::string& key, const zb_vector<int>& values) { return box.set_int_array(key, values); }
    // Sets the member to a copy of the other tree (null when it is empty).
    bool add_child(const std::string& key, const bst_ptree& child) { return box.add_child(key, child.box); }
    // Appends a copy of the other tree as the last element.
    bool push_back(const bst_ptree& item) { return box.push_back(item.box); }
    // The indented text; false (logged) when the tree cannot be rendered.
    bool get_dump(std::string& out) const { return box.get_dump(out); }

private:
    json_box box;
};

}  // namespace zb::enc
