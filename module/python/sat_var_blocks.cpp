// set_var_blocks(blocks, names): blocks is a sequence of (base name, shape,
// first number) and names a dict of further names to numbers. Every value is
// checked before the mapping changes; wrong types raise TypeError, negative
// or too large numbers and sizes ValueError, all with the method's name in
// front.

#include "module/python/sat_var_blocks.h"

#include <Python.h>

#include <string>
#include <vector>

namespace zb::py_api {

namespace {

constexpr const char* c_what = "set_var_blocks";

std::string prefix(const std::string& text) { return std::string(c_what) + ": " + text; }

// A Python int (not a bool) as u64; `what` names the value in the messages.
zb::u64 to_u64(const py::handle& value, const std::string& what) {
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw py::type_error(prefix(what + " must be an integer"));
    const unsigned long long number = PyLong_AsUnsignedLongLong(value.ptr());
    // -1 is the error return of PyLong_AsUnsignedLongLong but also the bit pattern of the valid
    // value 2^64 - 1, so only a pending Python error tells the two apart.
    if (number == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
        // The pending OverflowError is cleared before Python is called again for the value's text
        // and a ValueError takes its place.
        PyErr_Clear();
        throw py::value_error(prefix(what + " " + std::string(py::str(value)) + " is out of range [0, 2**64)"));
    }
    return static_cast<zb::u64>(number);
}

std::vector<zb::var_block> to_blocks(const py::handle& blocks) {
    // A Python str is a sequence as well, so it is excluded by name; otherwise its characters
    // would be taken as blocks.
    if (!py::isinstance<py::sequence>(blocks) || py::isinstance<py::str>(blocks))
        throw py::type_error(prefix("blocks must be a sequence of (name, shape, first number)"));
    std::vector<zb::var_block> result;
    const auto items = py::reinterpret_borrow<py::sequence>(blocks);
    result.reserve(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        const std::string what = "block " + std::to_string(k);
        const py::object item = items[k];
        // The str test matters here too: "abc" is a sequence of length 3 and would pass for a
        // triple.
        if (!py::isinstance<py::sequence>(item) || py::isinstance<py::str>(item) || py::len(item) != 3)
            throw py::type_error(prefix(what + " must be (name, shape, first number)"));
        const auto parts = py::reinterpret_borrow<py::sequence>(item);
        zb::var_block block;
        if (!py::isinstance<py::str>(parts[0])) throw py::type_error(prefix(what + " name must be a text"));
        block.base_name = parts[0].cast<std::string>();
        const py::object shape = parts[1];
        if (!py::isinstance<py::sequence>(shape) || py::isinstance<py::str>(shape))
            throw py::type_error(prefix(what + " shape must be a sequence of integers"));
        // An empty shape is accepted here and leaves block.shape empty.
        for (const py::handle size : shape) block.shape.push_back(to_u64(size, what + " size"));
        block.first_number = to_u64(parts[2], what + " first number");
        result.push_back(std::move(block));
    }
    return result;
}

void set_var_blocks(zb::var_mapping& mapping, const py::handle& blocks, const py::handle& names) {
    // Both arguments are turned into native values first, so any exception from a conversion
    // leaves the mapping untouched.
    const std::vector<zb::var_block> native_blocks = to_blocks(blocks);
    if (!py::isinstance<py::dict>(names)) throw py::type_error(prefix("names must be a dict of texts to integers"));
    const auto entries = py::reinterpret_borrow<py::dict>(names);
    std::vector<std::string> native_names;
    // Runs parallel to native_names: numbers[k] belongs to native_names[k].
    std::vector<zb::u64> numbers;
    native_names.reserve(entries.size());
    numbers.reserve(entries.size());
    for (const auto& [name, number] : entries) {
        if (!py::isinstance<py::str>(name)) throw py::type_error(prefix("names must be a dict of texts to integers"));
        native_names.push_back(name.cast<std::string>());
        // The name has to be stored before this line, because the message text takes it from
        // native_names.back().
        numbers.push_back(to_u64(number, "number of <" + native_names.back() + ">"));
    }
    // The mapping reports a refusal as a text and acceptance as an empty one; the text becomes the
    // ValueError's message.
    const std::string refused = mapping.set_var_blocks(native_blocks, native_names, numbers);
    if (!refused.empty()) throw py::value_error(prefix(refused));
}

}  // namespace

void register_var_blocks(py::class_<zb::var_mapping, std::shared_ptr<zb::var_mapping>>& mapping) {
    // The default dict is created once, at registration, and shared by all calls that leave names
    // out; set_var_blocks only reads it.
    mapping.def("set_var_blocks", &set_var_blocks, py::arg("blocks"), py::arg("names") = py::dict());
}

}  // namespace zb::py_api
