#pragma once
// kis::proof_t: the clausal proof of one instance in DRAT form, binary or
// text, written through the file system service. Literals are written in
// the external (DIMACS) numbering.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zb::fs {
class i_file;
}

namespace kis {

class proof_t {
public:
    // Opens `path` for writing (parent folders created, the file truncated).
    bool init(const std::string& path, bool binary_form, bool flush_each_line);
    bool is_open() const { return static_cast<bool>(m_file); }
    // One added or deleted line of external literals.
    void write_line(bool deleted, const std::vector<int>& literals);
    std::uint64_t file_size() const;
    void close();

    std::uint64_t added = 0;
    std::uint64_t deleted = 0;
    std::uint64_t lines = 0;
    std::uint64_t literals = 0;

private:
    std::shared_ptr<zb::fs::i_file> m_file;
    bool m_binary = true;
    bool m_flush = false;
    std::string m_buffer;
};

}  // namespace kis
