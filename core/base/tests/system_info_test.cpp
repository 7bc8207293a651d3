#include "core/base/system_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <thread>
#include <vector>

#include "core/platform/host.h"
#include "core/testing/test_root.h"

namespace {

using zb::user_and_system_info;

TEST(host_facts, process_and_thread_ids) {
    user_and_system_info info;
    EXPECT_EQ(info.get_cur_process_id(), static_cast<unsigned>(getpid()));
    EXPECT_EQ(info.get_parent_process_id(info.get_cur_process_id()), static_cast<unsigned>(getppid()));
    EXPECT_GT(info.get_cpu_cores(), 0u);

    const std::uint64_t main_id = info.get_cur_thread_id();
    EXPECT_NE(main_id, 0u);
    // The main thread's system id is the process id.
    EXPECT_EQ(main_id, static_cast<std::uint64_t>(getpid()));
    std::uint64_t other_id = 0;
    std::uint64_t other_handle = 0;
    std::thread worker([&] {
        other_id = user_and_system_info().get_cur_thread_id();
        other_handle = user_and_system_info().get_cur_thread_id2();
    });
    worker.join();
    EXPECT_NE(other_id, 0u);
    EXPECT_NE(other_id, main_id);
    EXPECT_NE(other_handle, info.get_cur_thread_id2());
}

TEST(host_facts, executable_path_of_a_process) {
    user_and_system_info info;
    std::string path;
    ASSERT_TRUE(info.get_process_name(info.get_cur_process_id(), path));
    EXPECT_EQ(path.front(), '/');
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(path.find("test_base"), std::string::npos) << path;

    for (unsigned pid : {0u, static_cast<unsigned>(-1)}) {
        path = "stale";
        EXPECT_FALSE(info.get_process_name(pid, path));
        EXPECT_EQ(path, "");
    }
}

TEST(host_facts, machine_id_is_read_without_a_shell) {
    user_and_system_info info;
    std::string id;
    ASSERT_TRUE(info.get_unique_id(zb::unique_id_type::platform_id, id));
    // A machine id is 32 lower-case hexadecimal digits.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;

    id = "stale";
    EXPECT_FALSE(info.get_unique_id(static_cast<zb::unique_id_type>(1), id));
    EXPECT_EQ(id, "");
}

TEST(host_facts, kernel_release_texts_give_version_codes) {
    struct release_case {
        std::string release;
        int code;
    };
    const std::vector<release_case> cases = {
        {"6.1.0-18-amd64", (6 << 16) | (1 << 8)},
        {"6.18.44-fc-v2771", (6 << 16) | (18 << 8) | 44},
        {"5.15.300", (5 << 16) | (15 << 8) | 255},  // parts are capped at 255
        {"6", 6 << 16},
        {"4.9", (4 << 16) | (9 << 8)},
        {"abc", 0},
        {"", 0},
    };
    for (const release_case& c : cases) EXPECT_EQ(zb::platform::kernel_version_code(c.release), c.code) << c.release;
}

TEST(host_facts, operating_system_user_and_host) {
    user_and_system_info info;
    std::string desc = "stale", domain = "stale", host = "stale";
    EXPECT_TRUE(info.get_os_version_desc(desc, domain, host));
    EXPECT_TRUE(std::regex_match(desc, std::regex("Linux product version: .*, osversion: .*, osrevision: [1-9][0-9]* "
                                                  "-> Linux, [^,]+, release: .+, version: .+")))
        << desc;
    EXPECT_NE(domain, "(none)");

    std::string name;
    ASSERT_TRUE(info.get_host_name(name));
    EXPECT_EQ(host, name);

    std::string record;
    ASSERT_TRUE(info.get_ext_user_name(record));
    EXPECT_TRUE(std::regex_match(record, std::regex("\\[name: .*,  uid: " + std::to_string(geteuid()) +
                                                    ",  gid: [0-9]+,  info: .*,  shell: .*\\]")))
        << record;

    std::string user = "stale";
    domain = "stale";
    EXPECT_TRUE(info.get_user_and_domain(user, domain));
    EXPECT_EQ(record.substr(7, user.size() + 1), user + ",");
    EXPECT_NE(domain, "(none)");

    EXPECT_EQ(info.get_program_data_product_folder(), "/usr/local/var/tarvine/");
}

TEST(host_facts, session_ids_and_their_errors) {
    zb::testing::log_capture capture;
    user_and_system_info info;
    EXPECT_EQ(info.get_cur_console_session_id(), static_cast<int>(getsid(0)));
    EXPECT_EQ(info.get_session_id(info.get_cur_process_id()), static_cast<int>(getsid(0)));
    EXPECT_TRUE(capture.entries().empty());

    // No such process (ESRCH).
    EXPECT_EQ(info.get_session_id(0x7ffffff0u), -1);
    EXPECT_TRUE(capture.contains("Getting session ID failed! Error: 3"));
    EXPECT_EQ(capture.log().level_of("Getting session ID failed! Error: 3"), zb::logs::level_type::error);
}

TEST(host_facts, peak_memory_is_reported_in_bytes) {
    user_and_system_info info;
    // Touch 64 MiB so that the peak resident size is at least that.
    std::vector<char> block(64u << 20);
    for (std::size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(i);
    const std::uint64_t peak = info.get_app_ram_size(true);
    EXPECT_GE(peak, static_cast<std::uint64_t>(64u << 20));
    EXPECT_LT(peak, static_cast<std::uint64_t>(1) << 40);
    EXPECT_GT(info.get_ram_total_size(), 0u);
}

double thread_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

TEST(host_facts, cpu_frequency_is_read_cheaply_and_widens_the_record) {
    user_and_system_info info;
    std::shared_ptr<zb::cpu_freq_info> missing;
    EXPECT_FALSE(info.get_cpu_freq_hz(missing));

    auto record = std::make_shared<zb::cpu_freq_info>();
    EXPECT_EQ(record->min_hz, 1.0);
    EXPECT_EQ(record->max_hz, 1.0);
    const double cpu_start = thread_cpu_seconds();
    const bool available = info.get_cpu_freq_hz(record);
    for (int i = 0; i < 9; ++i) info.get_cpu_freq_hz(record);
    // Ten samples cost far less than one busy measurement loop would.
    EXPECT_LT(thread_cpu_seconds() - cpu_start, 0.2);
    if (!available) GTEST_SKIP() << "this host offers no CPU frequency";

    EXPECT_GT(record->min_hz, 1e6);
    EXPECT_GE(record->max_hz, record->min_hz);
    EXPECT_LT(record->max_hz, 1e11);

    // A record whose range already covers every sample keeps its bounds on
    // the high side and takes the sample as its new minimum only when lower.
    record->min_hz = 1e12;
    record->max_hz = 1e12;
    ASSERT_TRUE(info.get_cpu_freq_hz(record));
    EXPECT_LT(record->min_hz, 1e12);
    EXPECT_EQ(record->max_hz, 1e12);
    const double sampled = record->min_hz;
    record->min_hz = 2.0;
    ASSERT_TRUE(info.get_cpu_freq_hz(record));
    EXPECT_EQ(record->min_hz, 2.0);
    EXPECT_GE(sampled, 2.0);
}

TEST(host_facts, spec_values_from_command_output) {
    struct spec_case {
        std::string text;
        std::string label;
        std::string value;
    };
    const std::vector<spec_case> cases = {
        {"  | \"IOPlatformUUID\"   =  \"AB-12\"\n  | \"next\" = 1\n", "IOPlatformUUID", "AB-12"},
        {"a = 'x y' \nb = 2", "b", "2"},
        {"a = 1", "missing", ""},
        {"label without equals", "label", ""},
        {"k=", "k", ""},
        {"x=v\nw", "", "v"},
        {"=v", "", ""},  // the search for "=" starts after the first character
        {"x=\t\"\"\t", "x", ""},
    };
    user_and_system_info info;
    for (const spec_case& c : cases) {
        EXPECT_EQ(info.get_spec_value(c.text, c.label), c.value) << c.text;
    }
}

TEST(host_facts, commands_and_kernel_parameters) {
    zb::testing::log_capture capture;
    user_and_system_info info;
    EXPECT_EQ(info.exec("printf 'one\\ntwo'"), "one\ntwo");
    EXPECT_EQ(info.exec(nullptr), "");
    EXPECT_TRUE(capture.contains("exec warning: no pipe from cmd: <>"));

    EXPECT_EQ(info.sys_ctl("kernel.ostype"), "Linux");
    EXPECT_EQ(info.sys_ctl(""), "");
    EXPECT_EQ(info.sys_ctl(nullptr), "");
    EXPECT_EQ(info.sys_ctl("no.such.parameter"), "");
    // Names are sysctl names, never paths.
    EXPECT_EQ(info.sys_ctl("kernel/../../../etc/hostname"), "");
}

TEST(host_facts, fixed_answers_of_this_platform) {
    user_and_system_info info;
    std::string text = "kept";
    std::uint64_t number = 9;
    EXPECT_FALSE(info.get_registry_value(0, "a", "b", text, number));
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(info.get_clipboard_data(text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(info.activate_console());
    EXPECT_TRUE(info.deactivate_console());
    EXPECT_EQ(info.freq_spin_chain(3, 1000), 10003u);

    const std::string saved = info.get_py_version();
    info.set_py_version("3.13.9");
    EXPECT_EQ(user_and_system_info().get_py_version(), "3.13.9");
    EXPECT_EQ(user_and_system_info::s_py_version, "3.13.9");
    info.set_py_version(saved);
}

TEST(host_facts, show_version_prints_one_line_without_an_application) {
    ::testing::internal::CaptureStdout();
    const int printed = user_and_system_info().show_version();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, static_cast<int>(out.size()));
    EXPECT_TRUE(std::regex_match(out, std::regex(" version: 0\\.3\\.1\\.2975 / build time: [0-9]{4}-[0-9]{2}-[0-9]{2}, "
                                                 "[0-9]{2}:[0-9]{2}\n")))
        << out;
}

}  // namespace
