#pragma once
// zb::static_string_t<N>: a fixed-capacity, always zero-terminated character
// string that lives entirely inside the object. It never allocates and cuts
// longer input at the capacity without notice, so it is safe on the stack, in
// arrays, in the formatting ring and in records copied by value.
//
// Capacities in use: 42 (numbers and short tags), 194 (index and variable
// names, function names of log lines), 250 (row, column and block names of LP
// models), 2042 (messages).

#include <concepts>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zb {

template <unsigned int N>
class static_string_t;

namespace detail {

template <typename T>
struct is_static_string : std::false_type {};
template <unsigned int M>
struct is_static_string<static_string_t<M>> : std::true_type {};

// A class of text with a c_str() member (the standard string, the fixed
// strings, the name texts of the LP model).
template <typename T>
concept has_c_str = std::is_class_v<T> && requires(const T& value) {
    { value.c_str() } -> std::convertible_to<const char*>;
};

// Arguments of the printf-style formatters: texts travel as their
// character pointer, everything else unchanged.
template <typename T>
decltype(auto) format_arg(const T& value) {
    if constexpr (has_c_str<T>) {
        return value.c_str();
    } else {
        return (value);
    }
}

}  // namespace detail

template <unsigned int N>
class static_string_t {
public:
    static constexpr unsigned int npos_length = 0xFFFFFFFFu;

    static_string_t() { chars[0] = 0; }
    static_string_t(const char* text) { set(text, npos_length); }
    static_string_t(const char* text, unsigned int max_length) { set(text, max_length); }
    static_string_t(const std::string& text) { set(text, npos_length); }
    static_string_t(const std::string& text, unsigned int max_length) { set(text, max_length); }
    static_string_t(const static_string_t& other) { set(other, npos_length); }
    static_string_t(const static_string_t& other, unsigned int max_length) { set(other, max_length); }

    static_string_t& operator=(const static_string_t& other) {
        if (this != &other) set(other, npos_length);
        return *this;
    }

    unsigned int set(const char* text, unsigned int max_length = npos_length) {
        if (text == nullptr) return take(nullptr, 0);
        const std::size_t length = std::strlen(text);
        return take(text, length < max_length ? length : max_length);
    }
    unsigned int set(const std::string& text, unsigned int max_length = npos_length) {
        const std::size_t length = text.size();
        return take(text.c_str(), length < max_length ? length : max_length);
    }
    unsigned int set(const static_string_t& other, unsigned int max_length = npos_length) {
        if (this == &other) {
            if (max_length < char_count) resize(max_length);
            return char_count;
        }
        const unsigned int length = other.char_count;
        return take(other.chars, length < max_length ? length : max_length);
    }
    // Takes n characters without measuring the source; a shorter source
    // leaves zero characters inside the counted range.
    unsigned int setn(const char* text, unsigned int n) {
        if (text == nullptr) return take(nullptr, 0);
        return take(text, n);
    }

    static_string_t& append(const char* text) {
        if (text != nullptr) append_chars(text, std::strlen(text));
        return *this;
    }
    static_string_t& append(const std::string& text) {
        append_chars(text.c_str(), text.size());
        return *this;
    }
    static_string_t& append(const static_string_t& other) {
        append_chars(other.chars, other.char_count);
        return *this;
    }
    void push_back(char c) {
        if (char_count < N) {
            chars[char_count++] = c;
            chars[char_count] = 0;
        }
    }

    int compare(const char* text) const { return std::strcmp(chars, text ? text : ""); }
    int compare(const std::string& text) const { return std::strcmp(chars, text.c_str()); }
    int compare(const static_string_t& other) const { return std::strcmp(chars, other.chars); }

    void set_zero() {
        char_count = 0;
        std::memset(chars, 0, N + 1);
    }
    void clear() {
        char_count = 0;
        chars[0] = 0;
    }

