%TSKFIT  Identify and tune a TSK fuzzy model from data.
%   FIS = TSKFIT(X, Y) makes a first-order TSK model of the samples X
%   (N-by-n, one row of inputs per sample) and Y (N-by-m, one row of outputs
%   per sample, or a vector of N values for one output): a structure of
%   rules from the data (by default a grid of two bell functions per input
%   for up to 6 inputs, else subtractive clustering), the consequents of
%   all outputs by least squares, and the antecedents tuned by
%   Levenberg-Marquardt. FIS is the toolkit's FIS structure, as tskread
%   gives it for the file that tsk fit writes from the same data: evalfis,
%   writefis, plotmf and the tsk functions take it. The inputs' and
%   outputs' ranges are the data's.
%
%   FIS = TSKFIT(X, Y, XCHECK, YCHECK) also takes checking data: the model
%   returned is the one with the least root-mean-square error on it, and
%   tuning stops once it has not improved for 'Patience' epochs.
%
%   [FIS, HISTORY] = TSKFIT(...) also gives the training history: a
%   structure of the columns epoch, training and checking (the RMSE over
%   all outputs at each epoch, epoch 0 the generated structure; checking is
%   NaN without checking data) and best_epoch, best_training and
%   best_checking.
%
%   TSKFIT(..., NAME, VALUE, ...) takes these options (names in any case):
%     'Structure'     'auto' (default), 'grid', 'subtractive' or 'cmeans'
%     'Functions'     a grid's functions per input: one number, or one per
%                     input (2); given without 'Structure', a grid
%     'Type'          the grid's functions: 'gbellmf' (default), 'gaussmf',
%                     'gauss2mf', 'trimf', 'trapmf', 'pimf'
%     'Ranges'        one row [MIN MAX] per input (default: the data's)
%     'Radius'        subtractive clustering's radius in the unit cube (0.5)
%     'Clusters'      fuzzy c-means' clusters (4); given without
%                     'Structure', fuzzy c-means
%     'Exponent'      fuzzy c-means' exponent, above 1 (2)
%     'Shared'        clusters shared by all outputs (true) or one set per
%                     output (false)
%     'LeastSquares'  'global' (all rules of an output at once; default) or
%                     'local' (each rule on its own)
%     'Ridge'         the ridge lambda of the least squares (0)
%     'Tuning'        'lm' (Levenberg-Marquardt on the antecedents, the
%                     consequents by least squares; default), 'lm-all' (on
%                     every parameter), 'hybrid' (least squares and gradient
%                     steps, as ANFIS) or 'none'
%     'Epochs'        epochs of tuning (100)
%     'Step'          the hybrid learning's first step (0.01)
%     'Patience'      epochs without a better error before stopping (20;
%                     0: never stop early)
%     'Tie'           functions equal at the start stay equal (true)
%     'FrozenInputs', 'FrozenOutputs'  inputs or outputs (numbers from 1)
%                     whose functions keep their parameters
%     'Threads'       threads to use (0, the default: all the process may
%                     run on); the model does not depend on it
%     'Seed'          of fuzzy c-means' first memberships (1)
%     'InputNames', 'OutputNames'  cell arrays of the variables' names
%                     (default: Input1, ..., Output1, ...)
%     'Name'          the system's name
%     'Display'       true to print the errors after each epoch
%   The same data and options give the same model as tsk fit and Python's
%   tskfuzzy.fit.
%
%   Errors: tsk:arguments (wrong arguments or options), tsk:data (data the
%   fit cannot use: NaN or infinite values, fewer than 2 rows, a constant
%   input, X and Y of different numbers of rows, checking data of other
%   widths).
%
%   Example:
%     X = [repmat((0:0.1:1)', 11, 1), kron((0:0.1:1)', ones(11, 1))];
%     Y = sin(3 * X(:, 1)) .* X(:, 2);
%     [fis, history] = tskfit(X, Y, 'Epochs', 20, 'InputNames', {'a', 'b'});
%     {fis.input.name}
%     history.best_training
%
%   See also tskgenfis, tskeval, tskparams, tskwrite.
