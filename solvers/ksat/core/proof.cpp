/*
 * Writes each proof line through one reusable buffer to a file obtained from the global file
 * system service. Without an open file, writing does nothing and the counters stay put. Closing
 * drops the file and buffer but keeps the counters.
 */
#include "solvers/ksat/core/proof.h"

#include <cstdio>
#include <cstdlib>

#include "core/services/global_root.h"
#include "core/services/log.h"

namespace kis {

bool proof_t::init(const std::string& path, bool binary_form, bool flush_each_line) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->file_system() != nullptr) m_file = root->file_system()->open_write_file(path);
    if (!m_file) {
        ZB_LOG_AS(ksat, error, "init", "Failed to open proof file <%s> for writing", path.c_str());
        return false;
    }
    m_binary = binary_form;
    m_flush = flush_each_line;
    return true;
}

void proof_t::write_line(bool is_deleted, const std::vector<int>& lits) {
    if (!m_file) return;
    literals += lits.size();
    if (is_deleted) {
        ++deleted;
        m_file->write_buf("d", 1);
        if (!m_binary) m_file->write_buf(" ", 1);
    } else {
        ++added;
        if (m_binary) m_file->write_buf("a", 1);
    }
    ++lines;
    m_buffer.clear();
    if (m_binary) {
        for (int e : lits) {
            // The sign goes into the lowest bit, so 3 becomes 6 and -3 becomes 7. Seven-bit groups
            // follow, lowest first, with the high bit set on all but the last: -100 gives 201,
            // written as bytes 201 and 1.
            auto u = 2u * static_cast<std::uint32_t>(std::abs(static_cast<long>(e))) + (e < 0 ? 1u : 0u);
            while (u > 127) {
                m_buffer.push_back(static_cast<char>((u & 127u) | 128u));
                u >>= 7;
            }
            m_buffer.push_back(static_cast<char>(u));
        }
        m_buffer.push_back('\0');
    } else {
        // The longest int takes 11 characters, plus the space and terminator, so 16 bytes suffice.
        char text[16];
        for (int e : lits) {
            const int n = std::snprintf(text, sizeof text, "%d ", e);
            m_buffer.append(text, static_cast<std::size_t>(n));
        }
        m_buffer += "0\n";
    }
    m_file->write_buf(m_buffer.data(), m_buffer.size());
    if (m_flush) m_file->flush();
}

std::uint64_t proof_t::file_size() const { return m_file ? m_file->get_file_size() : 0; }

void proof_t::close() {
    if (m_file) m_file->close();
    m_file.reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

}  // namespace kis