    const char& get_char(unsigned int pos) const {
        static const char zero_char = 0;
        return pos < char_count ? chars[pos] : zero_char;
    }
    const char& front() const { return get_char(0); }
    const char& back() const { return char_count == 0 ? get_char(N + 1) : get_char(char_count - 1); }

    unsigned int max_size() const { return N; }
    unsigned int size() const { return char_count; }
    unsigned int length() const { return char_count; }
    const char* c_str() const { return chars; }
    const char* data() const { return chars; }
    std::string to_std_string() const { return std::string(chars); }
    bool empty() const { return char_count == 0; }

    void do_lower_case() {
        for (unsigned int i = 0; i < char_count; ++i) {
            if (chars[i] >= 'A' && chars[i] <= 'Z') chars[i] = static_cast<char>(chars[i] + 32);
        }
    }

    unsigned int resize(unsigned int n) {
        const unsigned int m = n < N ? n : N;
        if (m == char_count) return m;
        if (m > char_count) std::memset(chars + char_count, 0, m - char_count);
        char_count = m;
        chars[m] = 0;
        return m;
    }

    bool set_char(unsigned int pos, char c, bool grow) {
        if (pos >= char_count && grow) {
            const unsigned long long wanted = static_cast<unsigned long long>(pos) + 1;
            resize(wanted < N ? static_cast<unsigned int>(wanted) : N);
        }
        if (pos < char_count && pos < N) {
            chars[pos] = c;
            return true;
        }
        return false;
    }

    static_string_t& set_int(int value) { return print("%d", value); }
    static_string_t& set_uint(unsigned int value) { return print("%u", value); }
    static_string_t& set_int64(long long value) { return print("%lld", value); }
    static_string_t& set_uint64(unsigned long long value) { return print("%llu", value); }

    // The string becomes the printf-style formatting of the arguments.
    template <typename... Args>
    const char* combine(const char* format, const Args&... args) {
        set_zero();
        if (format == nullptr) return c_str();
        store_count(std::snprintf(chars, N + 1, format, detail::format_arg(args)...));
        return c_str();
    }

    bool operator==(const static_string_t& other) const { return compare(other) == 0; }
    bool operator!=(const static_string_t& other) const { return compare(other) != 0; }

private:
    template <typename T>
    static_string_t& print(const char* format, T value) {
        set_zero();
        store_count(std::snprintf(chars, N + 1, format, value));
        return *this;
    }
    void store_count(int r) {
        if (r > 0) char_count = static_cast<unsigned int>(r) < N ? static_cast<unsigned int>(r) : N;
    }
    unsigned int take(const char* text, std::size_t n) {
        if (text == nullptr || n == 0) {
            chars[0] = 0;
            char_count = 0;
            return 0;
        }
        if (n > N) n = N;
        // Copy up to the source's first zero, then zero-fill to n, so a short
        // source under setn leaves zero characters inside the count.
        const void* zero = std::memchr(text, 0, n);
        const std::size_t k = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : n;
        std::memcpy(chars, text, k);
        std::memset(chars + k, 0, n - k + 1);
        char_count = static_cast<unsigned int>(n);
        return char_count;
    }
    void append_chars(const char* text, std::size_t added) {
        const unsigned long long wanted = static_cast<unsigned long long>(char_count) + added;
        const unsigned int next = wanted < N ? static_cast<unsigned int>(wanted) : N;
        if (next > char_count) std::memmove(chars + char_count, text, next - char_count);
        char_count = next;
        chars[next] = 0;
    }

    unsigned int char_count = 0;
    char chars[N + 1];
};

using num_string = static_string_t<42>;
using us_string = static_string_t<194>;
using name_string = static_string_t<250>;
using static_string = static_string_t<2042>;

}  // namespace zb

template <unsigned int N>
struct std::hash<zb::static_string_t<N>> {
    std::size_t operator()(const zb::static_string_t<N>& s) const noexcept {
        return std::hash<std::string_view>{}(std::string_view(s.c_str(), s.size()));
    }
};
