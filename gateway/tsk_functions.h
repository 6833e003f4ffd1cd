// The MEX functions beside subsystem that open the library to MATLAB and
// Octave: tskeval, tsklinearize, tskfiring, tskparams, tskread, tskwrite,
// tsklist, tskcodegen, tskfit, tskgenfis, tsksim, tskequilibria. Each
// gateway/NAME.cpp holds the mexFunction of one of them.
//
// Errors are raised, with an identifier ("tsk:arguments", "tsk:model",
// "tsk:file", "tsk:evaluation", "tsk:data") and a message that starts with the function's
// name. MATLAB's and Octave's mexErrMsgIdAndTxt do not return, and MATLAB
// does not unwind the C++ frames it leaves, so an error is raised only where
// no object with a destructor is alive: each function does its work in its
// own frame and returns a Failure, a plain value; once that frame has gone,
// and with it everything it allocated, raise() raises the failure. Results
// are placed in their slots only when the whole call has succeeded.
#ifndef TSK_GATEWAY_TSK_FUNCTIONS_H
#define TSK_GATEWAY_TSK_FUNCTIONS_H

#include "mex.h"

namespace tskmex {

// What went wrong, if anything; trivially destructible on purpose.
struct Failure {
  bool failed;
  char identifier[32];
  char message[1024];
};

using Work = Failure (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

Failure tskeval(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tsklinearize(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskfiring(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskparams(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskread(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskwrite(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tsklist(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskcodegen(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskfit(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskgenfis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tsksim(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
Failure tskequilibria(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The warnings work left for the end of the call, one at a time: false when
// there is none left. Each is taken out before it is raised, since a warning
// that the user made an error leaves the frame.
bool next_warning(char (&identifier)[32], char (&text)[1024]);
void drop_warnings();

// Runs work, raises its warnings and then its failure, if any. The only
// locals here are plain values, so nothing is skipped when
// mexErrMsgIdAndTxt (or a warning made an error) leaves this frame.
template <Work work>
void run(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  drop_warnings();
  const Failure failure = work(nlhs, plhs, nrhs, prhs);
  char identifier[32], text[1024];
  while (next_warning(identifier, text)) mexWarnMsgIdAndTxt(identifier, "%s", text);
  if (failure.failed) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
}

}  // namespace tskmex

#endif
