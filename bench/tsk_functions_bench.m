% Times tskeval against the toolkit's evalfis (aggMethod 'sum') and tskread
% against the toolkit's readfis on the benchmark models M3 and M4, in GNU
% Octave, and prints the figures and their ratios; not run by the tests.
%
% Build the MEX files first (scripts/build-octave), then, from the source
% tree's root:
%     octave-cli bench/tsk_functions_bench.m
% The models are read from ../shared/bench beside the source tree, or from
% the folder named by TSK_BENCH_MODELS; TSK_BENCH_ONLY=M3 leaves out M4, whose
% readfis takes about a minute and whose evalfis takes minutes a point.
% TSK_MEX_DIR names another folder of MEX files than build/octave.
pkg load fuzzy-logic-toolkit
addpath(fileparts(mfilename('fullpath')));
[models, names, repeats] = octave_bench_setup();

printf('%-5s %8s %12s %12s %8s | %12s %12s %9s %10s\n', 'model', 'rules', 'readfis s', ...
       'tskread s', 'ratio', 'evalfis pt/s', 'tskeval pt/s', 'ratio', 'max rel diff');
for k = 1:numel(names)
  file = fullfile(models, [names{k} '.fis']);
  start = tic();
  theirs = readfis(file);
  t_readfis = toc(start);
  t_tskread = median_time(@() tskread(file), repeats);
  ours = tskread(file);
  assert(isequal(ours, theirs));
  n = numel(ours.input);
  lo = arrayfun(@(v) v.range(1), ours.input);
  hi = arrayfun(@(v) v.range(2), ours.input);
  rand('state', k);
  x = lo + (hi - lo) .* rand(2000, n);
  % evalfis is slow on these models: a few points, once.
  few = x(1:2, :);
  theirs.aggMethod = 'sum';
  start = tic();
  toolkit = evalfis(few, theirs);
  t_evalfis = toc(start) / rows(few);
  t_tskeval = median_time(@() tskeval(ours, x), repeats) / rows(x);
  y = tskeval(ours, few);
  difference = max(abs(toolkit(:) - y(:)) ./ max(abs(y(:)), 1e-300));
  printf('%-5s %8d %12.3g %12.3g %8.0f | %12.3g %12.3g %9.3g %10.2g\n', names{k}, ...
         numel(ours.rule), t_readfis, t_tskread, t_readfis / t_tskread, 1 / t_evalfis, ...
         1 / t_tskeval, t_evalfis / t_tskeval, difference);
end
printf('(tskread and tskeval: medians of %d runs, tskeval on 2000 points from the structure;\n', repeats);
printf(' readfis and evalfis: one run, evalfis on 2 points)\n');

% One point a call, as a simulation loop in Octave calls tskeval: the model
% and its evaluation plan are kept between calls on the same structure or
% file, against calls that cycle through three structures that differ in one
% consequent (more than the two models kept), so that every call reads its
% model and builds its plan again.
printf('\n%-5s %8s | %14s %14s %14s %9s\n', 'model', 'rules', 'kept struct us', ...
       'kept file us', 'rebuilt us', 'ratio');
for k = 1:numel(names)
  file = fullfile(models, [names{k} '.fis']);
  ours = tskread(file);
  n = numel(ours.input);
  point = arrayfun(@(v) mean(v.range), ours.input);
  others = {ours, ours, ours};
  for j = 2:3
    others{j}.output(1).mf(1).params(end) += j * 1e-3;
  end
  % As many calls as take about half a second, from one of each.
  start = tic(); tskeval(others{3}, point); once = toc(start);
  rebuilt_calls = max(3, min(30, round(0.5 / once)));
  start = tic(); tskeval(others{3}, point); once = toc(start);
  kept_calls = max(10, min(2000, round(0.5 / once)));
  t_struct = median_time(@() loop_calls(@() tskeval(ours, point), kept_calls), repeats) / kept_calls;
  tskeval(file, point);
  t_file = median_time(@() loop_calls(@() tskeval(file, point), kept_calls), repeats) / kept_calls;
  t_rebuilt = median_time(@() loop_calls(@(j) tskeval(others{mod(j, 3) + 1}, point), ...
                                         rebuilt_calls), repeats) / rebuilt_calls;
  printf('%-5s %8d | %14.3g %14.3g %14.3g %9.0f\n', names{k}, numel(ours.rule), 1e6 * t_struct, ...
         1e6 * t_file, 1e6 * t_rebuilt, t_rebuilt / t_struct);
end
printf('(medians of %d runs; ratio: rebuilt against kept, from the structure)\n', repeats);
