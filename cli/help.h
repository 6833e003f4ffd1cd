// The help texts of tsk: the overview ("tsk --help") and one per verb.
#ifndef TSK_CLI_HELP_H
#define TSK_CLI_HELP_H

namespace cli {

extern const char kOverviewHelp[];
extern const char kSubsystemHelp[];
extern const char kEvalHelp[];
extern const char kLinearizeHelp[];
extern const char kListHelp[];
extern const char kConvertHelp[];
extern const char kShowHelp[];
extern const char kPlotHelp[];
extern const char kCodegenHelp[];
extern const char kFitHelp[];
extern const char kSimulateHelp[];
extern const char kEquilibriaHelp[];

}  // namespace cli

#endif
