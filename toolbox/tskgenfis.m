%TSKGENFIS  Generate the structure of a TSK fuzzy model from data.
%   FIS = TSKGENFIS(X, Y) makes the rules of a first-order TSK model of the
%   samples X (N-by-n) and Y (N-by-m, or a vector of N values) as tskfit
%   does, with their consequents by least squares, and tunes nothing: by
%   default a grid of two bell functions per input for up to 6 inputs, else
%   subtractive clustering. FIS is the toolkit's FIS structure, with the
%   data's ranges.
%
%   FIS = TSKGENFIS(X, Y, NAME, VALUE, ...) takes tskfit's options that
%   choose the structure and its consequents: 'Structure', 'Functions',
%   'Type', 'Ranges', 'Radius', 'Clusters', 'Exponent', 'Shared',
%   'LeastSquares', 'Ridge', 'Seed', 'Threads', 'InputNames', 'OutputNames'
%   and 'Name' (see tskfit).
%
%   Errors: tsk:arguments (wrong arguments or options), tsk:data (data that
%   cannot be used: NaN or infinite values, fewer than 2 rows, a constant
%   input, X and Y of different numbers of rows).
%
%   Example:
%     X = [repmat((0:0.25:1)', 5, 1), kron((0:0.25:1)', ones(5, 1))];
%     fis = tskgenfis(X, X(:, 1) + X(:, 2), 'Functions', [3 2], 'Type', 'gaussmf');
%     numel(fis.rule)
%
%   See also tskfit, tskeval, tskparams.
