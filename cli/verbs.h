// The verbs of tsk, one source each; each returns tsk's exit status.
#ifndef TSK_CLI_VERBS_H
#define TSK_CLI_VERBS_H

#include "cli/args.h"

namespace cli {

int run_subsystem(const Args& args);
int run_eval(const Args& args);
int run_linearize(const Args& args);
int run_list(const Args& args);
int run_convert(const Args& args);
int run_show(const Args& args);
int run_plot(const Args& args);
int run_codegen(const Args& args);
int run_fit(const Args& args);

}  // namespace cli

#endif
