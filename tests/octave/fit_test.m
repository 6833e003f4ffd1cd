## tskfit and tskgenfis: the same data and options give the same model as
## tsk fit writes, bit for bit; the model is a toolkit FIS structure that
## evalfis takes; a linear target is met exactly; refusals with identifiers.

%!function [X, Y, names] = csv_data(path)
%!  names = strsplit(strtrim(fgetl(fopen(path))), ',');
%!  fclose('all');
%!  data = dlmread(path, ',', 1, 0);
%!  X = data(:, 1:end - 1);
%!  Y = data(:, end);
%!endfunction

%!function out = tsk_fit(arguments)
%!  program = getenv('TSK_PROGRAM');
%!  out = [tempname() '.fis'];
%!  [status, text] = system(sprintf('"%s" fit %s -o "%s"', program, arguments, out));
%!  assert(status, 0, text);
%!endfunction

%!test
%! ## a table of options: tsk fit's flags and tskfit's name/value pairs
%! power = fullfile(getenv('TSK_SOURCE_DIR'), 'examples', 'power.csv');
%! [X, Y, names] = csv_data(power);
%! check = [tempname() '.csv'];
%! picked = 2:3:rows(X);
%! f = fopen(check, 'w'); fprintf(f, '%.17g,%.17g,%.17g\n', [X(picked, :) Y(picked)]'); fclose(f);
%! named = {'InputNames', names(1:2), 'OutputNames', names(3)};
%! cases = {
%!   '--epochs 12', {'Epochs', 12}
%!   '--functions "[3 2]" --type gaussmf --tuning none', {'Functions', [3 2], 'Type', 'gaussmf', 'Tuning', 'none'}
%!   '--clusters 3 --exponent 1.7 --tuning hybrid --epochs 8 --step 0.02', {'Clusters', 3, 'Exponent', 1.7, 'Tuning', 'hybrid', 'Epochs', 8, 'Step', 0.02}
%!   '--structure subtractive --radius 0.6 --local --ridge 0.001 --tuning lm-all --epochs 5', {'Structure', 'subtractive', 'Radius', 0.6, 'LeastSquares', 'local', 'Ridge', 0.001, 'Tuning', 'lm-all', 'Epochs', 5}
%!   '--epochs 30 --patience 3 --threads 1', {'Epochs', 30, 'Patience', 3, 'Threads', 1}
%! };
%! for k = 1:rows(cases)
%!   [flags, options] = cases{k, :};
%!   written = tskread(tsk_fit(sprintf('"%s" %s', power, flags)));
%!   fis = tskfit(X, Y, options{:}, named{:});
%!   assert(isequal(fis, written), flags);
%! end
%! ## with checking data, the best model on it and the history's minimum
%! written = tskread(tsk_fit(sprintf('"%s" --check "%s" --epochs 15', power, check)));
%! [fis, history] = tskfit(X, Y, X(picked, :), Y(picked), 'Epochs', 15, named{:});
%! assert(isequal(fis, written));
%! [least, at] = min(history.checking);
%! assert([history.best_checking, history.best_epoch], [least, history.epoch(at)]);
%! assert(history.epoch', 0:numel(history.epoch) - 1);
%! assert(history.best_training, history.training(at));
%! delete(check);

%!test
%! ## a linear target: the global least squares of any structure meet it,
%! ## and the toolkit's evalfis gives what tskeval gives
%! [a, b, c] = ndgrid(linspace(-1, 2, 6), linspace(0, 5, 5), linspace(10, 11, 4));
%! X = [a(:), b(:), c(:)];
%! Y = [2 * X(:, 1) - X(:, 2) + 0.5, 3 - X(:, 3)];
%! for options = {{}, {'Structure', 'cmeans', 'Clusters', 5}, {'Functions', 3, 'Type', 'trimf'}}
%!   fis = tskgenfis(X, Y, options{1}{:});
%!   assert(tskeval(fis, X), Y, 1e-9);
%!   assert(evalfis(X, fis), tskeval(fis, X), 1e-12);
%!   assert(vertcat(fis.input.range), [min(X); max(X)]');
%!   assert({fis.input.name, fis.output.name}, {'Input1', 'Input2', 'Input3', 'Output1', 'Output2'});
%! end
%! ## a grid of [3 2 2] functions: one rule per combination, of the type asked
%! fis = tskgenfis(X, Y(:, 1)', 'Functions', [3 2 2], 'Type', 'gaussmf', 'Name', 'plane');
%! assert({fis.name, numel(fis.rule), numel(fis.output)}, {'plane', 12, 1});
%! ## (each rule has functions of its own, as the library writes FIS files)
%! distinct = @(i) rows(unique(vertcat(i.mf.params), 'rows'));
%! assert(arrayfun(distinct, fis.input), [3 2 2]);
%! assert(unique(arrayfun(@(m) m.type, [fis.input.mf], 'UniformOutput', false)), {'gaussmf'});
%! ## without tuning, tskfit gives what tskgenfis gives
%! assert(isequal(tskfit(X, Y, 'Tuning', 'none'), tskgenfis(X, Y)));

%!test
%! ## refusals, each with its identifier and the function's name
%! X = [(1:10)', mod(7 * (1:10)', 11)];
%! Y = X(:, 1) .^ 2;
%! bad = X; bad(4, 2) = NaN;
%! cases = {
%!   @() tskfit(X), 'tsk:arguments', 'tskfit: expects X, Y, perhaps XCHECK and YCHECK, and options'
%!   @() tskfit(bad, Y), 'tsk:data', 'tskfit: The training data hold nan at row 4, input 2: every value must be a finite number.'
%!   @() tskfit([X(:, 1) ones(10, 1)], Y), 'tsk:data', 'tskfit: Input 2 of the training data is constant (1): it cannot be partitioned; leave it out.'
%!   @() tskfit(X, [Y; 1]), 'tsk:data', 'tskfit: X has 10 rows and Y 11: one row per sample in both'
%!   @() tskfit(X, Y, X(:, 1), Y), 'tsk:data', 'tskfit: XCHECK and YCHECK have 1 and 1 columns where X and Y have 2 and 1'
%!   @() tskfit(X, 'abc'), 'tsk:arguments', 'tskfit: Y must be a real double matrix, one row per sample'
%!   @() tskfit(single(X), Y), 'tsk:arguments', 'tskfit: X must be a real double matrix, one row per sample'
%!   @() tskfit(X, Y, 'Epochs'), 'tsk:arguments', 'tskfit: options come in pairs of a name and a value (see the help of tskfit)'
%!   @() tskfit(X, Y, 'Structure', 'tree'), 'tsk:arguments', 'tskfit: the value of ''structure'' must be ''auto'', ''grid'', ''subtractive'' or ''cmeans'''
%!   @() tskfit(X, Y, 'Functions', [2 0]), 'tsk:arguments', 'tskfit: the value of ''functions'' must be a number of functions per input, or one for all, from 1 to 1000'
%!   @() tskfit(X, Y, 'Epochs', 2.5), 'tsk:arguments', 'tskfit: the value of ''epochs'' must be a whole number from 0 to 100000000'
%!   @() tskfit(X, Y, 'Radius', -1, 'Structure', 'subtractive'), 'tsk:arguments', 'tskfit: The clustering radius must be positive.'
%!   @() tskfit(X, Y, 'FrozenInputs', 3), 'tsk:arguments', 'tskfit: the value of ''frozeninputs'' must hold inputs from 1 to 2'
%!   @() tskfit(X, Y, 'InputNames', 'a'), 'tsk:arguments', 'tskfit: the value of ''inputnames'' must be a cell array of input names'
%!   @() tskgenfis(X, Y, 'Epochs', 3), 'tsk:arguments', 'tskgenfis: unknown option ''epochs'': ''Structure'', ''Functions'', ''Type'', ''Ranges'', ''Radius'', ''Clusters'', ''Exponent'', ''Shared'', ''LeastSquares'', ''Ridge'', ''Seed'', ''Threads'', ''InputNames'', ''OutputNames'', ''Name'''
%!   @() tskgenfis(X(1, :), Y(1)), 'tsk:data', 'tskgenfis: The training data have 1 row: at least 2 are needed.'
%! };
%! assert_refusals(cases);
