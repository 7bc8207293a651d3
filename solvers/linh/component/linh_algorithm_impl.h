#pragma once
// linhg::linh_algorithm_impl: the implementation of the linh component. The
// application's runner calls, on the calling thread, init_memory, init,
// hands over the LP storage or the input LP file name, and calls app_main:
// the storage (or the file, read through the LP parser system) becomes the
// component's LP model, which the wrapper loads into LINH and solves; the
// solution and its result status are written back into that model, where
// the portfolio reads them. The LINH task executor is made on the thread
// that runs app_main and reset by destroy.

#include <memory>
#include <string>

#include "app/algorithm_general.h"
#include "solvers/linh/wrapper/linh_wrapper.h"

namespace linhg {

class linh_algorithm_impl : public zb::algorithm_general {
public:
    linh_algorithm_impl();
    ~linh_algorithm_impl() override;

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override;
    std::string get_lib_version() const override;
    std::string get_copyright() const override;

    // Reads the LP file into the storage, the component's model and the solver.
    bool load_file_data_to_storage();
    // The system's readers into the storage, the model and the solver.
    bool load_with_zb_reader(const std::string& name);
    // Checks the loaded model and logs its size.
    bool check_storage();
    // Solves the loaded model and writes the result into the component's model.
    bool solve();
    bool save_linh_statistics();

    static std::string get_name() { return "LINH"; }

    const linh_wrapper& get_wrapper() const { return wrapper; }

private:
    linh_wrapper wrapper;
    bool executor_made = false;

    int finish(zb::result_status status);
};

}  // namespace linhg
