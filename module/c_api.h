#pragma once
// A plain C interface over one manager, for hosts without the interpreter:
//
//   factory_create();  set_app_name("host");  set_cnf_file_name("a.cnf");
//   factory_init(argc, argv);  int status = run();
//   factory_stop();  factory_destroy();
//
// Every function but show_version does nothing without a manager and
// answers with its "no manager" result (-1 from factory_init, -5 from run).
// The functions are internal to the module's code: not exported from the
// shared library.

#define VELMAR_C_API extern "C" __attribute__((visibility("hidden")))

VELMAR_C_API int factory_create();
VELMAR_C_API void factory_destroy();
VELMAR_C_API void set_app_name(const char* name);
VELMAR_C_API void set_cnf_file_name(const char* name);
VELMAR_C_API int factory_init(int argc, char** argv);
VELMAR_C_API int run();
VELMAR_C_API void factory_stop();
VELMAR_C_API int show_version();
