#pragma once
// zb::algorithm_general: the implementation side of a solver component. It
// holds the component's inputs (file names or shared storages), its answer
// (witness data or LP model) and the status of its last run. A concrete
// implementation overrides init_memory, init, app_main and destroy, calling
// this class's version first, and names itself through the three texts.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/services/algorithm_types.h"

namespace zb {

// A parameter value a component refuses or could not use: the key that holds
// it (a parameter name, or a "scip_" key of the outside library; empty when
// no single key does) and the one-line reason, which names key and value.
struct refused_setting {
    std::string key;
    std::string reason;
    bool operator==(const refused_setting&) const = default;
};

namespace sat {
class cnf_storage;
class cnf_parser;
}  // namespace sat
namespace lp {
class lp_storage;
class lp_model;
}  // namespace lp
namespace wit {
class witness_data;
}
namespace kova {
class lp_parser_system;
}

class algorithm_general {
public:
    explicit algorithm_general(const std::string& name);
    virtual ~algorithm_general();
    algorithm_general(const algorithm_general&) = delete;
    algorithm_general& operator=(const algorithm_general&) = delete;

    // Makes a fresh DIMACS reader for the coming run, dropping the previous
    // one, and drops the LP model of the previous run.
    virtual bool init_memory();
    // Marks the component running.
    virtual bool init();
    // Resets the status to unknown; a concrete solver then does its work.
    virtual int app_main();
    // Marks the component stopped.
    virtual void destroy();
    virtual std::string get_full_name() const = 0;
    virtual std::string get_lib_version() const = 0;
    virtual std::string get_copyright() const = 0;

    // The separator line and the version line written before a run.
    void show_start_info() const;
    // The status line written after a run.
    void show_finish_info() const;

    const std::string& get_name() const { return m_name; }
    bool is_running() const { return m_running.load(); }

    void set_cnf_file_name(const std::string& name) { m_cnf_file_name = name; }
    const std::string& get_cnf_file_name() const { return m_cnf_file_name; }
    void set_lp_file_name(const std::string& name) { m_lp_file_name = name; }
    const std::string& get_lp_file_name() const { return m_lp_file_name; }
    void set_cnf_storage(const std::shared_ptr<sat::cnf_storage>& storage) { m_cnf_storage = storage; }
    const std::shared_ptr<sat::cnf_storage>& get_cnf_storage() const { return m_cnf_storage; }
    void set_lp_storage(const std::shared_ptr<lp::lp_storage>& storage) { m_lp_storage = storage; }
    const std::shared_ptr<lp::lp_storage>& get_lp_storage() const { return m_lp_storage; }
    // False when the storage the component reads from a model file needs no
    // map from column names to indexes for the run's caller (it looks no
    // column up by name afterwards); the component's own steps may still
    // build one.
    void set_read_name_map(bool keep) { m_read_name_map = keep; }
    bool get_read_name_map() const { return m_read_name_map; }
    const std::shared_ptr<sat::cnf_parser>& get_cnf_reader() const { return m_cnf_reader; }
    const std::shared_ptr<wit::witness_data>& get_witness_data() const { return m_witness_data; }
    const std::shared_ptr<lp::lp_model>& get_lp_model() const { return m_lp_model; }
    const std::shared_ptr<kova::lp_parser_system>& get_lp_readers() const { return m_lp_readers; }
    result_status get_result_status() const { return m_result_status; }
    // One-line notes to the user on how the run departs from what the
    // parameters ask (the command prints them on standard error); emptied by
    // init_memory, so they belong to the latest run.
    void add_user_note(const std::string& text) { m_user_notes.push_back(text); }
    const std::vector<std::string>& get_user_notes() const { return m_user_notes; }
    // Passes the notes of the last model file read (a file that may be cut
    // short) on to the user notes.
    void add_reader_notes();
    // Notes that the `kind` file ("solution", "statistics") that the
    // parameter `key` asks for in `folder` could not be written.
    void add_unwritten_file(const std::string& kind, const std::string& folder, const std::string& key);
    // Notes that the `kind` file ("basis", "model") at `path` that the
    // parameter `key` names could not be written, and why (empty: see the log).
    void add_unwritten_output(const std::string& kind, const std::string& path, const std::string& key,
                              const std::string& why = {});
    // One line for each output the parameters ask for that the latest run
    // could not write; emptied by init_memory.
    const std::vector<std::string>& get_output_failures() const { return m_output_failures; }
    // One-line reasons for each current parameter value this component
    // would refuse or could not use in a run, asked before the run, each
    // with the key of the parameter that holds the value; empty when it
    // takes them all.
    virtual std::vector<refused_setting> check_settings() const { return {}; }

protected:
    std::string m_name;
    std::atomic<bool> m_running{false};
    std::string m_cnf_file_name;
    std::shared_ptr<sat::cnf_storage> m_cnf_storage;
    std::shared_ptr<sat::cnf_parser> m_cnf_reader;
    std::shared_ptr<wit::witness_data> m_witness_data;
    result_status m_result_status = result_status::unknown;
    std::string m_lp_file_name;
    std::shared_ptr<lp::lp_storage> m_lp_storage;
    bool m_read_name_map = true;
    std::vector<std::string> m_user_notes;
    std::vector<std::string> m_output_failures;
    std::shared_ptr<lp::lp_model> m_lp_model;
    std::shared_ptr<kova::lp_parser_system> m_lp_readers;
};

}  // namespace zb
