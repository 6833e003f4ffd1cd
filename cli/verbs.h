// The verbs of tsk, one source each; each returns tsk's exit status.
#ifndef TSK_CLI_VERBS_H
#define TSK_CLI_VERBS_H

#include <string>
#include <vector>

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
int run_simulate(const Args& args);

// Curves over a common x, drawn into a .png or .svg picture by plot.cpp;
// tsk's status, after a line when the picture cannot be made.
struct Series {
  std::string name;
  std::vector<double> values;
};
int plot_series(const std::string& path, const std::string& title, const std::string& x_name,
                const std::vector<double>& x, const std::vector<Series>& series);
int run_equilibria(const Args& args);

}  // namespace cli

#endif
